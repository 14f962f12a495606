// Message body views: blocks and runs with their colours, markers, labels and ids.

#include "desktop/views/chat/body_view.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "desktop/views/root/element_ids.hpp"

namespace korvel::desktop::views::chat {

namespace {

// Turns parsed markdown blocks into view structs that carry text, palette slots, markers and
// element ids. body_views handles a whole message: it prices each block, spends a fixed element
// budget in order and passes a block that fits to body_block_view, which moves the runs through
// run_views into run_view. At the first block that does not fit, it splits or flattens that block
// and folds all later text into one closing paragraph. Blocks are consumed by move, so text needed
// later has to be read first.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Visiting the run as an rvalue lets each handler move the strings out. Only links get an id, and
// the block and run indexes in it keep links of one row apart.
RunView run_view(InlineRun run, std::size_t run_index, std::size_t block_index,
                 std::size_t row_index) {
  return std::visit(Overloaded{
                        [](run::Text&& text) {
                          RunView view;
                          view.kind = RunKind::Text;
                          view.text = std::move(text.text);
                          view.bold = text.bold;
                          view.italic = text.italic;
                          view.strikethrough = text.strikethrough;
                          // Tested on view.text because text.text has already been moved from. The
                          // run must be exactly one newline; "a\n" stays ordinary text.
                          view.line_break = view.text == "\n";
                          if (text.strikethrough) view.text_color = PaletteSlot::text_dim;
                          return view;
                        },
                        [](run::Code&& code) {
                          RunView view;
                          view.kind = RunKind::Code;
                          view.text = std::move(code.text);
                          view.text_color = PaletteSlot::text;
                          view.background = PaletteSlot::control;
                          view.monospace = true;
                          return view;
                        },
                        [&](run::Link&& link) {
                          RunView view;
                          view.kind = RunKind::Link;
                          view.text = std::move(link.text);
                          view.url = std::move(link.url);
                          view.id = element_id("lnk", row_index, block_index, run_index);
                          view.bold = link.bold;
                          view.italic = link.italic;
                          view.text_color = PaletteSlot::accent_hover;
                          return view;
                        },
                        [](run::Mention&& mention) {
                          RunView view;
                          view.kind = RunKind::Mention;
                          view.text = std::move(mention.text);
                          view.text_color = PaletteSlot::accent_hover;
                          view.background = mention.is_broadcast || mention.mentions_me
                                                ? PaletteSlot::accent_tint
                                                : PaletteSlot::control;
                          return view;
                        },
                    },
                    std::move(run));
}

std::vector<RunView> run_views(std::vector<InlineRun>&& runs, std::size_t block_index,
                               std::size_t row_index) {
  std::vector<RunView> views;
  views.reserve(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    views.push_back(run_view(std::move(runs[i]), i, block_index, row_index));
  }
  return views;
}

// Null means the block type has no runs, unlike a paragraph whose run vector is empty. The pointer
// aims into the block, so it must not be used once the block has been moved on. A new block type
// without a runs member needs its own handler here.
std::vector<InlineRun>* runs_of(MarkdownBlock& block) {
  return std::visit(Overloaded{
                        [](block::CodeBlock&) -> std::vector<InlineRun>* { return nullptr; },
                        [](block::Rule&) -> std::vector<InlineRun>* { return nullptr; },
                        [](auto& with_runs) -> std::vector<InlineRun>* { return &with_runs.runs; },
                    },
                    block);
}

// One element for the block and one per run.
std::size_t element_cost(MarkdownBlock& block) {
  const std::vector<InlineRun>* runs = runs_of(block);
  return 1 + (runs != nullptr ? runs->size() : 0);
}

void append_runs_text(std::span<const InlineRun> runs, std::string& out) {
  for (const InlineRun& run : runs) {
    std::visit([&](const auto& r) { out += r.text; }, run);
  }
}

// What a block shows, as plain text.
void append_plain_text(MarkdownBlock& block, std::string& out) {
  std::visit(Overloaded{
                 [&](block::CodeBlock& code) { out += code.code; },
                 [](block::Rule&) {},
                 [&](block::ListItem& item) {
                   // The marker is rebuilt with a trailing space because it shares one string with
                   // the item's text: item 3 gives "3. " here, but "3." in the separate marker
                   // field of body_block_view.
                   out += item.number ? std::to_string(*item.number) + ". " : "\u2022 ";
                   append_runs_text(item.runs, out);
                 },
                 [&](auto& with_runs) { append_runs_text(with_runs.runs, out); },
             },
             block);
}

// Has to agree with body_block_view, whose code block and rule handlers leave show_edited false.
// If one of them changes, an oversized message would show the mark differently from a short one.
bool shows_edited_mark(const MarkdownBlock& block) {
  return !std::holds_alternative<block::CodeBlock>(block) &&
         !std::holds_alternative<block::Rule>(block);
}

float heading_size_rem(std::uint8_t level) {
  if (level <= 1) return 1.125f;
  if (level == 2) return 1.0f;
  return 0.875f;
}

}  // namespace

// Each handler sets the fields its kind uses and leaves the rest at their defaults. block_index
// also goes into link and copy ids, so it must be the block's own position in the body.
BodyBlockView body_block_view(MarkdownBlock block, std::size_t block_index,
                              std::size_t last_block_index, bool edited, std::size_t row_index) {
  const bool show_edited = edited && block_index == last_block_index;
  BodyBlockView view;
  std::visit(Overloaded{
                 [&](block::Paragraph&& paragraph) {
                   view.kind = BlockKind::Paragraph;
                   view.runs = run_views(std::move(paragraph.runs), block_index, row_index);
                   view.show_edited = show_edited;
                 },
                 [&](block::Heading&& heading) {
                   view.kind = BlockKind::Heading;
                   view.runs = run_views(std::move(heading.runs), block_index, row_index);
                   view.show_edited = show_edited;
                   view.line_color = PaletteSlot::text;
                   view.text_size_rem = heading_size_rem(heading.level);
                   view.heavy = true;
                 },
                 [&](block::CodeBlock&& code) {
                   view.kind = BlockKind::CodeBlock;
                   view.code = std::move(code.code);
                   view.language_label = code.language ? std::move(*code.language) : "code";
                   view.copy_id = element_id("cp-code", row_index, block_index);
                 },
                 [&](block::Quote&& quote) {
                   view.kind = BlockKind::Quote;
                   view.runs = run_views(std::move(quote.runs), block_index, row_index);
                   view.show_edited = show_edited;
                   view.line_color = PaletteSlot::text_muted;
                 },
                 [&](block::ListItem&& item) {
                   view.kind = BlockKind::ListItem;
                   view.runs = run_views(std::move(item.runs), block_index, row_index);
                   view.show_edited = show_edited;
                   view.marker = item.number ? std::to_string(*item.number) + "." : "\u2022";
                 },
                 [&](block::Rule&&) { view.kind = BlockKind::Rule; },
             },
             std::move(block));
  return view;
}

std::vector<BodyBlockView> body_views(std::vector<MarkdownBlock> blocks, bool edited,
                                      std::size_t row_index) {
  std::vector<BodyBlockView> views;
  if (blocks.empty()) return views;
  views.reserve(std::min(blocks.size(), kMaxBodyElements));
  const std::size_t last = blocks.size() - 1;
  // The plain paragraph that ends an oversized body: one block and one run.
  constexpr std::size_t kRestCost = 2;
  std::size_t budget = kMaxBodyElements;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::size_t cost = element_cost(blocks[i]);
    // A block before the last must leave room for the closing paragraph, because a later one may
    // not fit; the last block needs no reserve. With 10 left, a middle block of cost 8 passes and
    // one of cost 9 does not, while a last block of cost 10 does. So at least kRestCost remains
    // whenever the loop goes on.
    if (cost <= budget && (i == last || cost + kRestCost <= budget)) {
      budget -= cost;
      views.push_back(body_block_view(std::move(blocks[i]), i, last, edited, row_index));
      continue;
    }
    std::string rest;
    std::vector<InlineRun>* runs = runs_of(blocks[i]);
    // A split needs four elements: the block, one kept run and two for the closing paragraph. With
    // fewer left, or without runs, the whole block becomes text.
    if (runs != nullptr && budget >= kRestCost + 2) {
      // The block starts as drawn, with as many of its runs as the budget leaves.
      const std::size_t keep = budget - kRestCost - 1;
      // With 10 left, keep is 7, and 1 + 7 + 2 uses the budget exactly. A block that failed the
      // test above has more than keep runs, so subspan stays in range. The text must be copied
      // before resize discards those runs.
      append_runs_text(std::span<const InlineRun>(*runs).subspan(keep), rest);
      runs->resize(keep);
      // Passes false for edited because the mark belongs on the closing paragraph, even if this is
      // the last block.
      views.push_back(body_block_view(std::move(blocks[i]), i, last, false, row_index));
    } else {
      append_plain_text(blocks[i], rest);
    }
    for (std::size_t j = i + 1; j < blocks.size(); ++j) {
      rest += '\n';
      append_plain_text(blocks[j], rest);
    }
    BodyBlockView tail = body_block_view(block::Paragraph{{run::Text{std::move(rest)}}},
                                         views.size(), views.size(), false, row_index);
    // Set by hand, since the mark depends on the type of the message's own last block and not on
    // this paragraph. The check works even if that block was just split, because a moved-from
    // variant still holds the same alternative.
    tail.show_edited = edited && shows_edited_mark(blocks[last]);
    views.push_back(std::move(tail));
    break;
  }
  return views;
}

}  // namespace korvel::desktop::views::chat
