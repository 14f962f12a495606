// The role editor and the member actions.
#include "desktop/app/roles_members.hpp"

#include <gtest/gtest.h>

#include "desktop/app/tests/app_fixture.hpp"

namespace korvel::desktop::app {
namespace {

// Checks the role editor and the actions on members and bans, from the editor state in the app to
// the exact calls recorded by the fake engine. Opening a role copies its name, colour and
// permissions into the app's inputs, toggles change a flag array there, and saving turns them into
// a create or edit call. Actions report their outcome as a notice, and this shared error stands
// for an engine that refuses a call. The rights of the user are not checked before sending, and
// without an active server nothing is sent.
const core::CoreError kNotConnected = core::CoreError::disconnected("Server is not connected");

// Puts two roles into the snapshot before any app starts: one with a colour and two permissions,
// one with a blank colour and none, so the default colour can be told apart from a stored one.
class RolesMembersTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    core::Role mods;
    mods.id = "r-mod";
    mods.name = "Mods";
    mods.color = "#22c55e";
    mods.permissions.kick_members = true;
    mods.permissions.ban_members = true;
    core::Role plain;
    plain.id = "r-plain";
    plain.name = "Plain";
    plain.color = "  ";
    world.engine->snapshots["srv-1"].roles = {mods, plain};
  }
};

TEST_F(RolesMembersTest, FlagsFollowRolePermissionsOrder) {
  core::RolePermissions permissions;
  // The first and the last flag are set, so an order that is reversed or shifted by one cannot
  // pass.
  permissions.administrator = true;
  permissions.create_invites = true;
  const auto flags = permission_flags(permissions);
  EXPECT_EQ(flags, (std::array<bool, 12>{true, false, false, false, false, false, false, false,
                                         false, false, false, true}));
  EXPECT_EQ(permissions_from_flags(flags), permissions);
  // The flags a new role starts with must stay equal to the core's own default set, which is
  // defined separately.
  EXPECT_EQ(permissions_from_flags(kNewRolePermissions), core::RolePermissions::default_set());
}

TEST_F(RolesMembersTest, OpeningTheEditor) {
  KorvelApp& app = start();
  open_role_editor(app, std::string("r-mod"));
  EXPECT_EQ(app.editing_role_id, "r-mod");
  EXPECT_EQ(app.role_name_input, "Mods");
  EXPECT_EQ(app.role_color, "#22c55e");
  EXPECT_EQ(app.role_permissions, permission_flags(entry().snapshot->roles[0].permissions));

  open_role_editor(app, std::string("r-plain"));
  EXPECT_EQ(app.role_color, "#6366f1") << "a blank colour shows the default";

  // The previous role stays in the editor, so a role that vanished from the snapshot cannot leave
  // it half filled.
  open_role_editor(app, std::string("r-gone"));
  EXPECT_EQ(app.editing_role_id, "r-plain") << "an unknown role changes nothing";

  // Changed first so that the default colour below proves a reset; r-plain had already put the
  // same default there.
  app.role_color = "#ef4444";
  open_role_editor(app, std::nullopt);
  EXPECT_FALSE(app.editing_role_id);
  EXPECT_EQ(app.role_name_input, "");
  EXPECT_EQ(app.role_color, "#6366f1");
  EXPECT_EQ(app.role_permissions, kNewRolePermissions);
  EXPECT_TRUE(app.take_render_request());
}

TEST_F(RolesMembersTest, PermissionTogglesByExactKey) {
  KorvelApp& app = start();
  // Key i must flip flag i and no other, which ties the order of the key table to that of the flag
  // array. A permission added to one has to be added at the same place in the other.
  for (std::size_t i = 0; i < kRolePermissionKeys.size(); ++i) {
    SCOPED_TRACE(std::string(kRolePermissionKeys[i]));
    auto expected = app.role_permissions;
    expected[i] = !expected[i];
    toggle_role_permission(app, kRolePermissionKeys[i]);
    EXPECT_EQ(app.role_permissions, expected);
    toggle_role_permission(app, kRolePermissionKeys[i]);
    EXPECT_EQ(app.role_permissions, kNewRolePermissions) << "twice restores it";
  }
  // Wrong case, a trailing space, an empty key and a mere part of a key are all ignored, with no
  // trimming or prefix match.
  for (const char* other : {"Admin", "admin ", "", "invite"}) {
    toggle_role_permission(app, other);
    EXPECT_EQ(app.role_permissions, kNewRolePermissions) << other;
  }
  choose_role_color(app, "#EAB308");
  // The colour is kept as given, without changing its case.
  EXPECT_EQ(app.role_color, "#EAB308");
}

