// The server settings dialog: tabs by permission, the role editor's toggles and swatches,
// the role list, Overview's banner section, and the frame without a server.
#include "desktop/views/dialogs/server_management.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "desktop/views/chat/display.hpp"
#include "desktop/views/dialogs/tests/dialog_fixtures.hpp"

namespace korvel::desktop::views::dialogs {
namespace {

using app::ManagementTab;
using test_support::DialogTest;
using test_support::role;

// Keeps only the labels, in tab order, so a test can compare the visible tabs as one list.
std::vector<std::string_view> tab_labels(const std::vector<ManagementTabButtonView>& tabs) {
  std::vector<std::string_view> out;
  for (const auto& t : tabs) out.push_back(t.label);
  return out;
}

// Overview appears in each row, even with no permission at all. One flag may open more than one
// tab: ban_members brings both Bans and Reports. The tabs keep a fixed order whichever flags are
// set.
TEST(ManagementTabs, VisibilityByPermission) {
  const struct {
    const char* name;
    bool administrator, manage_roles, create_invites, ban_members;
    std::vector<std::string_view> want;
  } cases[] = {
      {"nothing", false, false, false, false, {"Overview"}},
      {"create_invites only", false, false, true, false, {"Overview", "Invites"}},
      {"manage_roles only", false, true, false, false, {"Overview", "Roles"}},
      {"ban_members only", false, false, false, true, {"Overview", "Bans", "Reports"}},
      {"administrator",
       true,
       false,
       false,
       false,
       {"Overview", "Roles", "Invites", "Bans", "Reports"}},
      {"all three flags",
       false,
       true,
       true,
       true,
       {"Overview", "Roles", "Invites", "Bans", "Reports"}},
  };
  for (const auto& c : cases) {
    core::RolePermissions p = core::no_permissions();
    p.administrator = c.administrator;
    p.manage_roles = c.manage_roles;
    p.create_invites = c.create_invites;
    p.ban_members = c.ban_members;
    EXPECT_EQ(tab_labels(management_tabs(p, ManagementTab::Overview)), c.want) << c.name;
  }
  EXPECT_EQ(tab_labels(management_tabs(management_permissions(nullptr), ManagementTab::Overview)),
            (std::vector<std::string_view>{"Overview", "Invites"}));
}

TEST(ManagementTabs, IdsAndTheActiveTab) {
  core::RolePermissions admin = core::no_permissions();
  admin.administrator = true;
  const std::vector<ManagementTabButtonView> want = {
      {"mgmt-tab-ov", "Overview", ManagementTab::Overview, false},
      {"mgmt-tab-roles", "Roles", ManagementTab::Roles, false},
      {"mgmt-tab-inv", "Invites", ManagementTab::Invites, false},
      {"mgmt-tab-bans", "Bans", ManagementTab::Bans, true},
      {"mgmt-tab-rep", "Reports", ManagementTab::Reports, false},
  };
  // The second argument only marks the active tab and does not affect which tabs are listed.
  // Exactly one entry, Bans, is marked here.
  EXPECT_EQ(management_tabs(admin, ManagementTab::Bans), want);
}

TEST(RoleEditor, PermissionKeysInRolePermissionsOrder) {
  const struct {
    std::string_view key, label;
  } want[] = {
      {"admin", "Administrator"}, {"mch", "Manage Channels"}, {"mrole", "Manage Roles"},
      {"kick", "Kick Members"},   {"ban", "Ban Members"},     {"mmsg", "Manage Messages"},
      {"send", "Send Messages"},  {"read", "Read Messages"},  {"att", "Attach Files"},
      {"rxn", "Add Reactions"},   {"ev", "Mention Everyone"}, {"inv", "Create Invites"},
  };
  // Each flag set alone lands on its own position, so the table follows the record's order.
  const std::array<bool core::RolePermissions::*, 12> record_order = {
      &core::RolePermissions::administrator,    &core::RolePermissions::manage_channels,
      &core::RolePermissions::manage_roles,     &core::RolePermissions::kick_members,
      &core::RolePermissions::ban_members,      &core::RolePermissions::manage_messages,
      &core::RolePermissions::send_messages,    &core::RolePermissions::read_messages,
      &core::RolePermissions::attach_files,     &core::RolePermissions::add_reactions,
      &core::RolePermissions::mention_everyone, &core::RolePermissions::create_invites,
  };
  std::array<bool, 12> flags{};
  // Three things must agree at each index: the key and label shown, the record member they stand
  // for, and the key the editor knows. At index 3, for example, "kick" has to go with kick_members
  // in all of them; a shift in one table would make a toggle change another permission.
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(PermissionKeys[i].key, want[i].key);
    EXPECT_EQ(PermissionKeys[i].label, want[i].label);
    EXPECT_EQ(PermissionKeys[i].flag, record_order[i]) << want[i].key;
    // The toggle's key and flag are the ones the app's editor flips and sends.
    EXPECT_EQ(PermissionKeys[i].key, app::kRolePermissionKeys[i]);
    // Clears the flag of the previous round, so that exactly one is set and the comparison with a
    // record holding that single permission is exact.
    flags.fill(false);
    flags[i] = true;
    core::RolePermissions only = core::no_permissions();
    only.*(PermissionKeys[i].flag) = true;
    EXPECT_EQ(app::permissions_from_flags(flags), only) << want[i].key;
  }
}

TEST_F(DialogTest, EachToggleKeyFlipsItsOwnFlagInTheEditor) {
  for (std::size_t i = 0; i < PermissionKeys.size(); ++i) {
    // A copy of the array, not a reference, so it still holds the old values after the toggle.
    const std::array<bool, 12> before = app().role_permissions;
    app::toggle_role_permission(app(), PermissionKeys[i].key);
    const auto toggles = permission_toggles(app().role_permissions);
    // Checks all toggles and not just the one pressed: the one at i must be inverted and the
    // others unchanged, which catches a key that flips a second flag or the wrong one.
    for (std::size_t j = 0; j < toggles.size(); ++j) {
      EXPECT_EQ(toggles[j].checked, j == i ? !before[j] : before[j]) << PermissionKeys[i].key;
    }
    // A second press must restore the flags exactly. This also means that each key starts from the
    // same state as the first.
    app::toggle_role_permission(app(), PermissionKeys[i].key);
    EXPECT_EQ(app().role_permissions, before);
  }
}

TEST(RoleEditor, TogglesFollowTheEditorFlags) {
  // Starts from the flags of a new role and switches on the first, administrator, so the toggles
  // are shown to read the array they are given and not a fixed default.
  std::array<bool, 12> flags = app::kNewRolePermissions;
  flags[0] = true;
  const auto toggles = permission_toggles(flags);
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(toggles[i].element_id, "perm-" + std::string(PermissionKeys[i].key));
    EXPECT_EQ(toggles[i].key, PermissionKeys[i].key);
    EXPECT_EQ(toggles[i].label, PermissionKeys[i].label);
    // The toggle and the checkbox drawn inside it each carry a checked state, and both have to
    // match the flag.
    EXPECT_EQ(toggles[i].checked, flags[i]);
    EXPECT_EQ(toggles[i].checkbox.checked, flags[i]);
  }
  EXPECT_EQ(toggles[0].element_id, "perm-admin");
}

