/*
 * Takes the engine through connecting, replacing, dropping and removing server sessions against a
 * real TLS WebSocket server running in the same process. The fixture's listener turns each state
 * change into a line "id:State", and the tests wait on and compare that list. A typical session
 * runs connect(), accept_ws(), HELLO from the server, IDENTIFY back and then the server state,
 * after which the engine reports Connected; establish() does all of it. Requests wait on a second
 * thread, because the test itself has to play the server and send the reply.
 */
#include "core/engine/connections.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>

#include "core/engine/requests.hpp"
#include "core/engine/runtime.hpp"
#include "core/engine/tests/ws_test_support.hpp"
#include "core/model/snapshot.hpp"
#include "testing/temp_dir.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using korvel::testing::TestServer;
using korvel::testing::WsConnection;
using korvel::testing::WsReceived;
using ws_testing::hello_frame;
using ws_testing::identify_text;
using ws_testing::server_state_frame;
using ws_testing::test_ca;
using ws_testing::trust_file;

using Reply = CoreResult<proto::Envelope>;

// An engine on a fresh data directory that trusts the test CA, its listener's record of
// connection-state events, a run time, and a TLS WebSocket test server.
class ConnectionsTest : public ::testing::Test {
 protected:
  // Setup failures are thrown, because googletest's fatal assertions cannot be used in a
  // constructor.
  ConnectionsTest() {
    EngineConfig config;
    config.database_path = dir_ / "korvel-desktop.db";
    config.media_dir = dir_ / "media-cache";
    // Short delays keep the reconnect well within the tests' five-second waits.
    config.reconnect_initial_delay = 20ms;
    config.reconnect_max_delay = 100ms;
    config.ca_bundle = trust_file().path();
    auto made = engine_new(std::move(config));
    if (!made) throw std::runtime_error(made.error().debug_text());
    engine = std::move(*made);
    // The listener uses this fixture's mutex and list, so the engine must not emit after they are
    // destroyed. The destructor sees to that.
    add_engine_listener(*engine, [this](EngineEvent event) {
      const auto* change = std::get_if<engine_event::ConnectionStateChanged>(&event.value);
      if (change == nullptr) return;
      {
        std::lock_guard lock(mutex_);
        states_.push_back(change->server_id + ":" + std::string(state_name(change->state)));
      }
      // The lock is released first, so a woken waiter does not run straight into it.
      changed_.notify_all();
    });
  }

  // The order matters. The sessions are stopped while their run time still exists, then the run
  // time goes with its tasks, then the engine. Left to member order, mutex_ and states_ would be
  // destroyed before the engine whose listener uses them.
  ~ConnectionsTest() override {
    disconnect_all_servers(*engine);
    runtime.reset();
    engine.reset();
  }

  static std::string_view state_name(ConnectionState state) {
    // Indexed by the enum's value, so the names must stay in the order of ConnectionState.
    static constexpr std::string_view kNames[] = {"Disconnected", "Connecting", "Connected",
                                                  "Reconnecting"};
    return kNames[static_cast<int>(state)];
  }

  // Without an address it saves the test server's own. On failure the check is recorded and an
  // empty id returned, so the caller runs on.
  std::string save(const std::string& address = {}) {
    auto saved = add_saved_server(*engine, address.empty() ? server.base_url() : address, "");
    EXPECT_TRUE(saved) << saved.error().debug_text();
    return saved ? saved->id : std::string();
  }

  // Makes the run time current on this thread for the length of the call. Without it
  // connect_server() fails with an Internal error, since it has nowhere to start the session task.
  CoreResult<void> connect(const std::string& id, std::string_view token = "tok-1") {
    const Runtime::Enter enter(*runtime);
    return connect_server(engine, id, token);
  }

