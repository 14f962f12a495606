// The engine against a real server over TLS: connect, identify, follow the server's events,
// answer a request, and come back after the connection drops. Each step checks the session
// state, the store rows, the frames the server received and the listener events together.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>

#include "core/engine/connections.hpp"
#include "core/engine/engine.hpp"
#include "core/engine/requests.hpp"
#include "core/engine/runtime.hpp"
#include "core/engine/tests/server_fixture.hpp"
#include "core/store/clock.hpp"
#include "proto/requests.hpp"
#include "testing/temp_dir.hpp"
#include "testing/test_server.hpp"
#include "testing/test_tls.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using testing_support::kServerStateJson;
using testing_support::message_json;
namespace ev = engine_event;

// Joins the envelope as text in a fixed key order: op, then seq and nonce when given, then d. The
// payload goes in as raw JSON and nothing is escaped, so callers must pass valid JSON. For
// example, op "TYPING_STOP", d "{}" and seq 4 give {"op":"TYPING_STOP","seq":4,"d":{}}.
std::string frame(std::string_view op, std::string_view d, std::optional<std::uint64_t> seq = {},
                  std::optional<std::string_view> nonce = {}) {
  std::string out = R"({"op":")" + std::string(op) + "\"";
  if (seq) out += R"(,"seq":)" + std::to_string(*seq);
  if (nonce) out += R"(,"nonce":")" + std::string(nonce->data(), nonce->size()) + "\"";
  return out + R"(,"d":)" + std::string(d) + "}";
}

// The epoch given here is what the client must hand back as resumeEpoch when it resumes, which is
// why the RESUME frames expected below carry "e1".
std::string hello(std::string_view epoch = "e1") {
  return R"({"op":"HELLO","d":{"heartbeatInterval":30000,"resumeEpoch":")" + std::string(epoch) +
         R"("}})";
}

// This and mark_read() give the exact text expected from the client. Frames are compared as
// strings, so key order and the absence of spaces matter.
std::string subscribe(std::string_view channel) {
  return R"({"op":"SUBSCRIBE","d":{"channelId":")" + std::string(channel) + R"("}})";
}

std::string mark_read(std::string_view channel, std::string_view message) {
  return R"({"op":"MARK_READ","d":{"channelId":")" + std::string(channel) + R"(","messageId":")" +
         std::string(message) + R"("}})";
}

// Runs the payload through the engine's own decoder and conversion, so an expected Message has the
// same defaults and parsed fields as one the session makes. The payload must decode, because the
// result is dereferenced directly.
Message message_of(const std::string& d) {
  return message_from_wire(
      *proto::decode_message_payload(testing_support::envelope("MESSAGE_CREATE", d)));
}

// Gives null for every other kind of event. The pointer refers into the event passed in, so it
// must not outlive that event.
const ev::ConnectionStateChanged* state_change(const EngineEvent& event) {
  return std::get_if<ev::ConnectionStateChanged>(&event.value);
}

// Runs one engine with one saved server against an in-process TLS server. The test thread plays
// the server through ws, while the listener collects what the engine reports in events_. A test
// usually calls establish(), sends frames, and compares the result of sync() with the snapshot,
// the stored rows and the cache.
class EndToEnd : public ::testing::Test {
 protected:
  EndToEnd() {
    EngineConfig config;
    config.database_path = dir_ / "korvel-desktop.db";
    config.media_dir = dir_ / "media-cache";
    // The server's certificate is issued by ca_, and trust_ holds that CA's certificate, so the
    // client can verify a CA that no system store knows.
    config.ca_bundle = trust_.path();
    // Short delays keep the tests that drop the connection quick: the client is back long before
    // the 10 s that accept() allows.
    config.reconnect_initial_delay = 20ms;
    config.reconnect_max_delay = 100ms;
    auto made = engine_new(std::move(config));
    // A constructor cannot use the ASSERT macros, since they return from the function. An
    // exception stops the test before its body runs with no engine.
    if (!made) throw std::runtime_error(made.error().debug_text());
    engine = std::move(*made);
    // The listener may be called on a different thread from the test's, so events_ is touched only
    // under mutex_. Each arrival wakes wait_for() to look through the list again.
    add_engine_listener(*engine, [this](EngineEvent event) {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
      arrived_.notify_all();
    });
    auto saved = add_saved_server(*engine, server_.base_url(), "Test");
    if (!saved) throw std::runtime_error(saved.error().debug_text());
    server_id = saved->id;
  }

  // The listener uses mutex_, events_ and arrived_ through this, so the sessions are ended and the
  // engine is released here, before any member is destroyed.
  ~EndToEnd() override {
    disconnect_all_servers(*engine);
    engine.reset();
  }

  // Only starts the connection. The test must then play the server's side with accept(), or the
  // session gets no HELLO. A failed ASSERT leaves this helper but not the calling test.
  void start_session() {
    Runtime::Enter enter(runtime_);
    ASSERT_TRUE(connect_server(engine, server_id, "tok-1"));
  }

