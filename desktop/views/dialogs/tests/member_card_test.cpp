// The member card: its buttons by permission, one's own card, the roles section.
#include "desktop/views/dialogs/member_card.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "desktop/views/dialogs/tests/dialog_fixtures.hpp"

namespace korvel::desktop::views::dialogs {
namespace {

using test_support::DialogTest;
using test_support::member;
using test_support::role;

// Reduces the buttons to their labels in order, so that one comparison catches a missing, an extra
// or a misplaced button.
std::vector<std::string_view> labels(const std::vector<MemberActionButtonView>& buttons) {
  std::vector<std::string_view> out;
  for (const auto& b : buttons) out.push_back(b.label);
  return out;
}

TEST(MemberCardButtons, ByPermissionBlockStateAndSelf) {
  // The administrator row leaves the kick and ban flags off and still expects both buttons, so
  // that flag alone is enough. The last row sets every permission on one's own card and expects no
  // buttons, so is_self outranks them all.
  const struct {
    const char* name;
    bool is_self, is_blocked, administrator, kick, ban;
    std::vector<std::string_view> want;
  } cases[] = {
      {"plain member", false, false, false, false, false, {"Send DM", "Block", "Report"}},
      {"blocked member", false, true, false, false, false, {"Send DM", "Unblock", "Report"}},
      {"kick only", false, false, false, true, false, {"Send DM", "Block", "Report", "Kick"}},
      {"ban only", false, false, false, false, true, {"Send DM", "Block", "Report", "Ban"}},
      {"administrator",
       false,
       false,
       true,
       false,
       false,
       {"Send DM", "Block", "Report", "Kick", "Ban"}},
      {"own card, administrator", true, false, true, true, true, {}},
  };
  for (const auto& c : cases) {
    core::RolePermissions permissions = core::no_permissions();
    permissions.administrator = c.administrator;
    permissions.kick_members = c.kick;
    permissions.ban_members = c.ban;
    EXPECT_EQ(labels(member_action_buttons(c.is_self, c.is_blocked, permissions)), c.want)
        << c.name;
  }
}

TEST(MemberCardButtons, IdsActionsAndLooks) {
  core::RolePermissions admin = core::no_permissions();
  admin.administrator = true;
  // Compares whole button records, so a changed id, action or colour fails as well as a changed
  // label. Send DM is the only button whose last field is true, and Ban the only one with the
  // danger colour as its background.
  const std::vector<MemberActionButtonView> want = {
      {"ma-send-dm", "Send DM", MemberAction::send_dm, PaletteSlot::accent, PaletteSlot::on_accent,
       true},
      {"ma-block-btn", "Block", MemberAction::toggle_block, PaletteSlot::control,
       PaletteSlot::text_secondary, false},
      {"ma-report-btn", "Report", MemberAction::report, PaletteSlot::control, PaletteSlot::warning,
       false},
      {"ma-kick-btn", "Kick", MemberAction::kick, PaletteSlot::control, PaletteSlot::danger, false},
      {"ma-ban-btn", "Ban", MemberAction::ban, PaletteSlot::danger, PaletteSlot::on_accent, false},
  };
  EXPECT_EQ(member_action_buttons(false, false, admin), want);
}

// A suite name cannot mix TEST and TEST_F with different fixtures, so the tests that need an app
// have this suite and the plain button tests use MemberCardButtons.
class MemberCard : public DialogTest {};

TEST_F(MemberCard, ShowsTheFirstMatchingMemberWithBlockStateAndRoles) {
  core::ServerSnapshot& snapshot = add_active_snapshot();
  // Two members share the id "ann" on purpose. The card has to take the first, which the title
  // "Ann" and the handle "@ann_u" prove.
  snapshot.members.push_back(member("ann", "ann_u", "Ann"));
  snapshot.members.push_back(member("ann", "second", "Second Ann"));
  // The duplicates get different roles: back() is the second Ann with r-1, and index 1 is the
  // first Ann with r-2, since the fixture's snapshot already holds one member. Only r-2 may then
  // show as held; a lookup that took the last match would tick r-1 instead.
  snapshot.members.back().role_ids = {"r-1"};
  snapshot.members[1].role_ids = {"r-2"};
  snapshot.blocked_user_ids = {"ann"};
  // A colour that cannot be parsed is passed on unchanged in the row, together with a palette slot
  // to fall back on, so the card view itself does not reject it.
  snapshot.roles = {role("r-1", "Mods", "#ef4444"), role("r-2", "Ops", "not a colour")};
  snapshot.effective_permissions.manage_roles = true;
  app().modal = app::modal::MemberActions{"ann"};

  const std::optional<MemberCardView> view = member_card(app());
  ASSERT_TRUE(view.has_value());
  EXPECT_TRUE(view->found);
  EXPECT_EQ(view->width, 420.0F);
  EXPECT_EQ(view->header.title, "Ann");
  EXPECT_EQ(view->handle, "@ann_u");
  EXPECT_TRUE(view->is_blocked);
  // The block button keeps its place at index 1 when the member is blocked; just its label
  // changes.
  EXPECT_EQ(view->actions[1].label, "Unblock");
  ASSERT_TRUE(view->show_roles);
  EXPECT_EQ(view->roles_heading, "ROLES");
  ASSERT_EQ(view->roles.size(), 2u);
  EXPECT_EQ(view->roles[0].element_id, "ma-role-0");
  EXPECT_EQ(view->roles[0].name, "Mods");
  EXPECT_FALSE(view->roles[0].has_role);
  EXPECT_EQ(view->roles[1].element_id, "ma-role-1");
  EXPECT_TRUE(view->roles[1].has_role);
  EXPECT_TRUE(view->roles[1].checkbox.checked);
  EXPECT_EQ(view->roles[1].color, "not a colour");
  EXPECT_EQ(view->roles[1].color_fallback, PaletteSlot::text_muted);
}

TEST_F(MemberCard, OwnCardHasNoButtonsButTheRolesForRoleManagers) {
  core::ServerSnapshot& snapshot = add_active_snapshot();
  snapshot.roles = {role("r-1", "Mods")};
  snapshot.effective_permissions.manage_roles = true;
  // This overload takes the snapshot and the user id directly, so no modal has to be set. Having
  // no action buttons on one's own card does not hide the roles section, which depends on
  // permission and roles alone.
  const MemberCardView view = member_card(&snapshot, "me");
  EXPECT_TRUE(view.is_self);
  EXPECT_TRUE(view.actions.empty());
  EXPECT_TRUE(view.show_roles);
}

TEST_F(MemberCard, RolesSectionNeedsThePermissionAndAtLeastOneRole) {
  core::ServerSnapshot& snapshot = add_active_snapshot();
  snapshot.members.push_back(member("ann", "ann_u", "Ann"));
  // Either administrator or manage_roles opens the section, provided the server has a role to
  // show. The last row holds both permissions but no roles and expects it hidden.
  const struct {
    bool administrator, manage_roles, has_roles, want;
  } cases[] = {
      {false, false, true, false},
      {false, true, true, true},
      {true, false, true, true},
      {true, true, false, false},
  };
  for (const auto& c : cases) {
    snapshot.effective_permissions.administrator = c.administrator;
    snapshot.effective_permissions.manage_roles = c.manage_roles;
    // All rows work on the same snapshot, so the role added for the previous row must go first;
    // otherwise the last row would still find one.
    snapshot.roles.clear();
    if (c.has_roles) snapshot.roles.push_back(role("r-1", "Mods"));
    const MemberCardView view = member_card(&snapshot, "ann");
    EXPECT_EQ(view.show_roles, c.want);
    // A hidden section must also carry no role rows: in the first case the server has a role, yet
    // the list stays empty.
    EXPECT_EQ(view.roles.empty(), !c.want);
  }
}

TEST_F(MemberCard, MissingMemberOrSnapshotGivesTheEmptyCard) {
  // The modal names a member while there is no server to look in. The result is still a card, with
  // found false and a width of 400 instead of 420, so a caller has to test found as well as the
  // optional.
  app().modal = app::modal::MemberActions{"ann"};
  std::optional<MemberCardView> view = member_card(app());  // no active server
  ASSERT_TRUE(view.has_value());
  EXPECT_FALSE(view->found);
  EXPECT_EQ(view->width, 400.0F);

  add_active_snapshot();
  view = member_card(app());  // no such member
  ASSERT_TRUE(view.has_value());
  EXPECT_FALSE(view->found);
  EXPECT_TRUE(view->actions.empty());

  // Only a modal of another kind gives no card at all.
  app().modal = app::modal::Settings{};
  EXPECT_FALSE(member_card(app()).has_value());
}

}  // namespace
}  // namespace korvel::desktop::views::dialogs
