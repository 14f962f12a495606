// The app's main road without a window: the real core engine and background operations
// against the scriptable TLS test server, with fakes only for the desktop's own ports (token
// store, window, settings file, clipboard). Add a server, register, start again with the
// stored token (the profile check), receive the server state, open a channel and read its
// newest page, send a message that the server echoes, read an older page, sign out.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop/app/channels.hpp"
#include "desktop/app/composer.hpp"
#include "desktop/app/fakes/fake_ports.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/real_ports.hpp"
#include "desktop/app/servers.hpp"
#include "desktop/app/sessions.hpp"
#include "desktop/app/tick.hpp"
#include "desktop/bridge/spawner.hpp"
#include "proto/envelope.hpp"
#include "testing/temp_dir.hpp"
#include "testing/test_server.hpp"
#include "testing/test_tls.hpp"

namespace korvel::desktop::app {
namespace {

using namespace std::chrono_literals;
using ::korvel::testing::CannedResponse;

// Walks one user through registering, restarting, reading, sending and signing out, checking both
// the app's state and the exact requests and frames the server receives. The fixture keeps one
// core engine, token store and test server while open_app replaces the app and spawner, which is
// how a restart is imitated. The test plays the server by hand: it takes a frame with next_frame,
// replies with answer or push, then runs pump_until so the app can process the result. The steps
// build on each other, so their order matters. This constant is the state the server pushes after
// the second sign-in.
constexpr const char* kServerState = R"({
  "serverName": "Road", "yourUserId": "u-me", "yourRoles": ["r-member"],
  "channels": [
    {"id": "c-gen", "name": "general", "unreadCount": 0, "notificationLevel": "all"},
    {"id": "c-rand", "name": "random", "unreadCount": 0, "notificationLevel": "all"}],
  "members": [
    {"userId": "u-me", "username": "alice", "displayName": "Alice", "status": 0,
     "roleIds": ["r-member"]},
    {"userId": "u-bob", "username": "bob", "displayName": "Bob", "status": 0,
     "roleIds": ["r-member"]}],
  "roles": [{"id": "r-member", "name": "Member", "color": "#888888", "position": 0,
             "permissions": {"sendMessages": true, "readMessages": true}}]
})";

// `second` counts from 10:00:00, so 101 gives 10:01:41; it must stay below 3600 for the minutes to
// be valid. Authors other than `u-me` are named Bob. The texts are inserted without JSON escaping,
// so they must not contain quotes or backslashes.
std::string message_json(std::string_view id, std::string_view author, std::string_view content,
                         int second) {
  return fmt::format(
      R"({{"id":"{}","channelId":"c-gen","authorId":"{}","authorName":"{}","content":"{}",)"
      R"("timestamp":"2025-03-01T10:{:02}:{:02}Z"}})",
      id, author, author == "u-me" ? "Alice" : "Bob", content, second / 60, second % 60);
}

// Messages m{first}..m{last} from Bob, as a JSON array.
std::string message_list(int first, int last) {
  // The number serves as id, text and time alike, so the order of ids agrees with the order of
  // timestamps: m051 is at 10:00:51 and m100 at 10:01:40. A range with `last` below `first` gives
  // an empty array.
  std::string out = "[";
  for (int i = first; i <= last; ++i) {
    if (i > first) out += ",";
    out += message_json(fmt::format("m{:03}", i), "u-bob", fmt::format("message {}", i), i);
  }
  return out + "]";
}

// Holds what outlives a restart of the app. The order of the members matters: `ca_` must exist
// before `server_` and `trust_`, which are initialised from it, and `dir_` and `trust_` come
// before `core_`, so that the engine is gone before its folder and certificate file are removed.
class MainRoad : public ::testing::Test {
 protected:
  MainRoad() {
    auto config = engine_config_for(dir_.path());
    // The server's certificate is issued by the test's own CA, so the engine must be given that CA
    // to accept the TLS connection.
    config.ca_bundle = trust_.path();
    auto started = start_core(std::move(config));
    // ASSERT macros cannot be used in a constructor because they return; GoogleTest reports the
    // exception as a failure of the test instead.
    if (!started) throw std::runtime_error(started.error());
    core_ = std::move(*started);
    world_.init.launch_options.disable_auto_update = true;
  }

  // The sessions are closed while the app still exists. The app goes before the spawner because
  // its ports share ownership of it, and the spawner goes before `core_` because it was given a
  // reference to the run time.
  ~MainRoad() override {
    if (app) app->ports.engine->disconnect_all_servers();
    app.reset();
    spawner_.reset();
  }

