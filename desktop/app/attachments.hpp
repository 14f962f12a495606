#pragma once

// Composer attachments: picked, dropped and pasted files become pending attachments of the
// composer, each uploaded at once in the background.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// Whether the active entry's user may attach files: no snapshot yet, or attach_files or
// administrator among the effective permissions.
bool may_attach_files(const ServerEntry& entry);

// Each file of an allowed type that exists and holds at most kMaxUploadBytes becomes a
// pending attachment, read by its upload on the run time's blocking pool (never here); the
// others are reported as Error notices (the last one shown). Re-renders.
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

// Removes every pending attachment with the local id; an upload in flight runs on and its
// result is dropped.
void remove_pending_attachment_action(KorvelApp& app, std::string_view local_id);

// Opens the native file dialog; its choice arrives as FilesPicked. No re-render.
void open_file_picker(KorvelApp& app, FilePickKind kind);

// Uploads the picked file as the user's avatar or the active server's banner; the upload
// reads it on the run time. Nothing happens without an active server holding a token; a file
// that cannot be looked at or is over kMaxUploadBytes is an Error notice.
void upload_avatar(KorvelApp& app, const std::filesystem::path& path);
void upload_server_banner(KorvelApp& app, const std::filesystem::path& path);

// The control carries the server id and token as the dialog was drawn; without a token
// nothing happens.
void remove_avatar_action(KorvelApp& app, std::string_view server_id,
                          const std::optional<std::string>& token);
void remove_banner_action(KorvelApp& app, std::string_view server_id,
                          const std::optional<std::string>& token);

}  // namespace korvel::desktop::app
