// The search and pinned-message panels over the real app: the scopes, "Go", the searching
// and count lines and the results, the pinned list's loading and empty texts, "Jump" and
// "Unpin" by permission, and the close buttons that bring back the member list.
#include "desktop/app/search_pins.hpp"
#include "desktop/ui/tests/nav_view_fixture.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using views::PaletteSlot;

// Search and pins take the place of the member list in the right panel. The member setting is
// switched on so that closing either of them has a list to return to.
class NavSearchPinsTest : public NavViewFixture {
 protected:
  NavSearchPinsTest() {
    world.init.settings.show_member_sidebar = true;
    // c-general stands first and becomes the selected channel, which the scoped search and the
    // pins both use. The conversation with Ann is there for the "@Ann" label.
    snapshot.channels = {channel("c-general", "general"), channel("c-dev", "dev")};
    snapshot.dms = {app::fakes::sample_dm("d-ann", {member("me", "Me"), member("u-ann", "Ann")})};
  }

  // The action is a toggle, so this shows the panel only when it is closed. changed() must follow
  // before the panel is looked up.
  void show_search() {
    app::toggle_search_panel_action(app());
    changed();
  }
  void show_pins() {
    app::toggle_pins_panel_action(app());
    changed();
  }
};

TEST_F(NavSearchPinsTest, ScopesAndGo) {
  open_server();
  show_search();
  ASSERT_TRUE(shown("search-panel"));
  frame();
  // Search is wider than the member list, which brings the panel back to 244 when it returns.
  EXPECT_EQ(item("right-panel")->width(), 300);
  EXPECT_TRUE(item("search-input")->hasActiveFocus()) << "the toggle focuses the field";
  EXPECT_EQ(item("search-input")->property("placeholderText").toString(), "Search messages...");
  EXPECT_EQ(colour_of("scope-all"), colour(PaletteSlot::selected));
  EXPECT_EQ(colour_of("scope-ch"), colour(PaletteSlot::background));
  hover("scope-ch");
  EXPECT_EQ(colour_of("scope-ch"), colour(PaletteSlot::hover));
  hover("scope-all");
  EXPECT_EQ(colour_of("scope-all"), colour(PaletteSlot::selected)) << "no hover look";

  click("scope-ch");
  EXPECT_EQ(app().search_scope, 1);
  EXPECT_EQ(colour_of("scope-ch"), colour(PaletteSlot::selected));
  // The scope is only stored here; it takes effect when the button is clicked.
  EXPECT_TRUE(world.spawner->calls_named("search").empty()) << "a scope starts no search";

  type_into("search-input", "deploy");
  EXPECT_EQ(app().search_input, "deploy");
  click("run-search-btn");
  const auto searches = world.spawner->calls_named("search");
  ASSERT_EQ(searches.size(), 1u);
  // Scope 1 puts the selected channel's id in the third argument.
  EXPECT_EQ(searches[0].args, (std::vector<std::string>{"srv-1", "deploy", "c-general", "50"}));
  // No results have been sent yet, so the searching line stays and the count stays hidden.
  EXPECT_TRUE(shown("search-searching"));
  EXPECT_EQ(text_of("search-searching"), "Searching...");
  EXPECT_FALSE(shown("search-count"));
}

