// Message markdown: md4c's events folded into flat blocks of runs, with addresses and
// mentions split out of the plain text.

#include "desktop/views/chat/markdown.hpp"

#include <md4c.h>
#include <unicode/uchar.h>

#include <charconv>
#include <utility>

#include "desktop/views/chat/html_entities.hpp"
#include "proto/ascii.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::views::chat {

namespace {

// A longer word is cut, not rejected: "@" followed by 40 letters gives a mention of the first 32,
// and the other 8 go on as plain text.
constexpr std::size_t kMaxMentionLength = 32;  // in characters
constexpr std::size_t kMinMentionLength = 3;
// Compared with the byte length of the whole address, scheme included, so an address needs at
// least nine bytes to become a link.
constexpr std::size_t kShortestLink = 8;  // "https://" alone stays text
constexpr char32_t kReplacement = 0xFFFD;

bool is_white_space(char32_t c) {
  // '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return, so ASCII is
  // settled here without ICU.
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

// Letters and digits of every script, and "_".
bool is_word(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(cp);
  // The number categories are asked for separately because digits are not alphabetic in Unicode.
  // "½" and "²" are other numbers and so count as word characters.
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The character at byte `at`, advancing `at`; ASCII without a call.
char32_t next_character(std::string_view text, std::size_t& at) {
  // Reads `text[at]` unchecked, so callers must make sure that `at` is below `text.size()`.
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) {
    ++at;
    return byte;
  }
  return proto::next_utf8_code_point(text, at);
}

// Whether the character that ends right before byte `end` is a word character. Forward
// decoding starts every character at a byte that is not a continuation byte, so stepping
// back to the last such byte finds the same character.
bool word_before(std::string_view text, std::size_t end) {
  if (end == 0) return false;
  std::size_t start = end - 1;
  // A UTF-8 sequence has at most four bytes, so the walk back stops after four even when it has
  // met only continuation bytes.
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
    --start;
  }
  std::size_t next = start;
  const char32_t c = next_character(text, next);
  // The decoded character must end exactly at `end`; otherwise the bytes before `end` are not one
  // whole character and count as no word. In "é@" the step back goes from byte 1 to byte 0,
  // decoding ends at 2, and the "@" is seen to follow a letter.
  return next == end && is_word(c);
}

bool ends_address(char32_t c) {
  return c == '"' || c == '\'' || c == '<' || c == '>' || is_white_space(c);
}

bool is_trailing_punctuation(char c) {
  return std::string_view("!),.:;?]").find(c) != std::string_view::npos;
}

// The earliest "http://" or "https://" at or after `from`.
std::size_t find_address(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find("http", from); at != std::string_view::npos;
       at = text.find("http", at + 1)) {
    const std::string_view rest = text.substr(at + 4);
    if (rest.starts_with("://") || rest.starts_with("s://")) return at;
  }
  return std::string_view::npos;
}

// "&amp;", "&#35;" or "&#x1F600;" as the text it stands for; a name that HTML does not
// define stays as written.
void append_entity(std::string& out, std::string_view entity) {
  // Three bytes is the least that holds "&", one character and ";". The size test comes first
  // because front() and back() need a non-empty view.
  if (entity.size() < 3 || entity.front() != '&' || entity.back() != ';') {
    out += entity;
    return;
  }
  const std::string_view body = entity.substr(1, entity.size() - 2);
  if (body.starts_with('#')) {
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    // Skips "#" or "#x": "&#x1F600;" leaves "1F600" to be read in base 16, "&#35;" leaves "35" in
    // base 10.
    const std::string_view digits = body.substr(hex ? 2 : 1);
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // The number must use up all the digits; a partly numeric body such as "12a" stops early and
    // is kept as written.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
      // More digits than any code point has: CommonMark's parsers reject it earlier, but
      // an overflow must still give the replacement character.
      out += error == std::errc::result_out_of_range ? "\xEF\xBF\xBD" : entity;
      return;
    }
    // Zero, the surrogates D800 to DFFF and values above 10FFFF are no characters that UTF-8 text
    // may carry here, so they become U+FFFD.
    const bool valid = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    proto::append_utf8(out, valid ? static_cast<char32_t>(value) : kReplacement);
    return;
  }
  if (const auto text = named_character_reference(body)) {
    out += *text;
  } else {
    out += entity;
  }
}

