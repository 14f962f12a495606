// Text rules shared by the app and the views.
#include "desktop/app/text_helpers.hpp"

#include "proto/mentions.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::app {

// Cuts, scans, joins and encodes text without keeping any state, so the functions can be called in
// any order. Cutting and mention matching rely on the proto helpers, so characters and names
// follow the same rules as there. Percent-encoding works on single bytes instead: "é" is C3 A9 in
// UTF-8 and becomes "%C3%A9".
std::string take_chars(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) {
    // Moves end past one character, so the cut never falls inside a valid UTF-8 sequence.
    proto::next_utf8_code_point(text, end);
  }
  return std::string(text.substr(0, end));
}

bool mentions_me(std::string_view text, std::string_view name) {
  const proto::MentionScan scan = proto::parse_mentions(text);
  return scan.everyone || scan.here || proto::mentions_name(scan, name);
}

std::string dm_title(const std::vector<core::Member>& participants, std::string_view own_user_id) {
  if (participants.empty()) return "Direct Message";
  std::string title;
  // A separate flag, because title can still be empty after a participant whose names are both
  // empty.
  bool any_other = false;
  for (const auto& member : participants) {
    if (member.user_id == own_user_id) continue;
    if (any_other) title += ", ";
    any_other = true;
    title += proto::trim_white_space(member.display_name).empty() ? member.username
                                                                  : member.display_name;
  }
  if (!any_other) return participants.front().display_name;
  return title;
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // char may be signed; without the cast a byte above 0x7F could give a negative index into
    // kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                      byte == '~';
    if (kept) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace korvel::desktop::app
