// Composer attachments and their uploads.
#include "desktop/app/attachments.hpp"

#include <fmt/format.h>

#include <array>

#include "core/store/uuid.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/notices.hpp"
#include "desktop/shell/mime.hpp"
#include "desktop/shell/text_util.hpp"
#include "proto/ascii.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::app {
namespace {

// Turns chosen files and clipboard images into background uploads. Composer attachments, once
// checked, go through start_attachment_upload, which lists a pending entry and hands the spawner a
// job under the same local id, by which the AttachmentUploaded result finds the entry again.
// Avatar and banner files share upload_image, which keeps no pending entry. Refused files end in a
// notice, while a missing server or token ends the action without one.
constexpr std::array<std::string_view, 6> kAttachableTypes = {
    "image/png", "image/jpeg", "image/gif", "image/webp", "application/pdf", "text/plain"};

constexpr std::string_view kNoAttachPermission = "You do not have permission to attach files";

// The whole string is compared after trimming and lower-casing: " Image/PNG " becomes "image/png"
// and matches, but "text/plain; charset=utf-8" would not, since parameters are not cut off.
bool attachable_type(std::string_view content_type) {
  const std::string type = proto::ascii_lower(proto::trim_white_space(content_type));
  for (const auto allowed : kAttachableTypes) {
    if (type == allowed) return true;
  }
  return false;
}

// The name goes into notices and the upload, so it must be non-empty, valid UTF-8. A path that
// ends in a separator has an empty file name and yields "attachment".
std::string attachment_file_name(const std::filesystem::path& path) {
  const std::string name = path_to_utf8(path.filename());
  if (name.empty() || !proto::is_valid_utf8(name)) return "attachment";
  return name;
}

}  // namespace

bool may_attach_files(const ServerEntry& entry) {
  if (!entry.snapshot) return true;
  const auto& permissions = entry.snapshot->effective_permissions;
  return permissions.attach_files || permissions.administrator;
}

void attach_files(KorvelApp& app, const std::vector<std::filesystem::path>& paths) {
  const ServerEntry* entry = active_entry(app);
  if (entry == nullptr) return;
  if (!may_attach_files(*entry)) {
    set_status_notice_str(app, kNoAttachPermission, NoticeKind::Error);
    app.mark_changed();
    return;
  }
  // Tested after the permission, so a user who may not attach files gets that notice even while
  // signed out.
  if (!entry->token) return;
  // The id and token are copied into every start_attachment_upload call of the loop, so they must
  // not be moved from here.
  const std::string server_id = entry->saved.id;
  const std::string token = *entry->token;
  for (const auto& path : paths) {
    std::string file_name = attachment_file_name(path);
    const std::string_view content_type = mime_for_extension(path_to_utf8(path));
    if (!attachable_type(content_type)) {
      set_status_notice(app, fmt::format("Unsupported file type: {}", file_name),
                        NoticeKind::Error);
      // A refused file does not stop the others: of three files with an unsupported second one,
      // the first and third are still uploaded.
      continue;
    }
    // Only the size is looked at here: the upload reads the file on the blocking pool, and
    // checks the limit again for a file that grows meanwhile.
    const auto size = app.ports.files->size(path);
    if (!size) {
      set_status_notice(app, fmt::format(kReadAttachmentFailedText, file_name), NoticeKind::Error);
      continue;
    }
    // A file of exactly kMaxUploadBytes bytes passes; one byte more is refused.
    if (*size > kMaxUploadBytes) {
      set_status_notice(app, fmt::format(kFileTooLargeText, file_name), NoticeKind::Error);
      continue;
    }
    start_attachment_upload(app, server_id, token, std::move(file_name), std::string(content_type),
                            path, *size);
  }
  app.mark_changed();
}

void start_attachment_upload(KorvelApp& app, std::string server_id, std::string token,
                             std::string file_name, std::string content_type, UploadSource source,
                             std::uint64_t size_bytes) {
  std::string local_id = core::new_random_uuid();
  // The entry takes copies, and must do so before the call below moves the same strings into the
  // upload.
  app.composer_attachments.push_back(PendingAttachment{
      local_id, file_name, content_type, std::nullopt, std::nullopt, size_bytes, true});
  app.ports.spawner->upload_attachment(std::move(server_id), std::move(token), std::move(file_name),
                                       std::move(content_type), std::move(source),
                                       std::move(local_id));
}

