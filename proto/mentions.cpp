// Mention scanning: code blocks and spans blanked out, "@" names read, folded and de-duplicated.

#include "proto/mentions.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>

#include <cstddef>
#include <unordered_map>
#include <unordered_set>

#include "proto/ascii.hpp"
#include "proto/utf8.hpp"

namespace korvel::proto {
namespace {

// A longer run of word characters is cut, not rejected: after "@" and 40 letters the first 32 form
// the name and the other 8 are read as ordinary text.
constexpr std::size_t kMaxNameLength = 32;  // in characters
constexpr std::size_t kMinNameLength = 3;
constexpr std::size_t kMaxFenceIndent = 3;
constexpr std::size_t kMinFenceRun = 3;

bool is_white_space(char32_t c) {
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

// Letters and digits of every script, and "_".
bool is_word(char32_t c) {
  // Tested by itself because the underscore is punctuation in Unicode, so neither the alphabetic
  // property nor the number types below cover it.
  if (c == '_') return true;
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// True for an empty view too, which lets a closing fence with nothing after it count as closed.
bool only_white_space(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (!is_white_space(next_utf8_code_point(s, i))) return false;
  }
  return true;
}

std::size_t run_length(std::string_view s, std::size_t at, char c) {
  std::size_t end = at;
  while (end < s.size() && s[end] == c) ++end;
  return end - at;
}

// Lines of fenced code blocks become bare line feeds.
std::string blank_fenced_code(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inside = false;
  char fence = 0;
  std::size_t fence_length = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t newline = text.find('\n', pos);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    const std::string_view line = text.substr(pos, end - pos);
    pos = end;
    std::string_view content = line;
    while (!content.empty() && (content.back() == '\r' || content.back() == '\n')) {
      content.remove_suffix(1);
    }
    const std::size_t indent = run_length(content, 0, ' ');
    // A blank line gets '\0', which matches neither fence character, so it can neither open nor
    // close a block.
    const char marker = indent < content.size() ? content[indent] : '\0';
    if (!inside) {
      const bool fence_char = marker == '`' || marker == '~';
      const std::size_t run = fence_char ? run_length(content, indent, marker) : 0;
      // An info string after backticks may hold no backtick; after tildes anything goes.
      const bool opens =
          indent <= kMaxFenceIndent && run >= kMinFenceRun &&
          (marker == '~' || content.find('`', indent + run) == std::string_view::npos);
      if (opens) {
        // The fence line itself is dropped along with its info string, so an "@" written there is
        // not seen as a mention.
        out += '\n';
        inside = true;
        fence = marker;
        fence_length = run;
      } else {
        out += line;
      }
      continue;
    }
    out += '\n';
    if (indent <= kMaxFenceIndent && marker == fence) {
      const std::size_t run = run_length(content, indent, fence);
      // The closing run may be longer than the opening one but not shorter: a block opened with
      // four backticks stays open across a line of three. A block that is never closed blanks
      // everything to the end of the text.
      if (run >= fence_length && only_white_space(content.substr(indent + run))) inside = false;
    }
  }
  return out;
}

// Each inline code span, from its opening backtick run to the next run of the same length,
// becomes one space. A run without a partner stays text.
std::string blank_code_spans(std::string_view text) {
  struct Run {
    std::size_t start;
    std::size_t length;
  };
  // Groups runs by length so that a partner is found without rescanning the text. `next` only
  // moves forward, which is enough because `r` only grows, and keeps the pairing linear in the
  // number of runs.
  struct SameLength {
    std::vector<std::size_t> runs;  // indices into `runs`, ascending
    std::size_t next = 0;
  };
  std::vector<Run> runs;
  std::unordered_map<std::size_t, SameLength> by_length;
  for (std::size_t i = text.find('`'); i != std::string_view::npos; i = text.find('`', i)) {
    const std::size_t length = run_length(text, i, '`');
    by_length[length].runs.push_back(runs.size());
    runs.push_back({i, length});
    i += length;
  }

  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t r = 0; r < runs.size();) {
    const Run open = runs[r];
    out.append(text.substr(copied, open.start - copied));
    SameLength& same = by_length[open.length];
    while (same.next < same.runs.size() && same.runs[same.next] <= r) ++same.next;
    if (same.next < same.runs.size()) {
      const std::size_t close = same.runs[same.next];
      // The space keeps the text on both sides apart: "@bo`x`b" becomes "@bo b" and not "@bob".
      out += ' ';
      copied = runs[close].start + runs[close].length;
      // Runs inside the span are passed over and cannot open spans. In "`a ``b` c" run 0 pairs
      // with run 2, so the double run between them is never looked at.
      r = close + 1;
    } else {
      out.append(text.substr(open.start, open.length));
      copied = open.start + open.length;
      ++r;
    }
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::string unicode_lower(std::string_view text) {
  std::string lower;
  icu::StringByteSink<std::string> sink(&lower, static_cast<int32_t>(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                            sink, nullptr, status);
  // If case mapping fails, the text comes back unfolded, so comparisons then depend on its exact
  // spelling.
  if (U_FAILURE(status)) return std::string(text);
  return lower;
}

// Folds both sides, since the scan keeps names as they were typed. The `everyone` and `here` flags
// are not consulted, so a caller has to check them separately.
bool mentions_name(const MentionScan& scan, std::string_view name) {
  if (scan.names.empty()) return false;
  const std::string own = unicode_lower(name);
  for (const auto& mentioned : scan.names) {
    if (unicode_lower(mentioned) == own) return true;
  }
  return false;
}

MentionScan parse_mentions(std::string_view text) {
  MentionScan scan;
  // Fenced blocks go first; otherwise a backtick inside a block could pair with one outside it and
  // swallow the text between.
  const std::string plain = blank_code_spans(blank_fenced_code(text));
  const std::string_view s = plain;
  std::unordered_set<std::string> seen;
  bool after_word = false;  // whether the previous character is a word character
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = next_utf8_code_point(s, i);
    if (c != '@') {
      after_word = is_word(c);
      continue;
    }
    // An "@" right after a word character (an e-mail address) mentions nobody, but the
    // name after it is still read past.
    const bool blocked = after_word;
    const std::size_t start = i;
    std::size_t count = 0;
    while (i < s.size() && count < kMaxNameLength) {
      // Looks ahead on a copy of the position, so the character that ends the name is left for the
      // outer loop. In "@ab@carol" the second "@" is thus still seen, and is blocked because
      // `after_word` is set.
      std::size_t next = i;
      if (!is_word(next_utf8_code_point(s, next))) break;
      i = next;
      ++count;
    }
    // With no name read, the "@" itself counts as a non-word character, so "@@bob" still mentions
    // bob.
    after_word = count > 0;
    if (blocked || count < kMinNameLength) continue;
    const std::string_view name = s.substr(start, i - start);
    if (equals_ignoring_ascii_case(name, "everyone")) {
      scan.everyone = true;
    } else if (equals_ignoring_ascii_case(name, "here")) {
      scan.here = true;
    } else if (seen.insert(unicode_lower(name)).second) {
      // Duplicates are judged by the folded form while the first spelling is stored: "@Bob @bob"
      // gives only "Bob". Names keep the order of their first appearance.
      scan.names.emplace_back(name);
    }
  }
  return scan;
}

}  // namespace korvel::proto
