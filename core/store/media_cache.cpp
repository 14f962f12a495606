/*
 * Keeps blobs of bytes as files in one directory and tracks them in the media_cache table by key,
 * path, size and time of last use. A put writes the file first and the row second, then drops the
 * least recently used entries until the summed sizes fit the limit. A get reads the row, checks
 * the file it names and refreshes the time of use, on which the eviction order rests. A path read
 * from a row must pass a check of its directory and name before its file is handed out or removed.
 */
#include "core/store/media_cache.hpp"

#include <fmt/format.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/store/clock.hpp"
#include "core/store/directories.hpp"
#include "core/store/local_store.hpp"
#include "core/store/uuid.hpp"
#include "proto/utf8.hpp"

namespace korvel::core {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLookUp =
    "SELECT local_path, content_type, size_bytes FROM media_cache WHERE cache_key = ?1";
constexpr const char* kTouch = "UPDATE media_cache SET last_accessed_ms = ?2 WHERE cache_key = ?1";
constexpr const char* kEntryDelete = "DELETE FROM media_cache WHERE cache_key = ?1";
// The conflict clause keeps one row per key. A repeated put also sets a new access time, so it
// counts as a use for the eviction order.
constexpr const char* kEntryWrite =
    "INSERT INTO media_cache(cache_key, local_path, content_type, size_bytes, last_accessed_ms)\n"
    "                 VALUES(?1, ?2, ?3, ?4, ?5)\n"
    "                 ON CONFLICT(cache_key) DO UPDATE SET\n"
    "                     local_path = excluded.local_path,\n"
    "                     content_type = excluded.content_type,\n"
    "                     size_bytes = excluded.size_bytes,\n"
    "                     last_accessed_ms = excluded.last_accessed_ms";
// SUM over an empty table is NULL; COALESCE turns it into 0 so that the result can be read as an
// integer.
constexpr const char* kTotal = "SELECT COALESCE(SUM(size_bytes), 0) FROM media_cache";
// Longest unused first. The key being stored is left out, so a put never evicts its own entry,
// even when that entry alone exceeds the limit.
constexpr const char* kCandidates =
    "SELECT cache_key, local_path, size_bytes\n"
    "                 FROM media_cache\n"
    "                 WHERE cache_key != ?1\n"
    "                 ORDER BY last_accessed_ms ASC";
constexpr const char* kAllPaths = "SELECT local_path FROM media_cache";
constexpr const char* kDeleteAll = "DELETE FROM media_cache";

struct Extension {
  std::string_view content_type;
  std::string_view extension;
};

// Read in two directions: media_cache_extension goes from type to extension, while
// is_cache_file_name accepts only the extensions listed here. Dropping an extension would
// therefore make files already stored with it fail the path check, and get would discard their
// rows. The last entry has no type and serves only the second use.
constexpr std::array<Extension, 15> kExtensions = {{
    {"image/png", ".png"},
    {"image/jpeg", ".jpg"},
    {"image/jpg", ".jpg"},
    {"image/gif", ".gif"},
    {"image/webp", ".webp"},
    {"image/svg+xml", ".svg"},
    {"video/mp4", ".mp4"},
    {"video/webm", ".webm"},
    {"audio/mpeg", ".mp3"},
    {"audio/ogg", ".ogg"},
    {"audio/wav", ".wav"},
    {"text/plain", ".txt"},
    {"application/pdf", ".pdf"},
    {"application/json", ".json"},
    {"", ".bin"},
}};

// Independent of the locale, and defined for negative char values, which std::isspace is not.
bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A name the store itself gives a cached file: a key followed by one of the extensions.
bool is_cache_file_name(std::string_view name) {
  // The strict comparison demands at least one character after the key. A temporary file such as
  // "<key>.<uuid>.tmp" is refused as well, since its tail is not in the table.
  if (name.size() <= 64 || !is_media_cache_key(name.substr(0, 64))) return false;
  const auto extension = name.substr(64);
  return std::any_of(kExtensions.begin(), kExtensions.end(),
                     [&](const Extension& e) { return e.extension == extension; });
}

// Only files that the store names and places itself are ever read or removed, whatever path
// a row of the table holds.
bool is_cache_file_path(const fs::path& media_dir, std::string_view local_path) {
  // Normalising works on the text alone and resolves ".." before the parents are compared. With
  // the directory "/data/media", the path "/data/media/../x/<key>.png" becomes
  // "/data/x/<key>.png", whose parent differs, so it is refused.
  const fs::path path = fs::path(local_path).lexically_normal();
  fs::path dir = media_dir.lexically_normal();
  // "/data/media/" has an empty file name, and its parent path is "/data/media", the form that
  // parent_path() gives for a file inside it. Without this step a directory configured with a
  // trailing slash would match no file.
  if (!dir.has_filename() && dir.has_parent_path()) dir = dir.parent_path();  // trailing "/"
  // "./name" normalises to "name", whose parent is empty.
  if (dir == ".") dir.clear();
  return path.parent_path() == dir && is_cache_file_name(path.filename().string());
}

// Removes a file (never a directory); failures are ignored.
void remove_file(const fs::path& path) {
  // symlink_status looks at the entry itself, so a link to a directory does not count as a
  // directory, and the link is removed rather than its target. The test is needed because
  // fs::remove would also delete an empty directory.
  std::error_code error;
  if (fs::is_directory(fs::symlink_status(path, error))) return;
  fs::remove(path, error);
}

// The path as UTF-8 text; byte sequences that are not UTF-8 become U+FFFD.
std::string path_text(const fs::path& path) {
  // u8string() yields char8_t in C++20, hence the cast to a char view. The view borrows from
  // `raw`, which must stay alive until the conversion is done.
  const auto raw = path.u8string();
  const std::string_view bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
  return proto::to_valid_utf8(bytes);
}

// Call this directly after the failing function, because a later library call may overwrite errno.
std::error_code last_errno() {
  return std::error_code(errno, std::generic_category());
}

// Writes the whole file; a file that could not be written completely is removed again.
CoreResult<void> write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::unexpected(io_error_to_storage(last_errno()));
  std::error_code error;
  // A short count is a failure too, not only a count of zero. Empty input skips the write and
  // leaves an empty file, which is a valid result.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    error = last_errno();
  }
  // fclose runs whether or not the write succeeded, so the handle is released in both cases. It
  // can fail on its own when it flushes buffered bytes, for example on a full disk. An earlier
  // write error is kept, as it is closer to the cause.
  if (std::fclose(file) != 0 && !error) error = last_errno();
  if (error) {
    std::error_code ignored;
    fs::remove(path, ignored);
    return std::unexpected(io_error_to_storage(error));
  }
  return {};
}

