// The navigation bindings' row lists without a window: the sidebar's flat list of sections
// and the member list's rows, keyed by record id so that updates move rows, never reset.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QObject>
#include <QSignalSpy>
#include <cstdint>
#include <random>

#include "desktop/app/fakes/sample_data.hpp"
#include "desktop/ui/binding/nav_members_binding.hpp"
#include "desktop/ui/binding/nav_sidebar_binding.hpp"

namespace korvel::desktop::ui {
namespace {

using Kind = SidebarRow::Kind;

core::Channel channel(std::string id, std::optional<std::string> category) {
  core::Channel c = app::fakes::sample_channel(id, "name-" + id);
  c.category_id = std::move(category);
  return c;
}

TEST(NavRows, TheSidebarIsOneFlatListOfItsSectionsInOrder) {
  core::ServerSnapshot snapshot = app::fakes::sample_snapshot("srv");
  snapshot.categories = {{"k-late", "Late", 5}, {"k-early", "Early", 1}};
  snapshot.channels = {channel("c-1", "k-late"), channel("c-2", std::nullopt),
                       channel("c-3", "k-early"), channel("c-4", "k-late")};
  snapshot.dms = {app::fakes::sample_dm("d-1", {app::fakes::sample_member("u", "u")})};
  views::nav::ActiveServer active;
  active.server_id = "srv";
  active.snapshot = &snapshot;
  views::nav::CollapsedSections collapsed = {"srv:k-late"};
  views::nav::NavUiState ui;
  ui.collapsed_categories = &collapsed;
  views::nav::SidebarView view = views::nav::channel_sidebar(&active, ui, {});
  const std::vector<SidebarRow> rows = sidebar_rows(view);

  std::vector<std::pair<Kind, std::string>> got;
  for (const SidebarRow& row : rows) got.emplace_back(row.kind, row.key);
  const std::vector<std::pair<Kind, std::string>> want = {
      {Kind::Channel, "ch::c-2"},        {Kind::Category, "cat:k-early"},
      {Kind::Channel, "ch:k-early:c-3"}, {Kind::Category, "cat:k-late"},
      {Kind::DmHeader, "dm-header"},     {Kind::Dm, "dm:d-1"}};
  EXPECT_EQ(got, want);
  // Header rows carry no channel rows of their own; the element ids stay positional.
  EXPECT_TRUE(rows[1].category.channels.empty());
  EXPECT_EQ(rows[2].channel.element_id, "ch-cat-0-0");
  EXPECT_TRUE(rows[3].category.collapsed);
  EXPECT_EQ(rows[5].dm.element_id, "dm-row-0");

  // Without a drawable server there are no rows at all.
  views::nav::SidebarView none = views::nav::channel_sidebar(nullptr, ui, {});
  EXPECT_TRUE(sidebar_rows(none).empty());
}

TEST(NavRows, MemberRowsAreKeyedByUserAndGroupHeadersByLabel) {
  core::ServerSnapshot snapshot = app::fakes::sample_snapshot("srv");
  core::Member twin = app::fakes::sample_member("u-twin", "twin");
  twin.status = core::UserStatus::Offline;
  snapshot.members.push_back(twin);
  snapshot.members.push_back(twin);  // a server that sent one member twice
  views::nav::ActiveServer active;
  active.snapshot = &snapshot;
  const std::vector<MemberListRow> rows = member_list_rows(active, {});
  std::vector<std::string> keys;
  for (const MemberListRow& row : rows) keys.push_back(row.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"group:ONLINE", "member:me", "group:OFFLINE",
                                            "member:u-twin", "member:u-twin#1"}));
  EXPECT_EQ(rows[2].header, "OFFLINE \xE2\x80\x94 2");
  EXPECT_EQ(rows[4].member.element_id, "mem-1-1");
  EXPECT_EQ(rows[1].initials, "M");

  active.snapshot = nullptr;
  EXPECT_TRUE(member_list_rows(active, {}).empty());
}

// A large list whose members change a few at a time (presence, names, duplicates of one
// id) is moved and changed row by row into exactly the rows a fresh build gives, signalling
// no reset, insert or remove; a change it cannot follow row by row is left to a rebuild.
TEST(NavRows, AFewChangedMembersMoveTheirRowsToWhereAFreshBuildPutsThem) {
  using US = core::UserStatus;
  constexpr US kStatuses[] = {US::Online, US::Idle, US::DoNotDisturb, US::Offline};
  constexpr const char* kNames[] = {"ann", "Bo", "bo", "Cid", "dee", "Dee", "eve", "Eve2", "fay"};
  std::mt19937 random(7);
  const auto pick = [&random](std::size_t n) {
    return static_cast<std::size_t>(random() % static_cast<std::uint32_t>(n));
  };
  core::ServerSnapshot snapshot = app::fakes::sample_snapshot("srv");
  snapshot.members.clear();
  for (int i = 0; i < 300; ++i) {
    core::Member m = app::fakes::sample_member("u-" + std::to_string(i % 290), kNames[pick(9)]);
    m.status = kStatuses[i % 4];
    snapshot.members.push_back(std::move(m));
  }
  views::nav::ActiveServer active;
  active.snapshot = &snapshot;
  QObject owner;
  KeyedListModel<MemberListRow>* model = make_member_list_model(&owner);
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  MemberListRows list(model);
  list.rebuild(active, {}, false);
  std::vector<core::Member> built = snapshot.members;
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removes(model, &QAbstractItemModel::rowsRemoved);

  for (int round = 0; round < 200; ++round) {
    for (std::size_t n = 1 + pick(3); n > 0; --n) {
      core::Member& m = snapshot.members[pick(snapshot.members.size())];
      if (pick(2) == 0) {
        m.status = kStatuses[pick(4)];
      } else {
        m.display_name = kNames[pick(9)];
      }
    }
    ASSERT_TRUE(list.update(built, active, {})) << "round " << round;
    ASSERT_EQ(built, snapshot.members);
    ASSERT_EQ(model->rows(), member_list_rows(active, {})) << "round " << round;
  }
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(inserts.count(), 0);
  EXPECT_EQ(removes.count(), 0);

  // A group that would empty, another id, or more changes than it follows: not row by row.
  core::ServerSnapshot one = snapshot;
  one.members = {snapshot.members[0]};
  active.snapshot = &one;
  list.rebuild(active, {}, false);
  built = one.members;
  one.members[0].status = one.members[0].status == US::Online ? US::Idle : US::Online;
  EXPECT_FALSE(list.update(built, active, {}));
  one.members[0] = snapshot.members[1];
  EXPECT_FALSE(list.update(built, active, {}));
  active.snapshot = &snapshot;
  list.rebuild(active, {}, false);
  built = snapshot.members;
  for (std::size_t i = 0; i <= MemberListRows::kMostChanged; ++i) {
    snapshot.members[i].display_name += "x";
  }
  const std::vector<MemberListRow> rows_before = model->rows();
  EXPECT_FALSE(list.update(built, active, {}));
  EXPECT_EQ(model->rows(), rows_before) << "refused before anything changed";
}

}  // namespace
}  // namespace korvel::desktop::ui
