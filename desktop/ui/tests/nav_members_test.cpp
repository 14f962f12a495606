// The member list over the real app: presence groups in order with their counts, names in
// their roles' colours, the bot badge and status lines, faded offline members, the member
// card on a click, and a presence change that moves one row without a reset.
#include <QSignalSpy>

#include "desktop/app/search_pins.hpp"
#include "desktop/app/settings_actions.hpp"
#include "desktop/ui/tests/nav_view_fixture.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using views::PaletteSlot;
using US = core::UserStatus;

// Builds a role from the three values that matter to the member list; the name just repeats the
// id.
core::Role role(std::string id, std::string color, std::int32_t position) {
  core::Role r;
  r.id = std::move(id);
  // Copied from r.id, because the parameter has already been moved from.
  r.name = r.id;
  r.color = std::move(color);
  r.position = position;
  return r;
}

// Six members in four presence groups give ten rows, four of them headers. In "mem-G-N" both
// numbers are positions, the group and the place within it, so a member's id changes when the
// member moves.
class NavMembersTest : public NavViewFixture {
 protected:
  NavMembersTest() {
    world.init.settings.show_member_sidebar = true;
    // The names test the order: "bob" comes before "Me", which a plain byte comparison would
    // reverse, and "Alice" and "alice" differ only in case.
    snapshot.members = {member("me", "Me"),
                        member("u-bob", "bob"),
                        member("u-alice", "Alice", US::Idle),
                        member("u-alice2", "alice", US::Idle),
                        member("u-dee", "Dee", US::Offline),
                        member("u-cy", "Cy", US::DoNotDisturb)};
    snapshot.roles = {role("r-red", "#ff0000", 2), role("r-blue", "#0000ff", 2),
                      role("r-black", "#000000", 9)};
    snapshot.members[1].role_ids = {"r-red", "r-blue"};
    snapshot.members[2].role_ids = {"r-black"};
    snapshot.members[1].is_bot = true;
    // Drawn with its spaces as sent, while the blank text of the next member gives no status line
    // at all.
    snapshot.members[1].status_text = "  on call  ";
    snapshot.members[2].status_text = "   ";
  }

  // Returns a reference into the live model, so its contents follow later events.
  const std::vector<MemberListRow>& rows() {
    return static_cast<KeyedListModel<MemberListRow>*>(controller().members()->rows())->rows();
  }
};

TEST_F(NavMembersTest, GroupsByPresenceInNameOrder) {
  open_server();
  ASSERT_TRUE(shown("members-scroll"));
  EXPECT_EQ(text_of("members-title"), "Members — 6");
  EXPECT_EQ(texts_under("members-scroll"),
            (std::vector<std::string>{"ONLINE — 2", "bob", "BOT", "  on call  ", "Me", "IDLE — 2",
                                      "Alice", "alice", "DO NOT DISTURB — 1", "Cy", "OFFLINE — 1",
                                      "Dee"}));
  EXPECT_EQ(names_under("members-scroll", "mem-"),
            (std::vector<std::string>{"mem-grp-0", "mem-0-0", "mem-0-1", "mem-grp-1", "mem-1-0",
                                      "mem-1-1", "mem-grp-2", "mem-2-0", "mem-grp-3", "mem-3-0"}));
  // The later of two roles of equal position wins; a black role is no colour.
  EXPECT_EQ(text_colour("mem-0-0"), rgba("#0000ff"));
  // Alice's only role is the black one, so even position 9 leaves her name in the default colour.
  EXPECT_EQ(text_colour("mem-1-0"), colour(PaletteSlot::text_secondary));
  EXPECT_NEAR(item("mem-3-0")->opacity(), 0.6, 1e-6);
  EXPECT_EQ(item("mem-2-0")->opacity(), 1.0);

  hover("mem-0-1");
  EXPECT_EQ(colour_of("mem-0-1"), colour(PaletteSlot::hover));
  click("mem-2-0");
  EXPECT_EQ(app().modal, app::ModalState(app::modal::MemberActions{"u-cy"}));
}

TEST_F(NavMembersTest, APresenceChangeMovesOneRowWithoutAReset) {
  open_server();
  // The spies are attached after opening, so the first fill of the list is not counted.
  QAbstractItemModel* model = controller().members()->rows();
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);
  QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removes(model, &QAbstractItemModel::rowsRemoved);

  // Online bob goes offline: down past every group between.
  world.engine->emit(core::EngineEvent{ev::PresenceChanged{"srv-1", "u-bob", US::Offline, {}}});
  tick();
  EXPECT_EQ(resets.count(), 0);
  // Bob goes from row 1 to row 8, just under the OFFLINE header and before Dee. Both groups keep a
  // member, so no header comes or goes; only their counts change.
  EXPECT_EQ(moves.count(), 1);
  EXPECT_EQ(inserts.count(), 0);
  EXPECT_EQ(removes.count(), 0);
  EXPECT_EQ(
      texts_under("members-scroll"),
      (std::vector<std::string>{"ONLINE — 1", "Me", "IDLE — 2", "Alice", "alice",
                                "DO NOT DISTURB — 1", "Cy", "OFFLINE — 2", "bob", "BOT", "Dee"}));
  // The same id now names bob, who must have taken on the faded look with the move.
  EXPECT_NEAR(item("mem-3-0")->opacity(), 0.6, 1e-6);

  // A group that empties loses its header; one that fills gets one.
  world.engine->emit(core::EngineEvent{ev::PresenceChanged{"srv-1", "u-cy", US::Online, {}}});
  tick();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(names_under("members-scroll", "mem-grp-"),
            (std::vector<std::string>{"mem-grp-0", "mem-grp-1", "mem-grp-2"}));
  // Cy was alone in DO NOT DISTURB, so that header goes and ten rows become nine. Cy sorts before
  // Me and lands right under the first header.
  ASSERT_EQ(rows().size(), 9u);
  EXPECT_EQ(rows()[1].member.display_name, "Cy");
}

TEST_F(NavMembersTest, ARoleChangeRecoloursInPlace) {
  open_server();
  QAbstractItemModel* model = controller().members()->rows();
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
  // Entry 1 is r-blue, the role that colours bob. No other member has it, hence exactly one
  // dataChanged.
  live_snapshot().roles[1].color = "#00ff00";
  changed();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(text_colour("mem-0-0"), rgba("#00ff00"));
}

TEST_F(NavMembersTest, ThePanelGoesWithTheSettingAndNeedsASnapshot) {
  open_server();
  EXPECT_TRUE(shown("right-panel"));
  app::toggle_member_panel_action(app());
  changed();
  EXPECT_FALSE(shown("right-panel"));
  EXPECT_EQ(controller().members()->rows()->rowCount(), 0) << "only the list on screen is kept";
  app::toggle_member_panel_action(app());
  changed();
  EXPECT_TRUE(shown("members-scroll"));
  // Showing the panel again builds the whole list anew: six members and four headers.
  EXPECT_EQ(controller().members()->rows()->rowCount(), 10);

  // An empty member list is not a hidden panel: the title stays and counts 0.
  live_snapshot().members.clear();
  changed();
  EXPECT_EQ(text_of("members-title"), "Members — 0");
  EXPECT_TRUE(names_under("members-scroll", "mem-").empty());
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
