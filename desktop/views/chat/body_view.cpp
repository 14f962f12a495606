// Message body views: blocks and runs with their colours, markers, labels and ids.

#include "desktop/views/chat/body_view.hpp"

#include <utility>

#include "desktop/views/root/element_ids.hpp"

namespace korvel::desktop::views::chat {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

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

float heading_size_rem(std::uint8_t level) {
  if (level <= 1) return 1.125f;
  if (level == 2) return 1.0f;
  return 0.875f;
}

}  // namespace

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
  views.reserve(blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    views.push_back(body_block_view(std::move(blocks[i]), i, blocks.size() - 1, edited, row_index));
  }
  return views;
}

}  // namespace korvel::desktop::views::chat
