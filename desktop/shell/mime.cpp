#include "desktop/shell/mime.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <array>
#include <ctime>
#include <optional>
#include <utility>

#include "desktop/shell/text_util.hpp"

namespace korvel::desktop {

namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kMimeTable = {{
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"pdf", "application/pdf"},
    {"txt", "text/plain"},
    {"log", "text/plain"},
    {"md", "text/plain"},
    {"csv", "text/plain"},
    {"json", "text/plain"},
}};

constexpr std::array<std::string_view, 4> kInlineImageTypes = {"image/png", "image/jpeg",
                                                               "image/gif", "image/webp"};

// The last component, with empty and "." components skipped the way path components are
// normalised; none for a path without one or ending in "..".
std::optional<std::string_view> file_name(std::string_view path) {
  std::optional<std::string_view> last;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    if (!component.empty() && component != ".") last = component;
    start = end + 1;
  }
  if (last && *last == "..") return std::nullopt;
  return last;
}

}  // namespace

std::string_view mime_for_extension(std::string_view path) {
  const std::optional<std::string_view> name = file_name(path);
  if (!name) return kOctetStream;
  const std::size_t dot = name->rfind('.');
  // No dot, or a name whose only dot starts it (".png"), has no extension.
  if (dot == std::string_view::npos || dot == 0) return kOctetStream;
  const std::string extension = ascii_lower(name->substr(dot + 1));
  for (const auto& [known, type] : kMimeTable) {
    if (extension == known) return type;
  }
  return kOctetStream;
}

bool is_inline_image_type(std::string_view content_type) {
  const std::string_view trimmed = trim_unicode_space(content_type);
  if (trimmed.empty()) return false;
  const std::string lowered = ascii_lower(trimmed);
  for (std::string_view type : kInlineImageTypes) {
    if (lowered == type) return true;
  }
  return false;
}

std::string pasted_image_file_name(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  return fmt::format("pasted-{:%Y%m%d-%H%M%S}.png", fmt::gmtime(seconds));
}

}  // namespace korvel::desktop
