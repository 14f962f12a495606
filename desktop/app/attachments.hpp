#pragma once

// Composer attachments: picked, dropped and pasted files become pending attachments of the
// composer, each uploaded at once in the background.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// Whether the active entry's user may attach files: no snapshot yet, or attach_files or
// administrator among the effective permissions.
bool may_attach_files(const ServerEntry& entry);

// Each file of an allowed type that exists becomes a pending attachment, read by its
// upload; the others are reported as Error notices (the last one shown). Re-renders.
void attach_files(KorvelApp& app, const std::vector<std::filesystem::path>& paths);

// Adds the pending attachment of `size_bytes` bytes and starts its upload, which reads a
// file source on the run time.
void start_attachment_upload(KorvelApp& app, std::string server_id, std::string token,
                             std::string file_name, std::string content_type, UploadSource source,
                             std::uint64_t size_bytes);

// The clipboard's image as a PNG attachment "pasted-{UTC time}.png". False when the
// clipboard holds no image or there is no active server with a token to upload to; true
// when the image was attached or refused for want of the permission.
bool paste_clipboard_image(KorvelApp& app);

}  // namespace korvel::desktop::app
