#pragma once

// The ports through which the app reaches everything outside it: the engine, the clocks,
// the background operations, the token store, desktop notifications, the main window, the
// settings file, the system opener, the clipboard, the file system and launch at login.
// Each is a small interface with a real implementation and a fake for tests; the app holds
// them in AppPorts.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/engine/engine.hpp"
#include "core/model/error.hpp"
#include "core/model/message.hpp"
#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"
#include "core/store/saved_servers.hpp"
#include "desktop/app/app_event.hpp"
#include "desktop/shell/release_manifest.hpp"
#include "desktop/shell/settings.hpp"

namespace korvel::desktop::app {

// The engine calls of the app. None waits for the network; the send_ calls queue one
// envelope on the server's Connected session and fail with Disconnected otherwise.
class EnginePort {
 public:
  virtual ~EnginePort() = default;

  // The listener is called on whichever thread emits an event, with its own copy.
  virtual void add_listener(core::EngineListener listener) = 0;

  // --- local store -----------------------------------------------------------------------
  virtual core::CoreResult<std::vector<core::SavedServer>> list_saved_servers() = 0;
  // The newest `limit` cached messages of a channel, oldest first.
  virtual core::CoreResult<std::vector<core::Message>> query_cached_messages(
      std::string_view server_id, std::string_view channel_id, std::uint32_t limit) = 0;
  virtual core::CoreResult<void> media_cache_clear() = 0;

  // --- servers and connections -----------------------------------------------------------
  virtual core::CoreResult<core::SavedServer> add_saved_server(std::string_view address,
                                                               std::string_view name) = 0;
  virtual core::CoreResult<core::SavedServer> get_saved_server(std::string_view server_id) = 0;
  virtual core::CoreResult<core::SavedServer> rename_server(std::string_view server_id,
                                                            std::string_view name) = 0;
  virtual core::CoreResult<void> remove_server(std::string_view server_id) = 0;
  // Runs inside the core run time's context, so that the session task starts there.
  virtual core::CoreResult<void> connect_server(std::string_view server_id,
                                                std::string_view token) = 0;
  virtual void disconnect_server(std::string_view server_id) = 0;
  virtual void disconnect_all_servers() = 0;
  // The in-memory snapshot, else the stored one, else none.
  virtual core::CoreResult<std::optional<core::ServerSnapshot>> get_server_snapshot(
      std::string_view server_id) = 0;

  // --- channel view state ----------------------------------------------------------------
  virtual core::CoreResult<void> set_active_channel(std::string_view server_id,
                                                    std::optional<std::string_view> channel_id) = 0;
  virtual core::CoreResult<void> mark_channel_read(std::string_view server_id,
                                                   std::string_view channel_id,
                                                   std::string_view message_id) = 0;
  virtual core::CoreResult<void> set_notification_pref(std::string_view server_id,
                                                       std::string_view channel_id,
                                                       std::string_view level) = 0;
  virtual core::CoreResult<void> close_dm(std::string_view server_id,
                                          std::string_view channel_id) = 0;

  // --- requests without a reply ----------------------------------------------------------
  virtual core::CoreResult<void> send_ban_user(std::string_view server_id, std::string_view user_id,
                                               std::optional<std::string_view> reason) = 0;
  virtual core::CoreResult<void> send_kick_user(std::string_view server_id,
                                                std::string_view user_id,
                                                std::optional<std::string_view> reason) = 0;
  virtual core::CoreResult<void> send_unban_user(std::string_view server_id,
                                                 std::string_view user_id) = 0;
  virtual core::CoreResult<void> send_report_user(std::string_view server_id,
                                                  std::string_view user_id,
                                                  std::string_view reason) = 0;
  virtual core::CoreResult<void> send_report_message(std::string_view server_id,
                                                     std::string_view message_id,
                                                     std::string_view reason) = 0;
  virtual core::CoreResult<void> send_create_role(
      std::string_view server_id, std::string_view name, std::string_view color,
      const std::optional<core::RolePermissions>& permissions) = 0;
  virtual core::CoreResult<void> send_edit_role(
      std::string_view server_id, std::string_view role_id, std::optional<std::string_view> name,
      std::optional<std::string_view> color,
      const std::optional<core::RolePermissions>& permissions) = 0;
  virtual core::CoreResult<void> send_delete_role(std::string_view server_id,
                                                  std::string_view role_id) = 0;
  virtual core::CoreResult<void> send_assign_role(std::string_view server_id,
                                                  std::string_view user_id,
                                                  std::string_view role_id) = 0;
  virtual core::CoreResult<void> send_revoke_role(std::string_view server_id,
                                                  std::string_view user_id,
                                                  std::string_view role_id) = 0;
  virtual core::CoreResult<void> send_create_channel(std::string_view server_id,
                                                     std::string_view name,
                                                     std::optional<std::string_view> category_id,
                                                     std::optional<std::string_view> topic,
                                                     bool is_private) = 0;
  virtual core::CoreResult<void> send_edit_channel(std::string_view server_id,
                                                   std::string_view channel_id,
                                                   std::optional<std::string_view> name,
                                                   std::optional<std::string_view> topic) = 0;
  virtual core::CoreResult<void> send_delete_channel(std::string_view server_id,
                                                     std::string_view channel_id) = 0;
  virtual core::CoreResult<void> send_create_category(std::string_view server_id,
                                                      std::string_view name) = 0;
  virtual core::CoreResult<void> send_edit_message(std::string_view server_id,
                                                   std::string_view message_id,
                                                   std::string_view content) = 0;
  virtual core::CoreResult<void> send_delete_message(std::string_view server_id,
                                                     std::string_view message_id) = 0;
  virtual core::CoreResult<void> send_reaction_add(std::string_view server_id,
                                                   std::string_view message_id,
                                                   std::string_view emoji) = 0;
  virtual core::CoreResult<void> send_reaction_remove(std::string_view server_id,
                                                      std::string_view message_id,
                                                      std::string_view emoji) = 0;
  // `op` is "PIN_MESSAGE" or "UNPIN_MESSAGE".
  virtual core::CoreResult<void> send_pin(std::string_view server_id, std::string_view op,
                                          std::string_view message_id) = 0;
  virtual core::CoreResult<void> send_presence_update(
      std::string_view server_id, core::UserStatus status,
      std::optional<std::string_view> status_text) = 0;
  virtual core::CoreResult<void> send_typing_start(std::string_view server_id,
                                                   std::string_view channel_id) = 0;
  virtual core::CoreResult<void> send_typing_stop(std::string_view server_id,
                                                  std::string_view channel_id) = 0;
};

// The monotonic clock (deadlines of notices, highlights, typing reports) and the wall clock
// (typing expiry, names of pasted images).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::steady_clock::time_point monotonic_now() const = 0;
  virtual std::chrono::system_clock::time_point wall_now() const = 0;

