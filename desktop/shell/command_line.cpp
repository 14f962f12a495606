/*
 * Reads the process's arguments, environment and executable path as UTF-8 strings and paths, and
 * derives the launch options and data directory from them. The Windows and POSIX branches supply
 * the same three process functions. The data directory takes its environment through a lookup
 * passed in, so it can be worked out without the real one.
 */
#include "desktop/shell/command_line.hpp"

#include <cstdlib>
#include <system_error>

#include "desktop/shell/text_util.hpp"

#ifdef _WIN32
#include <windows.h>
// windows.h first
#include <shellapi.h>
#endif

namespace korvel::desktop {

// Unknown arguments are skipped. The last --data-dir decides: a later one without a value clears
// an earlier folder.
LaunchOptions parse_command_line(std::span<const std::string> args) {
  LaunchOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--disable-auto-update") {
      options.disable_auto_update = true;
    } else if (args[i] == "--data-dir") {
      if (i + 1 < args.size()) {
        // The value is consumed whatever it looks like, even if it begins with dashes.
        options.data_dir_arg = args[++i];
      } else {
        options.data_dir_arg.reset();
      }
    }
  }
  return options;
}

#ifdef _WIN32

namespace {

std::string wide_to_utf8(const wchar_t* text, int length) {
  if (length == 0) return {};
  // Without WC_ERR_INVALID_CHARS an unpaired surrogate becomes U+FFFD.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

// Ignores the narrow arguments, which may have lost characters to the code page, and splits the
// wide command line instead.
std::vector<std::string> process_arguments(int, char**) {
  std::vector<std::string> out;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return out;
  for (int i = 1; i < count; ++i) {
    out.push_back(wide_to_utf8(argv[i], static_cast<int>(wcslen(argv[i]))));
  }
  LocalFree(argv);
  return out;
}

std::optional<std::string> process_environment(const char* name) {
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(wide_name.c_str());
  if (value == nullptr) return std::nullopt;
  return wide_to_utf8(value, static_cast<int>(wcslen(value)));
}

std::optional<std::filesystem::path> current_executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    // A truncated path returns the full buffer size, so only a smaller length is complete. The
    // buffer doubles from 260 up to 33280 and then gives up.
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    if (buffer.size() >= 32768) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

#else

std::vector<std::string> process_arguments(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
  return out;
}

std::optional<std::string> process_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::filesystem::path> current_executable_path() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || path.empty()) return std::nullopt;
  return path;
}

#endif

std::filesystem::path application_data_folder(const EnvLookup& env) {
  // Treats a variable set to nothing as unset, which also makes front() below valid.
  auto non_empty = [&](const char* name) -> std::optional<std::string> {
    std::optional<std::string> value = env(name);
    if (value && value->empty()) value.reset();
    return value;
  };
#ifdef _WIN32
  if (auto appdata = non_empty("APPDATA")) return path_from_utf8(*appdata);
#else
  // The XDG rules: a relative XDG_DATA_HOME is invalid and ignored.
  if (auto xdg = non_empty("XDG_DATA_HOME"); xdg && xdg->front() == '/') {
    return path_from_utf8(*xdg);
  }
  if (auto home = non_empty("HOME")) return path_from_utf8(*home) / ".local" / "share";
#endif
  return std::filesystem::path(".");
}

std::filesystem::path data_directory(const LaunchOptions& options, const EnvLookup& env) {
  if (options.data_dir_arg) return path_from_utf8(*options.data_dir_arg);
  return application_data_folder(env) / "Vessamy";
}

std::filesystem::path old_exe_path(const std::filesystem::path& executable) {
  std::filesystem::path out = executable;
  // Appends to the name itself: "app.exe" becomes "app.exe.old", in the same folder.
  out += ".old";
  return out;
}

}  // namespace korvel::desktop
