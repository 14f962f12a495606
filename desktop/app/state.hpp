#pragma once

// KorvelApp, the one application state of the main window, and the records it owns: one
// ServerEntry per saved server with its timelines, the dialogs, menus, notices and form
// inputs the views read and bind to. Plain data, touched only on the UI thread; the actions
// and handlers that change it are free functions grouped by area in files of their own.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "core/engine/engine.hpp"
#include "core/model/message.hpp"
#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"
#include "core/store/saved_servers.hpp"
#include "desktop/app/event_queue.hpp"
#include "desktop/app/ports.hpp"
#include "desktop/shell/command_line.hpp"
#include "desktop/shell/instance.hpp"
#include "desktop/shell/platform/tray_command.hpp"
#include "desktop/shell/release_manifest.hpp"
#include "desktop/shell/settings.hpp"
#include "proto/replies.hpp"

namespace korvel::desktop::app {

using MonotonicTime = std::chrono::steady_clock::time_point;

// The messages of one channel, oldest first.
struct ChannelTimeline {
  std::vector<core::Message> messages;
  bool has_more = false;       // older messages exist on the server
  bool detached = false;       // a window on older messages, not the present
  bool loading_older = false;  // a page request for this channel is running
  bool page_loaded = false;    // a page from the server has been merged at least once

  bool operator==(const ChannelTimeline&) const = default;
};

// The app's record of one saved server.
struct ServerEntry {
  core::SavedServer saved;
  std::vector<proto::BannedUserPayload> bans;
  std::vector<proto::ReportPayload> reports;
  std::vector<proto::InvitePayload> invites;
  std::optional<std::string> token;
  std::optional<core::ServerSnapshot> snapshot;
  std::optional<std::string> selected_channel_id;
  std::optional<core::SearchResultSet> search_results;
  // Shown on the sign-in screen: the last connection or sign-in error.
  std::optional<std::string> status_text;
  std::unordered_map<std::string, ChannelTimeline> timelines;
  // Messages that mentioned the user since the channel was last selected.
  std::unordered_map<std::string, std::uint32_t> mention_counts;
  std::unordered_map<std::string, std::vector<core::TypingEntry>> typing;
  std::unordered_map<std::string, std::vector<core::Message>> pinned;
  bool pins_loading = false;
  bool searching = false;
  bool bans_loading = false;
  bool reports_loading = false;
  bool session_check_pending = false;
  core::ConnectionState connection_state = core::ConnectionState::Disconnected;
};

// An entry with every field but the saved row and the token at its initial value.
ServerEntry new_server_entry(core::SavedServer saved, std::optional<std::string> token);

enum class NoticeKind : std::uint8_t { Info = 0, Error = 1 };

// The one transient notice, shown for four seconds.
struct StatusNotice {
  std::string text;
  MonotonicTime expires_at;
  NoticeKind kind = NoticeKind::Info;

  bool operator==(const StatusNotice&) const = default;
};

struct ReplyTarget {
  std::string message_id;
  std::string author_name;
  std::string preview;  // the first 80 characters of the message's text

  bool operator==(const ReplyTarget&) const = default;
};

// One composer attachment, matched with its upload result by its local id.
struct PendingAttachment {
  std::string local_id;
  std::string file_name;
  std::string content_type;
  std::optional<proto::UploadResponse> uploaded;
  std::optional<std::string> error;
  std::uint64_t size_bytes = 0;
  bool uploading = false;