// An attribute of md4c (a link's destination, a fence's info string) as plain text.
std::string attribute_text(const MD_ATTRIBUTE& attribute) {
  std::string out;
  if (attribute.size == 0 || attribute.text == nullptr) return out;
  // md4c closes the offset array with one extra entry equal to `size`. That entry ends the loop
  // and also makes reading `i + 1` valid for the last piece.
  for (std::size_t i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
    const std::string_view piece(attribute.text + attribute.substr_offsets[i],
                                 attribute.substr_offsets[i + 1] - attribute.substr_offsets[i]);
    switch (attribute.substr_types[i]) {
      case MD_TEXT_ENTITY:
        append_entity(out, piece);
        break;
      case MD_TEXT_NULLCHAR:
        proto::append_utf8(out, kReplacement);
        break;
      default:
        out += piece;
        break;
    }
  }
  return out;
}

// The working state of one parse: md4c reports events, this folds them into blocks.
class Folder {
 public:
  // Keeps only a view of the name, so the characters behind it must outlive the folder.
  explicit Folder(std::optional<std::string_view> own_username) : username_(own_username) {}

  // Call once, after md4c is done, since the blocks are moved out. The two flushes keep text and
  // runs still waiting when the parse stopped before closing its blocks.
  std::vector<MarkdownBlock> finish() {
    flush_text();
    flush(heading_, quote_, list_item_, std::nullopt);
    return std::move(blocks_);
  }