  // A new app on the same engine, token store and settings, as after a restart.
  KorvelApp& open_app() {
    if (app) {
      on_window_should_close(*app);  // no tray: disconnects every server and closes
      app.reset();
    }
    // Each app gets a fresh queue, shared between the spawner that sends into it and the app that
    // reads it. A late result for the previous app therefore cannot turn up in the new one.
    auto events = std::make_shared<AppEventQueue>();
    UpdaterConfig updater;
    updater.update_base_url = server_.base_url() + "/updates";
    updater.running_version = "1.0.0";
    spawner_ = std::make_shared<bridge::BridgeSpawner>(
        core_->engine, *core_->runtime, AppEventSender(events), updater, bridge::FilePicker{});
    AppPorts ports = world_.ports();
    ports.engine = std::make_shared<CoreEnginePort>(core_);
    ports.spawner = spawner_;
    // Nothing has been saved on the first start, so defaults apply; afterwards the last saved
    // settings are loaded, which is how the added server reappears after the restart.
    world_.init.settings = world_.settings_writer->saved.empty()
                               ? DesktopSettings{}
                               : world_.settings_writer->saved.back();
    app = std::make_unique<KorvelApp>(world_.init, std::move(ports), std::move(events));
    return *app;
  }

  // Looked up afresh on each call, because open_app replaces the app and would leave a stored
  // reference dangling. It throws when there is no server yet.
  ServerEntry& entry() { return app->servers.at(0); }
  // The subscript creates the timeline if it is missing, so this must not be used to check that
  // timelines are gone; the sign-out step looks at `entry().timelines` directly.
  ChannelTimeline& general() { return entry().timelines["c-gen"]; }

