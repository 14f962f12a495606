#pragma once

// Opening and closing the one dialog and the small pop-up menus: each opener replaces the
// open dialog and prepares the inputs it needs; closing any dialog closes every menu too.
// These check no permissions: the views offer only the controls the user may use.

#include <optional>
#include <string>
#include <string_view>

#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// No dialog, no server, channel or reaction menu, no status menu; the inputs keep their text.
void close_modal(KorvelApp& app);

// Empty name and topic, not private, the name field focused.
void open_create_channel_form(KorvelApp& app, std::optional<std::string> category_id);
// The channel menu closes; the form holds the channel's name and topic (empty when the
// channel is not in the active snapshot); the private toggle keeps its value.
void open_edit_channel_form(KorvelApp& app, std::string_view channel_id);
void open_delete_channel_confirm(KorvelApp& app, std::string_view channel_id,
                                 std::string_view name);
void open_create_category_modal(KorvelApp& app);
void open_start_dm_modal(KorvelApp& app);
void open_member_actions(KorvelApp& app, std::string_view user_id);
// Both report forms start with an empty reason.
void open_report_message(KorvelApp& app, std::string_view message_id, std::string_view author_name);
void open_report_user(KorvelApp& app, std::string_view user_id, std::string_view name);

// The server settings on a tab: the server menu closes, the label input is refilled from the
// saved name, and the Bans and Reports tabs load their lists (again on every selection).
// Opens even with no active server, loading nothing.
void select_management_tab(KorvelApp& app, ManagementTab tab);

// Opens the channel's row menu, or closes it when it is open there.
void toggle_channel_menu(KorvelApp& app, std::string_view channel_id);

}  // namespace korvel::desktop::app
