#include "desktop/shell/fs_util.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>

#include "desktop/shell/text_util.hpp"

#ifdef _WIN32
#include <io.h>
#else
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

std::string describe_error(const std::filesystem::path& path, const std::error_code& error) {
  return fmt::format("{}: {}", path_to_utf8(path), error.message());
}

}  // namespace korvel::desktop