  // Connects, answers HELLO, checks IDENTIFY and sends the server state.
  std::shared_ptr<WsConnection> establish(const std::string& id) {
    // Uses the default token, the one identify_text() expects without an argument. The result is
    // null if no connection came, so callers check it before use.
    EXPECT_TRUE(connect(id));
    auto ws = server.accept_ws(5s);
    EXPECT_NE(ws, nullptr);
    if (!ws) return ws;
    EXPECT_TRUE(ws->send_text(hello_frame("e1")));
    EXPECT_EQ(ws->receive_text(5s).text, identify_text());
    EXPECT_TRUE(ws->send_text(server_state_frame()));
    EXPECT_TRUE(wait_for_state(id + ":Connected"));
    return ws;
  }

  // Returns a copy, since the listener may add lines from another thread at any moment.
  std::vector<std::string> states() const {
    std::lock_guard lock(mutex_);
    return states_;
  }

  // Searches the whole history, so a line that came before the call counts as well. To wait for a
  // state to come a second time, use wait_for_states() with the total number of lines.
  bool wait_for_state(const std::string& line, std::chrono::milliseconds timeout = 5s) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
      return std::find(states_.begin(), states_.end(), line) != states_.end();
    });
  }

  // Waits until `count` state events have come.
  bool wait_for_states(std::size_t count, std::chrono::milliseconds timeout = 5s) const {
    // The count covers the lines of all servers since the fixture was made.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return states_.size() >= count; });
  }

  // The nonce goes in twice: to request_reply(), which waits for it, and into the envelope, where
  // the server reads it and repeats it in its reply. The future's destructor waits for the
  // request, so each one has to be answered or failed before its test ends.
  std::future<Reply> request(const std::string& id, const std::string& nonce) {
    auto task = request_reply(engine, id, nonce, proto::envelope_new("FETCH_PINNED", nonce));
    return std::async(std::launch::async, [this, task = std::move(task)]() mutable {
      return runtime->block_on(std::move(task));
    });
  }

  bool has_record(const std::string& id) const {
    std::shared_lock lock(engine->sessions.lock);
    return engine->sessions.map.contains(id);
  }

  TestServer server{test_ca().issue_localhost()};
  std::shared_ptr<Engine> engine;
  // Optional, so that the destructor can end the run time before the engine.
  std::optional<Runtime> runtime{std::in_place};

 private:
  korvel::testing::TempDir dir_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> states_;
};

// Connects from inside a task, that is from one of the run time's workers: no Enter guard
// is active there, so a success shows that the call ran on a worker.
Task<CoreResult<void>> connect_from_worker(std::shared_ptr<Engine> engine, std::string id) {
  co_return connect_server(engine, id, "tok-1");
}

// The first two fields are what the user enters, the last two what must be stored.
struct AddCase {
  const char* address;
  const char* name;
  const char* stored_address;
  const char* stored_name;
};

// The scheme depends on the host: chat.example.com becomes https, localhost:3000 becomes http, and
// one that is given is kept. A trailing slash is dropped. Names are trimmed, and a name of nothing
// but blanks, the no-break space included, is replaced by the host with its port, as in
// localhost:3000.
const AddCase kAdds[] = {
    {"chat.example.com", "", "https://chat.example.com", "chat.example.com"},
    {"https://chat.example.com/", "  My Chat\t", "https://chat.example.com", "My Chat"},
    {"localhost:3000", " \u00a0 ", "http://localhost:3000", "localhost:3000"},
    {"http://chat.example.com:8080", "", "http://chat.example.com:8080", "chat.example.com:8080"},
};

class AddServer : public ConnectionsTest, public ::testing::WithParamInterface<std::size_t> {};

// Saving is idempotent by address: the second call uses the normalised form and another name, and
// must return the first record with its id and name unchanged.
TEST_P(AddServer, StoresTheNormalisedAddressAndANameForIt) {
  const auto& c = kAdds[GetParam()];
  auto saved = add_saved_server(*engine, c.address, c.name);
  ASSERT_TRUE(saved) << saved.error().debug_text();
  EXPECT_EQ(saved->address, c.stored_address);
  EXPECT_EQ(saved->name, c.stored_name);
  EXPECT_EQ(saved->id.size(), 36u);

  // The same address again gives the first record, whatever the name.
  auto again = add_saved_server(*engine, c.stored_address, "Another name");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *saved);
  EXPECT_EQ(engine_get_saved_server(*engine, saved->id), *saved);
}