  // A new connection of the session: HELLO, and the client's answer to it.
  std::string accept(std::string_view epoch = "e1") {
    // Replaces ws, so after a reconnect all the helpers talk to the new connection. On failure the
    // empty string returned also fails the caller's comparison with the expected frame.
    ws = server_.accept_ws(10s);
    if (!ws) {
      ADD_FAILURE() << "no WebSocket connection";
      return {};
    }
    EXPECT_EQ(ws->upgrade_request().path(), "/ws");
    EXPECT_TRUE(ws->send_text(hello(epoch)));
    return next_frame();
  }

  // Connects, identifies and receives the server state with its three channels.
  void establish(const std::string& state = kServerStateJson) {
    // Leaves a test with a clean start: the client's IDENTIFY and SUBSCRIBE frames have been read
    // and the events of connecting thrown away. What a test sees afterwards comes from its own
    // steps.
    start_session();
    EXPECT_EQ(accept(), R"({"op":"IDENTIFY","d":{"token":"tok-1"}})");
    EXPECT_TRUE(ws->send_text(frame("SERVER_STATE", state)));
    // The subscriptions must be read here, in channel order, or a later next_frame() would return
    // one of them and nothing_sent() would be false. The direct message channel gets none.
    EXPECT_EQ(next_frame(), subscribe("general"));
    EXPECT_EQ(next_frame(), subscribe("random"));
    EXPECT_EQ(next_frame(), subscribe("quiet"));
    // The SUBSCRIBE frames alone do not prove that Connected has been reported. Without this wait,
    // the event could arrive after take() and turn up in the test's own list.
    wait_for([](const EngineEvent& e) {
      return state_change(e) && state_change(e)->state == ConnectionState::Connected;
    });
    take();
  }

  // A timeout or a closed connection is recorded as a failure and gives an empty string, so the
  // test goes on to its next check instead of hanging.
  std::string next_frame(std::chrono::milliseconds timeout = 10s) {
    auto got = ws->receive_text(timeout);
    if (!got.is_text()) {
      ADD_FAILURE() << "expected a frame, got " << got.describe();
      return {};
    }
    return got.text;
  }

  // Only a timeout counts as silence, so each passing check costs 300 ms. A frame that does arrive
  // is consumed and gives false.
  bool nothing_sent() { return ws->receive_text(300ms).timed_out(); }

  void send(std::string_view op, std::string_view d, std::optional<std::uint64_t> seq = {}) {
    EXPECT_TRUE(ws->send_text(frame(op, d, seq)));
  }

  // Waits for an event that satisfies `match`; false after 10 s.
  bool wait_for(const std::function<bool(const EngineEvent&)>& match) {
    // The predicate runs with mutex_ held, so it must not call take(). It looks at every event not
    // yet taken, so one that arrived before the call counts too. Nothing is removed from the list.
    std::unique_lock lock(mutex_);
    const bool found = arrived_.wait_for(
        lock, 10s, [&] { return std::any_of(events_.begin(), events_.end(), match); });
    if (!found) ADD_FAILURE() << "event not reported";
    return found;
  }

  // Hands over the list and leaves an empty one, so later waits and comparisons see only newer
  // events.
  std::vector<EngineEvent> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

  // Everything the frames sent so far reported: the session applies envelopes in order, so
  // once a marker sent after them is reported, so are they. The marker is left out.
  std::vector<EngineEvent> sync() {
    // The counter makes each marker's user unique ("u-marker-1", "u-marker-2"), so a wait cannot
    // be satisfied by an earlier marker.
    const std::string user = "u-marker-" + std::to_string(++markers_);
    // The marker has no seq, so it does not use up a number and the tests can count their own
    // frames 1, 2, 3 without gaps.
    send("PRESENCE_UPDATE", R"({"userId":")" + user + R"(","status":3})");
    wait_for([&](const EngineEvent& e) {
      const auto* presence = std::get_if<ev::PresenceChanged>(&e.value);
      return presence && presence->user_id == user;
    });
    auto got = take();
    std::erase_if(got, [&](const EngineEvent& e) {
      const auto* presence = std::get_if<ev::PresenceChanged>(&e.value);
      return presence && presence->user_id == user;
    });
    return got;
  }

  // Returns a copy made under the shared lock, so the caller can compare it while the session goes
  // on changing the live one. The server must have a session entry, since at() throws without one.
  ServerSnapshot snapshot() const {
    std::shared_lock lock(engine->sessions.lock);
    return *engine->sessions.map.at(server_id).snapshot;
  }
  // Reads the row back from the database, not from memory. A missing row throws, which ends the
  // test instead of comparing against an empty snapshot.
  ServerSnapshot stored() const {
    auto loaded = engine->storage.load_snapshot(server_id);
    if (!loaded || loaded->status != SnapshotLoad::Status::Found) {
      throw std::runtime_error("no stored snapshot");
    }
    return std::move(*loaded->snapshot);
  }
  // Builds the expectation with the engine's own decoding of the same JSON, marked Connected. To
  // compare it with stored(), a test must first set the state to Disconnected.
  ServerSnapshot expected_state(const std::string& state = kServerStateJson) const {
    auto payload =
        proto::decode_server_state_payload(testing_support::envelope("SERVER_STATE", state));
    return snapshot_from_server_state(server_id, std::move(*payload), ConnectionState::Connected);
  }
  // A failed read and a missing row both come back as nullopt, so a check for nullopt cannot tell
  // them apart.
  std::optional<Message> cached(const std::string& id) const {
    auto found = engine->storage.get_cached_message(server_id, id);
    return found ? *found : std::nullopt;
  }

