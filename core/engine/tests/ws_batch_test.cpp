// Messages that have arrived together are handed to the engine as one batch: every envelope
// but the last of a batch marked as followed by more, and a frame of the session protocol
// ending a batch.

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "core/engine/runtime.hpp"
#include "core/engine/tests/ws_test_support.hpp"
#include "core/engine/ws_connection.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using ws_testing::event_frame;
using ws_testing::hello_frame;
using ws_testing::identify_text;
using ws_testing::server_state_frame;
using ws_testing::test_ca;
using ws_testing::trust_file;

// What the reporter saw: "OP#seq" with "+" when more were to follow, or the state.
class Recorder {
 public:
  SessionReporter reporter() {
    return [this](const SessionEventSink&, SessionEvent event) {
      std::unique_lock lock(mutex_);
      if (const auto* received = std::get_if<SessionEvent::Envelope>(&event.value)) {
        std::string line = received->envelope.op;
        if (received->envelope.seq) line += "#" + std::to_string(*received->envelope.seq);
        if (received->more_ready) line += "+";
        lines_.push_back(line);
        // The loop stands still here until the test lets it go on.
        if (line == "PRESENCE_UPDATE#1") {
          changed_.notify_all();
          held_.wait(lock, [&] { return released_; });
        }
      } else if (std::holds_alternative<SessionEvent::ConnectionState>(event.value)) {
        lines_.push_back("state");
      }
      changed_.notify_all();
    };
  }

  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    held_.notify_all();
  }

  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return lines_.size() >= count; });
  }

  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable held_;
  bool released_ = false;
  std::vector<std::string> lines_;
};

TEST(WsBatches, WhatArrivedTogetherIsHandedOverTogetherInOrder) {
  korvel::testing::TestServer server{test_ca().issue_localhost()};
  SessionSettings settings;
  settings.url = server.ws_url();
  settings.token = "tok-1";
  settings.ca_bundle = trust_file().path();
  auto [commands, receiver] = unbounded_channel<SessionCommand>();
  ResumeState resume;
  std::chrono::milliseconds delay = 1000ms;
  const SessionEventSink sink{"s1", {}, 1};
  Recorder recorder;
  const SessionReporter report = recorder.reporter();
  Runtime runtime;
  auto task = run_ws_connection(settings, receiver, resume, delay, sink, report);
  auto run = std::async(std::launch::async, [&runtime, task = std::move(task)]() mutable {
    return runtime.block_on(std::move(task));
  });

  auto ws = server.accept_ws(5s);
  ASSERT_NE(ws, nullptr);
  ASSERT_TRUE(ws->send_text(hello_frame("e1")));
  EXPECT_EQ(ws->receive_text(5s).text, identify_text());
  ASSERT_TRUE(ws->send_text(server_state_frame()));
  ASSERT_TRUE(ws->send_text(event_frame("PRESENCE_UPDATE", 1)));
  ASSERT_TRUE(recorder.wait_for(3));

  // While the loop is held, the rest arrives: events, a server state among them, events.
  std::vector<std::string> expected = {"SERVER_STATE", "state", "PRESENCE_UPDATE#1"};
  for (std::uint64_t seq = 2; seq <= 40; ++seq) {
    if (seq == 20) {
      ASSERT_TRUE(ws->send_text(server_state_frame()));
      expected.push_back("SERVER_STATE");
      expected.push_back("state");
    } else {
      ASSERT_TRUE(ws->send_text(event_frame("MESSAGE_UPDATE", seq)));
      expected.push_back("MESSAGE_UPDATE#" + std::to_string(seq));
    }
  }
  std::this_thread::sleep_for(100ms);
  recorder.release();
  ASSERT_TRUE(recorder.wait_for(expected.size()));

  auto lines = recorder.lines();
  std::size_t batched = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].back() != '+') continue;
    ++batched;
    lines[i].pop_back();
    // More follows at once: the next report is an envelope of the same batch.
    ASSERT_LT(i + 1, lines.size());
    EXPECT_NE(lines[i + 1], "state");
    EXPECT_NE(lines[i + 1].rfind("SERVER_STATE", 0), 0u) << "a server state starts no batch";
  }
  EXPECT_EQ(lines, expected);
  EXPECT_GT(batched, 0u) << "nothing was handed over as a batch";

  commands.send(SessionCommand{SessionCommand::Shutdown{}});
  EXPECT_EQ(run.get(), ConnectionOutcome::Stop);
}

}  // namespace
}  // namespace korvel::core
