#pragma once

// The desktop-level controls: the settings switches, launch at login, clearing the media
// cache, the update button, the settings dialog and joining a voice call in the browser.
// Every switch writes the whole settings file; a failed write is ignored (the new value
// stays in memory).

#include <string_view>

#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// Each flips its setting, writes the settings and re-renders. The front end applies the
// light or dark theme from dark_mode at its next layout.
void toggle_dark_mode_action(KorvelApp& app);
void toggle_notifications_action(KorvelApp& app);
void toggle_close_to_tray_action(KorvelApp& app);

// While search results or pinned messages are shown: back to the member list with the panel
// on; otherwise the panel is switched on or off. Writes the settings.
void toggle_member_panel_action(KorvelApp& app);

// Registers or removes the start at login through the platform; on success flips the
// setting, writes it and shows "Vessamy will launch at login" or "Removed Vessamy from
// login items"; on failure the setting stays and the platform's text is an Error notice.
void toggle_launch_at_login(KorvelApp& app);

// Clears the local media cache and, when that worked, the loaded media ("Media cache
// cleared"); pending fetches stay pending.
void clear_media_cache_action(KorvelApp& app);

// install false: starts a manual update check unless one is checking or installing.
// install true: starts installing the available update; any other state ignores it.
void update_button_action(KorvelApp& app, bool install);

void open_settings_action(KorvelApp& app);

// The web application's call page for the active server and the channel, in the browser.
void open_voice_call(KorvelApp& app, std::string_view channel_id);
void join_call_action(KorvelApp& app, std::string_view channel_id);
// The channel menu closes first, whatever the browser does.
void join_call_from_channel_menu_action(KorvelApp& app, std::string_view channel_id);

}  // namespace korvel::desktop::app