 private:
  // The order of these members matters: server_ and trust_ are both initialised from ca_, so it
  // must be declared before them.
  korvel::testing::TestCa ca_;
  korvel::testing::TestServer server_{ca_.issue_localhost()};
  korvel::testing::TempFile trust_{ca_.certificate_pem()};
  korvel::testing::TempDir dir_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  // Guarded by mutex_. Holds the events reported since the last take(), in the order they arrived.
  std::vector<EngineEvent> events_;
  unsigned markers_ = 0;

 protected:
  // Declared before engine, so it is destroyed after it.
  Runtime runtime_;
  std::shared_ptr<Engine> engine;
  std::string server_id;
  // The latest accepted connection; null until the first accept().
  std::shared_ptr<korvel::testing::WsConnection> ws;
};

TEST_F(EndToEnd, IdentifiesReceivesTheServerStateAndSubscribes) {
  start_session();
  EXPECT_EQ(accept(), R"({"op":"IDENTIFY","d":{"token":"tok-1"}})");
  EXPECT_TRUE(ws->send_text(frame("SERVER_STATE", kServerStateJson)));
  EXPECT_EQ(next_frame(), subscribe("general"));
  EXPECT_EQ(next_frame(), subscribe("random"));
  EXPECT_EQ(next_frame(), subscribe("quiet"));
  wait_for([](const EngineEvent& e) {
    return state_change(e) && state_change(e)->state == ConnectionState::Connected;
  });

  const ServerSnapshot expected = expected_state();
  // Comparing the whole list fixes the order and also shows that nothing was reported twice:
  // Connecting, then the snapshot already marked Connected, then the Connected report.
  EXPECT_EQ(take(), (std::vector<EngineEvent>{
                        {ev::ConnectionStateChanged{server_id, ConnectionState::Connecting}},
                        {ev::SnapshotUpdated{server_id, expected}},
                        {ev::ConnectionStateChanged{server_id, ConnectionState::Connected}}}));
  EXPECT_EQ(snapshot(), expected);
  // The row on disk equals the live snapshot except for its state, which is saved as Disconnected,
  // so a loaded row does not claim a live connection.
  ServerSnapshot saved = expected;
  saved.connection_state = ConnectionState::Disconnected;
  EXPECT_EQ(stored(), saved);
  auto server = engine_get_saved_server(*engine, server_id);
  ASSERT_TRUE(server);
  // The fixture saved this server as "Test"; the name in the server state has replaced it.
  EXPECT_EQ(server->name, "Home");
  EXPECT_EQ(server->icon_url, "/files/icon.png");
  EXPECT_EQ(server->banner_url, "/files/banner.png");
  EXPECT_EQ(connection_state_of(*engine, server_id), ConnectionState::Connected);
  EXPECT_EQ(snapshot().members.size(), 4u);
  EXPECT_EQ(snapshot().roles.size(), 2u);
}

// A listener that acts on the connected snapshot (the desktop opens the last channel and asks
// for its newest page) is not refused: the session takes requests from the moment its state
// is applied, and its Connected report still follows the snapshot, once.
TEST_F(EndToEnd, TheConnectedSnapshotTakesRequestsAtOnce) {
  // Both flags are shared with the listener because it stays registered until the fixture's
  // destructor releases the engine, after this body's locals are gone.
  auto refusal = std::make_shared<std::optional<std::string>>();
  auto asked = std::make_shared<std::atomic<bool>>(false);
  // Captures a raw pointer. A shared_ptr held by a listener that the engine itself keeps would
  // form a cycle, and engine.reset() would not free the engine.
  add_engine_listener(
      *engine, [engine = engine.get(), id = server_id, refusal, asked](EngineEvent event) {
        // The exchange runs only for a SnapshotUpdated event, because || stops at the first true
        // operand. The first snapshot therefore sets the flag and goes on, and later ones return.
        if (!std::holds_alternative<ev::SnapshotUpdated>(event.value) || asked->exchange(true)) {
          return;
        }
        if (auto active = active_session_handle(*engine, id); !active) {
          *refusal = active.error().message();
        }
      });
  start_session();
  EXPECT_EQ(accept(), R"({"op":"IDENTIFY","d":{"token":"tok-1"}})");
  EXPECT_TRUE(ws->send_text(frame("SERVER_STATE", kServerStateJson)));
  // Connected is reported after the snapshot, so once it is seen the listener has had its turn and
  // its result can be read.
  wait_for([](const EngineEvent& e) {
    return state_change(e) && state_change(e)->state == ConnectionState::Connected;
  });
  EXPECT_TRUE(asked->load());
  EXPECT_EQ(*refusal, std::nullopt);
  EXPECT_EQ(take(), (std::vector<EngineEvent>{
                        {ev::ConnectionStateChanged{server_id, ConnectionState::Connecting}},
                        {ev::SnapshotUpdated{server_id, expected_state()}},
                        {ev::ConnectionStateChanged{server_id, ConnectionState::Connected}}}));
}

