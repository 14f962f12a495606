#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::desktop {

// What the command line asks for. Arguments are whole, case-sensitive words.
struct LaunchOptions {
  bool disable_auto_update = false;
  // The value after the last "--data-dir" (UTF-8), or none.
  std::optional<std::string> data_dir_arg;

  bool operator==(const LaunchOptions&) const = default;
};

// Reads the arguments that follow the program name: "--disable-auto-update" sets its flag;
// "--data-dir" takes the next argument whatever it is, the last one wins, and a
// "--data-dir" with nothing after it restores the default; anything else is ignored.
LaunchOptions parse_command_line(std::span<const std::string> args);

// The process's own arguments after the program name, as UTF-8 (on Windows split from
// GetCommandLineW by the C run time's rules; unpaired surrogates become U+FFFD).
std::vector<std::string> process_arguments(int argc, char** argv);

// Looks up an environment variable as UTF-8; none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> process_environment(const char* name);

// The user's application-data folder: APPDATA on Windows; on Linux $XDG_DATA_HOME when it
// is an absolute path, else $HOME/.local/share. "." when none of them is set.
std::filesystem::path application_data_folder(const EnvLookup& env = process_environment);

// The data directory: the argument unchanged when given, else "Vessamy" in the
// application-data folder. The rest of the program uses this path, not its canonical form.
std::filesystem::path data_directory(const LaunchOptions& options,
                                     const EnvLookup& env = process_environment);

// The name under which a self-update leaves the previous executable: ".old" appended.
std::filesystem::path old_exe_path(const std::filesystem::path& executable);

// The running executable's path, or none when the system cannot tell.
std::optional<std::filesystem::path> current_executable_path();

}  // namespace korvel::desktop