// Storage, like every other failure of the cache; its callers pass only keys that
// `media_cache_key` made.
CoreError invalid_key() {
  return CoreError::storage("invalid media cache key");
}

}  // namespace

std::string media_cache_key(std::string_view first, std::string_view second,
                            std::string_view third) {
  std::string text;
  text.reserve(first.size() + second.size() + third.size() + 2);
  text.append(first).append("|").append(second).append("|").append(third);
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
  std::string key;
  key.reserve(2 * digest.size());
  // Two digits per byte with a leading zero: 10 gives "0a". Without the padding a key could be
  // shorter than 64 characters, and is_media_cache_key would refuse it.
  for (unsigned char byte : digest) fmt::format_to(std::back_inserter(key), "{:02x}", byte);
  return key;
}

bool is_media_cache_key(std::string_view key) {
  return key.size() == 64 && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string_view media_cache_extension(std::string_view content_type) {
  // Without a ";" find returns npos, and substr then takes the whole text. " Image/PNG ; q=1" is
  // cut to " Image/PNG ", trimmed to "Image/PNG" and lowered to "image/png", which gives ".png".
  auto main = content_type.substr(0, content_type.find(';'));
  while (!main.empty() && is_ascii_space(main.front())) main.remove_prefix(1);
  while (!main.empty() && is_ascii_space(main.back())) main.remove_suffix(1);
  std::string lowered(main);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  for (const auto& entry : kExtensions) {
    // The returned view points into the constant table, so it stays valid after the call.
    if (!entry.content_type.empty() && entry.content_type == lowered) return entry.extension;
  }
  return ".bin";
}

// An empty optional is a miss, while an error means that the key is malformed or the database
// failed. A row whose file cannot be used also ends as a miss, so callers can store the entry
// again.
CoreResult<std::optional<MediaCacheEntry>> LocalStore::media_cache_get(std::string_view key) const {
  if (!is_media_cache_key(key)) return std::unexpected(invalid_key());
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  std::string local_path;
  std::string content_type;
  std::int64_t size_bytes = 0;
  {
    auto look_up = (*connection)->prepare(kLookUp);
    if (!look_up) return std::unexpected(look_up.error());
    if (auto bound = look_up->bind(key); !bound) return std::unexpected(bound.error());
    auto row = look_up->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::optional<MediaCacheEntry>();
    auto path = look_up->text(0);
    if (!path) return std::unexpected(path.error());
    auto type = look_up->text(1);
    if (!type) return std::unexpected(type.error());
    auto size = look_up->int64(2);
    if (!size) return std::unexpected(size.error());
    local_path = std::move(*path);
    content_type = std::move(*type);
    size_bytes = *size;
  }
  bool usable = is_cache_file_path(media_dir, local_path);
  if (usable) {
    // The path's text names a file of the folder, but the folder may be shared: an entry
    // replaced by a link would hand out whatever it points to.
    std::error_code error;
    // A missing file gives a status that is not a regular file, so an entry whose file was deleted
    // from outside is treated like one replaced by a link or a directory.
    const auto status = fs::symlink_status(fs::path(local_path), error);
    usable = !error && fs::is_regular_file(status);
  }
  // Only the row goes; the file system is left alone, since whatever is at that path may not
  // belong to the cache. The result of the delete is ignored, because the answer is a miss either
  // way.
  if (!usable) {
    (void)(*connection)->execute(kEntryDelete, key);
    return std::optional<MediaCacheEntry>();
  }
  (void)(*connection)->execute(kTouch, key, now_unix_ms());
  // A negative size is raised to 0 before the cast, as -1 would otherwise turn into
  // 18446744073709551615.
  return MediaCacheEntry{std::move(local_path), std::move(content_type),
                         static_cast<std::uint64_t>(std::max<std::int64_t>(size_bytes, 0))};
}

// The order of steps matters: the bytes are complete under a temporary name before the final name
// is used, and the row is written only once the file is in place. A row recorded by this method
// thus never points to a half-written file.
CoreResult<MediaCacheEntry> LocalStore::media_cache_put(std::string_view key,
                                                        std::string_view content_type,
                                                        std::span<const std::uint8_t> bytes) const {
  if (!is_media_cache_key(key)) return std::unexpected(invalid_key());
  if (auto made = ensure_directory(media_dir); !made) return std::unexpected(made.error());

  const fs::path final_path =
      media_dir / fmt::format("{}{}", key, media_cache_extension(content_type));
  // The random part keeps two puts of the same key from writing into one temporary file. It lies
  // in the same directory as the final file, so the rename does not cross file systems.
  const fs::path temporary_path = media_dir / fmt::format("{}.{}.tmp", key, new_random_uuid());
  if (auto written = write_file(temporary_path, bytes); !written) {
    return std::unexpected(written.error());
  }
  {
    std::error_code error;
    (void)fs::status(final_path, error);
    if (!error) remove_file(final_path);
  }
  {
    std::error_code error;
    fs::rename(temporary_path, final_path, error);
    if (error) {
      std::error_code ignored;
      fs::remove(temporary_path, ignored);
      return std::unexpected(io_error_to_storage(error));
    }
  }
  MediaCacheEntry entry{path_text(final_path), std::string(content_type), bytes.size()};
  const auto size = static_cast<std::int64_t>(bytes.size());
  {
    // This handle goes out of scope before the next one is requested, so the method holds one
    // connection at a time.
    auto connection = pool->get();
    if (!connection) return std::unexpected(connection.error());
    auto written =
        (*connection)
            ->execute(kEntryWrite, key, entry.local_path, entry.content_type, size, now_unix_ms());
    if (!written) return std::unexpected(written.error());
  }

  // Evict the least recently used other entries until the total fits the limit.
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  std::int64_t total = 0;
  {
    auto sum = (*connection)->prepare(kTotal);
    if (!sum) return std::unexpected(sum.error());
    if (auto bound = sum->bind(); !bound) return std::unexpected(bound.error());
    auto row = sum->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::unexpected(sqlite_error_to_core("Query returned no rows"));
    auto value = sum->int64(0);
    if (!value) return std::unexpected(value.error());
    total = *value;
  }
  if (total <= media_cache_limit) return entry;

  // The candidates are copied out first, so the deletes below do not change the table while the
  // query is still walking through it.
  struct Candidate {
    std::string key;
    std::string local_path;
    std::int64_t size_bytes;
  };
  std::vector<Candidate> candidates;
  {
    auto query = (*connection)->prepare(kCandidates);
    if (!query) return std::unexpected(query.error());
    if (auto bound = query->bind(key); !bound) return std::unexpected(bound.error());
    for (;;) {
      auto row = query->step();
      if (!row) return std::unexpected(row.error());
      if (!*row) break;
      auto candidate_key = query->text(0);
      if (!candidate_key) return std::unexpected(candidate_key.error());
      auto path = query->text(1);
      if (!path) return std::unexpected(path.error());
      auto candidate_size = query->int64(2);
      if (!candidate_size) return std::unexpected(candidate_size.error());
      candidates.push_back({std::move(*candidate_key), std::move(*path), *candidate_size});
    }
  }
  // With a limit of 100, a total of 130 and candidates of 20, 15 and 40, the total falls to 110
  // and then to 95, and the third candidate stays. A row with a foreign path loses its row and is
  // subtracted, but its file is not touched.
  for (const auto& candidate : candidates) {
    if (total <= media_cache_limit) break;
    if (is_cache_file_path(media_dir, candidate.local_path)) remove_file(candidate.local_path);
    auto deleted = (*connection)->execute(kEntryDelete, candidate.key);
    if (!deleted) return std::unexpected(deleted.error());
    total -= candidate.size_bytes;
  }
  return entry;
}

// Works from the rows, not from a directory listing, so files without a row stay. The files go
// before the rows: if the final delete fails, the remaining rows name missing files, which
// media_cache_get turns into misses.
CoreResult<void> LocalStore::media_cache_clear() const {
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  std::vector<std::string> paths;
  {
    auto query = (*connection)->prepare(kAllPaths);
    if (!query) return std::unexpected(query.error());
    if (auto bound = query->bind(); !bound) return std::unexpected(bound.error());
    for (;;) {
      auto row = query->step();
      if (!row) return std::unexpected(row.error());
      if (!*row) break;
      auto path = query->text(0);
      if (!path) return std::unexpected(path.error());
      paths.push_back(std::move(*path));
    }
  }
  for (const auto& path : paths) {
    if (is_cache_file_path(media_dir, path)) remove_file(path);
  }
  auto deleted = (*connection)->execute(kDeleteAll);
  if (!deleted) return std::unexpected(deleted.error());
  return {};
}

}  // namespace korvel::core