// Before each case: general 0 (last message m-0, "all"), random 1 ("mentions"), quiet 2
// ("muted"), dm-bob 0 ("all"); the total is 1. The own user is alice.
struct WireMessageCase {
  // One row of the table: a message arriving from the server and what it must cause. An empty
  // unread means that no UnreadChanged is expected, and total is then not checked; an empty
  // notified means no notification.
  const char* name;
  const char* viewed;  // the channel being viewed, or null
  const char* channel;
  const char* author;
  const char* content;
  bool marked_read;
  std::optional<std::uint32_t> unread;
  std::uint32_t total;
  std::optional<std::tuple<std::string, bool, bool>> notified;  // title, is DM, mentioned
};

// The number of rows is needed while the tests are being registered, before main runs. A static
// inside a function is built on first use, so it does not depend on the initialisation order of
// globals.
const std::vector<WireMessageCase>& wire_message_cases() {
  // The counts follow from the starting state. A message in random takes it from 1 to 2 and the
  // total from 1 to 2. One in the muted quiet takes it from 2 to 3, but the total stays 1.
  // Matching the own name ignores case ("@ALICE"), while "hello bob" does not mention alice, so it
  // counts without notifying.
  static const std::vector<WireMessageCase> cases = {
      {"viewed channel: marked read", "general", "general", "u-bob", "@alice", true, std::nullopt,
       1, std::nullopt},
      {"other channel at all", nullptr, "general", "u-bob", "hi", false, 1, 2,
       std::tuple{"general", false, false}},
      {"viewing another channel", "quiet", "general", "u-dave", "hi", false, 1, 2,
       std::tuple{"general", false, false}},
      {"mentions level without mention", nullptr, "random", "u-bob", "hello bob", false, 2, 2,
       std::nullopt},
      {"mentions level with own name", nullptr, "random", "u-bob", "hey @ALICE", false, 2, 2,
       std::tuple{"random", false, true}},
      {"mentions level with here", nullptr, "random", "u-bob", "@here standup", false, 2, 2,
       std::tuple{"random", false, true}},
      {"muted channel", nullptr, "quiet", "u-bob", "@everyone", false, 3, 1, std::nullopt},
      {"direct message", nullptr, "dm-bob", "u-bob", "psst", false, 1, 2,
       std::tuple{"Bob", true, false}},
      {"own message", nullptr, "random", "u-me", "@everyone", false, std::nullopt, 1, std::nullopt},
      {"blocked author", nullptr, "general", "u-carol", "@alice", false, std::nullopt, 1,
       std::nullopt},
  };
  return cases;
}

// The parameter is an index into the table, not the row itself; the row's name reaches failure
// messages through SCOPED_TRACE.
class WireMessages : public EndToEnd, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(WireMessages, AreMarkedReadOrCountedAndNotifiedAsTheChannelCallsFor) {
  const WireMessageCase& c = wire_message_cases().at(GetParam());
  SCOPED_TRACE(c.name);
  establish();
  if (c.viewed) {
    ASSERT_TRUE(engine->set_active_channel(server_id, std::string_view(c.viewed)));
    // Opening general marks its last message m-0 as read. That frame has to be taken off the
    // connection here, or the check after the message would read it instead.
    if (std::string_view(c.viewed) == "general") {
      EXPECT_EQ(next_frame(), mark_read("general", "m-0"));
    }
    // quiet has no last message and nothing cached: no MARK_READ, but its count is cleared.
  }
  // Drops whatever opening the channel reported, so that the list compared below holds only the
  // effects of the new message.
  take();
  const ServerSnapshot before = snapshot();
  const std::string d = message_json("m-wire", c.channel, c.author, c.content);
  send("MESSAGE_CREATE", d, 1);
  const auto got = sync();

