// Joining an element id's name and parts.
#include "desktop/views/root/element_ids.hpp"

#include <charconv>

namespace korvel::desktop::views {

// Writes an id as its name followed by a dash and the text of each part, so a negative number
// shows two dashes: ("row", -3) gives "row--3".
void IdPart::append_to(std::string& out) const {
  if (!is_number_) {
    out += text_;
    return;
  }
  if (negative_) out += '-';
  // A 64-bit magnitude has at most 20 decimal digits, so to_chars cannot run out of room.
  std::array<char, 24> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number_);
  out.append(digits.data(), result.ptr);
}

std::string join_element_id(std::string_view name, std::span<const IdPart> parts) {
  std::string out;
  out.reserve(name.size() + parts.size() * 8);
  out += name;
  for (const IdPart& part : parts) {
    out += '-';
    part.append_to(out);
  }
  return out;
}

}  // namespace korvel::desktop::views