  void enter_block(MD_BLOCKTYPE type, void* detail) {
    flush_text();
    switch (type) {
      case MD_BLOCK_H:
        // Runs gathered before the heading belong to what was open then, so they are flushed with
        // `heading` false before `heading_` and `level_` change.
        flush(false, quote_, list_item_, std::nullopt);
        heading_ = true;
        level_ = static_cast<std::uint8_t>(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
        break;
      case MD_BLOCK_QUOTE:
        quote_ = true;
        flush(heading_, false, list_item_, std::nullopt);
        break;
      case MD_BLOCK_CODE: {
        flush(heading_, quote_, list_item_, std::nullopt);
        code_buffer_.clear();
        code_language_.reset();
        const auto* code = static_cast<MD_BLOCK_CODE_DETAIL*>(detail);
        // An indented code block has no fence character and so no info string. For a fence the
        // whole trimmed info string is kept: "```cpp demo" gives "cpp demo".
        if (code->fence_char != 0) {
          const std::string info = attribute_text(code->info);
          const std::string_view trimmed = proto::trim_white_space(info);
          if (!trimmed.empty()) code_language_ = std::string(trimmed);
        }
        in_code_block_ = true;
        break;
      }
      case MD_BLOCK_UL:
        // An empty counter marks a bullet list; an ordered list pushes its start number instead.
        push_list(std::nullopt);
        break;
      case MD_BLOCK_OL:
        push_list(static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start);
        break;
      case MD_BLOCK_LI:
        list_item_ = true;
        flush(heading_, quote_, false, std::nullopt);
        break;
      case MD_BLOCK_HR:
        // Earlier runs must become a block first, or the rule would appear above the text it
        // follows.
        flush(heading_, quote_, list_item_, std::nullopt);
        blocks_.emplace_back(block::Rule{});
        break;
      default:  // the document, paragraphs, HTML blocks, table parts
        break;
    }
  }

  void leave_block(MD_BLOCKTYPE type) {
    flush_text();
    switch (type) {
      case MD_BLOCK_P: {
        std::optional<std::uint64_t> number;
        // Reached inside a list item when the list is loose, as md4c reports no paragraphs for
        // tight items. The counter is only read here; it advances when the item closes.
        if (list_item_ && !list_counters_.empty()) number = list_counters_.back();
        flush(heading_, quote_, list_item_, number);
        break;
      }
      case MD_BLOCK_H:
        flush(true, quote_, list_item_, std::nullopt);
        heading_ = false;
        break;
      case MD_BLOCK_QUOTE:
        if (!pending_.empty()) {
          if (heading_) {
            blocks_.emplace_back(block::Heading{level_, std::move(pending_)});
          } else {
            blocks_.emplace_back(block::Quote{std::move(pending_)});
          }
          pending_.clear();
        }
        quote_ = false;
        break;
      case MD_BLOCK_CODE: {
        std::string code = std::move(code_buffer_);
        while (!code.empty() && code.back() == '\n') code.pop_back();
        // Added without an emptiness test, so a fence with nothing in it still gives a code block.
        blocks_.emplace_back(block::CodeBlock{std::move(code), std::move(code_language_)});
        code_buffer_.clear();
        code_language_.reset();
        in_code_block_ = false;
        break;
      }
      case MD_BLOCK_UL:
      case MD_BLOCK_OL:
        pop_list();
        break;
      case MD_BLOCK_LI: {
        const std::optional<std::uint64_t> number =
            list_counters_.empty() ? std::nullopt : list_counters_.back();
        // Emits the text of a tight item. After a loose item the closing paragraph has already
        // taken the runs, and `flush` then adds nothing.
        flush(heading_, quote_, true, number);
        list_item_ = false;
        // Advances even when the item was empty, so numbers stay in step with the source: a list
        // starting at 3 with an empty first item shows its second as 4. Bullet lists have no
        // number to advance.
        if (!list_counters_.empty() && list_counters_.back()) ++*list_counters_.back();
        break;
      }
      default:
        break;
    }
  }

  void enter_span(MD_SPANTYPE type, void* detail) {
    // Waiting text must be split under the style it was written in, before a flag changes. In "a
    // **b**" this emits "a " as plain when the bold span opens, and `leave_span` emits "b" while
    // `bold` is still set.
    flush_text();
    switch (type) {
      case MD_SPAN_EM:
        style_.italic = true;
        break;
      case MD_SPAN_STRONG:
        style_.bold = true;
        break;
      case MD_SPAN_DEL:
        style_.strikethrough = true;
        break;
      case MD_SPAN_A:
        link_open_ = true;
        link_url_ = attribute_text(static_cast<MD_SPAN_A_DETAIL*>(detail)->href);
        link_buffer_.clear();
        break;
      case MD_SPAN_CODE:
        in_code_span_ = true;
        code_span_buffer_.clear();
        break;
      default:  // images show their alternative text only
        break;
    }
  }

  void leave_span(MD_SPANTYPE type) {
    flush_text();
    switch (type) {
      case MD_SPAN_EM:
        style_.italic = false;
        break;
      case MD_SPAN_STRONG:
        style_.bold = false;
        break;
      case MD_SPAN_DEL:
        style_.strikethrough = false;
        break;
      case MD_SPAN_A:
        if (link_open_) {
          // A link without visible text shows its address. The address is copied here because the
          // run below still needs it as the destination.
          std::string text = link_buffer_.empty() ? link_url_ : std::move(link_buffer_);
          // The style is the one in effect as the link closes, so it comes from the spans around
          // the link: "**[a](u)**" gives a bold link.
          pending_.emplace_back(
              run::Link{std::move(text), std::move(link_url_), style_.bold, style_.italic});
          link_buffer_.clear();
          link_url_.clear();
          link_open_ = false;
        }
        break;
      case MD_SPAN_CODE:
        in_code_span_ = false;
        if (link_open_) {
          // Code inside a link cannot be a run of its own, as the link is a single run; its text
          // joins the link's.
          link_buffer_ += code_span_buffer_;
        } else {
          pending_.emplace_back(run::Code{std::move(code_span_buffer_)});
        }
        code_span_buffer_.clear();
        break;
      default:
        break;
    }
  }

  void text(MD_TEXTTYPE type, std::string_view text) {
    switch (type) {
      case MD_TEXT_NORMAL:
      case MD_TEXT_CODE:
        route(text);
        break;
      case MD_TEXT_ENTITY: {
        std::string decoded;
        append_entity(decoded, text);
        // Decoded text takes the same path as typed text, so "&#64;bob" is scanned as "@bob" and
        // becomes a mention.
        route(decoded);
        break;
      }
      case MD_TEXT_NULLCHAR:
        route("\xEF\xBF\xBD");
        break;
      case MD_TEXT_BR:
      case MD_TEXT_SOFTBR:
        if (in_code_block_) {
          code_buffer_ += '\n';
        } else if (in_code_span_) {
          code_span_buffer_ += ' ';
        } else if (link_open_) {
          link_buffer_ += ' ';
        } else {
          // The waiting text must come before the line break in `pending_`. It also ends the scan
          // there, so an "@" opening the next line has no preceding character.
          flush_text();
          pending_.emplace_back(run::Text{"\n", style_.bold, style_.italic, style_.strikethrough});
        }
        break;
      default:  // HTML and math are dropped
        // A dropped inline tag still splits the text around it: in "foo<b>@bar" the "@" starts a
        // new scan and makes a mention.
        flush_text();
        break;
    }
  }

 private:
  // Plain text goes to whatever is open; outside code and links it waits in one buffer so
  // that adjacent pieces (md4c splits text at "_", "*", "[", entities and escapes) are
  // scanned for addresses and mentions as one text.
  void route(std::string_view text) {
    // The order matters where contexts nest: a code span inside a link has both flags set, and its
    // text must reach the code buffer first.
    if (in_code_block_) {
      code_buffer_ += text;
    } else if (in_code_span_) {
      code_span_buffer_ += text;
    } else if (link_open_) {
      link_buffer_ += text;
    } else {
      text_buffer_ += text;
    }
  }

  void flush_text() {
    if (text_buffer_.empty()) return;
    split_link_runs(text_buffer_, style_, username_, pending_);
    text_buffer_.clear();
  }

  // Moves the pending runs into one new block: a heading, else a quote, else a list item,
  // else a paragraph.
  void flush(bool heading, bool quote, bool list_item, std::optional<std::uint64_t> number) {
    // With no runs there is no block, which lets several events try to flush the same content
    // without doubling it.
    if (pending_.empty()) return;
    if (heading) {
      blocks_.emplace_back(block::Heading{level_, std::move(pending_)});
    } else if (quote) {
      blocks_.emplace_back(block::Quote{std::move(pending_)});
    } else if (list_item) {
      blocks_.emplace_back(block::ListItem{number, std::move(pending_)});
    } else {
      blocks_.emplace_back(block::Paragraph{std::move(pending_)});
    }
    // A moved-from vector has an unspecified content, so it is emptied before new runs are added.
    pending_.clear();
  }

  void push_list(std::optional<std::uint64_t> start) {
    if (list_counters_.size() < kMaxListDepth) {
      list_counters_.push_back(start);
    } else {
      // Deeper lists are counted, not stored, so that every close still finds its match. Two lists
      // past the limit raise this to 2, and their two closes bring it back to 0 before `pop_list`
      // touches a counter.
      ++lists_beyond_limit_;
    }
  }

  void pop_list() {
    if (lists_beyond_limit_ > 0) {
      --lists_beyond_limit_;
    } else if (!list_counters_.empty()) {
      list_counters_.pop_back();
    }
  }

  std::optional<std::string_view> username_;
  std::vector<MarkdownBlock> blocks_;
  // Finished runs of the block being built, in reading order; `flush` turns them into one block.
  std::vector<InlineRun> pending_;
  // Plain text not yet scanned for addresses and mentions; the current `style_` applies to all of
  // it.
  std::string text_buffer_;
  RunStyle style_;
  bool heading_ = false;
  std::uint8_t level_ = 1;
  bool quote_ = false;
  bool list_item_ = false;
  std::vector<std::optional<std::uint64_t>> list_counters_;
  std::size_t lists_beyond_limit_ = 0;
  bool in_code_block_ = false;
  std::string code_buffer_;
  std::optional<std::string> code_language_;
  bool in_code_span_ = false;
  std::string code_span_buffer_;
  bool link_open_ = false;
  std::string link_url_;
  std::string link_buffer_;
};

Folder& folder_of(void* userdata) {
  // `userdata` is the folder that `parse_message_blocks` hands to `md_parse`.
  return *static_cast<Folder*>(userdata);
}

int on_enter_block(MD_BLOCKTYPE type, void* detail, void* userdata) {
  folder_of(userdata).enter_block(type, detail);
  // Zero tells md4c to go on; any other value from a callback would abort the parse.
  return 0;
}

int on_leave_block(MD_BLOCKTYPE type, void* /*detail*/, void* userdata) {
  folder_of(userdata).leave_block(type);
  return 0;
}

int on_enter_span(MD_SPANTYPE type, void* detail, void* userdata) {
  folder_of(userdata).enter_span(type, detail);
  return 0;
}

int on_leave_span(MD_SPANTYPE type, void* /*detail*/, void* userdata) {
  folder_of(userdata).leave_span(type);
  return 0;
}

int on_text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* userdata) {
  // md4c's text is not null-terminated, so the size must be passed along.
  folder_of(userdata).text(type, std::string_view(text, size));
  return 0;
}

}  // namespace

