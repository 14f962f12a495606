#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>

#include "core/engine/connections.hpp"
#include "core/engine/requests.hpp"
#include "core/engine/runtime.hpp"
#include "core/engine/tests/ws_test_support.hpp"
#include "core/engine/ws_supervisor.hpp"
#include "testing/temp_dir.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using korvel::testing::WsConnection;
using ws_testing::event_frame;
using ws_testing::hello_frame;

// Where a cycle's connection is dropped.
enum class DropAt { BeforeHello, AfterHello, AfterEstablishing, MidStream, DuringResume };

constexpr DropAt kSteps[] = {DropAt::BeforeHello, DropAt::AfterHello, DropAt::AfterEstablishing,
                             DropAt::MidStream, DropAt::DuringResume};

// The test plays the server of one session task bound to a real engine, and drops the
// connection at each protocol step in turn, many times over. Its model of the client says
// what the client must answer HELLO with, and which sequenced envelopes must reach the
// engine: each exactly once and in order, except those held for a resume that the server
// cut off or answered with its whole state instead.
class FaultInjection : public ::testing::Test {
 protected:
  FaultInjection() {
    EngineConfig config;
    config.database_path = dir_ / "korvel-desktop.db";
    config.media_dir = dir_ / "media-cache";
    config.ca_bundle = ws_testing::trust_file().path();
    engine = std::move(engine_new(std::move(config)).value());
  }

  ~FaultInjection() override {
    disconnect_all_servers(*engine);
    runtime.reset();
    engine.reset();
  }

  void start_session() {
    server_id = add_saved_server(*engine, server.base_url(), "").value().id;
    settings.url = server.ws_url();
    settings.token = "tok-1";
    settings.reconnect_initial_delay = 5ms;
    settings.reconnect_max_delay = 40ms;
    settings.ca_bundle = ws_testing::trust_file().path();
    install_session(engine, server_id, std::nullopt,
                    [this](UnboundedReceiver<SessionCommand> commands, SessionEventSink sink) {
                      SupervisorHooks hooks;
                      hooks.report = log.reporter(handle_session_event);
                      return runtime->spawn_abortable(ws_session_supervisor(
                          settings, std::move(commands), std::move(sink), std::move(hooks)));
                    });
  }

  // --- the server's side --------------------------------------------------------------------

  std::string expected_answer() const {
    return last_seq_ != 0 ? ws_testing::resume_text(last_seq_) : ws_testing::identify_text();
  }

  // HELLO, and the client's answer checked against the model. True when it resumes.
  bool hello(WsConnection& ws) {
    EXPECT_TRUE(ws.send_text(hello_frame("e1")));
    const auto answer = ws.receive_text(5s);
    EXPECT_EQ(answer.text, expected_answer()) << answer.describe();
    return last_seq_ != 0;
  }

  // An event the client must hand over now.
  void event(WsConnection& ws) {
    const std::uint64_t seq = ++server_seq_;
    EXPECT_TRUE(ws.send_text(event_frame("TEST_EVENT", seq)));
    delivered(seq);
  }

  void delivered(std::uint64_t seq) {
    expected_.push_back(seq);
    last_seq_ = std::max(last_seq_, seq);
  }