TEST(RoleEditor, SwatchRingIgnoresAsciiCase) {
  // The colour must equal a palette entry apart from the case of its letters: "#3B82f6" in mixed
  // case rings swatch 9. There is no trimming, so " #6366f1" rings nothing, and neither does a
  // colour outside the palette or an empty one.
  const struct {
    std::string_view editor_color;
    std::optional<std::size_t> ringed;
  } cases[] = {
      {"#6366f1", 0}, {"#EC4899", 2}, {"#3B82f6", 9}, {"#123456", {}}, {"", {}}, {" #6366f1", {}},
  };
  for (const auto& c : cases) {
    const auto swatches = role_color_swatches(c.editor_color);
    for (std::size_t i = 0; i < swatches.size(); ++i) {
      EXPECT_EQ(swatches[i].element_id, "rswatch-" + std::to_string(i));
      // The swatches are the avatar palette in its own order. The expected indexes above rest on
      // that order and change with it.
      EXPECT_EQ(swatches[i].color, chat::AVATAR_PALETTE[i]);
      // For a case without a ring the optional is empty and equals no index, so each swatch is
      // required to be plain.
      EXPECT_EQ(swatches[i].ringed, c.ringed == i) << c.editor_color << " " << i;
    }
  }
}

TEST(RoleEditor, RoleRowsMarkTheRoleInTheEditor) {
  const std::vector<core::Role> roles = {role("r-1", "Mods", "#ef4444"), role("r-2", "Ops", "")};
  const struct {
    // An id that matches no role, such as "r-9", marks no row, just as when no role is being
    // edited.
    std::optional<std::string> editing;
    bool first, second;
  } cases[] = {{std::nullopt, false, false}, {"r-2", false, true}, {"r-9", false, false}};
  for (const auto& c : cases) {
    // Row ids count positions, while the selection compares role ids, so "r-2" marks the second
    // row whatever its name or colour.
    const std::vector<RoleRowView> rows = role_rows(roles, c.editing);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].row_id, "role-row-0");
    EXPECT_EQ(rows[1].delete_id, "role-del-1");
    EXPECT_EQ(rows[0].selected, c.first);
    EXPECT_EQ(rows[1].selected, c.second);
    // The second role has an empty colour, and the row still names a palette slot to draw instead.
    EXPECT_EQ(rows[1].color_fallback, PaletteSlot::text_muted);
  }
}

class ServerManagement : public DialogTest {};