INSTANTIATE_TEST_SUITE_P(Addresses, AddServer, ::testing::Range<std::size_t>(0, std::size(kAdds)));

// Blank input counts as missing. A refused rename leaves the old name in place, while "  Team  "
// is accepted and stored as "Team".
TEST_F(ConnectionsTest, SavedServerErrorsCarryTheirTexts) {
  EXPECT_EQ(add_saved_server(*engine, "  ", "x").error(),
            CoreError::validation("Server address is required"));
  EXPECT_EQ(engine_get_saved_server(*engine, "no-such-id").error(),
            CoreError::not_found("Server not found: no-such-id"));

  const std::string id = save("chat.example.com");
  EXPECT_EQ(engine_rename_server(*engine, id, " \t ").error(),
            CoreError::validation("Server name cannot be empty"));
  EXPECT_EQ(engine_get_saved_server(*engine, id)->name, "chat.example.com");
  auto renamed = engine_rename_server(*engine, id, "  Team  ");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->name, "Team");
  EXPECT_EQ(engine_rename_server(*engine, "no-such-id", "Team").error().kind(),
            ErrorKind::NotFound);
}

// All three refusals come before a session record is made or a connection opened. A token of
// blanks is refused like an empty one.
TEST_F(ConnectionsTest, RefusedConnectsLeaveNoTrace) {
  const std::string id = save();
  EXPECT_EQ(connect(id, " \t\n").error(), CoreError::auth("Authentication token is required"));
  EXPECT_EQ(connect("no-such-id").error(), CoreError::not_found("Server not found: no-such-id"));
  // Outside the run time there is nowhere to start the session task.
  EXPECT_EQ(connect_server(engine, id, "tok-1").error().kind(), ErrorKind::Internal);
  EXPECT_FALSE(has_record(id));
  EXPECT_FALSE(has_record("no-such-id"));
  EXPECT_EQ(server.ws_connections_accepted(), 0u);
}

// Blanks matter to the token only when there is nothing else in it: this one is sent with its
// leading and trailing space, not trimmed.
TEST_F(ConnectionsTest, AConnectedServerIdentifiesWithTheTokenAsGivenAndAnswersRequests) {
  const std::string id = save();
  ASSERT_TRUE(connect(id, " tok with blanks "));
  EXPECT_TRUE(has_record(id));
  auto ws = server.accept_ws(5s);
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(ws->upgrade_request().target, "/ws");
  ASSERT_TRUE(ws->send_text(hello_frame("e1")));
  EXPECT_EQ(ws->receive_text(5s).text, identify_text(" tok with blanks "));
  ASSERT_TRUE(ws->send_text(server_state_frame()));
  ASSERT_TRUE(wait_for_state(id + ":Connected"));
  EXPECT_EQ(states(), (std::vector<std::string>{id + ":Connecting", id + ":Connected"}));

  // The reply is matched by its nonce; its op differs from the request's and is handed back as it
  // came.
  auto answered = request(id, "n-1");
  EXPECT_EQ(ws->receive_text(5s).text, R"({"op":"FETCH_PINNED","nonce":"n-1"})");
  ASSERT_TRUE(ws->send_text(R"({"op":"TEST_REPLY","nonce":"n-1","d":{}})"));
  const Reply reply = answered.get();
  ASSERT_TRUE(reply) << reply.error().debug_text();
  EXPECT_EQ(reply->op, "TEST_REPLY");

  // Disconnecting fails the waiting request, closes the connection and reports the state.
  auto waiting = request(id, "n-2");
  EXPECT_EQ(ws->receive_text(5s).text, R"({"op":"FETCH_PINNED","nonce":"n-2"})");
  disconnect_server(*engine, id);
  EXPECT_EQ(waiting.get().error(), CoreError::disconnected("Disconnected"));
  EXPECT_TRUE(ws->wait_closed(5s).is_closed());
  EXPECT_EQ(states(), (std::vector<std::string>{id + ":Connecting", id + ":Connected",
                                                id + ":Disconnected"}));
  EXPECT_EQ(connection_state_of(*engine, id), ConnectionState::Disconnected);
  EXPECT_TRUE(has_record(id));  // the record stays, with its snapshot
}

