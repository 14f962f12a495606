#include <cstdlib>
#include <fstream>
#include <system_error>

#include "desktop/shell/platform/launch_at_login.hpp"

namespace korvel::desktop::platform {

namespace {

constexpr char kEntryName[] = "vessamy.desktop";

std::expected<std::filesystem::path, std::string> autostart_directory() {
  std::filesystem::path config;
  if (const char* env = std::getenv("XDG_CONFIG_HOME"); env != nullptr && env[0] == '/') {
    config = env;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    config = std::filesystem::path(home) / ".config";
  } else {
    return std::unexpected(std::string("Failed to open the autostart folder: no home folder"));
  }
  return config / "autostart";
}

// The Exec value of a desktop entry: the path as one quoted argument (with '"', '`', '$'
// and '\' escaped inside the quotes), then the string escape of '\' applied to the whole,
// and '%' doubled since it introduces field codes.
std::string exec_value(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '%') {
      value += "%%";
    } else {
      value += c;
    }
  }
  return value;
}

}  // namespace

std::expected<void, std::string> register_launch_at_login(const std::filesystem::path& executable) {
  const std::string path = executable.string();
  if (path.find_first_of("\r\n") != std::string::npos) {
    return std::unexpected(
        std::string("Failed to save startup entry: the program's path holds a line break"));
  }
  auto dir = autostart_directory();
  if (!dir) return std::unexpected(dir.error());
  std::error_code error;
  std::filesystem::create_directories(*dir, error);
  if (error) return std::unexpected("Failed to open the autostart folder: " + error.message());

  const std::filesystem::path entry = *dir / kEntryName;
  const std::filesystem::path partial = *dir / (std::string(kEntryName) + ".part");
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=Vessamy\n"
        << "Exec=" << exec_value(path) << "\n"
        << "Terminal=false\n";
    out.close();
    if (!out) {
      std::filesystem::remove(partial, error);
      return std::unexpected(
          std::string("Failed to save startup entry: the file cannot be written"));
    }
  }
  std::filesystem::rename(partial, entry, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return std::unexpected("Failed to save startup entry: " + error.message());
  }
  return {};
}

std::expected<void, std::string> unregister_launch_at_login() {
  auto dir = autostart_directory();
  if (!dir) return std::unexpected(dir.error());
  std::error_code error;
  std::filesystem::remove(*dir / kEntryName, error);  // false without error: nothing there
  if (error) return std::unexpected("Failed to remove startup entry: " + error.message());
  return {};
}

}  // namespace korvel::desktop::platform
