#pragma once

// File helpers of the desktop shell: whole reads and writes, and files of the data
// directory (which may be shared or synced) written without following links.

#include <cstddef>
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

// The whole content of `path` when it is a regular file (a link to one counts) of at most
// `max_bytes`. Anything else is refused before a byte is read, so that a FIFO cannot block
// the caller and a device cannot feed it without end: invalid_argument for what is not a
// regular file, file_too_large for a larger one.
std::expected<std::string, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                              std::size_t max_bytes);

// Replaces `path` whole: the bytes go to "{path}.tmp" (whatever stood at that name is
// removed first, and a link there is never followed), are forced to the disk, and the file
// is renamed over `path`, so that a link at `path` is replaced rather than written through
// and an interrupted write leaves the old file. On POSIX systems a new file gets mode 0600
// and a regular file that is replaced keeps its mode. The error is describe_error's text.
std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::string_view bytes);

// The same with the whole content of the regular file `source` (a link to one counts; no
// size bound), copied without reading anything else.
std::expected<void, std::string> replace_file_with_copy(const std::filesystem::path& path,
                                                        const std::filesystem::path& source);

// Creates `dir` and its missing ancestors, new ones with mode 0700 on POSIX systems; the
// error is describe_error's text.
std::expected<void, std::string> create_private_directories(const std::filesystem::path& dir);

// "{path}: {system message}".
std::string describe_error(const std::filesystem::path& path, const std::error_code& error);

}  // namespace korvel::desktop