  const Message message = message_of(d);
  // MessageCreated is expected in every case, blocked author and own message included. The count
  // comes next and the notification last, and the comparison depends on that order.
  std::vector<EngineEvent> want = {{ev::MessageCreated{server_id, message}}};
  if (c.unread) {
    want.push_back({ev::UnreadChanged{server_id, c.channel, *c.unread, c.total}});
  }
  if (c.notified) {
    const auto& [title, is_dm, mentioned] = *c.notified;
    want.push_back({ev::Notification{server_id, c.channel, title, message, is_dm, mentioned}});
  }
  EXPECT_EQ(got, want);
  if (c.marked_read) {
    EXPECT_EQ(next_frame(), mark_read(c.channel, "m-wire"));
  } else {
    EXPECT_TRUE(nothing_sent());
  }
  // The message is cached whatever its author or channel level; those decide only about counting
  // and notifying.
  EXPECT_EQ(cached("m-wire"), message);
  const ServerSnapshot after = snapshot();
  // Only channels are checked here. For dm-bob no id matches, so the loop checks nothing.
  for (const auto& channel : after.channels) {
    if (channel.id == c.channel) {
      EXPECT_EQ(channel.last_message_id, "m-wire");
    }
  }
  // A new count must also reach the database. Direct messages keep theirs in a separate list, so
  // both lists are searched and the one without the id has no effect.
  if (c.unread) {
    const ServerSnapshot saved = stored();
    for (const auto& channel : saved.channels) {
      if (channel.id == c.channel) {
        EXPECT_EQ(channel.unread_count, *c.unread);
      }
    }
    for (const auto& dm : saved.dms) {
      if (dm.channel_id == c.channel) {
        EXPECT_EQ(dm.unread_count, *c.unread);
      }
    }
  } else {
    // Index 1 is random, the channel of the own-message row: its count must stay where it was,
    // even though the text says "@everyone".
    EXPECT_EQ(after.channels[1].unread_count, before.channels[1].unread_count);
  }
}

// Makes one test for each index, so a row added to the table becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Table, WireMessages,
                         ::testing::Range<std::size_t>(0, wire_message_cases().size()));

TEST_F(EndToEnd, EditsReactionsPinsAndDeletesFollowTheCache) {
  establish();
  const std::string created = message_json("m-1", "general", "u-bob", "first");
  send("MESSAGE_CREATE", created, 1);
  sync();
  Message expected = message_of(created);
  EXPECT_EQ(cached("m-1"), expected);

  // This JSON is kept and extended for the pin below, because both the edit and the pin send the
  // whole message.
  auto edited_json = boost::json::parse(message_json("m-1", "general", "u-bob", "edited"));
  edited_json.as_object()["edited"] = true;
  edited_json.as_object()["editedAt"] = "2025-01-01T10:05:00Z";
  send("MESSAGE_UPDATE", boost::json::serialize(edited_json), 2);
  expected.content = "edited";
  expected.edited = true;
  expected.edited_at = "2025-01-01T10:05:00Z";
  EXPECT_EQ(sync(), (std::vector<EngineEvent>{{ev::MessageUpdated{server_id, expected}}}));
  EXPECT_EQ(cached("m-1"), expected);

  // The frame carries only the change: who, which emoji, and that it was added. The count of 1 and
  // the user list expected next are worked out from the cached message.
  send("MESSAGE_REACTION_UPDATE",
       R"({"messageId":"m-1","channelId":"general","userId":"u-dave","emoji":"👍","added":true})",
       3);
  expected.reactions = {{"👍", 1, {"u-dave"}}};
  EXPECT_EQ(sync(), (std::vector<EngineEvent>{{ev::MessageUpdated{server_id, expected}}}));
  EXPECT_EQ(cached("m-1"), expected);

  edited_json.as_object()["pinned"] = true;
  // The pin frame replaces the message as a whole, so it has to repeat the reaction if the
  // expected message is to keep it.
  edited_json.as_object()["reactions"] =
      boost::json::parse(R"([{"emoji":"👍","count":1,"userIds":["u-dave"]}])");
  send("MESSAGE_PIN", boost::json::serialize(edited_json), 4);
  expected.pinned = true;
  EXPECT_EQ(sync(), (std::vector<EngineEvent>{{ev::MessageUpdated{server_id, expected}}}));
  EXPECT_EQ(cached("m-1"), expected);

  // Only the id is sent, so everything else in the reported message has to come from the cache.
  send("MESSAGE_UNPIN", R"({"messageId":"m-1"})", 5);
  expected.pinned = false;
  EXPECT_EQ(sync(), (std::vector<EngineEvent>{{ev::MessageUpdated{server_id, expected}}}));
  EXPECT_EQ(cached("m-1"), expected);

  send("MESSAGE_DELETE", R"({"messageId":"m-1"})", 6);
  // The new seq keeps this from being dropped as a repeat. The first delete has removed the
  // message from the cache, so the channel can no longer be looked up and the second event carries
  // nullopt.
  send("MESSAGE_DELETE", R"({"messageId":"m-1"})", 7);
  EXPECT_EQ(sync(),
            (std::vector<EngineEvent>{{ev::MessageDeleted{server_id, "m-1", "general"}},
                                      {ev::MessageDeleted{server_id, "m-1", std::nullopt}}}));
  EXPECT_EQ(cached("m-1"), std::nullopt);
  EXPECT_TRUE(nothing_sent());
}