  bool operator==(const PendingAttachment&) const = default;
};

enum class ManagementTab : std::uint8_t {
  Overview = 0,
  Roles = 1,
  Invites = 2,
  Bans = 3,
  Reports = 4
};
enum class AuthTab : std::uint8_t { SignIn = 0, Register = 1 };
enum class RightPanelMode : std::uint8_t { Members = 0, Search = 1, Pinned = 2 };

// The one open dialog; the alternatives are in their index order.
namespace modal {
struct None {
  bool operator==(const None&) const = default;
};
struct AddServer {
  bool operator==(const AddServer&) const = default;
};
struct CreateChannel {
  std::optional<std::string> category_id;
  bool operator==(const CreateChannel&) const = default;
};
struct EditChannel {
  std::string channel_id;
  bool operator==(const EditChannel&) const = default;
};
struct ConfirmDeleteChannel {
  std::string channel_id;
  std::string name;
  bool operator==(const ConfirmDeleteChannel&) const = default;
};
struct CreateCategory {
  bool operator==(const CreateCategory&) const = default;
};
struct StartDm {
  bool operator==(const StartDm&) const = default;
};
struct MemberActions {
  std::string user_id;
  bool operator==(const MemberActions&) const = default;
};
struct ReportMessage {
  std::string message_id;
  std::string author_name;
  bool operator==(const ReportMessage&) const = default;
};
struct ReportUser {
  std::string user_id;
  std::string name;
  bool operator==(const ReportUser&) const = default;
};
struct ServerManagement {
  ManagementTab tab = ManagementTab::Overview;
  bool operator==(const ServerManagement&) const = default;
};
struct Settings {
  bool operator==(const Settings&) const = default;
};
struct ImageLightbox {
  std::string key;  // media key
  std::uint8_t kind = 0;
  std::string name;
  bool operator==(const ImageLightbox&) const = default;
};
struct ConfirmDeleteMessage {
  std::string message_id;
  bool operator==(const ConfirmDeleteMessage&) const = default;
};
struct ConfirmLogout {
  std::string server_id;
  bool all_devices = false;
  bool operator==(const ConfirmLogout&) const = default;
};
struct ConfirmRemoveServer {
  std::string server_id;
  std::string name;
  bool operator==(const ConfirmRemoveServer&) const = default;
};
}  // namespace modal

using ModalState =
    std::variant<modal::None, modal::AddServer, modal::CreateChannel, modal::EditChannel,
                 modal::ConfirmDeleteChannel, modal::CreateCategory, modal::StartDm,
                 modal::MemberActions, modal::ReportMessage, modal::ReportUser,
                 modal::ServerManagement, modal::Settings, modal::ImageLightbox,
                 modal::ConfirmDeleteMessage, modal::ConfirmLogout, modal::ConfirmRemoveServer>;

// The self-update state shown in the settings dialog; the alternatives are in index order.
namespace update_state {
struct Idle {
  bool operator==(const Idle&) const = default;
};
struct Checking {
  bool operator==(const Checking&) const = default;
};
struct UpToDate {
  bool operator==(const UpToDate&) const = default;
};
struct Available {
  UpdateInfo info;
  bool operator==(const Available&) const = default;
};
struct Installing {
  std::string version;
  bool operator==(const Installing&) const = default;
};
struct Failed {
  std::string text;
  bool operator==(const Failed&) const = default;
};
}  // namespace update_state

using UpdateState =
    std::variant<update_state::Idle, update_state::Checking, update_state::UpToDate,
                 update_state::Available, update_state::Installing, update_state::Failed>;

// A message handed to the send operation, kept until its result arrives so that a failed
// send can put it back into the composer.
struct PendingSend {
  std::string server_id;
  std::string channel_id;
  std::string text;  // the composer's text as it was
  std::optional<ReplyTarget> reply_target;
  std::vector<PendingAttachment> attachments;

  bool operator==(const PendingSend&) const = default;
};

// The role editor's twelve toggles, in RolePermissions order: a new role may send, read,
// attach, react and invite.
inline constexpr std::array<bool, 12> kNewRolePermissions = {
    false, false, false, false, false, false, true, true, true, true, false, true};

// What the timeline's scroll position is asked to do at its next layout; the front end
// takes the request once it has acted on it.
struct ScrollRequest {
  enum class Kind : std::uint8_t { Bottom, ToIndex };
  Kind kind = Kind::Bottom;
  std::size_t index = 0;  // the message's position in the timeline, for ToIndex

  bool operator==(const ScrollRequest&) const = default;
};

// The text input that the front end gives the keyboard focus at its next layout; the front
// end takes the request once it has acted on it.
enum class FocusTarget : std::uint8_t {
  Composer = 0,
  EditMessage = 1,
  Search = 2,
  ChannelName = 3,
  CategoryName = 4,
  DmFilter = 5,
  AddServerUrl = 6
};

class TimelineScroll {
 public:
  void scroll_to_bottom() { requested_ = ScrollRequest{ScrollRequest::Kind::Bottom, 0}; }
  void scroll_to_index(std::size_t index) {
    requested_ = ScrollRequest{ScrollRequest::Kind::ToIndex, index};
  }
  const std::optional<ScrollRequest>& requested() const { return requested_; }
  std::optional<ScrollRequest> take() { return std::exchange(requested_, std::nullopt); }

