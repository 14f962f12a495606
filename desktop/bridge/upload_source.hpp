#pragma once

// The bytes of an upload: a file read on the run time's blocking pool, or a buffer already
// in memory, refused above the upload limit.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "core/engine/runtime.hpp"
#include "core/model/error.hpp"
#include "desktop/app/ports.hpp"

namespace korvel::desktop::bridge {

// What an upload is for; it picks the text of a failed read.
enum class UploadKind : std::uint8_t { Attachment, Avatar, Banner };

// Why a file could not be taken.
struct UploadReadFailure {
  bool too_large = false;
  std::string reason;  // the system's description, when not too large
};

// The whole file, read on the calling thread; refused as soon as it proves longer than
// `max_bytes` (by its size, or while reading a file that grows).
std::expected<std::string, UploadReadFailure> read_upload_file(const std::filesystem::path& path,
                                                               std::uint64_t max_bytes);

// The bytes to send: a path is read on the blocking pool, a buffer is taken as it is. Over
// `max_bytes`: Validation "File is larger than 100 MB: {file_name}". A file that cannot be
// read: Storage "Failed to read {file_name}" for an attachment, "Failed to read avatar:
// {reason}" and "Failed to read banner: {reason}" for the images.
core::Task<core::CoreResult<std::string>> load_upload_source(
    app::UploadSource source, std::string file_name, UploadKind kind,
    std::uint64_t max_bytes = app::kMaxUploadBytes);

}  // namespace korvel::desktop::bridge
