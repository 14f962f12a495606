// The server settings dialog in the window, over the real app on fakes: the tabs each
// permission shows, the Overview's label and banner, a role edited and saved, an invite
// generated and listed, a ban lifted and a report resolved.
#include <variant>

#include "desktop/ui/tests/root_view_fixture.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using app::ManagementTab;
using app::fakes::Call;
using views::PaletteSlot;

// The permissions keep their default values; a test that needs a flag sets it on the returned
// role.
core::Role role(std::string id, std::string name, std::string color) {
  core::Role r;
  r.id = std::move(id);
  r.name = std::move(name);
  r.color = std::move(color);
  return r;
}

// The target user, message and channel stay unset, so each test adds just the parts whose effect
// on the row it checks.
proto::ReportPayload report(std::string id, std::string status) {
  proto::ReportPayload r;
  r.id = std::move(id);
  r.reporter_name = "ann";
  r.reason = "spam";
  r.status = std::move(status);
  r.created_at = "2025-03-01T09:00:00Z";
  return r;
}

// Tests drive the dialog through object names and then compare three things: what is shown, the
// app's state, and the calls recorded by the fake engine and spawner.
class ManagementViewTest : public RootViewFixture {
 protected:
  // A click once the window has laid out what the last change showed.
  void tap(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
    // Without this frame, an item that has just appeared or moved could be clicked at its old
    // position.
    frame();
    click(name, button);
  }

  // "srv-1" ("Harbour") with a token and a snapshot whose user is an administrator.
  void open_as_admin() {
    save_server("srv-1", "Harbour", true, true);
    // This has to be set before open(), while the engine's snapshot is still the source. Later
    // changes go through snapshot(), which edits the app's own.
    world.engine->snapshots["srv-1"].effective_permissions.administrator = true;
    open();
  }

  // Valid only after open() with a first server that has a snapshot; the dereference is not
  // checked.
  core::ServerSnapshot& snapshot() { return *app().servers[0].snapshot; }

  // The server menu's "Server Settings", offered while the server is connected.
  void open_dialog() {
    // The emitted event takes effect in the tick that follows. The menu entry is offered only once
    // the server counts as connected, so this must come before the right click.
    world.engine->emit(
        core::EngineEvent{ev::ConnectionStateChanged{"srv-1", core::ConnectionState::Connected}});
    tick();
    tap("rail-srv-0", Qt::RightButton);
    tap("ctx-srv-settings");
    // A fatal assertion in a helper leaves only the helper; the calling test continues.
    ASSERT_EQ(app().modal, app::ModalState(app::modal::ServerManagement{ManagementTab::Overview}));
  }

  void open_tab(ManagementTab tab) {
    // Opens the dialog only when it is not already there, so one test can move between tabs
    // without going through the menu again.
    if (!std::holds_alternative<app::modal::ServerManagement>(app().modal)) open_dialog();
    // Indexed by the enum's value, so the names must stand in the order of ManagementTab; Reports,
    // for example, picks the last one.
    static const char* const kTabIds[] = {"mgmt-tab-ov", "mgmt-tab-roles", "mgmt-tab-inv",
                                          "mgmt-tab-bans", "mgmt-tab-rep"};
    tap(kTabIds[static_cast<int>(tab)]);
    ASSERT_EQ(app().modal, app::ModalState(app::modal::ServerManagement{tab}));
  }

  // Changes the app from outside an action, as an event handler would.
  void changed() {
    // Writing to the app's fields does not update the view by itself: the change is marked first,
    // then the tick brings it to the window.
    app().mark_changed();
    tick();
  }

  // Types into the input of that name, as a user would, after emptying it.
  void type_into(const QString& name, const QString& text) {
    tap(name);
    QQuickItem* input = item(name);
    // Without focus the keys would go to another item and the test would fail later, in a less
    // obvious place.
    ASSERT_TRUE(input->hasActiveFocus()) << name.toStdString();
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    for (const QChar c : text) {
      // toLatin1 turns a character outside Latin-1 into zero, so only Latin-1 text can be typed
      // with this helper.
      QTest::keyClick(window(), c.toLatin1());
      settle();
    }
  }

  QString text_of(const QString& name) { return item(name)->property("text").toString(); }
  QString label_of(const QString& name) { return item(name)->property("label").toString(); }
  // Reads the theme in force at the time of the call, so expectations hold in dark and light mode
  // alike.
  QColor colour(PaletteSlot slot) { return ThemePalette::instance()->color(slot); }
};

