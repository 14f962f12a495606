#include "core/engine/engine.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/engine/tests/engine_fixture.hpp"

namespace korvel::core {
namespace {

using testing_support::EngineFixture;

// Pins the defaults left when only the two paths are set. It does without the fixture because that
// adds a listener to each engine it makes, and the listener list has to be empty here.
TEST(EngineNew, ANewEngineKnowsNoServerAndStartsGenerationsAtOne) {
  // The process id in the name keeps test processes running side by side out of each other's
  // directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("vessamy-engine-new-" + std::to_string(::getpid()));
  EngineConfig config;
  config.database_path = dir / "korvel-desktop.db";
  config.media_dir = dir / "media-cache";
  auto engine = engine_new(config);
  ASSERT_TRUE(engine) << engine.error().debug_text();
  EXPECT_TRUE((*engine)->sessions.map.empty());
  EXPECT_EQ((*engine)->next_generation.load(), 1u);
  EXPECT_TRUE((*engine)->listeners.list.empty());
  // A server id without a session record reads as Disconnected; the lookup neither fails nor needs
  // a record.
  EXPECT_EQ(connection_state_of(**engine, "any"), ConnectionState::Disconnected);
  EXPECT_EQ((*engine)->config.reconnect_initial_delay, std::chrono::seconds(1));
  EXPECT_EQ((*engine)->config.reconnect_max_delay, std::chrono::seconds(30));
  EXPECT_EQ((*engine)->config.request_timeout, std::chrono::seconds(15));
  EXPECT_EQ((*engine)->config.media_cache_limit, 262144000);
  EXPECT_TRUE((*engine)->config.allow_insecure_local);
  EXPECT_TRUE(std::filesystem::exists(config.database_path));
  // Lets go of the engine before the directory that holds its database is deleted.
  engine->reset();
  std::filesystem::remove_all(dir);

  // A store that cannot be opened stops the engine from being made.
  const auto blocked = std::filesystem::temp_directory_path() /
                       ("vessamy-engine-blocked-" + std::to_string(::getpid()));
  { std::ofstream(blocked) << "a file where a directory should be"; }
  EngineConfig bad;
  // `blocked` is a regular file, so no database can be created beneath it, and `engine_new` has to
  // return a Storage error.
  bad.database_path = blocked / "korvel-desktop.db";
  bad.media_dir = blocked / "media-cache";
  auto refused = engine_new(bad);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::Storage);
  std::filesystem::remove(blocked);
}

// The counter belongs to the engine and goes up on every connect, also for a server it already
// knows: a takes 1, b takes 2, then a again takes 3, which leaves 4 as the next.
TEST_F(EngineFixture, ConnectsTakeFreshGenerationsFromOne) {
  auto fresh = new_engine();
  connect(fresh, "a");
  connect(fresh, "b");
  connect(fresh, "a");
  std::shared_lock lock(fresh->sessions.lock);
  EXPECT_EQ(fresh->sessions.map.at("a").generation, 3u);
  EXPECT_EQ(fresh->sessions.map.at("b").generation, 2u);
  EXPECT_EQ(fresh->next_generation.load(), 4u);
}

TEST_F(EngineFixture, ListenersGetEveryEventInOrderEachWithItsOwnCopy) {
  std::vector<std::string> calls;
  std::mutex mutex;
  auto quiet = new_engine();  // its first listener records into events()
  // This listener runs between the recording one and the third. It overwrites the message in its
  // event, yet the third must still read "first" and `events()` must hold the event unchanged.
  add_engine_listener(*quiet, [&](EngineEvent event) {
    std::lock_guard lock(mutex);
    calls.push_back("second:" + event.server_id());
    // Changing this copy must not reach the next listener.
    std::get<engine_event::SessionError>(event.value).message = "changed";
  });
  add_engine_listener(*quiet, [&](EngineEvent event) {
    std::lock_guard lock(mutex);
    calls.push_back("third:" + std::get<engine_event::SessionError>(event.value).message);
    // Added while an event is delivered: it gets only the later events.
    add_engine_listener(*quiet, [&](EngineEvent) { calls.push_back("late"); });
  });

  // One broadcast is enough: `calls` would show "late" if the listener added during delivery were
  // reached by the same event.
  broadcast_engine_event(*quiet, EngineEvent{engine_event::SessionError{"s1", "first"}});
  EXPECT_EQ(calls, (std::vector<std::string>{"second:s1", "third:first"}));
  EXPECT_EQ(events(), (std::vector<EngineEvent>{{engine_event::SessionError{"s1", "first"}}}));
}

// Code that uses `index()` depends on these positions, so a variant inserted in the middle or
// moved shifts the later ones and fails here.
TEST(EngineEvents, VariantsAreInTheirDeclaredOrder) {
  EXPECT_EQ(EngineEvent{engine_event::ConnectionStateChanged{}}.index(), 0u);
  EXPECT_EQ(EngineEvent{engine_event::SnapshotUpdated{}}.index(), 1u);
  EXPECT_EQ(EngineEvent{engine_event::MessageCreated{}}.index(), 2u);
  EXPECT_EQ(EngineEvent{engine_event::MessageUpdated{}}.index(), 3u);
  EXPECT_EQ(EngineEvent{engine_event::MessageDeleted{}}.index(), 4u);
  EXPECT_EQ(EngineEvent{engine_event::ChannelListChanged{}}.index(), 5u);
  EXPECT_EQ(EngineEvent{engine_event::PresenceChanged{}}.index(), 6u);
  EXPECT_EQ(EngineEvent{engine_event::TypingChanged{}}.index(), 7u);
  EXPECT_EQ(EngineEvent{engine_event::CallStateChanged{}}.index(), 8u);
  EXPECT_EQ(EngineEvent{engine_event::SessionError{}}.index(), 9u);
  EXPECT_EQ(EngineEvent{engine_event::ServerError{}}.index(), 10u);
  EXPECT_EQ(EngineEvent{engine_event::UnreadChanged{}}.index(), 11u);
  EXPECT_EQ(EngineEvent{engine_event::Notification{}}.index(), 12u);
}

class Snapshots : public EngineFixture {
 protected:
  std::string saved_server() {
    auto saved = engine->storage.insert_saved_server("https://chat.example", "Chat");
    if (!saved) throw std::runtime_error(saved.error().debug_text());
    return saved->id;
  }
  // Leaves `connection_state` at its default, so another state seen in a test has come from the
  // session record or was set there.
  static ServerSnapshot snapshot_named(const std::string& id, const std::string& name) {
    ServerSnapshot snapshot;
    snapshot.server_id = id;
    snapshot.server_name = name;
    return snapshot;
  }
};

TEST_F(Snapshots, NoRecordAndNoStoredRowGivesNone) {
  auto snapshot = get_server_snapshot(*engine, "nowhere");
  // The result has two layers: the outer one tells whether the read worked, the inner one whether
  // there is a snapshot. Having none is a success.
  ASSERT_TRUE(snapshot) << snapshot.error().debug_text();
  EXPECT_EQ(*snapshot, std::nullopt);
}

TEST_F(Snapshots, TheStoredSnapshotComesWithTheRecordsState) {
  const auto id = saved_server();
  ASSERT_TRUE(engine->storage.save_snapshot(snapshot_named(id, "stored")));
  // Reconnecting was not written to storage, so it can reach the result only through the session
  // record.
  connect(id, ConnectionState::Reconnecting);

  auto snapshot = get_server_snapshot(*engine, id);
  ASSERT_TRUE(snapshot && *snapshot);
  EXPECT_EQ((*snapshot)->server_name, "stored");
  EXPECT_EQ((*snapshot)->connection_state, ConnectionState::Reconnecting);
}

TEST_F(Snapshots, TheSnapshotInMemoryWinsAndCarriesTheRecordsStateEvenWhenTheyDrifted) {
  const auto id = saved_server();
  ASSERT_TRUE(engine->storage.save_snapshot(snapshot_named(id, "stored")));
  connect(id, ConnectionState::Connected);
  {
    // The block releases the exclusive lock before the snapshot is read below.
    std::unique_lock lock(engine->sessions.lock);
    auto memory = snapshot_named(id, "in memory");
    memory.connection_state = ConnectionState::Connecting;  // drifted
    engine->sessions.map.at(id).snapshot = memory;
  }
  auto snapshot = get_server_snapshot(*engine, id);
  ASSERT_TRUE(snapshot && *snapshot);
  EXPECT_EQ((*snapshot)->server_name, "in memory");
  EXPECT_EQ((*snapshot)->connection_state, ConnectionState::Connected);
}

// A damaged stored snapshot counts as none, so that it never locks the server out: the
// server's next state replaces it.
TEST_F(Snapshots, AStoredSnapshotThatCannotBeReadCountsAsNone) {
  const auto id = saved_server();
  ASSERT_TRUE(engine->storage.save_snapshot(snapshot_named(id, "x")));
  {
    auto connection = engine->storage.pool->get();
    ASSERT_TRUE(connection);
    // The statement has no WHERE clause and so damages every stored row; this test saved just one.
    ASSERT_TRUE((*connection)->execute("UPDATE server_snapshots SET snapshot_json = 'not json'"));
  }
  auto snapshot = get_server_snapshot(*engine, id);
  ASSERT_TRUE(snapshot) << snapshot.error().debug_text();
  EXPECT_EQ(*snapshot, std::nullopt);
  // The presence update reads the same snapshot, finds no own user id and sends an empty one.
  auto session = connect(id);
  ASSERT_TRUE(engine->send_presence_update(id, UserStatus::Online, std::nullopt));
  auto sent = session.next_sent();
  ASSERT_TRUE(sent);
  EXPECT_EQ(proto::write_envelope(*sent).value(),
            R"({"op":"PRESENCE_UPDATE","d":{"userId":"","status":0}})");
}

}  // namespace
}  // namespace korvel::core
