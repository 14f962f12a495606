#pragma once

// An engine on a fresh data directory whose one saved server is the scriptable TLS test
// server (trusted through the test CA), a run time, and the app's event queue. A test runs an
// operation to its end (`run`), or starts it and plays the server's side meanwhile (`start`,
// then `finish`), and reads the one event it reported (`only_event`). `connect_session`
// brings the server's WebSocket session up over TLS: HELLO, IDENTIFY, a server state.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/engine/connections.hpp"
#include "core/engine/engine.hpp"
#include "core/engine/requests.hpp"
#include "core/engine/runtime.hpp"
#include "core/engine/session.hpp"
#include "desktop/app/event_queue.hpp"
#include "desktop/bridge/operation_frame.hpp"
#include "proto/envelope.hpp"
#include "testing/temp_dir.hpp"
#include "testing/test_server.hpp"
#include "testing/test_tls.hpp"

namespace korvel::desktop::bridge::testing_support {

using namespace std::chrono_literals;

// A request frame as the server received it, with its request id replaced by "N" so that
// the exact bytes can be compared.
struct SeenRequest {
  std::string op;
  std::string nonce;
  std::string frame;  // the text with the nonce written as "N"
};

inline bool is_v4_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return text[14] == '4' && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

// Scripted replies beyond CannedResponse's own makers.
inline ::korvel::testing::CannedResponse empty_reply(unsigned status) {
  ::korvel::testing::CannedResponse reply;
  reply.status = status;
  return reply;
}
inline ::korvel::testing::CannedResponse raw_reply(std::string bytes) {
  ::korvel::testing::CannedResponse reply;
  reply.raw = std::move(bytes);
  return reply;
}
inline ::korvel::testing::CannedResponse hang_up_reply() {
  ::korvel::testing::CannedResponse reply;
  reply.hang_up = true;
  return reply;
}

// The value of a successful outcome; a failure fails the test.
template <class T>
T value_of(const app::Outcome<T>& outcome) {
  if (!outcome) {
    ADD_FAILURE() << "failed: " << outcome.error();
    return T{};
  }
  return *outcome;
}

class BridgeFixture : public ::testing::Test {
 protected:
  BridgeFixture() { make_engine(core::kRequestTimeout); }

  ~BridgeFixture() override {
    if (engine) core::disconnect_all_servers(*engine);
    ws.reset();
    engine.reset();
  }

  // A new engine (on a new data directory) with its one saved server, the test server.
  void make_engine(std::chrono::milliseconds request_timeout) {
    if (engine) core::disconnect_all_servers(*engine);
    const auto& dir = dirs_.emplace_back(std::make_unique<::korvel::testing::TempDir>())->path();
    core::EngineConfig config;
    config.database_path = dir / "korvel-desktop.db";
    config.media_dir = dir / "media-cache";
    config.request_timeout = request_timeout;
    config.ca_bundle = trust_.path();
    auto made = core::engine_new(std::move(config));
    if (!made) throw std::runtime_error(made.error().debug_text());
    engine = std::move(*made);
    auto saved = core::add_saved_server(*engine, server.base_url(), "Test");
    if (!saved) throw std::runtime_error(saved.error().debug_text());
    server_id = saved->id;
  }

  OperationContext context() const {
    return OperationContext{engine, app::AppEventSender(queue), server_id};
  }

  // Runs the operation to its end on the run time.
  void run(core::Task<void> operation) { runtime.block_on(std::move(operation)); }

  // Starts the operation; `finish` waits for its end.
  void start(core::Task<void> operation) {
    auto shared = std::make_shared<core::Task<void>>(std::move(operation));
    running_ =
        std::async(std::launch::async, [this, shared] { runtime.block_on(std::move(*shared)); });
  }
  void finish() {
    ASSERT_TRUE(running_.valid()) << "no operation started";
    ASSERT_EQ(running_.wait_for(20s), std::future_status::ready) << "the operation did not end";
    running_.get();
  }

  // The one event the operations reported since the last take, as E.
  template <class E>
  E only_event() {
    auto events = queue->take_all();
    if (events.size() != 1) {
      ADD_FAILURE() << "expected exactly one event, got " << events.size();
      if (events.empty()) return E{};
    }
    auto* event = std::get_if<E>(&events.front().value);
    if (event == nullptr) {
      ADD_FAILURE() << "the event has tag " << int(events.front().tag());
      return E{};
    }
    return std::move(*event);
  }

