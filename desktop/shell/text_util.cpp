#include "desktop/shell/text_util.hpp"

#include <array>
#include <cstdint>

#include "proto/ascii.hpp"

namespace korvel::desktop {

namespace {

// The White_Space code points, by their UTF-8 encodings.
constexpr std::array<std::string_view, 25> kSpaces = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

std::size_t leading_space(std::string_view text) {
  for (std::string_view space : kSpaces) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t trailing_space(std::string_view text) {
  for (std::string_view space : kSpaces) {
    if (text.ends_with(space)) return space.size();
  }
  return 0;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  while (std::size_t n = leading_space(text)) text.remove_prefix(n);
  while (std::size_t n = trailing_space(text)) text.remove_suffix(n);
  return text;
}

std::string ascii_lower(std::string_view text) {
  return proto::ascii_lower(text);
}

std::filesystem::path path_from_utf8(std::string_view text) {
  std::u8string bytes(text.size(), u8'\0');
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<char8_t>(text[i]);
  return std::filesystem::path(bytes);
}

std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string bytes = path.u8string();
  std::string out(bytes.size(), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<char>(bytes[i]);
  return out;
}

}  // namespace korvel::desktop