  // Runs the UI pump until `done` holds; false after 10 s.
  bool pump_until(const std::function<bool()>& done) {
    // The condition is tested before the first tick, so one that already holds returns without
    // running the app. The short sleep gives the background threads time to deliver their events.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      app_tick(*app, ++tick_);
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  // The server's side of a new connection: HELLO, and the client's IDENTIFY with `token`.
  void accept_session(std::string_view token) {
    ws_ = server_.accept_ws(10s);
    ASSERT_TRUE(ws_) << "no WebSocket connection";
    ASSERT_TRUE(
        ws_->send_text(R"({"op":"HELLO","d":{"heartbeatInterval":30000,"resumeEpoch":"e1"}})"));
    auto identify = next_frame("IDENTIFY");
    // Comparing the whole serialized object also proves that the frame carries nothing besides the
    // token.
    EXPECT_EQ(boost::json::serialize(identify.d.value()),
              fmt::format(R"({{"token":"{}"}})", token));
  }

  // The next frame the client sent with this op; the others on the way are kept in `seen_`.
  proto::Envelope next_frame(std::string_view op) {
    while (true) {
      auto got = ws_->receive_text(10s);
      if (!got.is_text()) {
        ADD_FAILURE() << "waiting for " << op << ": " << got.describe();
        return proto::envelope_new("(none)", std::nullopt);
      }
      auto envelope = proto::read_envelope(got.text);
      if (!envelope) {
        ADD_FAILURE() << "not an envelope: " << got.text;
        continue;
      }
      if (envelope->op == op) return std::move(*envelope);
      seen_.push_back(std::move(*envelope));
    }
  }

  // Every frame until the connection ends, kept in `seen_`; false when it does not end.
  bool drain_until_closed() {
    // A clean end is told apart from a timeout: only a closed connection gives true. Frames that
    // arrive before the close are still collected, so a check with seen belongs after this call.
    while (true) {
      auto got = ws_->receive_text(10s);
      if (got.is_closed()) return true;
      if (!got.is_text()) return false;
      if (auto envelope = proto::read_envelope(got.text)) seen_.push_back(std::move(*envelope));
    }
  }

  // The frames with this op seen on the way so far, as their d texts.
  std::vector<std::string> seen(std::string_view op) const {
    std::vector<std::string> out;
    for (const auto& envelope : seen_) {
      if (envelope.op == op) out.push_back(envelope.d ? boost::json::serialize(*envelope.d) : "");
    }
    return out;
  }

  // Repeating the request's nonce marks the frame as the reply to that request; a request without
  // one makes `value()` throw. `d` is inserted as it stands and must already be valid JSON.
  void answer(const proto::Envelope& request, std::string_view op, const std::string& d) {
    ASSERT_TRUE(ws_->send_text(
        fmt::format(R"({{"op":"{}","nonce":"{}","d":{}}})", op, request.nonce.value(), d)));
  }
  // Carries no nonce, so the client sees it as something the server sent of its own accord.
  void push(std::string_view op, const std::string& d) {
    ASSERT_TRUE(ws_->send_text(fmt::format(R"({{"op":"{}","d":{}}})", op, d)));
  }

  // Counts instead of searching, so that a message shown twice is noticed.
  int count_of(const std::string& id) {
    int n = 0;
    for (const auto& message : general().messages) n += message.id == id ? 1 : 0;
    return n;
  }

  ::korvel::testing::TempDir dir_;
  ::korvel::testing::TestCa ca_;
  ::korvel::testing::TestServer server_{ca_.issue_localhost()};
  ::korvel::testing::TempFile trust_{ca_.certificate_pem()};
  std::shared_ptr<CoreContext> core_;
  fakes::FakeWorld world_;
  std::shared_ptr<bridge::BridgeSpawner> spawner_;
  std::unique_ptr<KorvelApp> app;
  std::shared_ptr<::korvel::testing::WsConnection> ws_;
  // Not cleared between connections, so it covers both sessions. A frame returned by next_frame is
  // not in it.
  std::vector<proto::Envelope> seen_;
  std::uint64_t tick_ = 0;
};

TEST_F(MainRoad, FromANewServerToSigningOut) {
  server_.route("POST", "/api/auth/register",
                CannedResponse::json(200, R"({"token":"tok-a","userId":"u-me",)"
                                          R"("username":"alice","displayName":"Alice"})"));
  server_.route("GET", "/api/auth/me",
                CannedResponse::json(200, R"({"userId":"u-me","username":"alice",)"
                                          R"("displayName":"Alice","avatarUrl":null})"));
  server_.route("POST", "/api/auth/logout", CannedResponse::json(200, "{}"));

  // --- add the server and register ----------------------------------------------------------
  open_app();
  ASSERT_TRUE(app->servers.empty());
  open_add_server_modal(*app);
  app->add_server_url_input = server_.base_url();
  add_server_from_input(*app);
  ASSERT_EQ(app->servers.size(), 1u);
  const std::string server_id = entry().saved.id;
  EXPECT_EQ(app->active_server_id, std::optional<std::string>(server_id));
  EXPECT_EQ(entry().token, std::nullopt) << "the sign-in screen shows";

  select_auth_tab(*app, AuthTab::Register);
  // The blanks are deliberate: the request body checked below must hold the trimmed `alice`.
  app->auth_username_input = " alice ";
  app->auth_password_input = "correct horse";
  app->auth_display_name_input = "Alice";
  submit_auth(*app);
  ASSERT_TRUE(pump_until([&] { return !app->auth_in_flight; }));
  EXPECT_EQ(app->status_notice, std::nullopt);
  EXPECT_EQ(entry().token, std::optional<std::string>("tok-a"));
  EXPECT_EQ(world_.tokens->tokens[server_id], "tok-a");
  EXPECT_EQ(app->auth_password_input, "");
  const auto registered = server_.requests();
  ASSERT_FALSE(registered.empty());
  EXPECT_EQ(registered.back().path(), "/api/auth/register");
  EXPECT_EQ(registered.back().body,
            R"({"username":"alice","password":"correct horse","displayName":"Alice"})");
  // The sign-in connected the session.
  accept_session("tok-a");

  // --- start again: the stored token is checked, then the session connects ------------------
  open_app();
  ASSERT_EQ(app->servers.size(), 1u);
  // The flag must be set before the first tick, as soon as the app is built with a stored token.
  EXPECT_TRUE(entry().session_check_pending);
  ASSERT_TRUE(pump_until([&] { return !entry().session_check_pending; }));
  EXPECT_EQ(entry().token, std::optional<std::string>("tok-a"));
  EXPECT_EQ(entry().status_text, std::nullopt);
  accept_session("tok-a");

  push("SERVER_STATE", kServerState);
  // Waits for both conditions, because the snapshot and the connection state are separate fields.
  ASSERT_TRUE(pump_until([&] {
    return entry().snapshot && entry().connection_state == core::ConnectionState::Connected;
  }));
  EXPECT_EQ(entry().saved.name, "Road");
  EXPECT_EQ(entry().selected_channel_id, std::optional<std::string>("c-gen"));

  // --- the channel and its newest page ------------------------------------------------------
  select_channel(*app, "c-gen");
  const auto latest = next_frame("FETCH_MESSAGES");
  EXPECT_EQ(boost::json::serialize(latest.d.value()), R"({"channelId":"c-gen","limit":50})");
  // 51 to 100 is exactly the 50 messages asked for, and `hasMore` being true is what leaves an
  // older page to load later.
  answer(latest, "FETCH_MESSAGES",
         R"({"channelId":"c-gen","hasMore":true,"messages":)" + message_list(51, 100) + "}");
  ASSERT_TRUE(pump_until([&] { return general().page_loaded && !general().loading_older; }));
  ASSERT_EQ(general().messages.size(), 50u);
  EXPECT_EQ(general().messages.front().id, "m051");
  EXPECT_EQ(general().messages.back().id, "m100");
  EXPECT_TRUE(general().has_more);
  EXPECT_FALSE(general().detached);
  const auto read_latest = next_frame("MARK_READ");
  EXPECT_EQ(boost::json::serialize(read_latest.d.value()),
            R"({"channelId":"c-gen","messageId":"m100"})");

  // --- send; the reply and the server's broadcast are one message ----------------------------
  app->composer_input = "  hello road  ";
  composer_input_changed(*app, InputEvent{InputEvent::Kind::PressEnter});
  EXPECT_EQ(app->composer_input, "");
  const auto sent = next_frame("SEND_MESSAGE");
  EXPECT_EQ(boost::json::serialize(sent.d.value()),
            R"({"channelId":"c-gen","content":"hello road"})");
  const std::string created = message_json("m-sent", "u-me", "hello road", 101);
  // The same message is delivered twice, first as the reply with the nonce and then as a broadcast
  // without it. Bob's message follows on the same connection, so once it has arrived the duplicate
  // has been handled too, and the count of `m-sent` is final.
  answer(sent, "MESSAGE_CREATE", created);
  push("MESSAGE_CREATE", created);
  push("MESSAGE_CREATE", message_json("m-bob", "u-bob", "welcome", 102));
  ASSERT_TRUE(pump_until([&] { return count_of("m-bob") == 1 && app->pending_sends.empty(); }));
  EXPECT_EQ(count_of("m-sent"), 1) << "the reply and the echo are the same message";
  // 50 from the page plus the sent message and Bob's make 52, with the new ones at positions 50
  // and 51.
  EXPECT_EQ(general().messages.size(), 52u);
  EXPECT_EQ(general().messages[50].id, "m-sent");
  EXPECT_EQ(general().messages[51].id, "m-bob");
  EXPECT_EQ(app->status_notice, std::nullopt);

  // --- an older page -------------------------------------------------------------------------
  load_older_messages_action(*app);
  // The request must start from the oldest message held, m051, so the 50 answered ones go in
  // front: 50 + 52 = 102, with m050 at position 49 directly before m051.
  const auto older = next_frame("FETCH_MESSAGES");
  EXPECT_EQ(boost::json::serialize(older.d.value()),
            R"({"channelId":"c-gen","before":"m051","limit":50})");
  answer(older, "FETCH_MESSAGES",
         R"({"channelId":"c-gen","hasMore":false,"messages":)" + message_list(1, 50) + "}");
  ASSERT_TRUE(pump_until([&] { return general().messages.size() == 102u; }));
  EXPECT_EQ(general().messages.front().id, "m001");
  EXPECT_EQ(general().messages[49].id, "m050");
  EXPECT_EQ(general().messages[50].id, "m051");
  EXPECT_EQ(general().messages.back().id, "m-bob");
  EXPECT_FALSE(general().has_more);
  EXPECT_FALSE(general().loading_older);

  // --- sign out ------------------------------------------------------------------------------
  sign_out_action(*app, server_id, false);
  ASSERT_TRUE(pump_until([&] { return !entry().token; }));
  EXPECT_EQ(app->status_notice->text, "Signed out");
  EXPECT_EQ(entry().snapshot, std::nullopt);
  EXPECT_TRUE(entry().timelines.empty());
  EXPECT_FALSE(world_.tokens->tokens.contains(server_id));
  const auto requests = server_.requests();
  const auto logout = std::find_if(requests.begin(), requests.end(), [](const auto& request) {
    return request.path() == "/api/auth/logout";
  });
  ASSERT_NE(logout, requests.end());
  EXPECT_EQ(logout->header("Authorization"), std::optional<std::string>("Bearer tok-a"));
  EXPECT_EQ(logout->body, "{}");
  // The session ended; nothing on the way marked the channel read behind m100.
  EXPECT_TRUE(drain_until_closed());
  // m050 is the newest message of the older page; a mark naming it would mean that loading history
  // had moved the read position back from m100.
  for (const auto& d : seen("MARK_READ")) EXPECT_EQ(d.find("m050"), std::string::npos) << d;
}

}  // namespace
}  // namespace korvel::desktop::app