TEST_F(NavSearchPinsTest, ResultsWithTheirCountAndLabels) {
  open_server();
  show_search();
  core::SearchResultSet results;
  results.query = "deploy";
  // Larger than the three messages sent, so the count line must take the total and not the length
  // of the list.
  results.total_count = 120;
  // One result for each label: a known channel gives "#dev", a conversation "@Ann", and a channel
  // id the snapshot lacks falls back to "#channel".
  results.messages = {app::fakes::sample_message("m-1", "c-dev", "u-ann", "deploy at 5"),
                      app::fakes::sample_message("m-2", "d-ann", "u-ann", "deploy?"),
                      app::fakes::sample_message("m-3", "c-gone", "u-ann", "old deploy")};
  world.send(app::app_event::SearchResults{"srv-1", results});
  tick();
  EXPECT_FALSE(shown("search-searching"));
  // Nothing was typed in this test, so the quoted text comes from the result set's own query.
  EXPECT_EQ(text_of("search-count"), "120 result(s) for \"deploy\"");
  EXPECT_EQ(names_under("search-results-scroll", "sr-item-"),
            (std::vector<std::string>{"sr-item-0", "sr-item-1", "sr-item-2"}));
  const std::vector<std::string> first = texts_under("sr-item-0");
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0], "Name of u-ann");
  EXPECT_EQ(first[1], "#dev");
  EXPECT_EQ(first[2], "deploy at 5");
  EXPECT_EQ(texts_under("sr-item-1")[1], "@Ann");
  EXPECT_EQ(texts_under("sr-item-2")[1], "#channel");

  hover("sr-item-1");
  // The border is an object of its own, so it is fetched first and its colour read from it.
  QObject* border = item("sr-item-1")->property("border").value<QObject*>();
  EXPECT_EQ(border->property("color").value<QColor>().rgba(), colour(PaletteSlot::accent));
  click("sr-item-0");
  EXPECT_EQ(entry().selected_channel_id, "c-dev");

  // An empty result shows its count line only.
  results.messages.clear();
  // Only the messages and the total are reset; the query is kept, so the line still names
  // "deploy".
  results.total_count = 0;
  world.send(app::app_event::SearchResults{"srv-1", results});
  tick();
  EXPECT_EQ(text_of("search-count"), "0 result(s) for \"deploy\"");
  EXPECT_TRUE(names_under("search-results-scroll", "sr-item-").empty());

  click("close-search-drawer");
  EXPECT_EQ(app().right_panel_mode, app::RightPanelMode::Members);
  EXPECT_TRUE(shown("members-scroll"));
  frame();
  EXPECT_EQ(item("right-panel")->width(), 244);
}

TEST_F(NavSearchPinsTest, PinsLoadingEmptyAndTheirButtons) {
  open_server();
  show_pins();
  ASSERT_TRUE(shown("pins-panel"));
  // Opening the panel asks for the pins once, and the loading text stands until an answer arrives.
  ASSERT_EQ(world.spawner->calls_named("fetch_pinned").size(), 1u);
  EXPECT_EQ(text_of("pins-status"), "Loading pinned messages...");

  // An empty list is an answer too: it must replace the loading text, not be taken for pins that
  // are still on their way.
  world.send(app::app_event::PinnedMessages{"srv-1", "c-general", std::vector<core::Message>{}});
  tick();
  EXPECT_EQ(text_of("pins-status"), "No pinned messages in this channel.");

  std::vector<core::Message> pinned = {
      app::fakes::sample_message("m-1", "c-general", "u-ann", "the plan"),
      app::fakes::sample_message("m-2", "c-general", "u-ann", "the map")};
  world.send(app::app_event::PinnedMessages{"srv-1", "c-general", pinned});
  tick();
  EXPECT_FALSE(shown("pins-status"));
  EXPECT_EQ(names_under("pinned-list-scroll", "pin-item-"),
            (std::vector<std::string>{"pin-item-0", "pin-item-1"}));
  EXPECT_TRUE(shown("pin-jump-0"));
  EXPECT_FALSE(shown("pin-unpin-0")) << "without manage messages";
  // Jump is the last text while Unpin is hidden.
  EXPECT_EQ(texts_under("pin-item-1").back(), "Jump");

  // The permission arrives while the panel is open, and the rows already drawn must gain their
  // button.
  live_snapshot().effective_permissions.manage_messages = true;
  changed();
  ASSERT_TRUE(shown("pin-unpin-1"));
  // The second row is used so that the message id sent shows which row was clicked: m-2, not m-1.
  click("pin-unpin-1");
  const auto unpins = world.engine->calls_named("send_pin");
  ASSERT_EQ(unpins.size(), 1u);
  EXPECT_EQ(unpins[0].args[1], "UNPIN_MESSAGE");
  EXPECT_EQ(unpins[0].args[2], "m-2");

  // The jump fetches the page around the message, which the timeline does not hold yet.
  world.spawner->calls.clear();
  click("pin-jump-0");
  const auto pages = world.spawner->calls_named("fetch_messages");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].args[1], "c-general");

  click("close-pins-drawer");
  EXPECT_TRUE(shown("members-scroll"));
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
