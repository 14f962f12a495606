// The settings switches, launch at login, the media cache, the update button and voice calls.
#include "desktop/app/settings_actions.hpp"

#include <fmt/format.h>

#include <string>

#include "desktop/app/lookups.hpp"
#include "desktop/app/notices.hpp"
#include "desktop/app/text_helpers.hpp"
#include "desktop/shell/build_config.hpp"
#include "proto/utf8.hpp"
#include "proto/whatwg_url.hpp"

namespace korvel::desktop::app {
namespace {

// The settings file is a convenience: a failed write keeps the value for this run.
void save_settings(KorvelApp& app) {
  static_cast<void>(app.ports.settings->save(app.settings));
}

// Takes the switch as a pointer to member, so the switches that need nothing beyond flip, write
// and re-render share one path. Launch at login and the member panel have further conditions and
// do not use it.
void flip_and_save(KorvelApp& app, bool DesktopSettings::*flag) {
  app.settings.*flag = !(app.settings.*flag);
  save_settings(app);
  app.mark_changed();
}

// The host named in the notice; the whole base address when it does not parse.
std::string web_app_host() {
  const std::string_view base = web_app_base_url();
  if (const auto url = proto::parse_web_url(base)) return url->host;
  return std::string(base);
}

}  // namespace

void toggle_dark_mode_action(KorvelApp& app) {
  flip_and_save(app, &DesktopSettings::dark_mode);
}

void toggle_notifications_action(KorvelApp& app) {
  flip_and_save(app, &DesktopSettings::notifications_enabled);
}

void toggle_close_to_tray_action(KorvelApp& app) {
  flip_and_save(app, &DesktopSettings::close_to_tray);
}

void toggle_member_panel_action(KorvelApp& app) {
  // With pinned messages shown, the first press brings the member list and a second press hides
  // the panel. A panel that is hidden in search mode also comes back as the member list rather
  // than being toggled.
  if (app.right_panel_mode != RightPanelMode::Members) {
    app.right_panel_mode = RightPanelMode::Members;
    app.settings.show_member_sidebar = true;
  } else {
    app.settings.show_member_sidebar = !app.settings.show_member_sidebar;
  }
  save_settings(app);
  app.mark_changed();
}

void toggle_launch_at_login(KorvelApp& app) {
  // Kept from before the change, because the flip, the direction of the platform call and the
  // notice text all depend on the old value.
  const bool was_on = app.settings.launch_at_login;
  // A failed removal is reported too: passing it off as success would leave the program
  // starting at login while the switch says it does not.
  const auto changed =
      was_on ? app.ports.launch_at_login->disable() : app.ports.launch_at_login->enable();
  // The setting follows the platform, not the click: it is flipped and written only after the
  // registration or removal worked.
  if (changed) {
    app.settings.launch_at_login = !was_on;
    save_settings(app);
    set_status_notice_str(
        app, was_on ? "Removed Vessamy from login items" : "Vessamy will launch at login",
        NoticeKind::Info);
  } else {
    set_status_notice(app, changed.error(), NoticeKind::Error);
  }
  app.mark_changed();
}

void clear_media_cache_action(KorvelApp& app) {
  const auto cleared = app.ports.engine->media_cache_clear();
  if (cleared) {
    // Emptied only after the engine's cache was cleared; on a failure the media already loaded
    // stays usable.
    app.loaded_media.clear();
    set_status_notice_str(app, "Media cache cleared", NoticeKind::Info);
  } else {
    set_status_notice(app, operation_error_text(cleared.error()), NoticeKind::Error);
  }
  app.mark_changed();
}

void update_button_action(KorvelApp& app, bool install) {
  if (!install) {
    // Setting Checking below before the request starts is what makes a second press stop here. The
    // Available state passes this test, so a manual check replaces a known update with a fresh
    // look.
    if (std::holds_alternative<update_state::Checking>(app.update_state) ||
        std::holds_alternative<update_state::Installing>(app.update_state)) {
      return;
    }
    app.update_state = update_state::Checking{};
    app.ports.spawner->check_for_update(false);
    app.mark_changed();
    return;
  }
  const auto* available = std::get_if<update_state::Available>(&app.update_state);
  if (available == nullptr) return;
  // Copied because the next line replaces the variant's value and so destroys the object that
  // available points to. The version is read from the copy before the copy is moved into the
  // install request.
  UpdateInfo info = available->info;
  app.update_state = update_state::Installing{info.version};
  app.ports.spawner->install_update(std::move(info), app.data_dir / "updates");
  app.mark_changed();
}

void open_settings_action(KorvelApp& app) {
  app.modal = modal::Settings{};
  app.mark_changed();
}

void open_voice_call(KorvelApp& app, std::string_view channel_id) {
  const ServerEntry* entry = active_entry(app);
  if (entry == nullptr) return;
  // Both values go into the query encoded, since a raw & or # inside one would end it early and
  // change the parameters that follow.
  const std::string server = percent_encode(proto::trim_white_space(entry->saved.address));
  const std::string channel = percent_encode(proto::trim_white_space(channel_id));
  const std::string address =
      fmt::format("{}/?server={}&channel={}&joinCall=1", web_app_base_url(), server, channel);
  const auto opened = app.ports.opener->open(address);
  if (opened) {
    // The notice names just the host, which is shorter than the full call address with its encoded
    // parameters.
    set_status_notice(app, fmt::format("Opened voice call in browser ({})", web_app_host()),
                      NoticeKind::Info);
  } else {
    set_status_notice(app, fmt::format("Failed to open browser: {}", opened.error()),
                      NoticeKind::Error);
  }
  app.mark_changed();
}

void join_call_action(KorvelApp& app, std::string_view channel_id) {
  open_voice_call(app, channel_id);
}

void join_call_from_channel_menu_action(KorvelApp& app, std::string_view channel_id) {
  app.channel_menu_for.reset();
  // Marked here as well, because open_voice_call returns without marking a change when no server
  // is active, and the closed menu would then stay on screen.
  app.mark_changed();
  open_voice_call(app, channel_id);
}

}  // namespace korvel::desktop::app
