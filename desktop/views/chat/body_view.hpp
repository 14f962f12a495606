#pragma once

// What a message body shows: each parsed block as the front end lays it out, with the
// colours, markers, labels and element ids that depend on the block and its runs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/views/chat/markdown.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views::chat {

enum class RunKind : std::uint8_t { Text = 0, Code = 1, Link = 2, Mention = 3 };

struct RunView {
  RunKind kind = RunKind::Text;
  std::string text;  // drawn as plain text, never as markup
  std::string url;   // a link's destination, handed to the root view's link opener
  std::string id;    // a link's element id "lnk-{row}-{block}-{run}"; empty otherwise
  bool bold = false;
  bool italic = false;
  bool strikethrough = false;             // drawn with a line through it
  bool line_break = false;                // a Text run of one "\n": the runs go on below it
  std::optional<PaletteSlot> text_color;  // none: the colour of the block's line
  std::optional<PaletteSlot> background;  // the pill of code and mentions
  bool monospace = false;                 // code, in "Consolas" at 0.75 rem
};

enum class BlockKind : std::uint8_t {
  Paragraph = 0,
  Heading = 1,
  CodeBlock = 2,
  Quote = 3,
  ListItem = 4,
  Rule = 5,
};

struct BodyBlockView {
  BlockKind kind = BlockKind::Paragraph;
  std::vector<RunView> runs;  // every kind but code blocks and rules
  bool show_edited = false;   // "(edited)" ends the line
  PaletteSlot line_color = PaletteSlot::text_secondary;
  float text_size_rem = 0.875f;  // headings: 1.125, 1.0, then 0.875 from level 3
  bool heavy = false;            // headings: weight 700
  std::string marker;            // list items: "3." or "•"
  std::string language_label;    // code blocks: the language, or "code"
  std::string code;              // code blocks: the code, line breaks kept
  std::string copy_id;           // code blocks: "cp-code-{row}-{block}"
};

inline constexpr std::string_view kEditedMark = "(edited)";

// What one body may cost in drawn elements: one per block and one per run. A body past it (a
// hostile message of thousands of links, mentions or paragraphs) keeps its elements up to
// the budget and shows everything after them as one plain text in a last paragraph, so that
// the row stays quick to build while every character is still shown.
inline constexpr std::size_t kMaxBodyElements = 256;

// The view of one block. "(edited)" shows after the last block (`block_index` equal to
// `last_block_index`) of an edited message, except after a code block or a rule.
BodyBlockView body_block_view(MarkdownBlock block, std::size_t block_index,
                              std::size_t last_block_index, bool edited, std::size_t row_index);

// The views of all blocks of one body, in order, within `kMaxBodyElements`: past it, the
// rest of the block being drawn and every later block become one last Paragraph holding a
// single plain Text run (blocks joined by line breaks), which shows "(edited)" when the
// body's own last block would.
std::vector<BodyBlockView> body_views(std::vector<MarkdownBlock> blocks, bool edited,
                                      std::size_t row_index);

}  // namespace korvel::desktop::views::chat