std::vector<MarkdownBlock> parse_message_blocks(std::string_view content,
                                                std::optional<std::string_view> own_username) {
  std::vector<MarkdownBlock> blocks;
  // md4c measures its input in 32-bit sizes; a body that large is drawn as plain text.
  if (content.size() < UINT32_MAX) {
    Folder folder(own_username);
    MD_PARSER parser{};
    parser.abi_version = 0;
    // md4c's own autolink extensions stay off, because `split_link_runs` finds bare addresses.
    parser.flags = MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS;
    parser.enter_block = &on_enter_block;
    parser.leave_block = &on_leave_block;
    parser.enter_span = &on_enter_span;
    parser.leave_span = &on_leave_span;
    parser.text = &on_text;
    // md4c fails only when it runs out of memory; what was folded until then stands.
    md_parse(content.data(), static_cast<MD_SIZE>(content.size()), &parser, &folder);
    blocks = folder.finish();
  }
  // Content that folds to nothing, such as a lone "<b></b>", is shown as written rather than as an
  // empty message. Blank content gives no blocks.
  if (blocks.empty() && !proto::trim_white_space(content).empty()) {
    block::Paragraph paragraph;
    split_link_runs(content, RunStyle{}, own_username, paragraph.runs);
    blocks.emplace_back(std::move(paragraph));
  }
  return blocks;
}

