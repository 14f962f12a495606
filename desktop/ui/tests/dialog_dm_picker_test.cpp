// The direct-message picker on Qt's offscreen platform, over the real app on fakes: the
// focused filter, the members it keeps (never the user), the rows numbered by position, the
// list's height limit and the pick.
#include <QQuickItem>

#include "desktop/app/modals.hpp"
#include "desktop/ui/tests/dialog_view_fixture.hpp"

namespace korvel::desktop::ui::testing {
namespace {

namespace modal = app::modal;
using app::fakes::Call;
using app::fakes::sample_member;

class DmPickerView : public DialogViewFixture {
 protected:
  void SetUp() override {
    DialogViewFixture::SetUp();
    save_server("srv-1", "One", true, true);
    auto& members = world.engine->snapshots["srv-1"].members;
    members.push_back(sample_member("u-al", "alice", "Alice"));
    members.push_back(sample_member("u-bo", "bob", "Bob Stone"));
    members.push_back(sample_member("u-ca", "carol", "Callie"));
    members.push_back(sample_member("u-el", "elise", "\xc3\x89lise"));  // "Élise"
    open();
    app::open_start_dm_modal(app());
    changed();
    frame();
  }
  std::vector<std::string> rows() { return names_under("dm-picker-scroll", "dm-pick-"); }
  QStringList names() {
    QStringList out;
    for (const std::string& row : rows()) {
      out << item(QString::fromStdString(row))->property("displayName").toString();
    }
    return out;
  }
};

TEST_F(DmPickerView, ListsEveryMemberButTheUserAndFocusesTheFilter) {
  ASSERT_TRUE(shown("dm-filter-input"));
  EXPECT_TRUE(item("dm-filter-input")->hasActiveFocus());
  EXPECT_EQ(item("dm-filter-input")->property("placeholderText").toString(), "Filter members...");
  EXPECT_EQ(names(), (QStringList{"Alice", "Bob Stone", "Callie", "\u00c9lise"}));
  EXPECT_EQ(rows(), (std::vector<std::string>{"dm-pick-0", "dm-pick-1", "dm-pick-2", "dm-pick-3"}));
  EXPECT_EQ(item("dm-pick-1")->property("handle").toString(), "@bob");
  // An all-space filter is no filter.
  type_into("dm-filter-input", "   ");
  EXPECT_EQ(names().size(), 4);
}

TEST_F(DmPickerView, TheFilterNarrowsByNameOrUsernameAndRenumbersTheRows) {
  const struct {
    QString typed;
    QStringList kept;
  } cases[] = {
      {"AL", {"Alice", "Callie"}},  // capitals match, also inside the name
      {"stone", {"Bob Stone"}},     //
      {"carol", {"Callie"}},        // by the username
      {"\u00e9", {}},               // a small accented letter is not the capital one
      {"\u00c9L", {"\u00c9lise"}},  // only A-Z are folded; the rest compares as it is
      {"nobody", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    retype("dm-filter-input", c.typed);
    frame();
    EXPECT_EQ(names(), c.kept);
    if (!c.kept.isEmpty()) {
      EXPECT_EQ(rows().front(), "dm-pick-0");
    }
    EXPECT_EQ(item("dm-picker-scroll")->isVisible(), !c.kept.isEmpty());
  }
  // Enter in the filter does nothing.
  retype("dm-filter-input", "bob");
  key(Qt::Key_Return);
  EXPECT_TRUE(world.spawner->calls_named("open_dm").empty());
  EXPECT_EQ(app().modal, app::ModalState(modal::StartDm{}));
}

TEST_F(DmPickerView, APickOpensTheConversationAndThePickerClosesWhenItHasOpened) {
  retype("dm-filter-input", "bob");
  frame();
  click("dm-pick-0");
  EXPECT_EQ(world.spawner->calls_named("open_dm").back(), (Call{"open_dm", {"srv-1", "u-bo"}}));
  EXPECT_EQ(app().modal, app::ModalState(modal::StartDm{}));
  world.send(app::app_event::DmOpened{
      "srv-1", app::fakes::sample_dm("dm-bo", {sample_member("u-bo", "bob", "Bob Stone")})});
  tick();
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
  EXPECT_EQ(app().servers[0].selected_channel_id, "dm-bo");
}

TEST_F(DmPickerView, AFailedOpenKeepsThePicker) {
  click("dm-pick-0");
  world.send(app::app_event::DmOpened{"srv-1", std::unexpected(std::string("User not found"))});
  tick();
  EXPECT_EQ(app().modal, app::ModalState(modal::StartDm{}));
  EXPECT_EQ(app().status_notice->text, "User not found");
}

TEST_F(DmPickerView, ALongListScrollsWithinItsHeight) {
  auto& members = app().servers[0].snapshot->members;
  for (int i = 0; i < 30; ++i) {
    members.push_back(sample_member("u-x" + std::to_string(i), "x" + std::to_string(i),
                                    "Extra " + std::to_string(i)));
  }
  changed();
  frame();
  QQuickItem* list = item("dm-picker-scroll");
  EXPECT_EQ(list->height(), 320);
  EXPECT_GT(list->property("contentHeight").toDouble(), 320);
  EXPECT_LE(item("modal-card")->height(), 680);
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
