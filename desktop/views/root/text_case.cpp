// Unicode upper-casing through ICU's root locale, with an ASCII fast path.
#include "desktop/views/root/text_case.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace korvel::desktop::views {

std::string unicode_upper(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  // ICU measures texts in 32-bit lengths; no display text comes near that.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return std::string(text);
  icu::UnicodeString wide = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  wide.toUpper(icu::Locale::getRoot());
  std::string out;
  wide.toUTF8String(out);
  return out;
}

}  // namespace korvel::desktop::views