void split_link_runs(std::string_view text, RunStyle style,
                     std::optional<std::string_view> own_username, std::vector<InlineRun>& runs) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = find_address(text, pos);
    if (at == std::string_view::npos) break;
    // Only the text between addresses is searched for mentions, so an "@" inside an address stays
    // part of it.
    if (at > pos) split_mention_runs(text.substr(pos, at - pos), style, own_username, runs);
    std::size_t end = at;
    // `next` runs one character ahead, so on a break `end` still lies before the character that
    // ended the address.
    for (std::size_t next = end; end < text.size(); end = next) {
      if (ends_address(next_character(text, next))) break;
    }
    while (end > at && is_trailing_punctuation(text[end - 1])) --end;
    const std::string_view address = text.substr(at, end - at);
    if (address.size() <= kShortestLink) {
      runs.emplace_back(
          run::Text{std::string(address), style.bold, style.italic, style.strikethrough});
    } else {
      runs.emplace_back(
          run::Link{std::string(address), std::string(address), style.bold, style.italic});
    }
    pos = end;
  }
  if (pos < text.size()) split_mention_runs(text.substr(pos), style, own_username, runs);
}

void split_mention_runs(std::string_view text, RunStyle style,
                        std::optional<std::string_view> own_username,
                        std::vector<InlineRun>& runs) {
  std::size_t emitted = 0;  // the end of the last run
  // A mention starts only at an "@" whose preceding character in this text is not a word
  // character; scanning resumes after each name, so that character is always the one
  // written before the "@".
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at)) {
    if (word_before(text, at)) {
      ++at;
      continue;
    }
    const std::size_t name_start = at + 1;
    std::size_t name_end = name_start;
    std::size_t length = 0;
    while (name_end < text.size() && length < kMaxMentionLength) {
      std::size_t next = name_end;
      if (!is_word(next_character(text, next))) break;
      name_end = next;
      ++length;
    }
    at = name_end;  // what ended the name is scanned next, even another "@"
    // Nothing is emitted and `emitted` stays put, so a short name such as "@ab" goes out with the
    // surrounding text.
    if (length < kMinMentionLength) continue;
    const std::string_view name = text.substr(name_start, name_end - name_start);
    // `name_start - 1` is the position of the "@". The test avoids an empty text run when the
    // mention comes first.
    if (name_start - 1 > emitted) {
      runs.emplace_back(run::Text{std::string(text.substr(emitted, name_start - 1 - emitted)),
                                  style.bold, style.italic, style.strikethrough});
    }
    const bool broadcast = proto::equals_ignoring_ascii_case(name, "here") ||
                           proto::equals_ignoring_ascii_case(name, "everyone");
    // A broadcast addresses the reader too, even when no own username is given.
    const bool me =
        broadcast || (own_username && proto::equals_ignoring_ascii_case(name, *own_username));
    runs.emplace_back(run::Mention{"@" + std::string(name), broadcast, me});
    // For "hi @Bob!" the runs are "hi ", then the mention with `emitted` at 7, and the "!" is
    // added after the loop.
    emitted = name_end;
  }
  if (emitted < text.size()) {
    runs.emplace_back(run::Text{std::string(text.substr(emitted)), style.bold, style.italic,
                                style.strikethrough});
  }
}

}  // namespace korvel::desktop::views::chat