TEST_F(ServerManagement, WithoutAnActiveEntryAnEmptyNarrowFrame) {
  app().modal = app::modal::ServerManagement{ManagementTab::Roles};
  const ServerManagementView view = server_management(app());
  // The frame can be used even when the view is not drawable, but the title, the tabs and the
  // content are left empty. The stored tab is Roles, yet no roles content is built without a
  // server, so drawable has to be tested first.
  EXPECT_FALSE(view.drawable);
  EXPECT_EQ(view.frame.width, 660.0F);
  EXPECT_TRUE(view.tabs.empty());
  EXPECT_TRUE(view.header.title.empty());
  EXPECT_FALSE(view.roles.has_value());
}

TEST_F(ServerManagement, TitleUsesTheLocalLabelAndOverviewWithoutSnapshot) {
  // Adds the entry without a snapshot. That is enough for a drawable dialog: the label and the
  // address come from the entry, and the tabs from the permissions used when there is no snapshot.
  add_server("srv-1", "My Label");
  app().modal = app::modal::ServerManagement{ManagementTab::Overview};
  const ServerManagementView view = server_management(app());
  EXPECT_TRUE(view.drawable);
  EXPECT_EQ(view.frame.width, 680.0F);
  EXPECT_EQ(view.header.title, "Server Settings \u2014 My Label");
  EXPECT_EQ(tab_labels(view.tabs), (std::vector<std::string_view>{"Overview", "Invites"}));
  ASSERT_TRUE(view.overview.has_value());
  EXPECT_EQ(view.overview->address_line, "Address: https://srv-1.example.test");
  // With no snapshot, the administrator's banner section stays hidden.
  EXPECT_FALSE(view.overview->show_banner_section);
  EXPECT_FALSE(view.roles.has_value());
}

TEST_F(ServerManagement, BannerSectionForAdministratorsRemoveOnlyWithABanner) {
  core::ServerSnapshot& snapshot = add_active_snapshot();
  // The section depends on the administrator flag and the remove button on that flag and a banner
  // together. In the first row a banner exists, but without the permission neither is shown.
  const struct {
    bool administrator;
    std::optional<std::string> banner_url;
    bool section, remove;
  } cases[] = {
      {false, "https://b/x.png", false, false},
      {true, std::nullopt, true, false},
      {true, "https://b/x.png", true, true},
  };
  for (const auto& c : cases) {
    snapshot.effective_permissions.administrator = c.administrator;
    snapshot.banner_url = c.banner_url;
    // No modal is set in this test, and Overview is still the content that comes back.
    const ServerManagementView view = server_management(app());
    ASSERT_TRUE(view.overview.has_value());
    EXPECT_EQ(view.overview->show_banner_section, c.section);
    EXPECT_EQ(view.overview->show_remove_banner, c.remove);
  }
}

TEST_F(ServerManagement, StoredTabDecidesTheContentWhateverThePermissions) {
  core::ServerSnapshot& snapshot = add_active_snapshot();
  snapshot.roles = {role("r-1", "Mods")};
  // All permissions are taken away while the stored tab is Roles. The tab bar then shrinks to
  // Overview, but the roles content is built all the same, so permissions decide which tab buttons
  // appear and not which content is filled in.
  snapshot.effective_permissions = core::no_permissions();
  app().editing_role_id = "r-1";
  // Matches the palette entry at index 3 apart from case, so that swatch is ringed. The colour is
  // read from the editor's own field and not from the role being edited.
  app().role_color = "#EF4444";
  app().modal = app::modal::ServerManagement{ManagementTab::Roles};

  ServerManagementView view = server_management(app());
  EXPECT_EQ(tab_labels(view.tabs), (std::vector<std::string_view>{"Overview"}));
  ASSERT_TRUE(view.roles.has_value());
  EXPECT_FALSE(view.overview.has_value());
  ASSERT_EQ(view.roles->roles.size(), 1u);
  EXPECT_TRUE(view.roles->roles[0].selected);
  EXPECT_TRUE(view.roles->swatches[3].ringed);
  EXPECT_EQ(view.roles->save_label, "Update Role");
  EXPECT_EQ(view.roles->name_placeholder, "Role name");

  // Clearing the edited role's id is what turns saving into creating. The other editor fields,
  // such as the colour, are left as they were.
  app().editing_role_id.reset();
  EXPECT_EQ(server_management(app()).roles->save_label, "Create Role");

  app().modal = app::modal::ServerManagement{ManagementTab::Reports};
  // The loading flag belongs to the server entry, not to the snapshot or the modal. No reports
  // were added, so the text also shows that loading wins over "No reports." when it arrives
  // through the whole dialog.
  app().servers[0].reports_loading = true;
  view = server_management(app());
  ASSERT_TRUE(view.reports.has_value());
  EXPECT_EQ(view.reports->status_text, "Loading reports...");
}

}  // namespace
}  // namespace korvel::desktop::views::dialogs