TEST_F(ManagementViewTest, TabsShowByPermission) {
  save_server("srv-1", "Harbour", true, true);
  open();
  open_tab(ManagementTab::Overview);
  // Each row grants one permission to show which tabs it opens by itself. Banning opens two, the
  // bans and the reports, and the administrator flag opens all five although the single flags stay
  // false.
  const struct {
    const char* name;
    bool administrator, manage_roles, create_invites, ban_members;
    std::vector<std::string> want;
  } cases[] = {
      {"nothing", false, false, false, false, {"mgmt-tab-ov"}},
      {"create_invites", false, false, true, false, {"mgmt-tab-ov", "mgmt-tab-inv"}},
      {"manage_roles", false, true, false, false, {"mgmt-tab-ov", "mgmt-tab-roles"}},
      {"ban_members", false, false, false, true, {"mgmt-tab-ov", "mgmt-tab-bans", "mgmt-tab-rep"}},
      {"administrator",
       true,
       false,
       false,
       false,
       {"mgmt-tab-ov", "mgmt-tab-roles", "mgmt-tab-inv", "mgmt-tab-bans", "mgmt-tab-rep"}},
  };
  for (const auto& c : cases) {
    core::RolePermissions& p = snapshot().effective_permissions;
    // Cleared first, so nothing granted by the row before, or by the saved snapshot, leaks into
    // this one. The dialog stays open throughout, so the tabs must follow a change of permissions
    // live.
    p = core::no_permissions();
    p.administrator = c.administrator;
    p.manage_roles = c.manage_roles;
    p.create_invites = c.create_invites;
    p.ban_members = c.ban_members;
    changed();
    // The tabs stand in one row: sorted left to right by their order in the strip.
    std::vector<std::string> tabs;
    for (const char* id :
         {"mgmt-tab-ov", "mgmt-tab-roles", "mgmt-tab-inv", "mgmt-tab-bans", "mgmt-tab-rep"}) {
      if (shown(QString::fromUtf8(id))) tabs.push_back(id);
    }
    EXPECT_EQ(tabs, c.want) << c.name;
  }
  // The width with an active server; without one the frame is 660 wide, as a later test checks.
  EXPECT_EQ(item("modal-card")->width(), 680.0);
}

// With no snapshot there are no permissions to read. Invites is offered all the same, while the
// role and ban tabs stay hidden.
TEST_F(ManagementViewTest, WithoutASnapshotOverviewAndInvitesAndNoBanner) {
  save_server("srv-1", "Harbour", true, false);
  open();
  open_dialog();
  ASSERT_TRUE(shown("mgmt-overview"));
  EXPECT_TRUE(shown("mgmt-tab-ov"));
  EXPECT_TRUE(shown("mgmt-tab-inv"));
  EXPECT_FALSE(shown("mgmt-tab-roles"));
  EXPECT_FALSE(shown("mgmt-tab-bans"));
  EXPECT_TRUE(shown("server-label-input"));
  EXPECT_EQ(text_of("mgmt-address"), "Address: https://srv-1.example.test");
  EXPECT_FALSE(shown("mgmt-banner-section"));
}

TEST_F(ManagementViewTest, WithoutAnActiveServerAnEmptyNarrowFrame) {
  open();
  // Set directly, because the usual way in is a server's menu and there is no server here. Roles
  // is chosen to show that even a tab named in the state draws nothing.
  app().modal = app::modal::ServerManagement{ManagementTab::Roles};
  changed();
  ASSERT_TRUE(shown("modal-card"));
  EXPECT_EQ(item("modal-card")->width(), 660.0);
  EXPECT_FALSE(shown("mgmt-tabs"));
  EXPECT_FALSE(shown("mgmt-roles"));
  // The empty frame must still be closable, or the user would be stuck behind it.
  tap("modal-close-btn");
  EXPECT_TRUE(std::holds_alternative<app::modal::None>(app().modal));
}