TEST_F(EndToEnd, PresenceTypingMembersRolesAndChannels) {
  establish();
  ServerSnapshot expected = expected_state();

  send("PRESENCE_UPDATE", R"({"userId":"u-bob","status":1,"statusText":"brb"})", 1);
  EXPECT_EQ(sync(), (std::vector<EngineEvent>{
                        {ev::PresenceChanged{server_id, "u-bob", UserStatus::Idle, "brb"}}}));
  expected.members[1].status = UserStatus::Idle;
  expected.members[1].status_text = "brb";
  EXPECT_EQ(snapshot().members[1], expected.members[1]);
  EXPECT_EQ(stored().members[1], expected.members[1]);

  // Typing: an entry lives 8 s from its TYPING_START; an expired one is dropped by the next.
  const std::int64_t t0 = now_unix_ms();
  send("TYPING_START", R"({"channelId":"general","userId":"u-bob"})", 2);
  auto got = sync();
  ASSERT_EQ(got.size(), 1u);
  const auto* typing = std::get_if<ev::TypingChanged>(&got[0].value);
  ASSERT_TRUE(typing);
  ASSERT_EQ(typing->typing.size(), 1u);
  EXPECT_EQ(typing->typing[0].display_name, "Bob");
  EXPECT_GE(typing->typing[0].expires_at_ms, t0 + 8000);
  EXPECT_LE(typing->typing[0].expires_at_ms, now_unix_ms() + 8000);
  {
    // Backdates Bob's entry by hand instead of waiting 8 s. This writes to session state, so it
    // takes the exclusive lock, and the scope frees it before the next frame has to be applied.
    std::unique_lock lock(engine->sessions.lock);
    engine->sessions.map.at(server_id).typing.at("general")[0].expires_at_ms = now_unix_ms() - 1;
  }
  send("TYPING_START", R"({"channelId":"general","userId":"u-dave"})", 3);
  got = sync();
  ASSERT_EQ(got.size(), 1u);
  typing = std::get_if<ev::TypingChanged>(&got[0].value);
  ASSERT_TRUE(typing);
  // One entry, not two: Dave's start was added and Bob's expired entry dropped in the same step,
  // with a single report.
  ASSERT_EQ(typing->typing.size(), 1u);
  EXPECT_EQ(typing->typing[0].user_id, "u-dave");
  send("TYPING_STOP", R"({"channelId":"general","userId":"u-dave"})", 4);
  EXPECT_EQ(sync(), (std::vector<EngineEvent>{{ev::TypingChanged{server_id, "general", {}}}}));

  // Members and roles: each change is reported with the whole snapshot and saved.
  const auto snapshot_event = [&](const std::vector<EngineEvent>& events) {
    EXPECT_EQ(events.size(), 1u);
    const auto* updated =
        events.empty() ? nullptr : std::get_if<ev::SnapshotUpdated>(&events[0].value);
    EXPECT_TRUE(updated);
    if (updated) {
      EXPECT_EQ(updated->snapshot, snapshot());
      ServerSnapshot saved = updated->snapshot;
      saved.connection_state = ConnectionState::Disconnected;
      EXPECT_EQ(stored(), saved);
    }
  };
  send("MEMBER_JOIN", R"({"userId":"u-eve","username":"eve","displayName":"Eve","status":0})", 5);
  snapshot_event(sync());
  EXPECT_EQ(snapshot().members.back().display_name, "Eve");

  // Permissions are recomputed from the roles: false now, true once the own user holds r-mod, and
  // false again when that role is deleted further down.
  EXPECT_FALSE(snapshot().effective_permissions.manage_messages);
  send("MEMBER_ROLE_UPDATE", R"({"userId":"u-me","roleId":"r-mod","roleIds":["r-member","r-mod"]})",
       6);
  snapshot_event(sync());
  EXPECT_TRUE(snapshot().effective_permissions.manage_messages);
  EXPECT_EQ(snapshot().your_roles, (std::vector<std::string>{"r-member", "r-mod"}));

  send("ROLE_CREATE", R"({"id":"r-new","name":"New","color":"#00ff00","position":2})", 7);
  snapshot_event(sync());
  EXPECT_EQ(snapshot().roles.size(), 3u);
  send("ROLE_DELETE", R"({"roleId":"r-mod"})", 8);
  snapshot_event(sync());
  EXPECT_FALSE(snapshot().effective_permissions.manage_messages);
  // Deleting a role also takes its id off the members who had it.
  EXPECT_EQ(snapshot().members[1].role_ids, (std::vector<std::string>{"r-member"}));

  send("MEMBER_LEAVE", R"({"userId":"u-eve"})", 9);
  snapshot_event(sync());
  EXPECT_EQ(snapshot().members.size(), 4u);
  send("USER_KICKED", R"({"userId":"u-dave"})", 10);
  snapshot_event(sync());
  // Unlike MEMBER_LEAVE, a kick leaves the member in the list and shows them as Offline.
  EXPECT_EQ(snapshot().members[3].status, UserStatus::Offline);

  // A new channel is subscribed to at once.
  EXPECT_TRUE(nothing_sent());
  send("CHANNEL_CREATE", R"({"id":"news","name":"news","categoryId":"cat-a"})", 11);
  got = sync();
  EXPECT_EQ(next_frame(), subscribe("news"));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (EngineEvent{ev::ChannelListChanged{server_id}}));
  snapshot_event({got[1]});
  EXPECT_EQ(snapshot().channels.back().id, "news");

  send("CALL_STATE", R"({"channelId":"general","participants":[]})", 12);
  // A call without participants is reported, but it is not kept in the snapshot or the stored row.
  EXPECT_EQ(sync(), (std::vector<EngineEvent>{{ev::CallStateChanged{server_id, {"general", {}}}}}));
  EXPECT_TRUE(snapshot().calls.empty());
  EXPECT_TRUE(stored().calls.empty());
}

