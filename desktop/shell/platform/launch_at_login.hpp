#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace korvel::desktop::platform {

// Starts the program at login: the current user's Run-key value "Vessamy" holding the quoted
// executable path on Windows, an XDG autostart entry elsewhere.
std::expected<void, std::string> register_launch_at_login(const std::filesystem::path& executable);

// Stops starting the program at login. An entry that does not exist counts as removed; any
// other failure is reported rather than passed off as success.
std::expected<void, std::string> unregister_launch_at_login();

}  // namespace korvel::desktop::platform
