// The settings dialog: the four switches, the profile and session buttons of the active
// server, the blocked users of its snapshot, the version line and the update control.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/snapshot.hpp"
#include "desktop/app/state.hpp"
#include "desktop/views/dialogs/modal_frame.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views::dialogs {

inline constexpr float kSettingsWidth = 520.0F;
inline constexpr float kSettingsScrollMaxHeight = 580.0F;

// What the update control shows in one update state.
struct UpdateStateView {
  std::optional<std::string> status_line;  // under the version line, in accent_hover
  std::string_view button_label;
  // False while a check or an installation runs, when a click would change nothing.
  bool button_enabled = true;
  bool install = false;  // the install flag of update_button_action: only in Available

  bool operator==(const UpdateStateView&) const = default;
};

UpdateStateView update_state_view(const app::UpdateState& state);

// One entry of the blocked-user list: the id unblock_user_action takes and its label.
struct BlockedUserEntry {
  std::string user_id;
  std::string label;  // "{display name} (@{username})" of the first member with the id, else the id

  bool operator==(const BlockedUserEntry&) const = default;
};

// One entry per id of blocked_user_ids, in that order.
std::vector<BlockedUserEntry> blocked_user_entries(const core::ServerSnapshot& snapshot);

// The settings switch a row shows and flips.
enum class SettingSwitch : std::uint8_t {
  dark_mode = 0,        // toggle_dark_mode
  notifications = 1,    // toggle_notifications
  close_to_tray = 2,    // toggle_close_to_tray
  launch_at_login = 3,  // toggle_launch_at_login
};

struct SwitchRowView {
  std::string_view element_id;
  std::string_view label;
  SettingSwitch setting = SettingSwitch::dark_mode;
  bool on = false;
  std::string_view pill_text;  // "On" or "Off"
  PaletteSlot pill_background = PaletteSlot::control;
  PaletteSlot pill_text_color = PaletteSlot::text_dim;

  bool operator==(const SwitchRowView&) const = default;
};

// The action a profile and session button runs.
enum class SessionAction : std::uint8_t {
  upload_avatar = 0,  // upload_avatar_action
  remove_avatar = 1,  // remove_avatar_action(server id, token)
  logout = 2,         // confirm_logout_action(server id): the confirmation replaces this dialog
  logout_all = 3,     // confirm_logout_all_action(server id)
};

struct SessionButtonView {
  std::string_view element_id;
  std::string_view label;
  SessionAction action = SessionAction::upload_avatar;
  PaletteSlot background = PaletteSlot::control;
  PaletteSlot text_color = PaletteSlot::text;

  bool operator==(const SessionButtonView&) const = default;
};

struct ProfileSectionView {
  std::string_view title = "PROFILE & SESSION";
  std::string server_id;
  std::optional<std::string> token;  // "Remove Avatar" does nothing without one
  std::array<SessionButtonView, 4> buttons{};
};

struct BlockedRowView {
  std::string row_id;     // "blk-row-{i}"
  std::string button_id;  // "unblk-btn-{i}": unblock_user_action(user id)
  std::string user_id;
  std::string label;
  std::string_view button_label = "Unblock";
};

struct SettingsView {
  ModalFrameView frame;  // 520 px
  std::string_view scroll_id = "settings-scroll";
  float scroll_max_height = kSettingsScrollMaxHeight;  // the header scrolls with the rest
  ModalHeaderView header;                              // "Settings"
  std::string_view appearance_title = "APPEARANCE & SHELL";
  std::array<SwitchRowView, 4> switches{};
  std::optional<ProfileSectionView> profile;  // with an active server
  std::string_view blocked_title = "BLOCKED USERS";
  std::vector<BlockedRowView> blocked;                  // the section shows only when not empty
  std::string version_line;                             // "Vessamy Desktop v{}"
  std::string_view clear_cache_id = "set-clear-cache";  // clear_media_cache_action
  std::string_view clear_cache_label = "Clear Cache";
  std::string_view update_button_id = "set-update-btn";  // update_button_action(install)
  UpdateStateView update;
};

// Reads settings (the four switches), update_state, active_server_id and servers (the
// active entry's id, token and snapshot's blocked_user_ids and members).
SettingsView settings_modal(const app::KorvelApp& app);

}  // namespace korvel::desktop::views::dialogs
