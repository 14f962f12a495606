#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace korvel::desktop {

// The whole content of a regular file, or the reason it could not be read.
std::expected<std::string, std::error_code> read_file_bytes(const std::filesystem::path& path);

// Creates or truncates `path`, writes `bytes` and forces them to the disk.
std::expected<void, std::error_code> write_file_durably(const std::filesystem::path& path,
                                                        std::string_view bytes);

// "{path}: {system message}".
std::string describe_error(const std::filesystem::path& path, const std::error_code& error);

}  // namespace korvel::desktop
