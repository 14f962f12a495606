// The server settings dialog: which tabs the user's permissions show, the Overview tab,
// the Roles tab with the role list, colour swatches and the twelve permission toggles, and
// the Invites, Bans and Reports tabs placed by the stored tab.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"
#include "desktop/app/roles_members.hpp"
#include "desktop/app/state.hpp"
#include "desktop/views/dialogs/management_lists.hpp"
#include "desktop/views/dialogs/modal_frame.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views::dialogs {

inline constexpr float kServerManagementWidth = 680.0F;
inline constexpr float kServerManagementEmptyWidth = 660.0F;  // no active entry

// One toggle of the role editor: the key toggle_role_permission takes (the app's own key
// table, so that a toggle always names the flag the app flips), its label and the flag of
// RolePermissions it stands for.
struct PermissionKey {
  std::string_view key;
  std::string_view label;
  bool core::RolePermissions::*flag;
};

// The role editor's toggles in RolePermissions order, which is also the order of
// KorvelApp::role_permissions.
inline constexpr std::array<PermissionKey, 12> PermissionKeys = {{
    {app::kRolePermissionKeys[0], "Administrator", &core::RolePermissions::administrator},
    {app::kRolePermissionKeys[1], "Manage Channels", &core::RolePermissions::manage_channels},
    {app::kRolePermissionKeys[2], "Manage Roles", &core::RolePermissions::manage_roles},
    {app::kRolePermissionKeys[3], "Kick Members", &core::RolePermissions::kick_members},
    {app::kRolePermissionKeys[4], "Ban Members", &core::RolePermissions::ban_members},
    {app::kRolePermissionKeys[5], "Manage Messages", &core::RolePermissions::manage_messages},
    {app::kRolePermissionKeys[6], "Send Messages", &core::RolePermissions::send_messages},
    {app::kRolePermissionKeys[7], "Read Messages", &core::RolePermissions::read_messages},
    {app::kRolePermissionKeys[8], "Attach Files", &core::RolePermissions::attach_files},
    {app::kRolePermissionKeys[9], "Add Reactions", &core::RolePermissions::add_reactions},
    {app::kRolePermissionKeys[10], "Mention Everyone", &core::RolePermissions::mention_everyone},
    {app::kRolePermissionKeys[11], "Create Invites", &core::RolePermissions::create_invites},
}};

struct ManagementTabButtonView {
  std::string_view element_id;
  std::string_view label;
  app::ManagementTab tab = app::ManagementTab::Overview;  // select_management_tab
  bool active = false;

  bool operator==(const ManagementTabButtonView&) const = default;
};

// The tab strip in order, each tab only when allowed: Overview always, Roles with
// administrator or manage_roles, Invites with administrator or create_invites, Bans and
// Reports with administrator or ban_members.
std::vector<ManagementTabButtonView> management_tabs(const core::RolePermissions& permissions,
                                                     app::ManagementTab current);

// The permissions the dialog goes by: the snapshot's effective permissions, or without a
// snapshot the set a new role gets (so Overview and Invites show).
core::RolePermissions management_permissions(const core::ServerSnapshot* snapshot);

struct OverviewTabView {
  std::string_view label_caption = "Server Label (Local)";
  std::string_view label_input_id = "server-label-input";  // server_label_input
  std::string_view label_placeholder = "Server name";
  std::string_view save_id = "save-srv-name";  // save_server_label_action(server id)
  std::string_view save_label = "Save";
  std::string address_line;  // "Address: {}"
  // With administrator: "Upload Banner Image", and "Remove Banner" while the snapshot has a
  // banner URL (remove_server_banner_action(server id, token)).
  bool show_banner_section = false;
  std::string_view banner_caption = "Server Banner";
  std::string_view upload_banner_id = "upload-banner-btn";
  std::string_view upload_banner_label = "Upload Banner Image";
  bool show_remove_banner = false;
  std::string_view remove_banner_id = "remove-banner-btn";
  std::string_view remove_banner_label = "Remove Banner";
};

struct RoleRowView {
  std::string row_id;     // "role-row-{i}": open_role_editor(role id)
  std::string delete_id;  // "role-del-{i}": delete_role_action(role id), no confirmation
  std::string role_id;
  std::string name;
  std::string color;  // parse_color_hsla with text_muted as the fallback
  PaletteSlot color_fallback = PaletteSlot::text_muted;
  bool selected = false;  // the role in the editor: selected background, also under the pointer
};

std::vector<RoleRowView> role_rows(std::span<const core::Role> roles,
                                   const std::optional<std::string>& editing_role_id);

struct SwatchView {
  std::string element_id;                            // "rswatch-{i}"
  std::string_view color;                            // set_role_editor_color(color)
  PaletteSlot color_fallback = PaletteSlot::accent;  // for parse_color_hsla
  bool ringed = false;  // 2 px ring in text: the editor's colour, ignoring A-Z case

  bool operator==(const SwatchView&) const = default;
};

// The ten colours of AVATAR_PALETTE in order.
std::array<SwatchView, 10> role_color_swatches(std::string_view editor_color);

struct PermissionToggleView {
  std::string element_id;  // "perm-{key}"
  std::string_view key;    // toggle_role_permission(key)
  std::string_view label;
  bool checked = false;
  CheckboxView checkbox;
};

// The twelve toggles in PermissionKeys order, checked by the editor's flags.
std::array<PermissionToggleView, 12> permission_toggles(const std::array<bool, 12>& flags);

struct RolesTabView {
  std::string_view list_id = "roles-list-scroll";
  std::string_view new_role_id = "role-new-btn";  // open_role_editor(none)
  std::string_view new_role_label = "+ New Role";
  std::vector<RoleRowView> roles;  // the snapshot's order; none without a snapshot
  std::string_view name_input_id = "role-name-input";  // role_name_input
  std::string_view name_placeholder = "Role name";
  std::array<SwatchView, 10> swatches{};
  std::array<PermissionToggleView, 12> toggles{};
  std::string_view save_id = "save-role-btn";  // save_role_action
  std::string_view save_label;                 // "Create Role", or "Update Role" with a role id
};

struct ServerManagementView {
  // False without an active entry: a 660 px frame around nothing, no title and no tabs.
  bool drawable = false;
  ModalFrameView frame;
  ModalHeaderView header;  // "Server Settings — {saved name}"
  std::vector<ManagementTabButtonView> tabs;
  app::ManagementTab tab = app::ManagementTab::Overview;
  std::string server_id;
  std::optional<std::string> token;
  // The stored tab's content alone, whatever the permissions.
  std::optional<OverviewTabView> overview;
  std::optional<RolesTabView> roles;
  std::optional<InvitesTabView> invites;
  std::optional<BansTabView> bans;
  std::optional<ReportsTabView> reports;
};

// Reads the ServerManagement tab of modal (Overview for another variant), the active entry
// (saved id, name and address, token, snapshot roles, banner_url and effective_permissions,
// invites, bans, bans_loading, reports, reports_loading), editing_role_id, role_color,
// role_permissions and invite_expiry_hours.
ServerManagementView server_management(const app::KorvelApp& app);

}  // namespace korvel::desktop::views::dialogs
