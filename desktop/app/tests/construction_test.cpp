// Building the app: saved servers with their tokens and snapshots, the profile checks, the
// active server, the restored channel and the defaults.
#include <gtest/gtest.h>

#include "desktop/app/tests/app_fixture.hpp"

namespace korvel::desktop::app {
namespace {

// Each test fills the world first and calls start() afterwards, because the saved servers, tokens,
// snapshots and settings are read while the app is being built. GoogleTest makes a new fixture for
// each test, so no world is shared.
class ConstructionTest : public ::testing::Test {
 protected:
  fakes::FakeWorld world;
};

TEST_F(ConstructionTest, AFreshStartHasNothingAndTheDefaults) {
  KorvelApp& app = world.start();
  EXPECT_TRUE(app.servers.empty());
  EXPECT_EQ(app.active_server_id, std::nullopt);
  EXPECT_TRUE(world.spawner->calls.empty()) << "no profile checks, no page requests";
  // Building the app registers one listener on the engine, even with no servers saved.
  EXPECT_EQ(world.engine->listener_count(), 1u);
  EXPECT_EQ(app.role_color, "#6366f1");
  EXPECT_EQ(app.role_permissions, (std::array<bool, 12>{false, false, false, false, false, false,
                                                        true, true, true, true, false, true}));
  EXPECT_TRUE(std::holds_alternative<update_state::Idle>(app.update_state));
  EXPECT_TRUE(std::holds_alternative<modal::None>(app.modal));
  EXPECT_EQ(app.right_panel_mode, RightPanelMode::Members);
  EXPECT_EQ(app.auth_tab, AuthTab::SignIn);
  EXPECT_EQ(app.search_scope, 0);
  EXPECT_FALSE(app.quitting || app.update_check_started || app.auth_in_flight);
  EXPECT_TRUE(app.tray_available);
  EXPECT_FALSE(app.status_notice || app.invite_expiry_hours || app.reply_target);
  // The return value tells whether the tick had work: false here with nothing waiting, true in the
  // later test where an engine event is queued.
  EXPECT_FALSE(app_tick(app, 1)) << "the pump runs without servers";
}

// The four servers cover the mixes: "a" has both token and snapshot, "b" only a snapshot, "c" a
// token but a failing snapshot read, and "d" a stored token that cannot be loaded. A failure on
// one server must not stop the others from loading.
TEST_F(ConstructionTest, SavedServersWithAndWithoutTokensAndSnapshots) {
  world.engine->saved_servers = {sample_saved_server("a", "A"), sample_saved_server("b", "B"),
                                 sample_saved_server("c", "C"), sample_saved_server("d", "D")};
  world.tokens->tokens = {{"a", "tok-a"}, {"c", "tok-c"}, {"d", "tok-d"}};
  // The store holds a token for "d", but the load error wins: the entry ends up without a token,
  // just like "b", and gets no profile check.
  world.tokens->load_errors["d"] = "Corrupted credential token: bad byte";
  world.engine->snapshots["a"] = sample_snapshot("a");
  world.engine->snapshots["b"] = sample_snapshot("b");
  // A failed snapshot read costs "c" only its snapshot. The token is kept and the profile check
  // still runs.
  world.engine->snapshot_errors.emplace("c", core::CoreError::storage("disk I/O error"));
  KorvelApp& app = world.start();

  ASSERT_EQ(app.servers.size(), 4u);
  struct Expect {
    std::string id;
    std::optional<std::string> token;
    bool snapshot;
    // Follows the token and not the snapshot: "c" waits for a check without a snapshot, while "b"
    // has a snapshot and waits for none.
    bool pending;
  } expected[] = {{"a", "tok-a", true, true},
                  {"b", std::nullopt, true, false},
                  {"c", "tok-c", false, true},
                  {"d", std::nullopt, false, false}};
  // Indexes four entries in both lists, which is why the size check above is an ASSERT that ends
  // the test on a mismatch.
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].id);
    const ServerEntry& entry = app.servers[i];
    EXPECT_EQ(entry.saved, world.engine->saved_servers[i]) << "list order, whole row";
    EXPECT_EQ(entry.token, expected[i].token);
    EXPECT_EQ(entry.snapshot.has_value(), expected[i].snapshot);
    EXPECT_EQ(entry.session_check_pending, expected[i].pending);
    EXPECT_EQ(entry.connection_state, core::ConnectionState::Disconnected);
    EXPECT_FALSE(entry.status_text) << "failed reads are not reported";
  }
  EXPECT_EQ(world.spawner->calls_named("fetch_me"),
            (std::vector<Call>{{"fetch_me", {"a", "tok-a"}}, {"fetch_me", {"c", "tok-c"}}}))
      << "one profile check per server with a token, in list order";
  EXPECT_FALSE(app.status_notice);
}

