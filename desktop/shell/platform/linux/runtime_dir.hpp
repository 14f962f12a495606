#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::desktop::platform::linux_desktop {

// The user's private runtime directory: $XDG_RUNTIME_DIR when it is an absolute path, else a
// folder of our own under /tmp that only this user may enter. None when neither is usable.
std::optional<std::filesystem::path> runtime_directory();

// The single-instance name as a file name: the "Local\" namespace prefix dropped (the
// runtime directory already is per user and session) and separators replaced.
std::string instance_file_stem(std::string_view name);

}  // namespace korvel::desktop::platform::linux_desktop