TEST_F(EndToEnd, ASendGetsItsReplyAfterTheReplyIsApplied) {
  establish();
  proto::Envelope request = proto::request_envelope(
      "SEND_MESSAGE",
      proto::send_message_payload("general", "hello all", std::nullopt, std::nullopt));
  // Copied out before the envelope is moved into request_reply(), since the reply must carry the
  // same nonce to be matched with its request.
  const std::string nonce = *request.nonce;
  auto task = request_reply(engine, server_id, nonce, std::move(request));
  // block_on() holds its thread until the reply arrives, so it runs on another one while this
  // thread plays the server. The lambda is mutable because it moves the task out of its own
  // capture.
  auto reply = std::async(std::launch::async, [&, task = std::move(task)]() mutable {
    return runtime_.block_on(std::move(task));
  });
  // Parsed instead of compared as text, because the nonce is different for each request.
  const auto sent = boost::json::parse(next_frame()).as_object();
  EXPECT_EQ(sent.at("op"), "SEND_MESSAGE");
  EXPECT_EQ(sent.at("nonce"), nonce.c_str());
  EXPECT_EQ(sent.at("d").at("channelId"), "general");
  EXPECT_EQ(sent.at("d").at("content"), "hello all");

  const std::string d = message_json("m-sent", "general", "u-me", "hello all");
  EXPECT_TRUE(ws->send_text(frame("MESSAGE_CREATE", d, 1, nonce)));
  const auto got = reply.get();
  ASSERT_TRUE(got) << got.error().debug_text();
  EXPECT_EQ(got->op, "MESSAGE_CREATE");
  EXPECT_EQ(got->nonce, nonce);
  // Applied before the waiter got it: cached, reported, the channel's last message set.
  EXPECT_EQ(cached("m-sent"), message_of(d));
  EXPECT_EQ(snapshot().channels[0].last_message_id, "m-sent");
  // The own message brings no count and no notification, only MessageCreated.
  EXPECT_EQ(sync(), (std::vector<EngineEvent>{{ev::MessageCreated{server_id, message_of(d)}}}));
  EXPECT_TRUE(nothing_sent());
}

// What a list of events did to messages, counts and notifications, one line each.
std::vector<std::string> summary(const std::vector<EngineEvent>& events) {
  std::vector<std::string> seen;
  for (const auto& event : events) {
    if (const auto* created = std::get_if<ev::MessageCreated>(&event.value)) {
      seen.push_back(created->message.id);
    } else if (const auto* unread = std::get_if<ev::UnreadChanged>(&event.value)) {
      seen.push_back("unread " + std::to_string(unread->unread_count));
    } else if (const auto* notified = std::get_if<ev::Notification>(&event.value)) {
      seen.push_back("notified " + notified->message.id);
    } else if (const auto* change = state_change(event)) {
      seen.push_back(std::string(connection_state_name(change->state)));
    }
  }
  return seen;
}

// A retransmitted seq, and a resume replay that overlaps what was applied, change nothing
// the second time: one message, one count, one notification each.
TEST_F(EndToEnd, ASeqSentTwiceIsAppliedOnceLiveAndInTheResumeReplay) {
  establish();
  const std::string one = message_json("m-1", "general", "u-bob", "one");
  const std::string two = message_json("m-2", "general", "u-bob", "two");
  send("MESSAGE_CREATE", one, 1);
  // The same seq again. Applying it would give a second "m-1" and "unread 2" in the list below.
  send("MESSAGE_CREATE", one, 1);
  EXPECT_EQ(summary(sync()), (std::vector<std::string>{"m-1", "unread 1", "notified m-1"}));

  ws->drop();
  EXPECT_EQ(accept(), R"({"op":"RESUME","d":{"token":"tok-1","lastSeq":1,"resumeEpoch":"e1"}})");
  // The replay starts one too early and repeats seq 2. The client has applied up to seq 1, so only
  // the first copy of m-2 may have an effect.
  send("MESSAGE_CREATE", one, 1);
  send("MESSAGE_CREATE", two, 2);
  send("MESSAGE_CREATE", two, 2);
  EXPECT_TRUE(ws->send_text(R"({"op":"RESUMED","d":{}})"));
  wait_for([](const EngineEvent& e) {
    return state_change(e) && state_change(e)->state == ConnectionState::Connected;
  });
  // The replayed message comes before Connected, so listeners have the missed events by the time
  // the session reports itself as connected.
  EXPECT_EQ(summary(sync()), (std::vector<std::string>{"Reconnecting", "m-2", "unread 2",
                                                       "notified m-2", "Connected"}));

  // Repeats are still recognised after the resume: seq 2 is dropped and seq 3 applied, which
  // brings the count from 2 to 3.
  send("MESSAGE_CREATE", two, 2);
  send("MESSAGE_CREATE", message_json("m-3", "general", "u-bob", "three"), 3);
  EXPECT_EQ(summary(sync()), (std::vector<std::string>{"m-3", "unread 3", "notified m-3"}));
  EXPECT_EQ(snapshot().channels[0].unread_count, 3u);
  EXPECT_EQ(stored().channels[0].unread_count, 3u);
}