TEST_F(ManagementViewTest, OverviewSavesTheLabelAndHandlesTheBanner) {
  open_as_admin();
  open_tab(ManagementTab::Overview);
  EXPECT_EQ(text_of("server-label-input"), "Harbour");
  ASSERT_TRUE(shown("mgmt-banner-section"));
  EXPECT_TRUE(shown("upload-banner-btn"));
  // Removing is offered only while the snapshot has a banner address, which it gets further down.
  EXPECT_FALSE(shown("remove-banner-btn"));

  tap("upload-banner-btn");
  EXPECT_EQ(world.spawner->calls_named("pick_files"), (std::vector<Call>{{"pick_files", {"2"}}}));

  // Written straight into the snapshot, since the fake spawner only records the file picking and
  // no upload takes place.
  snapshot().banner_url = "/files/banner.png";
  changed();
  ASSERT_TRUE(shown("remove-banner-btn"));
  tap("remove-banner-btn");
  EXPECT_EQ(world.spawner->calls_named("remove_banner"),
            (std::vector<Call>{{"remove_banner", {"srv-1", "tok-srv-1"}}}));

  // The title shows the local label, so a saved label changes it.
  type_into("server-label-input", "Lighthouse");
  // The typed text reaches the app's state before the save; the button then sends what the state
  // holds.
  EXPECT_EQ(app().server_label_input, "Lighthouse");
  tap("save-srv-name");
  EXPECT_EQ(world.engine->calls_named("rename_server"),
            (std::vector<Call>{{"rename_server", {"srv-1", "Lighthouse"}}}));
  EXPECT_EQ(controller().management()->title(), "Server Settings \u2014 Lighthouse");
  ASSERT_TRUE(app().status_notice.has_value());
  EXPECT_EQ(app().status_notice->text, "Server label updated");
}

TEST_F(ManagementViewTest, ARoleIsEditedAndSaved) {
  open_as_admin();
  // Kick is on from the start so that tapping its toggle later must turn it off, which shows that
  // the form loaded the role's own flags.
  core::Role mods = role("r-1", "Mods", "#EF4444");
  mods.permissions.kick_members = true;
  snapshot().roles = {mods, role("r-2", "Ops", "not a colour")};
  changed();
  open_tab(ManagementTab::Roles);

  // The names are matched by prefix, so each row's colour dot is listed along with the row.
  EXPECT_EQ(
      names_under("roles-list-scroll", "role-row-"),
      (std::vector<std::string>{"role-row-0", "role-row-0-dot", "role-row-1", "role-row-1-dot"}));
  // An unreadable colour draws the dot in the muted text colour.
  EXPECT_EQ(item("role-row-1-dot")->property("color").value<QColor>(),
            colour(PaletteSlot::text_muted));
  // The twelve toggles in their order, and a new role's flags.
  std::vector<std::string> toggles;
  // childItems gives the direct children in their stacking order, which is the order they are
  // declared in unless something restacks them.
  for (QQuickItem* child : item("role-permissions")->childItems()) {
    if (child->objectName().startsWith("perm-"))
      toggles.push_back(child->objectName().toStdString());
  }
  EXPECT_EQ(toggles, (std::vector<std::string>{"perm-admin", "perm-mch", "perm-mrole", "perm-kick",
                                               "perm-ban", "perm-mmsg", "perm-send", "perm-read",
                                               "perm-att", "perm-rxn", "perm-ev", "perm-inv"}));
  EXPECT_TRUE(item("perm-send")->property("checked").toBool());
  EXPECT_FALSE(item("perm-kick")->property("checked").toBool());
  EXPECT_EQ(label_of("save-role-btn"), "Create Role");
  // A new role starts with the first swatch's colour, the #6366f1 sent for "Guests" at the end of
  // this test.
  EXPECT_EQ(item("rswatch-0")->property("ringed").toBool(), true);

  // The row opens the role; its colour rings the swatch whatever the case of its letters.
  tap("role-row-0");
  EXPECT_EQ(app().editing_role_id, "r-1");
  EXPECT_EQ(text_of("role-name-input"), "Mods");
  EXPECT_EQ(label_of("save-role-btn"), "Update Role");
  EXPECT_TRUE(item("role-row-0")->property("selected").toBool());
  EXPECT_EQ(item("role-row-0")->property("color").value<QColor>(), colour(PaletteSlot::selected));
  EXPECT_TRUE(item("rswatch-3")->property("ringed").toBool());
  EXPECT_FALSE(item("rswatch-0")->property("ringed").toBool());
  EXPECT_TRUE(item("perm-kick")->property("checked").toBool());

  tap("rswatch-6");
  EXPECT_EQ(app().role_color, "#22c55e");
  EXPECT_TRUE(item("rswatch-6")->property("ringed").toBool());
  // Administrator goes on and kick, the only flag the role had, goes off. The twelve flags sent
  // therefore hold a single 1, the first, and eleven zeros.
  tap("perm-admin");
  tap("perm-kick");
  type_into("role-name-input", "Moderators");
  tap("save-role-btn");
  EXPECT_EQ(world.engine->calls_named("send_edit_role"),
            (std::vector<Call>{
                {"send_edit_role", {"srv-1", "r-1", "Moderators", "#22c55e", "100000000000"}}}));
  ASSERT_TRUE(app().status_notice.has_value());
  // The notice and the form's reset come with the click itself; no reply from the server is played
  // in.
  EXPECT_EQ(app().status_notice->text, "Role saved");
  // Back to a new role.
  EXPECT_EQ(label_of("save-role-btn"), "Create Role");
  EXPECT_EQ(text_of("role-name-input"), "");
  EXPECT_FALSE(item("role-row-0")->property("selected").toBool());

  // A blank name is refused; the trash deletes without opening the role.
  tap("save-role-btn");
  EXPECT_EQ(app().status_notice->text, "Role name is required");
  // The refusal happens before anything is sent, so the engine must not have seen a create call.
  EXPECT_TRUE(world.engine->calls_named("send_create_role").empty());
  tap("role-del-1");
  EXPECT_EQ(world.engine->calls_named("send_delete_role"),
            (std::vector<Call>{{"send_delete_role", {"srv-1", "r-2"}}}));
  // Still unset: the delete button lies on the row, and its click must not also count as opening
  // the role.
  EXPECT_EQ(app().editing_role_id, std::nullopt);
  // No toggle is touched after this, so the flags sent below are a new role's defaults: five of
  // the twelve are on, among them the send flag seen checked earlier.
  tap("role-new-btn");
  type_into("role-name-input", "Guests");
  tap("save-role-btn");
  EXPECT_EQ(
      world.engine->calls_named("send_create_role"),
      (std::vector<Call>{{"send_create_role", {"srv-1", "Guests", "#6366f1", "000000111101"}}}));
}