  void wait_connected() {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (connection_state_of(*engine, server_id) != ConnectionState::Connected &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(connection_state_of(*engine, server_id), ConnectionState::Connected);
  }

  // Waits until the engine has been handed everything expected so far.
  void wait_delivered() {
    if (expected_.empty()) return;
    EXPECT_TRUE(log.wait_for_line(fmt::format("envelope:TEST_EVENT#{}", expected_.back())));
  }

  // Answers HELLO and establishes the session: a resume is granted with RESUMED after a
  // replay sent out of order, or (every other time) answered with the whole state, which
  // supersedes what was held for it.
  void establish(WsConnection& ws) {
    if (!hello(ws)) {
      EXPECT_TRUE(ws.send_text(ws_testing::server_state_frame()));
    } else if (resumes_++ % 2 == 0) {
      const std::uint64_t base = server_seq_;
      server_seq_ += 3;
      for (const std::uint64_t offset : {2, 1, 3}) {
        EXPECT_TRUE(ws.send_text(event_frame("TEST_EVENT", base + offset)));
      }
      EXPECT_TRUE(ws.send_text(event_frame("RESUMED", std::nullopt)));
      for (const std::uint64_t offset : {1, 2, 3}) delivered(base + offset);
    } else {
      EXPECT_TRUE(ws.send_text(event_frame("TEST_EVENT", ++server_seq_)));  // superseded
      EXPECT_TRUE(ws.send_text(ws_testing::server_state_frame()));
    }
    wait_connected();
  }

  // A request and its reply, which carries a seq, among other events.
  void request_round(WsConnection& ws) {
    event(ws);
    const std::string nonce = fmt::format("r-{}", ++requests_);
    auto task = request_reply(engine, server_id, nonce, proto::envelope_new("FETCH_PINNED", nonce));
    auto reply = std::async(std::launch::async, [this, task = std::move(task)]() mutable {
      return runtime->block_on(std::move(task));
    });
    EXPECT_EQ(ws.receive_text(5s).text,
              fmt::format(R"({{"op":"FETCH_PINNED","nonce":"{}"}})", nonce));
    const std::uint64_t seq = ++server_seq_;
    EXPECT_TRUE(ws.send_text(
        fmt::format(R"({{"op":"TEST_REPLY","seq":{},"nonce":"{}","d":{{}}}})", seq, nonce)));
    delivered(seq);
    const auto got = reply.get();
    ASSERT_TRUE(got) << got.error().debug_text();
    EXPECT_EQ(got->nonce, nonce);
    EXPECT_EQ(got->seq, seq);
    event(ws);
  }

  void cycle(DropAt step) {
    auto ws = server.accept_ws(5s);
    ASSERT_NE(ws, nullptr) << "the client did not come back";
    switch (step) {
      case DropAt::BeforeHello:
        break;
      case DropAt::AfterHello:
        // A cut-off RESUME cannot be trusted: the next connection identifies.
        if (hello(*ws)) last_seq_ = 0;
        break;
      case DropAt::AfterEstablishing:
        establish(*ws);
        event(*ws);
        event(*ws);
        wait_delivered();
        break;
      case DropAt::MidStream:
        establish(*ws);
        request_round(*ws);
        wait_delivered();
        break;
      case DropAt::DuringResume:
        if (hello(*ws)) {
          for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(ws->send_text(event_frame("TEST_EVENT", ++server_seq_)));  // held
          }
          last_seq_ = 0;
        } else {
          EXPECT_TRUE(ws->send_text(ws_testing::server_state_frame()));
          wait_connected();
        }
        break;
    }
    ws->drop();
  }

  // The seqs of the envelopes handed to the engine, in order.
  std::vector<std::uint64_t> handed_seqs() const {
    std::vector<std::uint64_t> out;
    for (const auto& line : log.lines()) {
      const auto hash = line.find('#');
      if (!line.starts_with("envelope:") || hash == std::string::npos) continue;
      out.push_back(std::stoull(line.substr(hash + 1)));
    }
    return out;
  }

  korvel::testing::TestServer server{ws_testing::test_ca().issue_localhost()};
  std::shared_ptr<Engine> engine;
  std::optional<Runtime> runtime{std::in_place};
  SessionSettings settings;
  ws_testing::EventLog log;
  std::string server_id;
  std::vector<std::uint64_t> expected_;

 private:
  korvel::testing::TempDir dir_;
  std::uint64_t server_seq_ = 0;
  std::uint64_t last_seq_ = 0;  // what the client must resume from; 0: it identifies
  unsigned requests_ = 0;
  unsigned resumes_ = 0;
};

TEST_F(FaultInjection, ASessionSurvivesADropAtEveryStepAndEndsConnected) {
  start_session();
  constexpr int kRounds = 6;
  for (int round = 0; round < kRounds; ++round) {
    for (const DropAt step : kSteps) {
      cycle(step);
      if (HasFatalFailure()) return;
    }
  }

  auto ws = server.accept_ws(5s);
  ASSERT_NE(ws, nullptr);
  establish(*ws);
  request_round(*ws);
  wait_delivered();
  EXPECT_EQ(connection_state_of(*engine, server_id), ConnectionState::Connected);
  EXPECT_EQ(handed_seqs(), expected_);
  EXPECT_EQ(server.ws_connections_accepted(), kRounds * std::size(kSteps) + 1);
}

}  // namespace
}  // namespace korvel::core
