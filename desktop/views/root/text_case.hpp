// Full Unicode upper-casing of display texts (category headers, initials).
#pragma once

#include <string>
#include <string_view>

namespace korvel::desktop::views {

// The text with the full, language-independent Unicode upper-case mapping applied, so one
// character may become several ("ß" gives "SS"). Characters without an upper-case form
// stay; bytes that are not UTF-8 become U+FFFD.
std::string unicode_upper(std::string_view text);

}  // namespace korvel::desktop::views