bool paste_clipboard_image(KorvelApp& app) {
  const ServerEntry* entry = active_entry(app);
  if (entry == nullptr) return false;
  // The image is fetched before the permission is tested, so that a paste without an image returns
  // false and raises no permission notice.
  auto png = app.ports.clipboard->image_png();
  if (!png) return false;
  if (!may_attach_files(*entry)) {
    set_status_notice_str(app, kNoAttachPermission, NoticeKind::Error);
    app.mark_changed();
    return true;
  }
  if (!entry->token) return false;
  // Read before the call because the order in which arguments are evaluated is unspecified: inside
  // the argument list, size() could run after the move and see emptied data.
  const std::uint64_t size = png->size();
  start_attachment_upload(app, entry->saved.id, *entry->token,
                          pasted_image_file_name(app.ports.clock->wall_now()), "image/png",
                          std::move(*png), size);
  app.mark_changed();
  return true;
}

void remove_pending_attachment_action(KorvelApp& app, std::string_view local_id) {
  std::erase_if(app.composer_attachments, [&](const PendingAttachment& attachment) {
    return attachment.local_id == local_id;
  });
  app.mark_changed();
}

void open_file_picker(KorvelApp& app, FilePickKind kind) {
  app.ports.spawner->pick_files(kind);
}

namespace {

enum class ImageUpload : std::uint8_t { Avatar, Banner };

// Shared by both image kinds; the flag picks the fallback name, the failure text and the spawner
// call. Only the size is looked up here, and the path itself is handed to the upload.
void upload_image(KorvelApp& app, const std::filesystem::path& path, ImageUpload which) {
  const ServerEntry* entry = active_entry(app);
  if (entry == nullptr || !entry->token) return;
  const bool avatar = which == ImageUpload::Avatar;
  std::string file_name = path_to_utf8(path.filename());
  if (file_name.empty() || !proto::is_valid_utf8(file_name)) {
    file_name = avatar ? "avatar.png" : "banner.png";
  }
  const auto size = app.ports.files->size(path);
  if (!size) {
    // These texts are filled with the reason the size lookup failed, whereas the attachment text
    // above is filled with the file name.
    set_status_notice(app,
                      avatar ? fmt::format(kReadAvatarFailedText, size.error())
                             : fmt::format(kReadBannerFailedText, size.error()),
                      NoticeKind::Error);
    app.mark_changed();
    return;
  }
  if (*size > kMaxUploadBytes) {
    set_status_notice(app, fmt::format(kFileTooLargeText, file_name), NoticeKind::Error);
    app.mark_changed();
    return;
  }
  std::string content_type(mime_for_extension(path_to_utf8(path)));
  if (avatar) {
    app.ports.spawner->upload_avatar(entry->saved.id, *entry->token, std::move(file_name),
                                     std::move(content_type), path);
  } else {
    app.ports.spawner->upload_banner(entry->saved.id, *entry->token, std::move(file_name),
                                     std::move(content_type), path);
  }
}

}  // namespace

void upload_avatar(KorvelApp& app, const std::filesystem::path& path) {
  upload_image(app, path, ImageUpload::Avatar);
}

void upload_server_banner(KorvelApp& app, const std::filesystem::path& path) {
  upload_image(app, path, ImageUpload::Banner);
}

// Acts on the server id it is given rather than on the active server, so switching servers while
// the dialog is open does not redirect the removal.
void remove_avatar_action(KorvelApp& app, std::string_view server_id,
                          const std::optional<std::string>& token) {
  if (!token) return;
  app.ports.spawner->remove_avatar(std::string(server_id), *token);
}

void remove_banner_action(KorvelApp& app, std::string_view server_id,
                          const std::optional<std::string>& token) {
  if (!token) return;
  app.ports.spawner->remove_banner(std::string(server_id), *token);
}

}  // namespace korvel::desktop::app