TEST_F(ManagementViewTest, AnInviteIsGeneratedAndListed) {
  open_as_admin();
  open_tab(ManagementTab::Invites);
  EXPECT_TRUE(shown("invite-list-empty"));
  EXPECT_EQ(text_of("invite-list-empty"),
            "Generated invite codes appear here and copy automatically.");
  EXPECT_TRUE(item("exp-never")->property("selected").toBool());

  type_into("invite-max-uses-input", "10");
  tap("exp-7d");
  // The choice is held in hours: 7 days times 24 is 168.
  EXPECT_EQ(app().invite_expiry_hours, 168u);
  EXPECT_TRUE(item("exp-7d")->property("selected").toBool());
  EXPECT_FALSE(item("exp-never")->property("selected").toBool());
  tap("gen-invite-btn");
  // 168 hours after the fake clock's 2025-03-01T09:15:42Z.
  ASSERT_EQ(world.spawner->calls_named("create_invite").size(), 1u);
  const Call generated = world.spawner->calls_named("create_invite")[0];
  EXPECT_EQ(generated.args[0], "srv-1");
  // Only the date and time are compared; whatever follows the seconds, such as a fraction or a
  // zone, is left open.
  EXPECT_TRUE(generated.args[1].starts_with("2025-03-08T09:15:42")) << generated.args[1];
  EXPECT_EQ(generated.args[2], "10");

  proto::InvitePayload first;
  first.code = "AbC123";
  first.max_uses = 10;
  first.use_count = 2;
  // The fake spawner answers nothing, so the server's reply is played in by hand as an app event
  // and applied by the tick.
  world.send(app::app_event::InviteCreated{"srv-1", first});
  tick();
  proto::InvitePayload second;
  // No limit is set on this one, so its row shows the bare count, "Uses: 0", where the first shows
  // "2/10".
  second.code = "zZz999";
  world.send(app::app_event::InviteCreated{"srv-1", second});
  tick();
  EXPECT_FALSE(shown("invite-list-empty"));
  // In the order the root view holds them: it appends each invite it is told of.
  EXPECT_EQ(names_under("invite-list", "inv-row-"),
            (std::vector<std::string>{"inv-row-0", "inv-row-0-code", "inv-row-0-uses", "inv-row-1",
                                      "inv-row-1-code", "inv-row-1-uses"}));
  EXPECT_EQ(text_of("inv-row-0-code"), "AbC123");
  EXPECT_EQ(text_of("inv-row-0-uses"), "Uses: 2/10");
  EXPECT_EQ(text_of("inv-row-1-code"), "zZz999");
  EXPECT_EQ(text_of("inv-row-1-uses"), "Uses: 0");

  tap("inv-copy-0");
  // Only the latest copy is compared, because generated codes are also said to be copied
  // automatically and may stand before it.
  EXPECT_EQ(world.clipboard->copied.back(), "AbC123");
  EXPECT_EQ(app().status_notice->text, "Invite code copied");
  // Hide drops the row only (nothing is sent); the rows after it move up and are renamed
  // by position.
  const std::size_t started_before_hide = world.spawner->calls.size();
  const std::size_t sent_before_hide = world.engine->calls().size();
  tap("inv-dismiss-0");
  EXPECT_EQ(world.spawner->calls.size(), started_before_hide);
  EXPECT_EQ(world.engine->calls().size(), sent_before_hide);
  EXPECT_EQ(names_under("invite-list", "inv-row-"),
            (std::vector<std::string>{"inv-row-0", "inv-row-0-code", "inv-row-0-uses"}));
  // The second invite now answers to index 0, so a name with an index must not be kept across a
  // removal.
  EXPECT_EQ(text_of("inv-row-0-code"), "zZz999");

  // The form keeps its values; a limit that is not a whole number generates nothing (the
  // root view's rule).
  EXPECT_EQ(text_of("invite-max-uses-input"), "10");
  // The second character is the letter O, not a zero, so the text looks like a number but does not
  // parse as one.
  type_into("invite-max-uses-input", "1O");
  tap("gen-invite-btn");
  // Still the one call from the first click.
  EXPECT_EQ(world.spawner->calls_named("create_invite").size(), 1u);
  EXPECT_EQ(app().status_notice->kind, app::NoticeKind::Error);
}

