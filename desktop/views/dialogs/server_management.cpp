// The server settings dialog's view model: tabs, Overview and the role editor.
#include "desktop/views/dialogs/server_management.hpp"

#include <fmt/format.h>

#include <variant>

#include "desktop/app/lookups.hpp"
#include "desktop/views/chat/display.hpp"
#include "desktop/views/root/element_ids.hpp"
#include "proto/ascii.hpp"

namespace korvel::desktop::views::dialogs {

// Assembles the settings dialog of the active server: the tab buttons that the permissions allow
// and the content of the current tab. server_management combines the server entry, its snapshot if
// there is one and the editor fields kept in the app, then assigns only the member that belongs to
// view.tab. Overview and Roles are built here, while Invites, Bans and Reports come from the list
// builders. Without an active server it returns early with just the narrow frame.
std::vector<ManagementTabButtonView> management_tabs(const core::RolePermissions& permissions,
                                                     app::ManagementTab current) {
  using app::ManagementTab;
  struct Row {
    std::string_view id;
    std::string_view label;
    ManagementTab tab;
    bool core::RolePermissions::*flag;  // null: always shown
  };
  // The row order is the button order. Bans and Reports share the ban_members flag, so a user sees
  // both or neither.
  static constexpr std::array<Row, 5> kRows = {{
      {"mgmt-tab-ov", "Overview", ManagementTab::Overview, nullptr},
      {"mgmt-tab-roles", "Roles", ManagementTab::Roles, &core::RolePermissions::manage_roles},
      {"mgmt-tab-inv", "Invites", ManagementTab::Invites, &core::RolePermissions::create_invites},
      {"mgmt-tab-bans", "Bans", ManagementTab::Bans, &core::RolePermissions::ban_members},
      {"mgmt-tab-rep", "Reports", ManagementTab::Reports, &core::RolePermissions::ban_members},
  }};
  std::vector<ManagementTabButtonView> tabs;
  for (const Row& row : kRows) {
    // Null has to be ruled out first, because has_permission dereferences the flag. With only
    // create_invites set, the result is Overview and Invites; an administrator gets all five.
    if (row.flag && !has_permission(permissions, row.flag)) continue;
    tabs.push_back({row.id, row.label, row.tab, row.tab == current});
  }
  return tabs;
}

core::RolePermissions management_permissions(const core::ServerSnapshot* snapshot) {
  // The default set stands in until there is a snapshot, so callers always have permissions to
  // test.
  return snapshot ? snapshot->effective_permissions : core::RolePermissions::default_set();
}

std::vector<RoleRowView> role_rows(std::span<const core::Role> roles,
                                   const std::optional<std::string>& editing_role_id) {
  std::vector<RoleRowView> rows;
  rows.reserve(roles.size());
  for (std::size_t i = 0; i < roles.size(); ++i) {
    RoleRowView row;
    row.row_id = element_id("role-row", i);
    row.delete_id = element_id("role-del", i);
    row.role_id = roles[i].id;
    row.name = roles[i].name;
    row.color = roles[i].color;
    // An empty optional never equals a string, so no row is selected while no role is being
    // edited.
    row.selected = editing_role_id == roles[i].id;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::array<SwatchView, 10> role_color_swatches(std::string_view editor_color) {
  std::array<SwatchView, 10> swatches{};
  for (std::size_t i = 0; i < swatches.size(); ++i) {
    const std::string_view color = chat::AVATAR_PALETTE[i];
    swatches[i].element_id = element_id("rswatch", i);
    swatches[i].color = color;
    // Letter case is ignored, but the text must otherwise match in full; a colour outside the
    // palette rings no swatch.
    swatches[i].ringed = proto::equals_ignoring_ascii_case(editor_color, color);
  }
  return swatches;
}

std::array<PermissionToggleView, 12> permission_toggles(const std::array<bool, 12>& flags) {
  std::array<PermissionToggleView, 12> toggles{};
  // The flags and PermissionKeys are matched by position, so reordering the key table changes
  // which permission each flag stands for. The table may not exceed 12 entries, the size of both
  // arrays.
  for (std::size_t i = 0; i < PermissionKeys.size(); ++i) {
    PermissionToggleView& toggle = toggles[i];
    toggle.element_id = fmt::format("perm-{}", PermissionKeys[i].key);
    toggle.key = PermissionKeys[i].key;
    toggle.label = PermissionKeys[i].label;
    toggle.checked = flags[i];
    toggle.checkbox = checkbox_indicator(flags[i]);
  }
  return toggles;
}

ServerManagementView server_management(const app::KorvelApp& app) {
  ServerManagementView view;
  const app::ServerEntry* active = app::active_entry(app);
  if (!active) {
    view.frame = modal_frame(kServerManagementEmptyWidth);
    return view;
  }
  const auto* dialog = std::get_if<app::modal::ServerManagement>(&app.modal);
  // Null means no snapshot yet. The dialog is still built then: permissions fall back to the
  // default set, the role list stays empty and removing a banner is not offered.
  const core::ServerSnapshot* snapshot = active->snapshot ? &*active->snapshot : nullptr;
  const core::RolePermissions permissions = management_permissions(snapshot);

  view.drawable = true;
  view.frame = modal_frame(kServerManagementWidth);
  view.header = modal_header(fmt::format("Server Settings \u2014 {}", active->saved.name));
  // With another dialog open there is no stored tab, so Overview is used, the one tab that needs
  // no permission.
  view.tab = dialog ? dialog->tab : app::ManagementTab::Overview;
  view.tabs = management_tabs(permissions, view.tab);
  view.server_id = active->saved.id;
  view.token = active->token;

  switch (view.tab) {
    case app::ManagementTab::Overview: {
      OverviewTabView overview;
      overview.address_line = fmt::format("Address: {}", active->saved.address);
      // The banner section depends on administrator alone, so the field is read directly instead
      // of through has_permission.
      overview.show_banner_section = permissions.administrator;
      overview.show_remove_banner =
          overview.show_banner_section && snapshot && snapshot->banner_url.has_value();
      view.overview = std::move(overview);
      break;
    }
    case app::ManagementTab::Roles: {
      RolesTabView roles;
      // Only the role list needs the snapshot; the editor parts below come from the app's own
      // fields.
      if (snapshot) roles.roles = role_rows(snapshot->roles, app.editing_role_id);
      roles.swatches = role_color_swatches(app.role_color);
      roles.toggles = permission_toggles(app.role_permissions);
      // The presence of an edited role id alone picks the label; swatches and toggles read the
      // same editor fields in both cases.
      roles.save_label = app.editing_role_id ? "Update Role" : "Create Role";
      view.roles = std::move(roles);
      break;
    }
    case app::ManagementTab::Invites:
      // The invites belong to the server entry, but the chosen expiry belongs to the app, so it
      // does not depend on which server is active.
      view.invites = invites_tab(active->invites, app.invite_expiry_hours);
      break;
    case app::ManagementTab::Bans:
      view.bans = bans_tab(active->bans, active->bans_loading);
      break;
    case app::ManagementTab::Reports:
      view.reports = reports_tab(active->reports, active->reports_loading);
      break;
  }
  return view;
}

}  // namespace korvel::desktop::views::dialogs