TEST_F(RolesMembersTest, SavingARole) {
  struct Case {
    std::string name;
    // No id means the save creates a role; an id means it edits that one.
    std::optional<std::string> role;
    std::string name_input;
    bool fails;
    // The last argument spells the twelve flags in array order. For r-mod, 000110000000 has ones
    // at indexes 3 and 4, the kick and ban permissions set in SetUp.
    std::vector<Call> sent;
    std::string notice;
    bool reset;
  } cases[] = {
      {"new role",
       std::nullopt,
       "  Helpers ",
       false,
       {{"send_create_role", {"srv-1", "Helpers", "#6366f1", "000000111101"}}},
       "Role saved",
       true},
      {"existing role with a blank colour sends the default",
       "r-plain",
       "Plain",
       false,
       {{"send_edit_role", {"srv-1", "r-plain", "Plain", "#6366f1", "000000000000"}}},
       "Role saved",
       true},
      {"blank name", std::nullopt, "   ", false, {}, "Role name is required", false},
      {"not connected keeps the editor",
       "r-mod",
       "Mods",
       true,
       {{"send_edit_role", {"srv-1", "r-mod", "Mods", "#22c55e", "000110000000"}}},
       "Server is not connected",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from an untouched editor and empty failure list; the servers and the
    // snapshot with both roles are copied from the fixture's world.
    fakes::FakeWorld fresh;
    fresh.engine->saved_servers = world.engine->saved_servers;
    fresh.engine->snapshots = world.engine->snapshots;
    if (c.fails) fresh.engine->failures.insert_or_assign("send_edit_role", kNotConnected);
    KorvelApp& app = fresh.start();
    // Drops whatever starting the app has recorded, so the comparison below sees only the calls of
    // the save.
    fresh.engine->clear_calls();
    open_role_editor(app, c.role);
    // Has to follow open_role_editor, which fills this input itself and would overwrite it.
    app.role_name_input = c.name_input;
    save_role_action(app);
    EXPECT_EQ(fresh.engine->calls(), c.sent);
    ASSERT_TRUE(app.status_notice);
    EXPECT_EQ(app.status_notice->text, c.notice);
    EXPECT_EQ(app.status_notice->kind,
              c.notice == "Role saved" ? NoticeKind::Info : NoticeKind::Error);
    if (c.reset) {
      EXPECT_FALSE(app.editing_role_id) << "the editor holds a new role again";
      EXPECT_EQ(app.role_name_input, "");
    } else {
      EXPECT_EQ(app.editing_role_id, c.role);
      // After a refused save the input is still the raw text, so the blank name stays as three
      // spaces and the user can correct and retry.
      EXPECT_EQ(app.role_name_input, c.name_input);
    }
  }
}

TEST_F(RolesMembersTest, DeletingARoleLeavesTheEditorAlone) {
  KorvelApp& app = start();
  open_role_editor(app, std::string("r-mod"));
  delete_role_action(app, "r-mod");
  EXPECT_EQ(world.engine->calls(), (std::vector<Call>{{"send_delete_role", {"srv-1", "r-mod"}}}));
  // Deleting only sends the request; the editor is not reset even though it shows the deleted
  // role.
  EXPECT_EQ(app.editing_role_id, "r-mod");
  world.engine->failures.insert_or_assign("send_delete_role", kNotConnected);
  delete_role_action(app, "r-mod");
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "Server is not connected");
}

TEST_F(RolesMembersTest, MemberRolesAreGivenOrTaken) {
  KorvelApp& app = start();
  app.modal = modal::MemberActions{"alice"};
  // The last argument says whether the member has the role now: false assigns it, true revokes it.
  toggle_member_role_action(app, "alice", "r-mod", false);
  toggle_member_role_action(app, "alice", "r-mod", true);
  EXPECT_EQ(world.engine->calls(),
            (std::vector<Call>{{"send_assign_role", {"srv-1", "alice", "r-mod"}},
                               {"send_revoke_role", {"srv-1", "alice", "r-mod"}}}));
  EXPECT_EQ(app.modal, ModalState{modal::MemberActions{"alice"}}) << "the card stays open";
}

