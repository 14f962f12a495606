#pragma once

// The role editor of the server settings (create, edit, delete roles with a name, a colour
// and twelve permission flags) and the actions on one member: give or take a role, kick,
// ban, and unban. Each sends one request through the engine; roles and members change when
// the server's events arrive. The views offer the controls by the user's permissions.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/records.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// The colour of a new role, and of a role whose colour is blank.
inline constexpr std::string_view kDefaultRoleColor = "#6366f1";

// The editor's permission toggles by key, in RolePermissions order.
inline constexpr std::array<std::string_view, 12> kRolePermissionKeys = {
    "admin", "mch", "mrole", "kick", "ban", "mmsg", "send", "read", "att", "rxn", "ev", "inv"};

// The twelve flags in RolePermissions order, and back.
std::array<bool, 12> permission_flags(const core::RolePermissions& permissions);
core::RolePermissions permissions_from_flags(const std::array<bool, 12>& flags);

// None: an empty editor for a new role. A role id of the active snapshot: that role's name,
// colour and flags. An id that names no role changes nothing.
void open_role_editor(KorvelApp& app, const std::optional<std::string>& role_id);
// Flips the flag whose key matches exactly; other keys change nothing.
void toggle_role_permission(KorvelApp& app, std::string_view key);
void choose_role_color(KorvelApp& app, std::string_view color);
// Creates or updates the role; a blank name is refused with "Role name is required". Once
// queued the editor is emptied and "Role saved" shown (a rejection arrives as its own
// notice).
void save_role_action(KorvelApp& app);
// No confirmation; the editor is left as it is.
void delete_role_action(KorvelApp& app, std::string_view role_id);

// Takes the role when the member has it, else gives it; the member card stays open.
void toggle_member_role_action(KorvelApp& app, std::string_view user_id, std::string_view role_id,
                               bool has_role);
// Without a reason; "Member kicked" / "Member banned" once queued. The card closes in every
// case.
void kick_member_action(KorvelApp& app, std::string_view user_id);
void ban_member_action(KorvelApp& app, std::string_view user_id);
// Once queued the ban list is fetched again and "User unbanned" shown.
void unban_user_action(KorvelApp& app, std::string_view user_id);

}  // namespace korvel::desktop::app