TEST_F(ConnectionsTest, AConnectFromARunTimeWorkerConnects) {
  const std::string id = save();
  // block_on() returns the result of the connect; the session task lives on in the run time and is
  // checked through the server below.
  const auto connected = runtime->block_on(connect_from_worker(engine, id));
  ASSERT_TRUE(connected) << connected.error().debug_text();
  auto ws = server.accept_ws(5s);
  ASSERT_NE(ws, nullptr) << "the session task never connected";
  ASSERT_TRUE(ws->send_text(hello_frame("e1")));
  EXPECT_EQ(ws->receive_text(5s).text, identify_text());
  ASSERT_TRUE(ws->send_text(server_state_frame()));
  ASSERT_TRUE(wait_for_state(id + ":Connected"));
  EXPECT_EQ(states(), (std::vector<std::string>{id + ":Connecting", id + ":Connected"}));

  // The session answers requests like one connected from outside the run time.
  auto answered = request(id, "n-1");
  EXPECT_EQ(ws->receive_text(5s).text, R"({"op":"FETCH_PINNED","nonce":"n-1"})");
  ASSERT_TRUE(ws->send_text(R"({"op":"TEST_REPLY","nonce":"n-1","d":{}})"));
  const Reply reply = answered.get();
  ASSERT_TRUE(reply) << reply.error().debug_text();
  EXPECT_EQ(reply->op, "TEST_REPLY");
}

// The waiting request fails with "Reconnecting", but the listener sees a plain new Connecting: no
// Disconnected is reported between the two sessions.
TEST_F(ConnectionsTest, ASecondConnectReplacesTheSessionAndIgnoresTheOldOne) {
  const std::string id = save();
  auto first = establish(id);
  ASSERT_NE(first, nullptr);
  auto waiting = request(id, "n-1");
  EXPECT_EQ(first->receive_text(5s).text, R"({"op":"FETCH_PINNED","nonce":"n-1"})");

  ASSERT_TRUE(connect(id, "tok-2"));
  EXPECT_EQ(waiting.get().error(), CoreError::disconnected("Reconnecting"));
  EXPECT_TRUE(first->wait_closed(5s).is_closed());  // the old task is stopped
  // Whatever the old connection still sends changes nothing.
  (void)first->send_text(R"({"op":"TEST_REPLY","nonce":"n-1","d":{}})");

  auto second = server.accept_ws(5s);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->send_text(hello_frame("e1")));
  // A new task starts over: IDENTIFY, not RESUME.
  EXPECT_EQ(second->receive_text(5s).text, identify_text("tok-2"));
  ASSERT_TRUE(second->send_text(server_state_frame()));
  // Counts lines, because waiting for "Connected" would be satisfied by the first session's line.
  ASSERT_TRUE(wait_for_states(4));
  EXPECT_EQ(states(), (std::vector<std::string>{id + ":Connecting", id + ":Connected",
                                                id + ":Connecting", id + ":Connected"}));
}

// The row is written past the storage layer to get text that cannot be parsed. Loading then
// reports Unreadable, but the snapshot query succeeds with no value, and connecting goes on
// without one.
TEST_F(ConnectionsTest, AnUnreadableStoredSnapshotCountsAsNone) {
  const std::string id = save();
  {
    // The block gives the pooled connection back before the engine needs one.
    auto connection = engine->storage.pool->get();
    ASSERT_TRUE(connection);
    auto ran =
        (*connection)
            ->execute(
                "INSERT INTO server_snapshots VALUES(?1, 'not json', '2024-01-01T00:00:00+00:00')",
                id);
    ASSERT_TRUE(ran) << ran.error().message();
  }
  ASSERT_EQ(engine->storage.load_snapshot(id)->status, SnapshotLoad::Status::Unreadable);
  const auto snapshot = get_server_snapshot(*engine, id);
  ASSERT_TRUE(snapshot) << snapshot.error().debug_text();
  EXPECT_EQ(*snapshot, std::nullopt);

  ASSERT_TRUE(connect(id));
  {
    std::shared_lock lock(engine->sessions.lock);
    EXPECT_EQ(engine->sessions.map.at(id).snapshot, std::nullopt);
  }
  auto ws = server.accept_ws(5s);
  ASSERT_NE(ws, nullptr);
  ASSERT_TRUE(ws->send_text(hello_frame("e1")));
  EXPECT_EQ(ws->receive_text(5s).text, identify_text());
}

