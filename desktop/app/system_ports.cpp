// The settings file and the file system behind their ports.
#include "desktop/app/real_ports.hpp"
#include "desktop/shell/fs_util.hpp"

namespace korvel::desktop::app {

// Reaches the settings store and the disk and hands every failure back as text. File lookups use
// the error_code overloads, so a path that cannot be examined yields the system's message instead
// of an exception.
std::expected<void, std::string> FileSettingsWriter::save(const DesktopSettings& settings) {
  return save_desktop_settings(data_dir_, settings);
}

std::expected<std::string, std::string> DiskFileReader::read(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::unexpected(bytes.error().message());
  return std::move(*bytes);
}

std::expected<std::uint64_t, std::string> DiskFileReader::size(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error) return std::unexpected(error.message());
  // A size is given for regular files only: a directory and then any other special kind are
  // refused first, each with the standard message of its error code.
  if (std::filesystem::is_directory(status)) {
    return std::unexpected(std::make_error_code(std::errc::is_a_directory).message());
  }
  if (!std::filesystem::is_regular_file(status)) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument).message());
  }
  const auto bytes = std::filesystem::file_size(path, error);
  if (error) return std::unexpected(error.message());
  return static_cast<std::uint64_t>(bytes);
}

}  // namespace korvel::desktop::app
