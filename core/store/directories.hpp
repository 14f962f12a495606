#pragma once

// Folders and files of the data directory. It holds cached messages and settings, so what
// the program creates there is for its user alone: folders 0700, files 0600 on POSIX
// systems (what already exists keeps its mode).

#include <filesystem>
#include <system_error>

#include "core/model/error.hpp"

namespace korvel::core {

// Creates `dir` and every missing ancestor, each new one with mode 0700 on POSIX systems;
// existing folders are left as they are. Succeeds when `dir` is a folder afterwards.
std::error_code create_private_directories(const std::filesystem::path& dir);

// Creates an empty file at `path` with mode 0600 on POSIX systems unless something stands
// at that name already (a link is not followed); false when it could not be created.
bool create_private_file(const std::filesystem::path& path);

// Creates `dir` (as create_private_directories does) when its metadata cannot be read. An
// existing path is accepted whatever it is.
CoreResult<void> ensure_directory(const std::filesystem::path& dir);

}  // namespace korvel::core
