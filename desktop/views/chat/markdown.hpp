#pragma once

// The parsed form of a message body: a flat list of blocks, each holding styled runs, read
// from the message's markdown with bare web addresses turned into links and "@" names into
// mentions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvel::desktop::views::chat {

namespace run {

struct Text {
  std::string text;
  bool bold = false;
  bool italic = false;
  bool strikethrough = false;

  bool operator==(const Text&) const = default;
};

// Inline code; it carries no style.
struct Code {
  std::string text;

  bool operator==(const Code&) const = default;
};

// `text` is what is shown, `url` what a click opens (only web links open at all).
struct Link {
  std::string text;
  std::string url;
  bool bold = false;
  bool italic = false;

  bool operator==(const Link&) const = default;
};

// `text` is the "@" and the name as written.
struct Mention {
  std::string text;
  bool is_broadcast = false;  // "@everyone" or "@here"
  bool mentions_me = false;   // a broadcast, or the current user's name

  bool operator==(const Mention&) const = default;
};

}  // namespace run

using InlineRun = std::variant<run::Text, run::Code, run::Link, run::Mention>;

namespace block {

struct Paragraph {
  std::vector<InlineRun> runs;

  bool operator==(const Paragraph&) const = default;
};

struct Heading {
  std::uint8_t level = 1;  // 1 to 6
  std::vector<InlineRun> runs;

  bool operator==(const Heading&) const = default;
};

struct CodeBlock {
  std::string code;                     // without its trailing line breaks
  std::optional<std::string> language;  // the fence's trimmed info string, when not blank

  bool operator==(const CodeBlock&) const = default;
};

struct Quote {
  std::vector<InlineRun> runs;

  bool operator==(const Quote&) const = default;
};

struct ListItem {
  std::optional<std::uint64_t> number;  // none for a bullet item
  std::vector<InlineRun> runs;

  bool operator==(const ListItem&) const = default;
};

struct Rule {
  bool operator==(const Rule&) const = default;
};

}  // namespace block

using MarkdownBlock = std::variant<block::Paragraph, block::Heading, block::CodeBlock, block::Quote,
                                   block::ListItem, block::Rule>;

// Lists nested deeper than this are numbered as if they were items of the list at this
// depth, so that a hostile body cannot grow the parser's state without bound.
inline constexpr std::size_t kMaxListDepth = 32;

// The style switches that apply to a piece of plain text.
struct RunStyle {
  bool bold = false;
  bool italic = false;
  bool strikethrough = false;
};

// The blocks of a message body. `own_username` is the current user's username in the
// message's server (none when the snapshot has no member for the current user); a mention
// of it, ignoring ASCII case, is marked as mentioning the user. Never fails: text that
// forms no markdown element is ordinary text.
std::vector<MarkdownBlock> parse_message_blocks(std::string_view content,
                                                std::optional<std::string_view> own_username);

// Appends the runs of a plain text: "http://" and "https://" addresses become links, the
// rest goes through `split_mention_runs`.
void split_link_runs(std::string_view text, RunStyle style,
                     std::optional<std::string_view> own_username, std::vector<InlineRun>& runs);

// Appends the runs of a plain text that holds no web address: "@" names of 3 to 32 word
// characters become mentions, everything else text in the given style.
void split_mention_runs(std::string_view text, RunStyle style,
                        std::optional<std::string_view> own_username, std::vector<InlineRun>& runs);

}  // namespace korvel::desktop::views::chat