// The generation goes up on each disconnect of a server that has a record, even when its state
// stays the same; the event comes only with a change of state.
TEST_F(ConnectionsTest, DisconnectsReportOnlyRealChangesAndRemoveForgetsTheServer) {
  const std::string a = save();
  const std::string b = save("chat.example.com");
  auto ws = establish(a);
  ASSERT_NE(ws, nullptr);

  // A server without a record: nothing happens.
  disconnect_server(*engine, b);
  EXPECT_FALSE(has_record(b));

  disconnect_all_servers(*engine);
  ASSERT_TRUE(wait_for_state(a + ":Disconnected"));
  std::uint64_t generation = 0;
  {
    // Read in a block of its own, so that the lock is released before disconnect_server() is
    // called.
    std::shared_lock lock(engine->sessions.lock);
    generation = engine->sessions.map.at(a).generation;
  }
  // Already Disconnected: a new generation, no event.
  disconnect_server(*engine, a);
  {
    std::shared_lock lock(engine->sessions.lock);
    EXPECT_GT(engine->sessions.map.at(a).generation, generation);
  }
  EXPECT_EQ(states(),
            (std::vector<std::string>{a + ":Connecting", a + ":Connected", a + ":Disconnected"}));

  // A server that was disconnected can connect again on the same record.
  auto again = establish(a);
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(engine_remove_server(*engine, a));
  // Read without waiting: the event must have been delivered by the time engine_remove_server()
  // returns. Unlike a disconnect, removing also drops the session record and the saved server; b
  // is untouched.
  EXPECT_EQ(states().back(), a + ":Disconnected");
  EXPECT_FALSE(has_record(a));
  EXPECT_EQ(engine_get_saved_server(*engine, a).error().kind(), ErrorKind::NotFound);
  EXPECT_TRUE(engine_get_saved_server(*engine, b));
}

// Unlike a second connect(), a lost connection keeps its session task, so the new connection sends
// RESUME instead of IDENTIFY.
TEST_F(ConnectionsTest, ADroppedConnectionReconnectsAndResumes) {
  const std::string id = save();
  auto first = establish(id);
  ASSERT_NE(first, nullptr);
  // The 7 is the last sequence number the engine has seen, and the RESUME below must name it.
  ASSERT_TRUE(first->send_text(ws_testing::event_frame("TEST_EVENT", 7)));
  auto waiting = request(id, "n-1");
  EXPECT_EQ(first->receive_text(5s).text, R"({"op":"FETCH_PINNED","nonce":"n-1"})");
  // Cuts the connection without being asked to by the engine. Requests still waiting fail at once
  // and are not carried over to the next connection.
  first->drop();
  EXPECT_EQ(waiting.get().error(), CoreError::disconnected("WebSocket disconnected"));
  ASSERT_TRUE(wait_for_state(id + ":Reconnecting"));

  auto second = server.accept_ws(5s);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->send_text(hello_frame("e1")));
  EXPECT_EQ(second->receive_text(5s).text, ws_testing::resume_text(7));
  // RESUMED alone brings the state back to Connected; no new server state is sent.
  ASSERT_TRUE(second->send_text(ws_testing::event_frame("RESUMED", std::nullopt)));
  // Four lines, because the first "Connected" is already in the list.
  ASSERT_TRUE(wait_for_states(4));
  EXPECT_EQ(states(), (std::vector<std::string>{id + ":Connecting", id + ":Connected",
                                                id + ":Reconnecting", id + ":Connected"}));
}

}  // namespace
}  // namespace korvel::core
