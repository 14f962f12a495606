// The right-hand panel's modes, message search and the pinned-message list.
#include "desktop/app/search_pins.hpp"

#include <gtest/gtest.h>

#include "desktop/app/channels.hpp"
#include "desktop/app/tests/app_fixture.hpp"

namespace korvel::desktop::app {
namespace {

// Adds nothing to AppFixture. The two table tests build a FakeWorld of their own for each row and
// copy only server data out of the fixture's world, so the fixture's own app is never started
// there.
class SearchPinsTest : public AppFixture {};

// Each row puts the panel in a state, presses one button and checks the result. A button pressed
// while its own mode is shown goes back to Members and leaves the panel visible. While the panel
// is hidden, the same button shows it in that mode instead: hidden in Search plus the search
// button gives Search, not Members.
TEST_F(SearchPinsTest, PanelButtonsMoveBetweenModes) {
  using M = RightPanelMode;
  enum Button { SearchButton, PinsButton, CloseButton };
  struct Case {
    std::string name;
    bool shown;
    M mode;
    Button button;
    bool shown_after;
    M mode_after;
    // Set for the rows that end in Pinned; leaving that mode asks for no pins.
    bool fetches;
  } cases[] = {
      {"hidden, search", false, M::Members, SearchButton, true, M::Search, false},
      {"hidden while in search mode, search", false, M::Search, SearchButton, true, M::Search,
       false},
      {"hidden, pins", false, M::Pinned, PinsButton, true, M::Pinned, true},
      {"members, search", true, M::Members, SearchButton, true, M::Search, false},
      {"members, pins", true, M::Members, PinsButton, true, M::Pinned, true},
      {"search, search", true, M::Search, SearchButton, true, M::Members, false},
      {"search, pins", true, M::Search, PinsButton, true, M::Pinned, true},
      {"pinned, pins", true, M::Pinned, PinsButton, true, M::Members, false},
      {"pinned, search", true, M::Pinned, SearchButton, true, M::Search, false},
      {"search, close", true, M::Search, CloseButton, true, M::Members, false},
      {"pinned, close", true, M::Pinned, CloseButton, true, M::Members, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world per row keeps the calls, saved settings and render flag of one press out of the
    // next. Servers, tokens and snapshots are copied before start(), so the app comes up with
    // srv-1 and its channel.
    fakes::FakeWorld fresh;
    fresh.engine->saved_servers = world.engine->saved_servers;
    fresh.tokens->tokens = world.tokens->tokens;
    fresh.engine->snapshots = world.engine->snapshots;
    KorvelApp& app = fresh.start();
    // Drops whatever start() spawned, so the calls compared below come from the button alone.
    fresh.spawner->calls.clear();
    app.settings.show_member_sidebar = c.shown;
    app.right_panel_mode = c.mode;
    switch (c.button) {
      case SearchButton:
        toggle_search_panel_action(app);
        break;
      case PinsButton:
        toggle_pins_panel_action(app);
        break;
      case CloseButton:
        close_right_panel_action(app);
        break;
    }
    EXPECT_EQ(app.settings.show_member_sidebar, c.shown_after);
    EXPECT_EQ(app.right_panel_mode, c.mode_after);
    std::vector<Call> expected;
    if (c.fetches) expected.push_back({"fetch_pinned", {"srv-1", "c-general"}});
    EXPECT_EQ(fresh.spawner->calls_named("fetch_pinned"), expected);
    // Focus is asked for exactly when the press ends in Search: Pinned plus search requests it,
    // Search plus search ends in Members and does not.
    EXPECT_EQ(app.focus_request == FocusTarget::Search, c.mode_after == M::Search);
    EXPECT_TRUE(fresh.settings_writer->saved.empty()) << "only the member button writes";
    EXPECT_TRUE(app.take_render_request());
  }
}

// Without a channel there is nothing to fetch pins for, yet the panel still changes mode. The
// loading flag is ended by a result, so raising it without a request would leave it on.
TEST_F(SearchPinsTest, PinsWithoutASelectedChannelStartNothingAndDoNotWait) {
  KorvelApp& app = start();
  entry().selected_channel_id.reset();
  toggle_pins_panel_action(app);
  EXPECT_EQ(app.right_panel_mode, RightPanelMode::Pinned);
  EXPECT_TRUE(world.spawner->calls_named("fetch_pinned").empty());
  EXPECT_FALSE(entry().pins_loading) << "no loading flag without its request";
}

TEST_F(SearchPinsTest, PinsLoadingLastsUntilTheResult) {
  KorvelApp& app = start();
  fetch_pinned_messages(app);
  EXPECT_TRUE(entry().pins_loading);
  // The result has to name the same server and channel as the request; the flag is checked after
  // the tick that handles it.
  world.send(app_event::PinnedMessages{
      "srv-1", "c-general",
      std::vector<core::Message>{sample_message("p", "c-general", "a", "x")}});
  app_tick(app, 1);
  EXPECT_FALSE(entry().pins_loading);
}

// Scope 0 searches the whole server and scope 1 the selected channel; with no channel selected,
// scope 1 falls back to the whole server instead of refusing. The query is trimmed at its ends
// only, so "  hello world " is sent as "hello world", and " \t\n" trims to nothing and starts no
// request.
TEST_F(SearchPinsTest, SearchQueriesByScope) {
  struct Case {
    std::string name;
    std::string input;
    std::uint8_t scope;
    bool channel_selected;
    std::vector<Call> started;
  } cases[] = {
      {"whole server",
       "  hello world ",
       0,
       true,
       {{"search", {"srv-1", "hello world", "(none)", "50"}}}},
      {"this channel", "hello", 1, true, {{"search", {"srv-1", "hello", "c-general", "50"}}}},
      {"this channel without a channel",
       "hello",
       1,
       false,
       {{"search", {"srv-1", "hello", "(none)", "50"}}}},
      {"blank query", " \t\n", 0, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeWorld fresh;
    fresh.engine->saved_servers = world.engine->saved_servers;
    fresh.engine->snapshots = world.engine->snapshots;
    KorvelApp& app = fresh.start();
    fresh.spawner->calls.clear();
    ServerEntry& found = *find_server_entry(app.servers, "srv-1");
    // found refers to the entry inside app.servers, so this reset is what run_search sees.
    if (!c.channel_selected) found.selected_channel_id.reset();
    app.search_input = c.input;
    set_search_scope_action(app, c.scope);
    EXPECT_TRUE(fresh.spawner->calls.empty()) << "changing the scope runs nothing";
    // Takes any request raised by changing the scope, so the check after run_search speaks for the
    // search alone.
    app.take_render_request();
    run_search(app);
    EXPECT_EQ(fresh.spawner->calls, c.started);
    EXPECT_EQ(found.searching, !c.started.empty());
    EXPECT_EQ(app.take_render_request(), !c.started.empty());
    EXPECT_EQ(app.search_input, c.input) << "the input is not cleared";
  }
}

TEST_F(SearchPinsTest, SearchWithoutAnActiveServerDoesNothing) {
  KorvelApp& app = start();
  app.active_server_id.reset();
  // A usable query, so that only the missing active server can be what stops the search.
  app.search_input = "hello";
  run_search(app);
  EXPECT_TRUE(world.spawner->calls.empty());
  EXPECT_FALSE(entry().searching);
}

TEST_F(SearchPinsTest, JumpingFromAResultHighlightsTheMessage) {
  // Cached before start() so that the app holds both messages. m-2 is the second one, hence the
  // scroll to index 1 expected below.
  world.engine->cached_messages[{"srv-1", "c-general"}] = {
      sample_message("m-1", "c-general", "alice", "one"),
      sample_message("m-2", "c-general", "alice", "two")};
  KorvelApp& app = start();

  // Held in the selected channel: highlighted and scrolled to, without a request.
  jump_to_message(app, "c-general", "m-2");
  EXPECT_EQ(app.highlighted_message, "m-2");
  EXPECT_EQ(app.timeline_scroll.requested(),
            (std::optional<ScrollRequest>{{ScrollRequest::Kind::ToIndex, 1}}));
  EXPECT_TRUE(world.spawner->calls.empty());
  // The clock moves by exactly three seconds, which fixes the boundary: at three seconds the
  // highlight is already gone.
  world.clock->advance(std::chrono::seconds(3));
  EXPECT_TRUE(app_tick(app, 1));
  EXPECT_FALSE(app.highlighted_message) << "the highlight lasts three seconds";

  // In another channel: the page around it is fetched and its arrival highlights it.
  jump_to_message(app, "c-quiet", "m-9");
  EXPECT_EQ(world.spawner->calls_named("fetch_messages"),
            (std::vector<Call>{
                {"fetch_messages", {"srv-1", "c-quiet", "(none)", "m-9", "m-9", "50", "2"}}}));
  core::MessagePage page;
  page.channel_id = "c-quiet";
  page.messages = {sample_message("m-9", "c-quiet", "alice", "nine")};
  // The page names m-9 as its anchor and also contains it. The channel did not hold m-9 at the
  // time of the jump, so the highlight is looked for after this page has been handled.
  world.send(app_event::MessagesPage{"srv-1", std::string("m-9"), page, MessagePageKind::Around});
  app_tick(app, 2);
  EXPECT_EQ(app.highlighted_message, "m-9");
}

TEST_F(SearchPinsTest, StatusMenuToggles) {
  KorvelApp& app = start();
  toggle_status_menu_action(app);
  EXPECT_TRUE(app.status_menu_open);
  toggle_status_menu_action(app);
  EXPECT_FALSE(app.status_menu_open);
}

}  // namespace
}  // namespace korvel::desktop::app
