// The settings dialog's view model and the update control's table.
#include "desktop/views/dialogs/settings_modal.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "desktop/app/lookups.hpp"
#include "desktop/shell/build_config.hpp"
#include "desktop/views/root/element_ids.hpp"

namespace korvel::desktop::views::dialogs {
namespace {

// Turns the app state into the plain view data of the settings dialog, without changing that
// state. settings_modal fills one SettingsView: switches from the settings, the profile and
// blocked rows from the active server entry, and the update control through update_state_view. The
// visitor here maps each update state to a status line, button label, enabled flag and install
// flag, in that order. blocked_user_entries joins the snapshot's blocked ids with its members, and
// settings_modal then gives each result its row and button ids.
struct UpdateStateVisitor {
  UpdateStateView operator()(const app::update_state::Idle&) const {
    return {std::nullopt, "Check for Updates", true, false};
  }
  UpdateStateView operator()(const app::update_state::Checking&) const {
    return {std::nullopt, "Checking...", false, false};
  }
  UpdateStateView operator()(const app::update_state::UpToDate&) const {
    return {std::nullopt, "Up to date \u2014 Check again", true, false};
  }
  // The one state that sets the install flag, so the same button moves on from checking to
  // installing. A version of "1.4.0" gives the status line "v1.4.0 available".
  UpdateStateView operator()(const app::update_state::Available& state) const {
    return {fmt::format("v{} available", state.info.version), "Download & Install", true, true};
  }
  UpdateStateView operator()(const app::update_state::Installing& state) const {
    return {fmt::format("Downloading v{}...", state.version), "Installing...", false, false};
  }
  // The failure text becomes the status line, and the button stays enabled so that the user can
  // start another check.
  UpdateStateView operator()(const app::update_state::Failed& state) const {
    return {state.text, "Retry Update Check", true, false};
  }
};

// The values are matched to SwitchRowView by position. Several neighbours share a type (the id and
// label, the two palette slots), so reordering the struct's fields could swap them without a
// compile error.
SwitchRowView switch_row(std::string_view id, std::string_view label, SettingSwitch setting,
                         bool on) {
  return {id,
          label,
          setting,
          on,
          on ? "On" : "Off",
          on ? PaletteSlot::accent : PaletteSlot::control,
          on ? PaletteSlot::on_accent : PaletteSlot::text_dim};
}

}  // namespace

// std::visit needs an overload for every alternative, so a new update state without one in the
// visitor fails to compile instead of showing an empty control.
UpdateStateView update_state_view(const app::UpdateState& state) {
  return std::visit(UpdateStateVisitor{}, state);
}

std::vector<BlockedUserEntry> blocked_user_entries(const core::ServerSnapshot& snapshot) {
  std::vector<BlockedUserEntry> entries;
  entries.reserve(snapshot.blocked_user_ids.size());
  for (const std::string& id : snapshot.blocked_user_ids) {
    // A linear search for each blocked id, so the cost grows with ids times members. With
    // duplicate members the first one wins.
    const auto member = std::ranges::find(snapshot.members, id, &core::Member::user_id);
    // A blocked user who is not among the members still gets an entry, labelled with the bare id,
    // so the block can still be lifted. The member is dereferenced only once the search is known
    // to have succeeded.
    entries.push_back({id, member == snapshot.members.end()
                               ? id
                               : fmt::format("{} (@{})", member->display_name, member->username)});
  }
  return entries;
}

SettingsView settings_modal(const app::KorvelApp& app) {
  SettingsView view;
  view.frame = modal_frame(kSettingsWidth);
  view.header = modal_header("Settings");
  const DesktopSettings& settings = app.settings;
  view.switches = {
      switch_row("set-dark-mode", "Dark Theme", SettingSwitch::dark_mode, settings.dark_mode),
      switch_row("set-notifs", "Desktop Notifications (when unfocused)",
                 SettingSwitch::notifications, settings.notifications_enabled),
      switch_row("set-tray", "Close to System Tray", SettingSwitch::close_to_tray,
                 settings.close_to_tray),
      switch_row("set-login", "Launch at Login", SettingSwitch::launch_at_login,
                 settings.launch_at_login),
  };

  // Without an active entry the profile stays unset and the blocked list empty, while the
  // switches, version and update control are still filled.
  if (const app::ServerEntry* active = app::active_entry(app)) {
    ProfileSectionView profile;
    profile.server_id = active->saved.id;
    profile.token = active->token;
    profile.buttons = {
        SessionButtonView{"set-upload-av", "Upload Avatar", SessionAction::upload_avatar,
                          PaletteSlot::control, PaletteSlot::text},
        SessionButtonView{"set-remove-av", "Remove Avatar", SessionAction::remove_avatar,
                          PaletteSlot::control, PaletteSlot::text_muted},
        SessionButtonView{"set-logout", "Log Out", SessionAction::logout, PaletteSlot::control,
                          PaletteSlot::danger},
        SessionButtonView{"set-logout-all", "Log Out All Devices", SessionAction::logout_all,
                          PaletteSlot::danger, PaletteSlot::on_accent},
    };
    view.profile = std::move(profile);

    if (active->snapshot) {
      std::vector<BlockedUserEntry> entries = blocked_user_entries(*active->snapshot);
      view.blocked.reserve(entries.size());
      // One index numbers both the row and its button, so the two ids stay paired and unique
      // within the list. The strings can be moved out because entries is local and each element is
      // visited once.
      for (std::size_t i = 0; i < entries.size(); ++i) {
        BlockedRowView row;
        row.row_id = element_id("blk-row", i);
        row.button_id = element_id("unblk-btn", i);
        row.user_id = std::move(entries[i].user_id);
        row.label = std::move(entries[i].label);
        view.blocked.push_back(std::move(row));
      }
    }
  }

  view.version_line = fmt::format("Vessamy Desktop v{}", kRunningVersion);
  view.update = update_state_view(app.update_state);
  return view;
}

}  // namespace korvel::desktop::views::dialogs