 private:
  std::optional<ScrollRequest> requested_;
};

// What the window launch hands the app.
struct AppInit {
  std::filesystem::path data_dir;
  DesktopSettings settings;
  LaunchOptions launch_options;
  bool tray_available = false;
  // Filled by the tray; none when there is no tray.
  std::shared_ptr<platform::TrayCommandQueue> tray;
  // Held for the app's life and released when it is destroyed.
  std::shared_ptr<InstanceLock> instance_lock;
};

class KorvelApp {
 public:
  // Loads the saved servers with their tokens and snapshots, starts a profile check for
  // every server with a token, chooses the active server and restores its last channel.
  // `events` is the channel whose senders the spawner and the engine listener hold.
  KorvelApp(AppInit init, AppPorts ports_in, std::shared_ptr<AppEventQueue> events);
  // Closes the event channel: whatever is still running sends into nothing.
  ~KorvelApp();
  KorvelApp(const KorvelApp&) = delete;
  KorvelApp& operator=(const KorvelApp&) = delete;

  // A new sending end of the app's event channel.
  AppEventSender event_sender() const { return AppEventSender(app_events_); }
  AppEventQueue& app_events() { return *app_events_; }

  // Asks for a re-render; the tick (or the front end after an action) takes the request.
  void mark_changed() { render_requested_ = true; }
  bool take_render_request() { return std::exchange(render_requested_, false); }
  bool render_requested() const { return render_requested_; }

  AppPorts ports;

  std::filesystem::path data_dir;
  std::vector<ServerEntry> servers;
  std::vector<PendingAttachment> composer_attachments;
  std::string role_color = "#6366f1";
  DesktopSettings settings;
  LaunchOptions launch_options;
  std::shared_ptr<platform::TrayCommandQueue> tray;

  std::optional<std::string> active_server_id;
  std::optional<std::string> server_menu_for;
  std::optional<std::string> channel_menu_for;
  std::optional<std::string> reaction_picker_for;
  std::optional<std::string> highlighted_message;
  std::optional<ReplyTarget> reply_target;
  std::optional<std::string> editing_message_id;
  std::optional<std::string> editing_role_id;
  std::optional<StatusNotice> status_notice;
  UpdateState update_state = update_state::Idle{};
  ModalState modal = modal::None{};
  std::optional<MonotonicTime> highlight_expires_at;
  std::optional<MonotonicTime> last_typing_sent_at;
  TimelineScroll timeline_scroll;
  std::optional<FocusTarget> focus_request;
  // Sends still waiting for their result, oldest first.
  std::vector<PendingSend> pending_sends;
  // Media key to the cached file's path.
  std::unordered_map<std::string, std::string> loaded_media;
  std::unordered_set<std::string> pending_media;
  std::optional<std::uint64_t> invite_expiry_hours;

  // The form inputs, bound both ways by the front end.
  std::string auth_server_url_input;
  std::string auth_server_name_input;
  std::string auth_username_input;
  std::string auth_display_name_input;
  std::string auth_password_input;
  std::string auth_invite_code_input;
  std::string add_server_url_input;
  std::string add_server_name_input;
  std::string composer_input;
  std::string edit_message_input;
  std::string search_input;
  std::string channel_name_input;
  std::string channel_topic_input;
  std::string category_name_input;
  std::string dm_filter_input;
  std::string report_reason_input;
  std::string custom_status_input;
  std::string server_label_input;
  std::string role_name_input;
  std::string invite_max_uses_input;

  std::shared_ptr<InstanceLock> instance_lock;
  std::array<bool, 12> role_permissions = kNewRolePermissions;
  bool tray_available = false;
  bool quitting = false;
  bool update_check_started = false;
  bool status_menu_open = false;
  bool scroll_to_bottom_pending = false;
  bool file_drag_hover = false;
  AuthTab auth_tab = AuthTab::SignIn;
  bool auth_in_flight = false;
  std::uint8_t search_scope = 0;  // 0 the whole server, 1 this channel
  bool channel_form_private = false;
  RightPanelMode right_panel_mode = RightPanelMode::Members;

 private:
  std::shared_ptr<AppEventQueue> app_events_;
  bool render_requested_ = false;
};

}  // namespace korvel::desktop::app