TEST_F(ManagementViewTest, ABanIsLifted) {
  open_as_admin();
  open_tab(ManagementTab::Bans);
  // Opening the tab is what starts the fetch. The loading text stays until a Bans event arrives.
  EXPECT_EQ(world.spawner->calls_named("fetch_bans").size(), 1u);
  EXPECT_EQ(text_of("bans-status"), "Loading bans...");

  proto::BannedUserPayload spammer{"u-9", "spam", "Spammer", std::nullopt, "links everywhere"};
  // This one has no reason, so its row must leave the reason line out instead of showing an empty
  // one.
  proto::BannedUserPayload quiet{"u-8", "quiet", "Quiet", std::nullopt, std::nullopt};
  world.send(app::app_event::Bans{"srv-1", std::vector{spammer, quiet}});
  tick();
  EXPECT_FALSE(shown("bans-status"));
  EXPECT_EQ(text_of("ban-row-0-name"), "Spammer (@spam)");
  EXPECT_TRUE(shown("ban-row-0-reason"));
  EXPECT_EQ(text_of("ban-row-0-reason"), "links everywhere");
  EXPECT_FALSE(shown("ban-row-1-reason"));

  // Selecting the tab again fetches again; the held rows stay under the loading text.
  tap("mgmt-tab-bans");
  EXPECT_EQ(text_of("bans-status"), "Loading bans...");
  // Keeping the old rows avoids an empty list during a refetch, and they stay usable: the unban
  // below is clicked while the loading text is up.
  EXPECT_TRUE(shown("ban-row-1"));

  tap("unban-btn-0");
  EXPECT_EQ(world.engine->calls_named("send_unban_user"),
            (std::vector<Call>{{"send_unban_user", {"srv-1", "u-9"}}}));
  // One fetch from opening the tab, one from selecting it again and one from the unban, which
  // refreshes the list by itself.
  EXPECT_EQ(world.spawner->calls_named("fetch_bans").size(), 3u);
  EXPECT_EQ(app().status_notice->text, "User unbanned");
  // The unbanned user leaves the list only through this reply, and the remaining one moves up to
  // index 0.
  world.send(app::app_event::Bans{"srv-1", std::vector{quiet}});
  tick();
  EXPECT_EQ(text_of("ban-row-0-name"), "Quiet (@quiet)");
  EXPECT_FALSE(shown("ban-row-1"));
  // An empty reply is not the same as no reply yet: the status line returns, with a different
  // text.
  world.send(app::app_event::Bans{"srv-1", std::vector<proto::BannedUserPayload>{}});
  tick();
  EXPECT_EQ(text_of("bans-status"), "No banned users.");
}

