// Private folders and files of the data directory.
#include "core/store/directories.hpp"

#include <cerrno>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvel::core {

namespace fs = std::filesystem;

std::error_code create_private_directories(const fs::path& dir) {
#ifdef _WIN32
  std::error_code error;
  fs::create_directories(dir, error);
  return error;
#else
  std::error_code error;
  if (fs::is_directory(dir, error)) return {};
  // The missing part of the path, innermost first; made from the outside in.
  std::vector<fs::path> missing;
  // With only /a present, /a/b/c collects /a/b/c and then /a/b. The link itself is examined, so a
  // dangling link ends the walk as something that exists, and the final folder check decides the
  // result.
  for (fs::path at = dir; !at.empty();) {
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(at, ignored))) break;
    missing.push_back(at);
    fs::path parent = at.parent_path();
    // The root is its own parent, which would otherwise loop forever.
    if (parent == at) break;
    at = std::move(parent);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST is no failure: another process may have made the folder meanwhile, and "a/b/" yields
    // both "a/b" and "a/b/", the second already there.
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      return {errno, std::generic_category()};
    }
  }
  if (fs::is_directory(dir, error)) return {};
  return error ? error : std::make_error_code(std::errc::not_a_directory);
#endif
}

bool create_private_file(const fs::path& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  // O_EXCL makes the existence test and the creation one step. The process umask can only remove
  // bits from 0600.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
#endif
}

CoreResult<void> ensure_directory(const fs::path& dir) {
  std::error_code error;
  (void)fs::status(dir, error);
  if (!error) return {};
  if (auto made = create_private_directories(dir))
    return std::unexpected(io_error_to_storage(made));
  return {};
}

}  // namespace korvel::core
