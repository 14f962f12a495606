// The direct-message picker: which members the filter lists, in which order, and the rows.
#include "desktop/views/dialogs/dm_picker.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "desktop/views/dialogs/tests/dialog_fixtures.hpp"

namespace korvel::desktop::views::dialogs {
namespace {

using test_support::DialogTest;
using test_support::member;

// Trimming comes with a lower-casing that changes ASCII letters only, so "ÉMILE" keeps its capital
// É while M, I, L and E become small. A query of spaces ends up equal to the empty one, and the
// space inside "Ab Cd" survives.
TEST(DmQuery, TrimsAndLowerCasesOnlyAsciiLetters) {
  const struct {
    std::string_view input, want;
  } cases[] = {{"", ""},           {"   ", ""},        {"  AnN ", "ann"},
               {"Émile", "Émile"}, {"ÉMILE", "Émile"}, {"Ab Cd", "ab cd"}};
  for (const auto& c : cases) EXPECT_EQ(dm_query(c.input), c.want) << c.input;
}

TEST(DmFilter, WhichMembersShowAndInWhatOrder) {
  // Each member matches "ann" in a different way or not at all: u1 and u6 by display name, u2 and
  // u5 by username only, u3 and u4 by neither. ANN_CAPS shows that the member's own text is
  // lower-cased too, not just the query.
  const std::vector<core::Member> members = {
      member("me", "me_user", "Me"),        member("u1", "zed", "anna banana"),
      member("u2", "annie", "Bob"),         member("u3", "carl", "Carl"),
      member("u4", "emile", "émile"),       member("u5", "ANN_CAPS", "Dee"),
      member("u6", "nobody", "Hannah Ann"),
  };
  const struct {
    const char* name;
    std::string_view filter;
    std::vector<std::string_view> want;  // user ids, in order
  } cases[] = {
      {"empty lists all but me", "", {"u1", "u2", "u3", "u4", "u5", "u6"}},
      {"spaces only lists all but me", "   ", {"u1", "u2", "u3", "u4", "u5", "u6"}},
      {"capitals match small letters mid-name", "BANAN", {"u1"}},
      {"display name or else username, snapshot order", "ann", {"u1", "u2", "u5", "u6"}},
      {"username match when the display name misses", "annie", {"u2"}},
      {"non-ascii compared as it is: capital misses small", "ÉMILE", {}},
      {"non-ascii exact matches", "émile", {"u4"}},
      {"the user never listed, even by name", "me", {}},
      {"nothing matches", "xyz", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> got;
    // The filter expects a query already passed through dm_query. It yields pointers to members,
    // and the order in which they come out is part of the comparison.
    for (const core::Member* m : filter_members_by_query(members, dm_query(c.filter), "me")) {
      got.push_back(m->user_id);
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

class DmPicker : public DialogTest {};

TEST_F(DmPicker, RowsAreNumberedByPositionInTheFilteredList) {
  core::ServerSnapshot& snapshot = add_active_snapshot();
  snapshot.members.push_back(member("u1", "alice", "Alice"));
  snapshot.members.push_back(member("u2", "bob", "Bob"));
  // The picker normalises the raw input itself: " BO" becomes "bo", which leaves Bob alone. His
  // row is dm-pick-0 although Alice stands before him in the snapshot, so an element id gives no
  // index into snapshot.members; user_id tells who the row is for.
  app().dm_filter_input = " BO";

  const DmPickerView view = dm_picker(app());
  EXPECT_EQ(view.header.title, "Start Direct Message");
  EXPECT_EQ(view.filter_placeholder, "Filter members...");
  EXPECT_EQ(view.list_id, "dm-picker-scroll");
  EXPECT_EQ(view.list_max_height, 320.0F);
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_EQ(view.rows[0].element_id, "dm-pick-0");
  EXPECT_EQ(view.rows[0].user_id, "u2");
  EXPECT_EQ(view.rows[0].display_name, "Bob");
  EXPECT_EQ(view.rows[0].handle, "@bob");
}

TEST_F(DmPicker, EmptyWithoutAnActiveServerOrSnapshot) {
  EXPECT_TRUE(dm_picker(app()).rows.empty());
  // The second check has a server entry whose snapshot was never added, a state apart from having
  // no server at all. Both give an empty list.
  add_server("srv-1", "One");
  EXPECT_TRUE(dm_picker(app()).rows.empty());
}

}  // namespace
}  // namespace korvel::desktop::views::dialogs
