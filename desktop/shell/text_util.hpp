#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvel::desktop {

// Removes every Unicode White_Space character from both ends of UTF-8 text. Bytes that
// do not form a white-space character are left alone, invalid sequences included.
std::string_view trim_unicode_space(std::string_view text);

// Upper-case ASCII letters A-Z become lower case; every other byte stays.
std::string ascii_lower(std::string_view text);

// Paths built from and turned into UTF-8 text, whatever the platform's native encoding.
std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace korvel::desktop