TEST_F(RolesMembersTest, KickAndBanSendNoReasonAndCloseTheCard) {
  struct Case {
    std::string name;
    void (*action)(KorvelApp&, std::string_view);
    std::string op;
    bool fails;
    std::string notice;
    NoticeKind kind;
  } cases[] = {
      {"kick", kick_member_action, "send_kick_user", false, "Member kicked", NoticeKind::Info},
      {"ban", ban_member_action, "send_ban_user", false, "Member banned", NoticeKind::Info},
      {"kick fails", kick_member_action, "send_kick_user", true, "Server is not connected",
       NoticeKind::Error},
      {"ban fails", ban_member_action, "send_ban_user", true, "Server is not connected",
       NoticeKind::Error},
  };
  KorvelApp& app = start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.engine->clear_calls();
    // The rows share one app and one engine, so a failure set for one row must not reach the next.
    world.engine->failures.clear();
    if (c.fails) world.engine->failures.insert_or_assign(c.op, kNotConnected);
    // Opened again for each row because the action of the row before has closed it.
    app.modal = modal::MemberActions{"alice"};
    c.action(app, "alice");
    // The fake records an absent reason as \"(none)\", which tells it apart from an empty text.
    EXPECT_EQ(world.engine->calls(), (std::vector<Call>{{c.op, {"srv-1", "alice", "(none)"}}}));
    // Holds for the failing rows too: the card closes whether or not the engine accepted the call.
    EXPECT_EQ(app.modal, ModalState{modal::None{}});
    ASSERT_TRUE(app.status_notice);
    EXPECT_EQ(app.status_notice->text, c.notice);
    EXPECT_EQ(app.status_notice->kind, c.kind);
    EXPECT_TRUE(world.spawner->calls.empty()) << "a kick or ban does not reload the bans";
  }
}

TEST_F(RolesMembersTest, TheServerDecidesRightsNotTheActions) {
  // The views offer these controls only with the right permissions; a control that is used
  // anyway still goes to the server, which refuses it with an error event of its own.
  auto& permissions = world.engine->snapshots["srv-1"].effective_permissions;
  // Changed in the engine before the start, so the app loads a snapshot in which both rights are
  // already denied.
  permissions.kick_members = false;
  permissions.manage_roles = false;
  KorvelApp& app = start();
  kick_member_action(app, "alice");
  app.role_name_input = "x";
  save_role_action(app);
  EXPECT_EQ(world.engine->calls_named("send_kick_user").size(), 1u);
  EXPECT_EQ(world.engine->calls_named("send_create_role").size(), 1u);
}

TEST_F(RolesMembersTest, UnbanReloadsTheBanList) {
  KorvelApp& app = start();
  unban_user_action(app, "bob");
  EXPECT_EQ(world.engine->calls(), (std::vector<Call>{{"send_unban_user", {"srv-1", "bob"}}}));
  // The unban itself goes straight to the engine, while the list is fetched through the spawner in
  // the background.
  EXPECT_EQ(world.spawner->calls, (std::vector<Call>{{"fetch_bans", {"srv-1"}}}));
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "User unbanned");

  world.spawner->calls.clear();
  world.engine->failures.insert_or_assign("send_unban_user", kNotConnected);
  unban_user_action(app, "bob");
  // A refused unban leaves the list as it was, so there is nothing to reload.
  EXPECT_TRUE(world.spawner->calls.empty());
  EXPECT_EQ(app.status_notice->text, "Server is not connected");
  EXPECT_EQ(app.status_notice->kind, NoticeKind::Error);
}

TEST_F(RolesMembersTest, NothingIsSentWithoutAnActiveServer) {
  KorvelApp& app = start();
  app.active_server_id.reset();
  app.modal = modal::MemberActions{"alice"};
  kick_member_action(app, "alice");
  EXPECT_EQ(app.modal, ModalState{modal::None{}}) << "the card closes in every case";
  // A name is filled in so that the blank name check cannot be the reason why nothing is sent.
  app.role_name_input = "x";
  save_role_action(app);
  unban_user_action(app, "bob");
  toggle_member_role_action(app, "alice", "r-mod", false);
  delete_role_action(app, "r-mod");
  EXPECT_TRUE(world.engine->calls().empty());
  EXPECT_TRUE(world.spawner->calls.empty());
  // The missing server is passed over silently: none of the five actions reports it as an error.
  EXPECT_FALSE(app.status_notice);
}

}  // namespace
}  // namespace korvel::desktop::app