  // The wall clock in whole milliseconds since the Unix epoch.
  std::int64_t unix_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(wall_now().time_since_epoch())
        .count();
  }
};

// What an upload sends: a file that the operation reads on the run time's blocking pool
// (never on the UI thread), or bytes already in memory (a pasted image).
using UploadSource = std::variant<std::filesystem::path, std::string>;

// The largest file an upload sends and the largest media download kept, 100 MiB.
inline constexpr std::uint64_t kMaxUploadBytes = 100ull * 1024 * 1024;
// An upload of more than kMaxUploadBytes; the placeholder is the file name.
inline constexpr std::string_view kFileTooLargeText = "File is larger than 100 MB: {}";
// A media download of more than kMaxUploadBytes; nothing of it is stored.
inline constexpr std::string_view kDownloadTooLargeText = "Download is larger than 100 MB";
// An upload whose file cannot be read: the attachment's placeholder is the file name, the
// avatar's and the banner's the system's reason.
inline constexpr std::string_view kReadAttachmentFailedText = "Failed to read {}";
inline constexpr std::string_view kReadAvatarFailedText = "Failed to read avatar: {}";
inline constexpr std::string_view kReadBannerFailedText = "Failed to read banner: {}";

// The background operations. Each call starts one operation and returns at once; the
// operation reports exactly one AppEvent (the one named beside it) into the app's channel,
// and a failure travels inside that event.
class Spawner {
 public:
  virtual ~Spawner() = default;

  // Messages. MessagesPage, MessageSent, PinnedMessages, SearchResults.
  virtual void fetch_messages(std::string server_id, std::string channel_id,
                              std::optional<std::string> before, std::optional<std::string> around,
                              std::optional<std::string> target_message_id, std::uint32_t limit,
                              MessagePageKind kind) = 0;
  // `attachment_ids` is present only when it holds at least one id.
  virtual void send_message(std::string server_id, std::string channel_id, std::string content,
                            std::optional<std::string> reply_to_id,
                            std::optional<std::vector<std::string>> attachment_ids) = 0;
  virtual void fetch_pinned(std::string server_id, std::string channel_id) = 0;
  // No channel searches the whole server.
  virtual void search(std::string server_id, std::string query,
                      std::optional<std::string> channel_id, std::uint32_t limit) = 0;

  // Community. DmOpened, Bans, Reports (both report calls), BlockedUsers (both block calls).
  virtual void open_dm(std::string server_id, std::string user_id) = 0;
  virtual void fetch_bans(std::string server_id) = 0;
  virtual void fetch_reports(std::string server_id) = 0;
  // `status` is "resolved" or "dismissed".
  virtual void resolve_report(std::string server_id, std::string report_id, std::string status) = 0;
  virtual void block_user(std::string server_id, std::string user_id) = 0;
  virtual void unblock_user(std::string server_id, std::string user_id) = 0;

