#include "desktop/shell/fs_util.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>

#include "core/store/directories.hpp"
#include "desktop/shell/text_util.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvel::desktop {

namespace {

std::error_code last_errno() {
  return {errno, std::generic_category()};
}

std::FILE* open_file(const std::filesystem::path& path, bool write) {
#ifdef _WIN32
  return _wfopen(path.c_str(), write ? L"wb" : L"rb");
#else
  return std::fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

}  // namespace

std::expected<std::string, std::error_code> read_file_bytes(const std::filesystem::path& path) {
  std::FILE* file = open_file(path, false);
  if (file == nullptr) return std::unexpected(last_errno());
  std::string out;
  char buffer[16384];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    out.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  const bool failed = std::ferror(file) != 0;
  const std::error_code error = failed ? last_errno() : std::error_code{};
  std::fclose(file);
  if (failed) return std::unexpected(error ? error : std::make_error_code(std::errc::io_error));
  return out;
}

std::expected<void, std::error_code> write_file_durably(const std::filesystem::path& path,
                                                        std::string_view bytes) {
  std::FILE* file = open_file(path, true);
  if (file == nullptr) return std::unexpected(last_errno());
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = ok && std::fflush(file) == 0;
#ifdef _WIN32
  ok = ok && _commit(_fileno(file)) == 0;
#else
  ok = ok && ::fsync(fileno(file)) == 0;
#endif
  std::error_code error = ok ? std::error_code{} : last_errno();
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = last_errno();
  }
  if (!ok) return std::unexpected(error ? error : std::make_error_code(std::errc::io_error));
  return {};
}

#ifndef _WIN32
namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now; false with errno set when the close failed.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Opens `path` for reading without blocking on a FIFO and checks that it is a regular
// file; the size is given through `size`.
std::expected<int, std::error_code> open_regular(const std::filesystem::path& path,
                                                 std::size_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(last_errno());
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const auto error = last_errno();
    ::close(fd);
    return std::unexpected(error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }
  size = static_cast<std::size_t>(info.st_size);
  return fd;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads up to `limit` bytes more into `out`; false with errno set on a read error.
bool read_some(int fd, std::string& out, std::size_t limit, bool& at_end) {
  char buffer[16384];
  while (limit > 0) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      at_end = true;
      return true;
    }
    out.append(buffer, static_cast<std::size_t>(n));
    limit -= static_cast<std::size_t>(n);
  }
  return true;
}

// Where filling the temporary file failed: the file that could not be read or written.
using FillError = std::pair<std::filesystem::path, std::error_code>;

// Writes the temporary file beside `path` with what `fill` puts into it, then renames it
// over `path`.
template <class Fill>
std::expected<void, std::string> replace_with(const std::filesystem::path& path, Fill fill) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  // A link or file left at the temporary name goes; a folder there makes the open fail.
  ::unlink(temporary.c_str());
  Descriptor file(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.valid()) return std::unexpected(describe_error(temporary, last_errno()));
  auto fail = [&](const std::filesystem::path& named, std::error_code error) {
    ::unlink(temporary.c_str());
    return std::unexpected(describe_error(named, error));
  };
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    (void)::fchmod(file.get(), existing.st_mode & 07777);
  }
  if (auto filled = fill(file.get()); !filled) {
    return fail(filled.error().first, filled.error().second);
  }
  if (::fsync(file.get()) != 0) return fail(temporary, last_errno());
  if (!file.close()) return fail(temporary, last_errno());
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(path, last_errno());
  return {};
}

}  // namespace
#endif

std::expected<std::string, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                              std::size_t max_bytes) {
#ifdef _WIN32
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return std::unexpected(error ? error : std::make_error_code(std::errc::invalid_argument));
  }
  const auto size = std::filesystem::file_size(path, error);
  if (error) return std::unexpected(error);
  if (size > max_bytes) return std::unexpected(std::make_error_code(std::errc::file_too_large));
  return read_file_bytes(path);
#else
  std::size_t size = 0;
  auto opened = open_regular(path, size);
  if (!opened) return std::unexpected(opened.error());
  Descriptor file(*opened);
  if (size > max_bytes) return std::unexpected(std::make_error_code(std::errc::file_too_large));
  std::string out;
  out.reserve(size);
  bool at_end = false;
  // One byte past the bound tells a file that grew since it was looked at.
  if (!read_some(file.get(), out, max_bytes + 1, at_end)) return std::unexpected(last_errno());
  if (out.size() > max_bytes) {
    return std::unexpected(std::make_error_code(std::errc::file_too_large));
  }
  return out;
#endif
}

std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::string_view bytes) {
#ifdef _WIN32
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  if (auto written = write_file_durably(temporary, bytes); !written) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return std::unexpected(describe_error(temporary, written.error()));
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return std::unexpected(describe_error(path, error));
  }
  return {};
#else
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  return replace_with(path, [&](int fd) -> std::expected<void, FillError> {
    if (!write_all(fd, bytes)) return std::unexpected(FillError{temporary, last_errno()});
    return {};
  });
#endif
}

std::expected<void, std::string> replace_file_with_copy(const std::filesystem::path& path,
                                                        const std::filesystem::path& source) {
#ifdef _WIN32
  std::error_code error;
  if (!std::filesystem::is_regular_file(source, error)) {
    return std::unexpected(
        describe_error(source, error ? error : std::make_error_code(std::errc::invalid_argument)));
  }
  auto bytes = read_file_bytes(source);
  if (!bytes) return std::unexpected(describe_error(source, bytes.error()));
  return replace_file(path, *bytes);
#else
  std::size_t size = 0;
  auto opened = open_regular(source, size);
  if (!opened) return std::unexpected(describe_error(source, opened.error()));
  Descriptor from(*opened);
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  return replace_with(path, [&](int fd) -> std::expected<void, FillError> {
    std::string chunk;
    for (bool at_end = false; !at_end;) {
      chunk.clear();
      if (!read_some(from.get(), chunk, 1 << 16, at_end)) {
        return std::unexpected(FillError{source, last_errno()});
      }
      if (!write_all(fd, chunk)) return std::unexpected(FillError{temporary, last_errno()});
    }
    return {};
  });
#endif
}

std::expected<void, std::string> create_private_directories(const std::filesystem::path& dir) {
  if (auto error = core::create_private_directories(dir)) {
    return std::unexpected(describe_error(dir, error));
  }
  return {};
}

std::string describe_error(const std::filesystem::path& path, const std::error_code& error) {
  return fmt::format("{}: {}", path_to_utf8(path), error.message());
}

}  // namespace korvel::desktop
