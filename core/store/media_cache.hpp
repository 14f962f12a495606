#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel::core {

// A usable cached file.
struct MediaCacheEntry {
  std::string local_path;    // the media directory joined with the file name
  std::string content_type;  // exactly as given to the store
  std::uint64_t size_bytes = 0;

  bool operator==(const MediaCacheEntry&) const = default;
};

// The SHA-256 digest of "{first}|{second}|{third}" as 64 lower-case hexadecimal digits.
std::string media_cache_key(std::string_view first, std::string_view second,
                            std::string_view third);

// Whether `key` has the form of `media_cache_key`: exactly 64 lower-case hexadecimal digits.
// Only such keys are used as file names, so that no key can reach outside the directory.
bool is_media_cache_key(std::string_view key);

// The file extension, with its dot, for a content type: the part before any ";", trimmed and
// lower-cased, looked up in a fixed table; ".bin" for anything else.
std::string_view media_cache_extension(std::string_view content_type);

}  // namespace korvel::core