  // Account. AuthResult (login, registration), SessionCheck (the start-up profile check,
  // which connects the server when the token is good), LoggedOut (both sign-outs).
  virtual void login(std::string server_id, std::string username, std::string password) = 0;
  virtual void register_account(std::string server_id, std::string username, std::string password,
                                std::string display_name,
                                std::optional<std::string> invite_code) = 0;
  virtual void fetch_me(std::string server_id, std::string token) = 0;
  virtual void logout(std::string server_id, std::string token) = 0;
  virtual void logout_all(std::string server_id, std::string token) = 0;

  // Uploads. AttachmentUploaded, AvatarChanged, BannerChanged. A file over kMaxUploadBytes
  // or one that cannot be read fails the upload with the texts above.
  virtual void upload_attachment(std::string server_id, std::string token, std::string file_name,
                                 std::string content_type, UploadSource source,
                                 std::string local_id) = 0;
  virtual void upload_avatar(std::string server_id, std::string token, std::string file_name,
                             std::string content_type, UploadSource source) = 0;
  virtual void upload_banner(std::string server_id, std::string token, std::string file_name,
                             std::string content_type, UploadSource source) = 0;
  virtual void remove_avatar(std::string server_id, std::string token) = 0;
  virtual void remove_banner(std::string server_id, std::string token) = 0;

  // Media through the cache. MediaFetched; the media key is handed back unchanged.
  virtual void fetch_auth_file(std::string server_id, std::string token, std::string file_ref,
                               std::string media_key, bool open_externally) = 0;
  virtual void fetch_public_image(std::string server_id, std::string image_url,
                                  std::string media_key) = 0;

  // Invites. InviteCreated; the expiry is RFC 3339 text.
  virtual void create_invite(std::string server_id, std::optional<std::string> expires_at,
                             std::optional<std::int32_t> max_uses) = 0;

  // Self-update. UpdateCheckResult with the flag given; UpdateInstallResult.
  virtual void check_for_update(bool automatic) = 0;
  virtual void install_update(UpdateInfo info, std::filesystem::path updates_folder) = 0;

  // A native file dialog of its own; FilesPicked, or nothing when cancelled.
  virtual void pick_files(FilePickKind kind) = 0;
};

// Each saved server's session token in the system's secret store.
class TokenStore {
 public:
  virtual ~TokenStore() = default;
  // None when there is no token or it is blank.
  virtual std::expected<std::optional<std::string>, std::string> load(
      std::string_view server_id) = 0;
  virtual std::expected<void, std::string> store(std::string_view server_id,
                                                 std::string_view token) = 0;
  // A token that does not exist counts as removed.
  virtual std::expected<void, std::string> remove(std::string_view server_id) = 0;
};

// Desktop notifications. Plain text; a failure to show one is not reported.
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual void notify(std::string_view title, std::string_view body) = 0;
};

// The main window and the application.
class WindowControl {
 public:
  virtual ~WindowControl() = default;
  // Brings the main window to the front (restored when minimised, shown when hidden).
  virtual void show() = 0;
  virtual void hide() = 0;
  // Asks the UI framework to activate the application and the window.
  virtual void activate() = 0;
  // Asks the application to quit.
  virtual void quit() = 0;
  // Whether the main window is the focused one right now.
  virtual bool is_active() const = 0;
};

// Writes the whole settings file.
class SettingsWriter {
 public:
  virtual ~SettingsWriter() = default;
  virtual std::expected<void, std::string> save(const DesktopSettings& settings) = 0;
};

// Opens an address or a file with the system's default handler.
class SystemOpener {
 public:
  virtual ~SystemOpener() = default;
  virtual std::expected<void, std::string> open(std::string_view target) = 0;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // "Failed to copy to clipboard: {}" with the reason.
  virtual std::expected<void, std::string> copy_text(std::string_view text) = 0;
  // The clipboard's image encoded as PNG, or none (no image, or one that cannot be read).
  virtual std::optional<std::string> image_png() = 0;
};

class FileReader {
 public:
  virtual ~FileReader() = default;
  // The whole file, or the system's description of why it could not be read.
  virtual std::expected<std::string, std::string> read(const std::filesystem::path& path) = 0;
  // The size of a regular file in bytes, or why it cannot be had; reads nothing of it.
  virtual std::expected<std::uint64_t, std::string> size(const std::filesystem::path& path) = 0;
};

// Starting the program when the user logs in.
class LaunchAtLogin {
 public:
  virtual ~LaunchAtLogin() = default;
  virtual std::expected<void, std::string> enable() = 0;
  // An entry that does not exist counts as removed.
  virtual std::expected<void, std::string> disable() = 0;
};

struct AppPorts {
  std::shared_ptr<EnginePort> engine;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<Spawner> spawner;
  std::shared_ptr<TokenStore> tokens;
  std::shared_ptr<Notifier> notifier;
  std::shared_ptr<WindowControl> window;
  std::shared_ptr<SettingsWriter> settings;
  std::shared_ptr<SystemOpener> opener;
  std::shared_ptr<Clipboard> clipboard;
  std::shared_ptr<FileReader> files;
  std::shared_ptr<LaunchAtLogin> launch_at_login;
};

}  // namespace korvel::desktop::app