  // The failure text of the one event, or "(success)".
  template <class E>
  std::string only_failure() {
    auto event = only_event<E>();
    if (event.result) return "(success)";
    return event.result.error();
  }

  // --- the WebSocket session -------------------------------------------------------------

  void connect_session(std::string_view token = "tok-1") {
    {
      core::Runtime::Enter enter(runtime);
      auto connected = core::connect_server(engine, server_id, token);
      ASSERT_TRUE(connected) << connected.error().debug_text();
    }
    ws = server.accept_ws(10s);
    ASSERT_TRUE(ws) << "no WebSocket connection";
    ASSERT_TRUE(
        ws->send_text(R"({"op":"HELLO","d":{"heartbeatInterval":30000,"resumeEpoch":"e1"}})"));
    auto identify = ws->receive_text(10s);
    ASSERT_TRUE(identify.is_text()) << identify.describe();
    ASSERT_TRUE(
        ws->send_text(R"({"op":"SERVER_STATE","d":{"serverName":"Test","yourUserId":"u-me"}})"));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (core::connection_state_of(*engine, server_id) != core::ConnectionState::Connected) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the session did not connect";
      std::this_thread::sleep_for(1ms);
    }
  }

  // A Connected session without a connection: a stand-in task that never reads its
  // commands. With `closed`, its command channel is closed, as when the task has ended.
  void stand_in_session(bool closed = false) {
    core::SessionEventSink sink;
    core::install_session(
        engine, server_id, std::nullopt,
        [&](core::UnboundedReceiver<core::SessionCommand> commands, core::SessionEventSink given) {
          if (!closed) stand_in_commands_.push_back(std::move(commands));
          sink = std::move(given);
          return core::TaskHandle{};
        });
    core::handle_session_event(
        sink,
        core::SessionEvent{core::SessionEvent::ConnectionState{core::ConnectionState::Connected}});
  }

  core::ConnectionState state() const { return core::connection_state_of(*engine, server_id); }

  // The next request frame the session wrote.
  SeenRequest next_request() {
    auto got = ws->receive_text(10s);
    if (!got.is_text()) {
      ADD_FAILURE() << "expected a request frame, got " << got.describe();
      return {};
    }
    auto envelope = proto::read_envelope(got.text);
    if (!envelope || !envelope->nonce) {
      ADD_FAILURE() << "not a request: " << got.text;
      return {};
    }
    EXPECT_TRUE(is_v4_uuid(*envelope->nonce)) << *envelope->nonce;
    SeenRequest seen{envelope->op, *envelope->nonce, got.text};
    const std::string quoted = "\"" + seen.nonce + "\"";
    seen.frame.replace(seen.frame.find(quoted), quoted.size(), "\"N\"");
    return seen;
  }

  // Answers a request: {"op":op,"nonce":nonce} followed by `rest` (such as `,"d":{...}`).
  void reply(const SeenRequest& request, std::string_view op, std::string_view rest = "") {
    ASSERT_TRUE(ws->send_text(std::string(R"({"op":")") + std::string(op) + R"(","nonce":")" +
                              request.nonce + "\"" + std::string(rest) + "}"));
  }

  // A WebSocket operation against the connected session: its request frame, then `answer`
  // (`,"d":...` after the op and nonce of `reply_op`), then its end.
  SeenRequest exchange(core::Task<void> operation, std::string_view reply_op,
                       std::string_view answer) {
    start(std::move(operation));
    auto seen = next_request();
    reply(seen, reply_op, answer);
    finish();
    return seen;
  }

  ::korvel::testing::TestCa ca_;
  ::korvel::testing::TestServer server{ca_.issue_localhost()};
  ::korvel::testing::TempFile trust_{ca_.certificate_pem()};

 private:
  std::vector<std::unique_ptr<::korvel::testing::TempDir>> dirs_;
  std::future<void> running_;
  std::vector<core::UnboundedReceiver<core::SessionCommand>> stand_in_commands_;

 protected:
  core::Runtime runtime;
  std::shared_ptr<core::Engine> engine;
  std::string server_id;
  std::shared_ptr<app::AppEventQueue> queue = std::make_shared<app::AppEventQueue>();
  std::shared_ptr<::korvel::testing::WsConnection> ws;
};

}  // namespace korvel::desktop::bridge::testing_support
