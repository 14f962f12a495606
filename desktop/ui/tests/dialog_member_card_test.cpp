// The member card on Qt's offscreen platform, over the real app on fakes: the buttons by
// the user's permissions, Block and Unblock, Report, Kick and Ban at once, and the role rows
// with their checkboxes and colour dots.
#include <QQuickItem>

#include "desktop/ui/tests/dialog_view_fixture.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop::ui::testing {
namespace {

namespace modal = app::modal;
using app::fakes::Call;

// Checks the member card against a server snapshot that the tests edit themselves. A test first
// calls open_with(), which fills the fake engine and opens the app, then shows a MemberActions
// modal for a user id. From then on snapshot() is the app's own copy, and an edit to it reaches
// the open card through changed(). Kick, ban and role changes are looked up in the engine's calls,
// but opening a conversation and blocking in the spawner's.
core::Role role(std::string id, std::string name, std::string color) {
  core::Role made;
  made.id = std::move(id);
  made.name = std::move(name);
  made.color = std::move(color);
  return made;
}

class MemberCardView : public DialogViewFixture {
 protected:
  // "srv-1" with the user "me", the member Ann (in role r-mod) and two roles.
  void open_with(core::RolePermissions permissions) {
    save_server("srv-1", "One", true, true);
    core::ServerSnapshot& snapshot = world.engine->snapshots["srv-1"];
    snapshot.effective_permissions = permissions;
    // The angle brackets in the name make it visible whether the card treats it as plain text or
    // as markup.
    core::Member ann = app::fakes::sample_member("u-ann", "ann", "Ann <Lee>");
    ann.role_ids = {"r-mod"};
    snapshot.members.push_back(ann);
    // The order matters: the rows are numbered by position, so "r-mod" is row 0 and "r-odd" is row
    // 1. "greenish" is there as a colour that cannot be read.
    snapshot.roles = {role("r-mod", "Moderators", "#22c55e"), role("r-odd", "Odd", "greenish")};
    open();
  }
  // Refers to the live snapshot, so assignments through it change what the card shows after
  // changed(). It needs open_with() first, as there must be a server holding a snapshot.
  core::ServerSnapshot& snapshot() { return *app().servers.at(0).snapshot; }
  std::vector<std::string> buttons() { return names_in_reading_order("modal-card", "ma-"); }
  QString label_of(const QString& name) const { return item(name)->property("label").toString(); }
};

// Sets the one flag the member pointer names and leaves the others as a new RolePermissions has
// them: with(&core::RolePermissions::kick_members) allows kicking and adds nothing else.
core::RolePermissions with(bool core::RolePermissions::*flag) {
  core::RolePermissions permissions;
  permissions.*flag = true;
  return permissions;
}

TEST_F(MemberCardView, TheButtonsFollowThePermissions) {
  const struct {
    const char* name;
    core::RolePermissions permissions;
    std::vector<std::string> buttons;
  } cases[] = {
      {"member", {}, {"ma-send-dm", "ma-block-btn", "ma-report-btn"}},
      {"kick only",
       with(&core::RolePermissions::kick_members),
       {"ma-send-dm", "ma-block-btn", "ma-report-btn", "ma-kick-btn"}},
      {"ban only",
       with(&core::RolePermissions::ban_members),
       {"ma-send-dm", "ma-block-btn", "ma-report-btn", "ma-ban-btn"}},
      {"administrator",
       with(&core::RolePermissions::administrator),
       {"ma-send-dm", "ma-block-btn", "ma-report-btn", "ma-kick-btn", "ma-ban-btn"}},
  };
  open_with({});
  // The card is opened once and the permissions change beneath it, so the cases also show that an
  // open card follows the snapshot.
  show_modal(modal::MemberActions{"u-ann"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    snapshot().effective_permissions = c.permissions;
    changed();
    std::vector<std::string> shown_buttons = buttons();
    // The "ma-" prefix is shared by items that are not buttons, such as "ma-handle". What stays is
    // the names ending in "-btn" plus "ma-send-dm", a button without that ending.
    std::erase_if(shown_buttons,
                  [](const std::string& n) { return !n.ends_with("-btn") && n != "ma-send-dm"; });
    EXPECT_EQ(shown_buttons, c.buttons);
    EXPECT_EQ(text_of("ma-handle"), "@ann");
    // No case sets manage_roles itself; the administrator flag alone must bring up the role
    // section.
    EXPECT_EQ(shown("ma-roles"), c.permissions.administrator) << "roles need manage_roles";
  }
}

TEST_F(MemberCardView, OnesOwnCardHasNoButtonsButTheRolesForARoleManager) {
  open_with(with(&core::RolePermissions::manage_roles));
  show_modal(modal::MemberActions{"me"});
  EXPECT_FALSE(shown("ma-send-dm"));
  EXPECT_FALSE(shown("ma-block-btn"));
  ASSERT_TRUE(shown("ma-roles"));
  // The prefix "ma-role-" does not match "ma-roles", the section itself. Two roles give four
  // names, a row and a dot for each.
  EXPECT_EQ(names_under("ma-roles", "ma-role-"),
            (std::vector<std::string>{"ma-role-0", "ma-role-0-dot", "ma-role-1", "ma-role-1-dot"}));
}

TEST_F(MemberCardView, TheTitleIsTheDisplayNameAsPlainText) {
  open_with({});
  show_modal(modal::MemberActions{"u-ann"});
  std::vector<QQuickItem*> items;
  all_items(item("modal-card"), items);
  bool found = false;
  for (QQuickItem* text : items) {
    if (text->inherits("QQuickText") && text->property("text").toString() == "Ann <Lee>") {
      found = true;
      // 0 is Text.PlainText, which draws "<Lee>" as written instead of reading it as a tag.
      EXPECT_EQ(text->property("textFormat").toInt(), 0);
    }
  }
  // Without this check a card that lacks the name would pass, because the expectation in the loop
  // would not run.
  EXPECT_TRUE(found);
}

TEST_F(MemberCardView, SendDmBlockAndReportRunWithTheMembersValues) {
  open_with({});
  show_modal(modal::MemberActions{"u-ann"});
  click("ma-send-dm");
  EXPECT_EQ(world.spawner->calls_named("open_dm").back(), (Call{"open_dm", {"srv-1", "u-ann"}}));
  EXPECT_EQ(app().modal, app::ModalState(modal::MemberActions{"u-ann"}))
      << "open until the conversation has opened";

  EXPECT_EQ(label_of("ma-block-btn"), "Block");
  click("ma-block-btn");
  EXPECT_EQ(world.spawner->calls_named("block_user").back(),
            (Call{"block_user", {"srv-1", "u-ann"}}));

  snapshot().blocked_user_ids = {"u-ann"};
  // The block list was changed by hand above, standing for the server's answer. Showing the card
  // again must now offer the opposite action.
  show_modal(modal::MemberActions{"u-ann"});
  EXPECT_EQ(label_of("ma-block-btn"), "Unblock");
  click("ma-block-btn");
  EXPECT_EQ(world.spawner->calls_named("unblock_user").back(),
            (Call{"unblock_user", {"srv-1", "u-ann"}}));

  show_modal(modal::MemberActions{"u-ann"});
  click("ma-report-btn");
  // The report form takes over from the card and receives the display name with its brackets
  // unchanged.
  EXPECT_EQ(app().modal, app::ModalState(modal::ReportUser{"u-ann", "Ann <Lee>"}));
  frame();
  EXPECT_TRUE(shown("submit-report-btn"));
}

TEST_F(MemberCardView, KickAndBanActAtOnceAndCloseTheCardEvenWhenRefused) {
  open_with(with(&core::RolePermissions::administrator));
  show_modal(modal::MemberActions{"u-ann"});
  click("ma-kick-btn");
  EXPECT_EQ(world.engine->calls_named("send_kick_user").back(),
            (Call{"send_kick_user", {"srv-1", "u-ann", "(none)"}}));
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
  EXPECT_EQ(app().status_notice->text, "Member kicked");

  // Only the ban is refused. The card closes as it did for the kick, so the notice is what tells
  // the user that it failed.
  world.engine->failures.insert_or_assign("send_ban_user",
                                          core::CoreError::forbidden("Missing permission"));
  show_modal(modal::MemberActions{"u-ann"});
  click("ma-ban-btn");
  EXPECT_EQ(world.engine->calls_named("send_ban_user").back(),
            (Call{"send_ban_user", {"srv-1", "u-ann", "(none)"}}));
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
  EXPECT_EQ(app().status_notice->text, "Missing permission");
}

TEST_F(MemberCardView, RoleRowsToggleByWhatTheyShowedAndFollowTheSnapshot) {
  open_with(with(&core::RolePermissions::administrator));
  show_modal(modal::MemberActions{"u-ann"});
  ASSERT_TRUE(shown("ma-role-0"));
  // A row without a "checked" entry would read as false here, so the check that expects true is
  // the one proving the entry exists.
  const auto checked = [&](const QString& row) {
    return item(row)->property("checkbox").toMap().value("checked").toBool();
  };
  EXPECT_TRUE(checked("ma-role-0"));
  EXPECT_FALSE(checked("ma-role-1"));
  // A colour that does not read is drawn muted; a good one as it is.
  const auto dot = [&](const QString& name) {
    // rgb() ignores transparency, so the dots are compared by red, green and blue alone.
    return item(name)->property("color").value<QColor>().rgb();
  };
  EXPECT_EQ(dot("ma-role-0-dot"), QColor("#22c55e").rgb());
  EXPECT_EQ(dot("ma-role-1-dot"), ThemePalette::instance()->text_muted().rgb());

  // A click asks for the opposite of what the box shows: the checked "r-mod" is revoked, and the
  // unchecked "r-odd" below is assigned.
  click("ma-role-0");
  EXPECT_EQ(world.engine->calls_named("send_revoke_role").back(),
            (Call{"send_revoke_role", {"srv-1", "u-ann", "r-mod"}}));
  click("ma-role-1");
  EXPECT_EQ(world.engine->calls_named("send_assign_role").back(),
            (Call{"send_assign_role", {"srv-1", "u-ann", "r-odd"}}));
  EXPECT_EQ(app().modal, app::ModalState(modal::MemberActions{"u-ann"}));
  EXPECT_TRUE(checked("ma-role-0")) << "the box shows the snapshot, not the click";

  // The server's update arrives: the boxes follow, in place.
  snapshot().members.back().role_ids = {"r-odd"};
  changed();
  EXPECT_FALSE(checked("ma-role-0"));
  EXPECT_TRUE(checked("ma-role-1"));

  // No roles on the server: no section at all, even for an administrator.
  snapshot().roles.clear();
  changed();
  EXPECT_FALSE(shown("ma-roles"));
}

TEST_F(MemberCardView, AMemberWhoLeavesLeavesAnEmptyCard) {
  open_with(with(&core::RolePermissions::administrator));
  show_modal(modal::MemberActions{"u-ann"});
  ASSERT_TRUE(shown("ma-send-dm"));
  // Ann is the last member because open_with() appended her. The modal still holds her id, so the
  // card stays open with nobody to show.
  snapshot().members.pop_back();
  changed();
  frame();
  ASSERT_TRUE(shown("modal-card"));
  EXPECT_EQ(item("modal-card")->width(), 400);
  EXPECT_FALSE(shown("ma-send-dm"));
  EXPECT_FALSE(shown("ma-roles"));
  EXPECT_FALSE(shown("modal-close-btn"));
  // A point near the window's left edge, outside the card. With the close button gone, the
  // backdrop must still close the empty card.
  click_at(QPointF(20, 400));
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
