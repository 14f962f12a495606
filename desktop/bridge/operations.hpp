#pragma once

// Every background operation. Each call builds the operation as a task for the core run time
// (nothing runs until it is spawned or awaited); the task makes one request to the context's
// server and sends exactly one AppEvent through the context's sender, a failure travelling
// in that event as its text. BridgeSpawner (spawner.hpp) starts them for the app.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/runtime.hpp"
#include "desktop/app/app_event.hpp"
#include "desktop/app/ports.hpp"
#include "desktop/bridge/operation_frame.hpp"

namespace korvel::desktop::bridge {

// --- messages (WebSocket) ---------------------------------------------------------------

// FETCH_MESSAGES {channelId, before?, around?, limit clamped to 1..100} -> MessagesPage,
// which hands `target_message_id` and `kind` back unchanged.
core::Task<void> bridge_fetch_messages(OperationContext context, std::string channel_id,
                                       std::optional<std::string> before,
                                       std::optional<std::string> around,
                                       std::optional<std::string> target_message_id,
                                       std::uint32_t limit, app::MessagePageKind kind);
// SEND_MESSAGE {channelId, content, replyToId?, attachmentIds?} -> MessageSent.
core::Task<void> bridge_send_message(OperationContext context, std::string channel_id,
                                     std::string content, std::optional<std::string> reply_to_id,
                                     std::optional<std::vector<std::string>> attachment_ids);
// FETCH_PINNED {channelId} -> PinnedMessages, carrying the channel asked for.
core::Task<void> bridge_fetch_pinned(OperationContext context, std::string channel_id);
// SEARCH {query, channelId?, limit clamped to 1..50} -> SearchResults.
core::Task<void> bridge_search(OperationContext context, std::string query,
                               std::optional<std::string> channel_id, std::uint32_t limit);

// --- community (WebSocket) --------------------------------------------------------------

// DM_OPEN {userId} -> DmOpened.
core::Task<void> bridge_open_dm(OperationContext context, std::string user_id);
// FETCH_BANS, no d -> Bans.
core::Task<void> bridge_fetch_bans(OperationContext context);
// FETCH_REPORTS, no d -> Reports.
core::Task<void> bridge_fetch_reports(OperationContext context);
// RESOLVE_REPORT {reportId, status} -> Reports, the list after the change.
core::Task<void> bridge_resolve_report(OperationContext context, std::string report_id,
                                       std::string status);
// BLOCK_USER {userId} -> BlockedUsers with the notice "User blocked", success or not.
core::Task<void> bridge_block_user(OperationContext context, std::string user_id);
// UNBLOCK_USER {userId} -> BlockedUsers with the notice "User unblocked".
core::Task<void> bridge_unblock_user(OperationContext context, std::string user_id);
// CREATE_INVITE {expiresAt?, maxUses?} -> InviteCreated.
core::Task<void> bridge_create_invite(OperationContext context,
                                      std::optional<std::string> expires_at,
                                      std::optional<std::int32_t> max_uses);

// --- account (HTTP, the 30 s client) ----------------------------------------------------

// POST /api/auth/login {username, password} -> AuthResult.
core::Task<void> bridge_login(OperationContext context, std::string username, std::string password);
// POST /api/auth/register {username, password, displayName, inviteCode?} -> AuthResult.
core::Task<void> bridge_register(OperationContext context, std::string username,
                                 std::string password, std::string display_name,
                                 std::optional<std::string> invite_code);
// GET /api/auth/me with the token -> SessionCheck; a profile that reads connects the server.
core::Task<void> bridge_fetch_me(OperationContext context, std::string token);
// POST /api/auth/logout "{}" with the token, then disconnects the server -> LoggedOut.
core::Task<void> bridge_logout(OperationContext context, std::string token);
// POST /api/auth/logout-all without a body, then disconnects -> LoggedOut (all devices).
core::Task<void> bridge_logout_all(OperationContext context, std::string token);

// --- uploads (HTTP) ---------------------------------------------------------------------

// A path is read on the blocking pool; a file or buffer over app::kMaxUploadBytes fails with
// "File is larger than 100 MB: {file name}" before anything is sent.
// POST /api/upload, one multipart part "file" (120 s client) -> AttachmentUploaded.
core::Task<void> bridge_upload_attachment(OperationContext context, std::string token,
                                          std::string file_name, std::string content_type,
                                          app::UploadSource source, std::string local_id);
// POST /api/avatar -> AvatarChanged (removed false).
core::Task<void> bridge_upload_avatar(OperationContext context, std::string token,
                                      std::string file_name, std::string content_type,
                                      app::UploadSource source);
// POST /api/server/banner -> BannerChanged (removed false).
core::Task<void> bridge_upload_banner(OperationContext context, std::string token,
                                      std::string file_name, std::string content_type,
                                      app::UploadSource source);
// DELETE /api/avatar (30 s client) -> AvatarChanged (removed true); any 2xx with an empty
// body is a success too.
core::Task<void> bridge_remove_avatar(OperationContext context, std::string token);
// DELETE /api/server/banner -> BannerChanged (removed true).
core::Task<void> bridge_remove_banner(OperationContext context, std::string token);

// --- media through the cache (HTTP, the 120 s client) -----------------------------------

// The file of a message attachment, kind "auth_file", downloaded with the token on a cache
// miss -> MediaFetched. A download over app::kMaxUploadBytes fails with "Download is larger
// than 100 MB" and stores nothing.
core::Task<void> bridge_fetch_auth_file(OperationContext context, std::string token,
                                        std::string file_ref, std::string media_key,
                                        bool open_externally);
// An image the server serves to anyone, kind "public_img", downloaded without a token ->
// MediaFetched (open_externally false).
core::Task<void> bridge_fetch_public_image(OperationContext context, std::string image_url,
                                           std::string media_key);

}  // namespace korvel::desktop::bridge