TEST_F(EndToEnd, ReconnectsResumesAndIdentifiesAgainAfterADisconnect) {
  establish();
  // Viewing dm-bob keeps random unviewed, so its messages are counted: it starts at 1 and reaches
  // 3 after two of them.
  ASSERT_TRUE(engine->set_active_channel(server_id, std::string_view("dm-bob")));
  send("MESSAGE_CREATE", message_json("m-1", "random", "u-bob", "one"), 1);
  send("MESSAGE_CREATE", message_json("m-2", "random", "u-bob", "two"), 2);
  sync();
  EXPECT_EQ(stored().channels[1].unread_count, 3u);

  // The connection drops: the session comes back by itself and resumes after seq 2. The
  // server replays what was missed out of order; the client applies it in seq order.
  ws->drop();
  EXPECT_EQ(accept(), R"({"op":"RESUME","d":{"token":"tok-1","lastSeq":2,"resumeEpoch":"e1"}})");
  // Seq 4 is sent before 3. Counting in seq order gives m-3 the unread 4 and m-4 the unread 5;
  // applying them as they arrived would swap the two messages.
  send("MESSAGE_CREATE", message_json("m-4", "random", "u-bob", "four"), 4);
  send("MESSAGE_CREATE", message_json("m-3", "random", "u-bob", "three"), 3);
  EXPECT_TRUE(ws->send_text(R"({"op":"RESUMED","d":{}})"));
  wait_for([](const EngineEvent& e) {
    return state_change(e) && state_change(e)->state == ConnectionState::Connected;
  });
  auto got = sync();
  std::vector<std::string> seen;
  for (const auto& event : got) {
    if (const auto* created = std::get_if<ev::MessageCreated>(&event.value)) {
      seen.push_back(created->message.id);
    } else if (const auto* unread = std::get_if<ev::UnreadChanged>(&event.value)) {
      seen.push_back("unread " + std::to_string(unread->unread_count));
    } else if (const auto* change = state_change(event)) {
      seen.push_back(std::string(connection_state_name(change->state)));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Reconnecting", "m-3", "unread 4", "m-4", "unread 5",
                                            "Connected"}));
  EXPECT_EQ(stored().channels[1].unread_count, 5u);
  EXPECT_EQ(cached("m-3")->content, "three");

  // Disconnected by the user: the server sees the connection end, typing is forgotten; a
  // new connect identifies afresh and gets the whole state, and the viewed channel stayed.
  {
    std::unique_lock lock(engine->sessions.lock);
    // The expiry lies in the future, so it is the disconnect that must empty the list, not the
    // passing of time.
    engine->sessions.map.at(server_id).typing["general"] = {{"u-bob", "Bob", now_unix_ms() + 8000}};
  }
  disconnect_server(*engine, server_id);
  EXPECT_TRUE(ws->wait_closed(10s).is_closed());
  // Taken without waiting: Disconnected must already have been reported when the server sees the
  // close. No Reconnecting may follow, since the user asked for this one.
  EXPECT_EQ(take(), (std::vector<EngineEvent>{
                        {ev::ConnectionStateChanged{server_id, ConnectionState::Disconnected}}}));
  {
    std::shared_lock lock(engine->sessions.lock);
    EXPECT_TRUE(engine->sessions.map.at(server_id).typing.empty());
  }
  const std::string renamed = [] {
    auto d = boost::json::parse(kServerStateJson).as_object();
    d["serverName"] = "Home again";
    return boost::json::serialize(d);
  }();
  // establish() expects IDENTIFY, so this also shows that a deliberate disconnect does not lead to
  // a RESUME as a dropped connection does.
  establish(renamed);
  EXPECT_EQ(snapshot(), expected_state(renamed));
  EXPECT_EQ(stored().server_name, "Home again");
  EXPECT_EQ(engine_get_saved_server(*engine, server_id)->name, "Home again");
  // Taken only after the last snapshot() call, which locks the same mutex; one thread must not
  // lock a shared_mutex twice.
  std::shared_lock lock(engine->sessions.lock);
  EXPECT_EQ(engine->sessions.map.at(server_id).active_channel_id, "dm-bob");
}

}  // namespace
}  // namespace korvel::core
