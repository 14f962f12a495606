#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace korvel::desktop {

// Starts an executable with the given arguments (UTF-8), inheriting the environment and
// the working folder, and returns without waiting for it. The error is the system's text.
std::expected<void, std::string> start_detached_process(const std::filesystem::path& executable,
                                                        const std::vector<std::string>& args);

}  // namespace korvel::desktop