// A storage error while listing servers does not stop the start: the app comes up with an empty
// list and shows no notice.
TEST_F(ConstructionTest, AnUnreadableServerListLeavesItEmpty) {
  world.engine->list_error = core::CoreError::storage("database is locked");
  KorvelApp& app = world.start();
  EXPECT_TRUE(app.servers.empty());
  EXPECT_FALSE(app.status_notice);
}

TEST_F(ConstructionTest, TheActiveServerChoice) {
  struct Case {
    std::string name;
    std::optional<std::string> last_active;
    std::optional<std::string> chosen;
  } cases[] = {
      {"the remembered server", "b", "b"},
      {"a forgotten server gives the first", "gone", "a"},
      {"nothing remembered gives the first", std::nullopt, "a"},
      {"ids are compared exactly", "B", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The choice is made once, during start(), so each case needs a world of its own.
    fakes::FakeWorld fresh;
    fresh.engine->saved_servers = {sample_saved_server("a"), sample_saved_server("b")};
    fresh.init.settings.last_active_server_id = c.last_active;
    // An id that matches no saved server falls back to the first in the list: "B" is not "b", so
    // "a" is chosen.
    EXPECT_EQ(fresh.start().active_server_id, c.chosen);
  }
}

TEST_F(ConstructionTest, TheLastChannelIsRestoredWithItsCachedMessages) {
  world.engine->saved_servers = {sample_saved_server("a"), sample_saved_server("b")};
  world.tokens->tokens = {{"a", "tok"}, {"b", "tok"}};
  world.engine->snapshots["a"] =
      sample_snapshot("a", {sample_channel("c1", "one"), sample_channel("c2", "two")});
  // Server "b" gets a snapshot, a token and a remembered channel as well, so its empty selection
  // at the end can only come from its not being active.
  world.engine->snapshots["b"] = sample_snapshot("b", {sample_channel("c9", "nine")});
  world.engine->cached_messages[{"a", "c2"}] = {sample_message("m1", "c2", "u", "old"),
                                                sample_message("m2", "c2", "u", "new")};
  world.init.settings.last_active_server_id = "a";
  world.init.settings.last_channel_by_server = {{"a", "c2"}, {"b", "c9"}};
  KorvelApp& app = world.start();

  const ServerEntry& a = app.servers[0];
  EXPECT_EQ(a.selected_channel_id, std::optional<std::string>("c2"));
  // Has to be an ASSERT, since at() in the next line throws when the timeline is missing.
  ASSERT_TRUE(a.timelines.contains("c2"));
  EXPECT_EQ(a.timelines.at("c2").messages.size(), 2u);
  EXPECT_TRUE(app.scroll_to_bottom_pending) << "the restored timeline opens at its newest message";
  EXPECT_FALSE(a.timelines.at("c2").loading_older) << "not Connected yet: no page request";
  EXPECT_EQ(world.engine->calls_named("set_active_channel"),
            (std::vector<Call>{{"set_active_channel", {"a", "c2"}}}));
  EXPECT_EQ(world.engine->calls_named("query_cached_messages"),
            (std::vector<Call>{{"query_cached_messages", {"a", "c2", "50"}}}));
  EXPECT_EQ(app.servers[1].selected_channel_id, std::nullopt) << "only the active server";
  EXPECT_TRUE(world.spawner->calls_named("fetch_messages").empty());
}

// The remembered channel "deleted" is in none of the snapshots, so each case has to fall back. In
// the first, "z" wins although "a" sorts before it by id and by name, and although a conversation
// exists.
TEST_F(ConstructionTest, ARestoreFallsBackToTheFirstChannelThenTheFirstConversation) {
  struct Case {
    std::string name;
    std::vector<core::Channel> channels;
    std::vector<core::DmChannel> dms;
    std::optional<std::string> chosen;
  } cases[] = {
      {"first channel in snapshot order",
       {sample_channel("z", "zeta"), sample_channel("a", "alpha")},
       {fakes::sample_dm("d", {})},
       "z"},
      {"first conversation without channels", {}, {fakes::sample_dm("d", {})}, "d"},
      {"nothing at all", {}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeWorld fresh;
    fresh.engine->saved_servers = {sample_saved_server("a")};
    auto snapshot = sample_snapshot("a", c.channels);
    snapshot.dms = c.dms;
    fresh.engine->snapshots["a"] = snapshot;
    fresh.init.settings.last_channel_by_server = {{"a", "deleted"}};
    KorvelApp& app = fresh.start();
    EXPECT_EQ(app.servers[0].selected_channel_id, c.chosen);
    // The cache is read once for the chosen channel or conversation, and not at all when nothing
    // could be chosen.
    EXPECT_EQ(fresh.engine->calls_named("query_cached_messages").size(), c.chosen ? 1u : 0u);
    EXPECT_FALSE(app.scroll_to_bottom_pending) << "nothing cached to show";
    EXPECT_TRUE(fresh.settings_writer->saved.empty()) << "a restore writes no settings";
  }
}

// Token and remembered channel are both present, so the snapshot is the only thing lacking. The
// remembered id "c1" is not taken on trust without a channel list to find it in.
TEST_F(ConstructionTest, WithoutASnapshotNoChannelIsRestored) {
  world.engine->saved_servers = {sample_saved_server("a")};
  world.tokens->tokens["a"] = "tok";
  world.init.settings.last_channel_by_server = {{"a", "c1"}};
  KorvelApp& app = world.start();
  EXPECT_EQ(app.servers[0].selected_channel_id, std::nullopt);
  EXPECT_TRUE(world.engine->calls_named("query_cached_messages").empty());
}

TEST_F(ConstructionTest, EngineEventsBeforeTheFirstTickWaitInTheChannel) {
  world.engine->saved_servers = {sample_saved_server("a")};
  KorvelApp& app = world.start();
  // Emitting only puts the event in the app's channel. The server entry keeps its old state until
  // app_tick takes the event out and applies it, so state changes happen on the tick and not
  // inside the engine's call.
  world.engine->emit(
      core::EngineEvent{ev::ConnectionStateChanged{"a", core::ConnectionState::Connecting}});
  EXPECT_EQ(app.servers[0].connection_state, core::ConnectionState::Disconnected);
  EXPECT_EQ(app.app_events().size(), 1u);
  EXPECT_TRUE(app_tick(app, 1));
  EXPECT_EQ(app.servers[0].connection_state, core::ConnectionState::Connecting);
}

TEST_F(ConstructionTest, DestroyingTheAppReleasesTheInstanceLockAndClosesTheChannel) {
  bool released = false;
  // The callback runs when the last owner lets go of the lock. It writes to a local variable by
  // reference, so the lock must be gone before the test returns.
  world.init.instance_lock = std::make_shared<InstanceLock>([&] { released = true; });
  world.start();
  // Drops the world's own share, leaving the app as the last owner. Without this step, destroying
  // the app would not release the lock. The check that follows shows that the app does hold a
  // share.
  world.init.instance_lock.reset();
  EXPECT_FALSE(released);
  world.app.reset();
  EXPECT_TRUE(released);
  // The world keeps its own handle on the event channel, so the channel can still be asked about
  // its state after the app is gone.
  EXPECT_TRUE(world.events->closed());
}

}  // namespace
}  // namespace korvel::desktop::app
