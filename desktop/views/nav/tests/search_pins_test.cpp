// Unpin rights, count lines, channel labels and the search and pinned-message panels.
#include "desktop/views/nav/search_pins.hpp"

#include <gtest/gtest.h>

#include "desktop/views/nav/tests/nav_fixtures.hpp"

namespace korvel::desktop::views::nav {
namespace {

using testing::channel;
using testing::dm;
using testing::member;

// Checks the search and pinned-message panels by building views from small in-memory records and
// comparing their fields. The first tests take the unpin right, the count line, the channel label
// and the scope buttons on their own. The SearchFixture tests then build whole panels from one
// active server, which points at the fixture's snapshot and at result sets or pin maps local to
// the test. Changing one of those objects therefore shows in the next panel built, without setting
// the pointer again.
core::Message message(std::string id, std::string channel_id, std::string author,
                      std::string content) {
  core::Message m;
  m.id = std::move(id);
  m.channel_id = std::move(channel_id);
  m.author_name = std::move(author);
  m.content = std::move(content);
  m.timestamp = "2024-03-04T12:30:00Z";
  return m;
}

// The "neither" case turns manage_channels on, so it also shows that this right alone does not
// allow unpinning.
TEST(SearchPins, UnpinNeedsAdministratorOrManageMessages) {
  const struct {
    const char* name;
    bool admin, manage_messages, manage_channels;
    bool want;
  } cases[] = {
      {"neither", false, false, true, false},
      {"administrator", true, false, false, true},
      {"manage messages", false, true, false, true},
      {"both", true, true, false, true},
  };
  for (const auto& c : cases) {
    core::ServerSnapshot snapshot;
    snapshot.effective_permissions.administrator = c.admin;
    snapshot.effective_permissions.manage_messages = c.manage_messages;
    snapshot.effective_permissions.manage_channels = c.manage_channels;
    EXPECT_EQ(can_unpin(&snapshot), c.want) << c.name;
  }
  // Without a snapshot no permission is known, so the right is refused.
  EXPECT_FALSE(can_unpin(nullptr));
}

// The number comes from total_count: no messages are stored here, yet the line says 120. The query
// goes in as it stands, so outer spaces and inner quotes are kept and an empty query still gets
// its pair of quotes.
TEST(SearchPins, CountLineShowsTheServersTotalAndTheQuotedQuery) {
  const struct {
    std::uint32_t total;
    std::string query;
    std::string_view want;
  } cases[] = {
      {120, "deploy", "120 result(s) for \"deploy\""},
      {0, "", "0 result(s) for \"\""},
      {UINT32_MAX, " a \"b\" ", "4294967295 result(s) for \" a \"b\" \""},
  };
  for (const auto& c : cases) {
    core::SearchResultSet results;
    results.total_count = c.total;
    results.query = c.query;
    EXPECT_EQ(search_count_line(results), c.want);
  }
}

TEST(SearchPins, ChannelLabel) {
  EXPECT_EQ(search_channel_label(ChannelTitle{"general", false}), "#general");
  EXPECT_EQ(search_channel_label(ChannelTitle{"Ann", true}), "@Ann");
  // A title that could not be found falls back to a fixed label, which search results from an
  // unknown channel also show.
  EXPECT_EQ(search_channel_label(std::nullopt), "#channel");
}

// Runs with no active server and empty helpers, so the scope buttons must not depend on either.
// Scope 0 selects the whole server and scope 1 the current channel, with one button selected in
// both cases.
TEST(SearchPins, ScopeButtonsShowTheSelectedScope) {
  const struct {
    std::uint8_t scope;
    bool all, channel;
  } cases[] = {{0, true, false}, {1, false, true}};
  for (const auto& c : cases) {
    const SearchPanelView view = search_panel(nullptr, c.scope, {});
    EXPECT_EQ(view.scopes[0].element_id, "scope-all");
    EXPECT_EQ(view.scopes[0].label, "All Server");
    EXPECT_EQ(view.scopes[0].selected, c.all);
    EXPECT_EQ(view.scopes[1].element_id, "scope-ch");
    EXPECT_EQ(view.scopes[1].label, "This Channel");
    EXPECT_EQ(view.scopes[1].selected, c.channel);
  }
}

// One server seen by the user "me", with a channel and a direct message. Both active and helpers
// refer to the snapshot member, so a test edits snapshot itself to change what a panel sees.
class SearchFixture : public ::testing::Test {
 protected:
  SearchFixture() {
    snapshot.your_user_id = "me";
    snapshot.channels = {channel("c1", "general")};
    // The user is among the participants, so the title has to leave "Me" out for the label to
    // become "@Ann".
    snapshot.dms = {dm("d1", {member("me", "Me"), member("ann", "Ann")})};
    active.snapshot = &snapshot;
    helpers = testing::helpers_for(snapshot);
  }
  core::ServerSnapshot snapshot;
  ActiveServer active;
  NavHelpers helpers;
};

TEST_F(SearchFixture, ResultsStatesAndItems) {
  // Before any result set is attached the count line is absent, which differs from a finished
  // search that found nothing.
  const SearchPanelView idle = search_panel(&active, 0, helpers);
  EXPECT_FALSE(idle.show_searching);
  EXPECT_FALSE(idle.count_line.has_value());
  EXPECT_TRUE(idle.results.empty());

  core::SearchResultSet results;
  results.query = "plan";
  // Larger than the three messages stored below, so a count line made from the list's size would
  // fail the test.
  results.total_count = 120;
  // The three messages cover the three label paths: "c1" is a channel, "d1" a direct message, and
  // "gone" is in neither list.
  results.messages = {message("m1", "c1", "Bo", "the plan"), message("m2", "d1", "Ann", "<b>x</b>"),
                      message("m3", "gone", "Cy", "old plan")};
  active.search_results = &results;
  active.searching = true;
  const SearchPanelView view = search_panel(&active, 1, helpers);
  EXPECT_TRUE(view.show_searching);  // earlier results stay while a new search runs
  EXPECT_EQ(view.count_line, "120 result(s) for \"plan\"");
  // Stops the test on a wrong size, because the checks below index the list.
  ASSERT_EQ(view.results.size(), 3u);
  EXPECT_EQ(view.results[0].element_id, "sr-item-0");
  EXPECT_EQ(view.results[0].channel_label, "#general");
  EXPECT_EQ(view.results[0].message_id, "m1");
  EXPECT_EQ(view.results[0].channel_id, "c1");
  EXPECT_EQ(view.results[0].author_name, "Bo");
  EXPECT_EQ(view.results[0].timestamp, "2024-03-04T12:30:00Z");
  EXPECT_EQ(view.results[1].channel_label, "@Ann");
  // The content reaches the view unchanged, its angle brackets neither escaped nor removed.
  EXPECT_EQ(view.results[1].content, "<b>x</b>");
  EXPECT_EQ(view.results[2].channel_label, "#channel");
  EXPECT_EQ(view.results[2].element_id, "sr-item-2");

  // active still points at this set, so emptying it in place gives a finished search without hits:
  // the count line stays and says 0.
  results.messages.clear();
  results.total_count = 0;
  active.searching = false;
  const SearchPanelView none = search_panel(&active, 0, helpers);
  EXPECT_EQ(none.count_line, "0 result(s) for \"plan\"");
  EXPECT_TRUE(none.results.empty());
}

// In these cases loading decides the line first, so "Loading pinned messages..." shows even beside
// two listed items. Once loading is over, an empty list gives the "No pinned messages" line, and a
// list with items gives no line at all.
TEST_F(SearchFixture, PinsPanelStates) {
  PinnedByChannel pinned;
  active.pinned_messages = &pinned;
  const struct {
    const char* name;
    std::optional<std::string_view> selected;
    bool stored, loading;
    std::size_t items;
    std::optional<std::string_view> line;
  } cases[] = {
      {"no selection", {}, true, false, 0, "No pinned messages in this channel."},
      {"nothing stored", "c2", true, false, 0, "No pinned messages in this channel."},
      {"loading, nothing yet", "c2", true, true, 0, "Loading pinned messages..."},
      {"loading, list so far", "c1", true, true, 2, "Loading pinned messages..."},
      {"list", "c1", true, false, 2, {}},
      {"empty list", "c3", true, false, 0, "No pinned messages in this channel."},
      {"no map", "c1", false, false, 0, "No pinned messages in this channel."},
  };
  pinned["c1"] = {message("p1", "c1", "Bo", "one"), message("p2", "c1", "Cy", "two")};
  // A stored but empty list must read the same as "c2", which has no entry in the map.
  pinned["c3"] = {};
  for (const auto& c : cases) {
    active.selected_channel_id = c.selected;
    active.pins_loading = c.loading;
    // With a null map, even the selected "c1" has to give an empty list and the "No pinned
    // messages" line.
    active.pinned_messages = c.stored ? &pinned : nullptr;
    const PinsPanelView view = pins_panel(&active);
    EXPECT_EQ(view.items.size(), c.items) << c.name;
    EXPECT_EQ(view.status_line, c.line) << c.name;
  }
  EXPECT_EQ(pins_panel(nullptr).status_line, "No pinned messages in this channel.");
}

TEST_F(SearchFixture, PinnedItemsShowUnpinOnlyWithTheRight) {
  PinnedByChannel pinned;
  pinned["c1"] = {message("p1", "c1", "Bo", "one"), message("p2", "c1", "Cy", "two")};
  active.pinned_messages = &pinned;
  active.selected_channel_id = "c1";
  const PinsPanelView plain = pins_panel(&active);
  ASSERT_EQ(plain.items.size(), 2u);
  EXPECT_EQ(plain.items[1].element_id, "pin-item-1");
  EXPECT_EQ(plain.items[1].jump_id, "pin-jump-1");
  EXPECT_EQ(plain.items[1].message_id, "p2");
  EXPECT_EQ(plain.items[1].channel_id, "c1");
  // No permission has been set on the snapshot yet, so the items carry no unpin id.
  EXPECT_FALSE(plain.items[0].unpin_id.has_value());
  EXPECT_FALSE(plain.items[1].unpin_id.has_value());

  // Takes effect on the next pins_panel call because active points at this snapshot; the items are
  // the same, and now each has an unpin id numbered by its position.
  snapshot.effective_permissions.manage_messages = true;
  const PinsPanelView moderator = pins_panel(&active);
  EXPECT_EQ(moderator.items[0].unpin_id, "pin-unpin-0");
  EXPECT_EQ(moderator.items[1].unpin_id, "pin-unpin-1");
}

}  // namespace
}  // namespace korvel::desktop::views::nav