TEST_F(ManagementViewTest, AReportIsResolvedAndItsActionsGo) {
  open_as_admin();
  open_tab(ManagementTab::Reports);
  EXPECT_EQ(text_of("reports-status"), "Loading reports...");

  // The status is capitalised here and fully upper case in the dismiss test; both count as
  // actionable, so letter case is ignored while stray spaces are not.
  proto::ReportPayload open_report = report("rep-a", "Open");
  open_report.target_user_name = "bob";
  open_report.target_message_id = "m-1";
  open_report.message_channel_id = "c-general";
  open_report.message_content = "buy now";
  proto::ReportPayload no_channel = report("rep-b", "pending ");
  // It has a message but no channel, the half of a target that must not be enough to jump.
  no_channel.target_message_id = "m-2";
  world.send(app::app_event::Reports{"srv-1", std::vector{open_report, no_channel}});
  tick();
  EXPECT_FALSE(shown("reports-status"));
  EXPECT_EQ(text_of("rep-row-0-header"), "Reported by ann \u2192 bob");
  // With no target user the arrow and the name are left out, but the space after the reporter's
  // name stays.
  EXPECT_EQ(text_of("rep-row-1-header"), "Reported by ann ");
  EXPECT_EQ(text_of("rep-row-0-reason"), "Reason: spam");
  EXPECT_TRUE(shown("rep-row-0-content"));
  EXPECT_FALSE(shown("rep-row-1-content"));
  EXPECT_TRUE(shown("rep-jump-0"));
  // Jumping needs to know the channel that holds the message, so the message id alone does not
  // bring up the button.
  EXPECT_FALSE(shown("rep-jump-1"));
  EXPECT_TRUE(shown("rep-resolve-0"));
  EXPECT_TRUE(shown("rep-dismiss-0"));
  // "pending " with a space is not actionable.
  EXPECT_FALSE(shown("rep-resolve-1"));
  EXPECT_FALSE(shown("rep-dismiss-1"));

  tap("rep-resolve-0");
  EXPECT_EQ(world.spawner->calls_named("resolve_report"),
            (std::vector<Call>{{"resolve_report", {"srv-1", "rep-a", "resolved"}}}));
  // Nothing changes until the server's reply replaces the list.
  EXPECT_TRUE(shown("rep-resolve-0"));
  // The same report is sent again with its new status, since a Reports event carries the whole
  // list and not a single change.
  open_report.status = "resolved";
  world.send(app::app_event::Reports{"srv-1", std::vector{open_report, no_channel}});
  tick();
  EXPECT_FALSE(shown("rep-resolve-0"));
  EXPECT_FALSE(shown("rep-dismiss-0"));
  // Jumping does not depend on the status: a settled report can still be looked up.
  EXPECT_TRUE(shown("rep-jump-0"));

  // Jump closes the dialog and goes to the message.
  tap("rep-jump-0");
  EXPECT_TRUE(std::holds_alternative<app::modal::None>(app().modal));
  // The channel is selected on the server the report belongs to, here the only one.
  EXPECT_EQ(app().servers[0].selected_channel_id, "c-general");
}

TEST_F(ManagementViewTest, DismissSendsTheDismissedStatus) {
  open_as_admin();
  open_tab(ManagementTab::Reports);
  // This report names no target at all, which shows that dismissing needs only the report's id and
  // an actionable status.
  world.send(app::app_event::Reports{"srv-1", std::vector{report("rep-a", "PENDING")}});
  tick();
  tap("rep-dismiss-0");
  // Resolving and dismissing share one call and differ only in the last argument.
  EXPECT_EQ(world.spawner->calls_named("resolve_report"),
            (std::vector<Call>{{"resolve_report", {"srv-1", "rep-a", "dismissed"}}}));
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
