#include "core/engine/ws_supervisor.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <future>

#include "core/engine/runtime.hpp"
#include "core/engine/tests/ws_test_support.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ws_testing::EventLog;

// What one scripted connection run does.
struct ScriptedRun {
  ConnectionOutcome outcome = ConnectionOutcome::RetryAfterBackoff;
  bool establishes = false;                  // sets the back-off delay back, as RESUMED does
  std::optional<std::string> session_error;  // reported before the outcome
};

ScriptedRun ending(ConnectionOutcome outcome) {
  ScriptedRun run;
  run.outcome = outcome;
  return run;
}

// The supervisor with scripted connection runs in place of real ones: each run is noted in
// the log as "run", each back-off wait as "wait:{ms}".
class SupervisorTest : public ::testing::Test {
 protected:
  SupervisorTest() {
    settings.reconnect_initial_delay = 1ms;
    settings.reconnect_max_delay = 30ms;
  }

  ~SupervisorTest() override {
    if (commands) commands->send(SessionCommand{SessionCommand::Shutdown{}});
    if (task.valid()) task.wait();
  }

  void start(std::deque<ScriptedRun> runs) {
    script_ = std::move(runs);
    SupervisorHooks hooks;
    hooks.report = log.reporter();
    hooks.backoff_started = [this](std::chrono::milliseconds delay) {
      log.note(fmt::format("wait:{}", delay.count()));
    };
    hooks.run = [this](const SessionSettings& given, UnboundedReceiver<SessionCommand>& received,
                       ResumeState&, std::chrono::milliseconds& delay,
                       const SessionEventSink& reporting_sink,
                       const SessionReporter& report) -> Task<ConnectionOutcome> {
      run_started_at.push_back(Clock::now());
      log.note("run");
      if (on_run) on_run(received);
      ScriptedRun next;
      if (!script_.empty()) {
        next = script_.front();
        script_.pop_front();
      } else {
        next.outcome = ConnectionOutcome::Stop;
      }
      if (next.establishes) delay = given.reconnect_initial_delay;
      if (next.session_error) {
        report(reporting_sink, SessionEvent{SessionEvent::Error{*next.session_error}});
      }
      co_return next.outcome;
    };
    auto [in, out] = unbounded_channel<SessionCommand>();
    commands.emplace(std::move(in));
    auto supervisor = ws_session_supervisor(settings, std::move(out), sink, std::move(hooks));
    task = std::async(std::launch::async, [this, supervisor = std::move(supervisor)]() mutable {
      runtime.block_on(std::move(supervisor));
    });
  }

  bool ended(std::chrono::milliseconds timeout = 5s) {
    return task.wait_for(timeout) == std::future_status::ready;
  }

  // The lines of one run that ends with a retry, and of the wait after it.
  static std::vector<std::string> retried(std::initializer_list<std::string> before, long wait_ms) {
    std::vector<std::string> lines(before);
    for (const char* line : {"run", "disconnected", "state:Reconnecting"}) lines.push_back(line);
    lines.push_back(fmt::format("wait:{}", wait_ms));
    return lines;
  }

  SessionSettings settings;
  SessionEventSink sink{"s1", {}, 1};
  EventLog log;
  std::vector<Clock::time_point> run_started_at;  // touched by the runs only, then read
  std::function<void(UnboundedReceiver<SessionCommand>&)> on_run;
  std::optional<UnboundedSender<SessionCommand>> commands;
  Runtime runtime;
  std::future<void> task;

 private:
  std::deque<ScriptedRun> script_;
};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST_F(SupervisorTest, BackoffDoublesUpToTheMaximumAndAnEstablishedRunResetsIt) {
  std::deque<ScriptedRun> runs(7, ScriptedRun{});
  runs.push_back(ScriptedRun{ConnectionOutcome::RetryAfterBackoff, true, std::nullopt});
  runs.push_back(ScriptedRun{});
  runs.push_back(ScriptedRun{ConnectionOutcome::Stop, false, std::nullopt});
  start(std::move(runs));
  ASSERT_TRUE(ended());

  const std::vector<long> waits = {1, 2, 4, 8, 16, 30, 30, 1, 2};
  std::vector<std::string> expected = retried({"state:Connecting"}, waits[0]);
  for (std::size_t i = 1; i < waits.size(); ++i) {
    expected = concat({expected, retried({"state:Reconnecting"}, waits[i])});
  }
  expected =
      concat({expected, {"state:Reconnecting", "run", "disconnected", "state:Disconnected"}});
  EXPECT_EQ(log.lines(), expected);

  // Each run starts no sooner than its wait allows.
  ASSERT_EQ(run_started_at.size(), waits.size() + 1);
  for (std::size_t i = 0; i < waits.size(); ++i) {
    EXPECT_GE(run_started_at[i + 1] - run_started_at[i], std::chrono::milliseconds(waits[i]))
        << "before run " << i + 1;
  }
}

TEST_F(SupervisorTest, ReconnectNowStartsTheNextRunAtOnceWithoutDoublingTheDelay) {
  start({ScriptedRun{}, ending(ConnectionOutcome::ReconnectNow), ScriptedRun{},
         ending(ConnectionOutcome::Stop)});
  ASSERT_TRUE(ended());
  EXPECT_EQ(log.lines(),
            concat({retried({"state:Connecting"}, 1),
                    {"state:Reconnecting", "run", "disconnected", "state:Reconnecting"},
                    retried({"state:Reconnecting"}, 2),
                    {"state:Reconnecting", "run", "disconnected", "state:Disconnected"}}));
}

TEST_F(SupervisorTest, AFinalSessionErrorIsFollowedByTheEndOfTheRunAndDisconnected) {
  start({ScriptedRun{ConnectionOutcome::Stop, false, "Token revoked"}});
  ASSERT_TRUE(ended());
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"state:Connecting", "run", "error:Token revoked",
                                                   "disconnected", "state:Disconnected"}));
}

enum class DuringWait { Shutdown, ChannelClosed, Send };

class CommandDuringBackoff : public SupervisorTest,
                             public ::testing::WithParamInterface<DuringWait> {};

TEST_P(CommandDuringBackoff, ShutdownOrTheEndOfTheChannelStopsAndASendIsDropped) {
  const DuringWait during = GetParam();
  // Long enough that only a command can end the wait within the test, unless it is a Send.
  settings.reconnect_initial_delay = during == DuringWait::Send ? 200ms : 60s;
  settings.reconnect_max_delay = 60s;
  std::optional<TryRecvError> queued_at_second_run;
  on_run = [&](UnboundedReceiver<SessionCommand>& received) {
    if (run_started_at.size() == 2) queued_at_second_run = received.try_receive().error();
  };
  start({ScriptedRun{}, ending(ConnectionOutcome::Stop)});
  ASSERT_TRUE(log.wait_for_line(during == DuringWait::Send ? "wait:200" : "wait:60000"));
  switch (during) {
    case DuringWait::Shutdown:
      commands->send(SessionCommand{SessionCommand::Shutdown{}});
      break;
    case DuringWait::ChannelClosed:
      commands.reset();
      break;
    case DuringWait::Send:
      commands->send(ws_testing::send_command("FETCH_PINNED", "n-1"));
      break;
  }
  ASSERT_TRUE(ended());
  const auto first = retried({"state:Connecting"}, during == DuringWait::Send ? 200 : 60000);
  if (during == DuringWait::Send) {
    EXPECT_EQ(log.lines(),
              concat({first, {"state:Reconnecting", "run", "disconnected", "state:Disconnected"}}));
    EXPECT_EQ(queued_at_second_run, TryRecvError::Empty);  // taken and dropped, not kept
    ASSERT_EQ(run_started_at.size(), 2u);
    EXPECT_GE(run_started_at[1] - run_started_at[0], 200ms);
  } else {
    EXPECT_EQ(log.lines(), concat({first, {"state:Disconnected"}}));
    EXPECT_EQ(run_started_at.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandDuringBackoff,
                         ::testing::Values(DuringWait::Shutdown, DuringWait::ChannelClosed,
                                           DuringWait::Send));

TEST(NextBackoffDelay, DoublesSaturatingAndStaysWithinTheMaximum) {
  EXPECT_EQ(next_backoff_delay(1000ms, 30000ms), 2000ms);
  EXPECT_EQ(next_backoff_delay(16000ms, 30000ms), 30000ms);
  EXPECT_EQ(next_backoff_delay(30000ms, 30000ms), 30000ms);
  EXPECT_EQ(next_backoff_delay(std::chrono::milliseconds::max(), std::chrono::milliseconds::max()),
            std::chrono::milliseconds::max());
  EXPECT_EQ(next_backoff_delay(2000ms, 500ms), 500ms);
}

// The real connection runs against a server that refuses every upgrade.
TEST(SupervisorAgainstARefusingServer, ReconnectsWithGrowingWaitsUntilShutdown) {
  korvel::testing::TestServer server{ws_testing::test_ca().issue_localhost()};
  server.set_upgrade_handler([](const korvel::testing::RecordedRequest&) {
    return std::optional(korvel::testing::CannedResponse::text(503, "busy"));
  });
  SessionSettings settings;
  settings.url = server.ws_url();
  settings.token = "tok-1";
  settings.reconnect_initial_delay = 10ms;
  settings.reconnect_max_delay = 40ms;
  settings.ca_bundle = ws_testing::trust_file().path();
  EventLog log;
  SupervisorHooks hooks;
  hooks.report = log.reporter();
  hooks.backoff_started = [&](std::chrono::milliseconds delay) {
    log.note(fmt::format("wait:{}", delay.count()));
  };
  auto [commands, receiver] = unbounded_channel<SessionCommand>();
  SessionEventSink sink{"s1", {}, 1};
  {
    Runtime runtime;
    auto supervisor = ws_session_supervisor(settings, std::move(receiver), sink, std::move(hooks));
    auto task =
        std::async(std::launch::async, [&runtime, supervisor = std::move(supervisor)]() mutable {
          runtime.block_on(std::move(supervisor));
        });
    ASSERT_TRUE(server.wait_for_requests(5, 5s));
    ASSERT_TRUE(log.wait_for_line("wait:40"));
    commands.send(SessionCommand{SessionCommand::Shutdown{}});
    ASSERT_EQ(task.wait_for(5s), std::future_status::ready);
  }
  const auto lines = log.lines();
  const std::vector<std::string> first = {
      "state:Connecting",   "disconnected", "state:Reconnecting", "wait:10",
      "state:Reconnecting", "disconnected", "state:Reconnecting", "wait:20",
      "state:Reconnecting", "disconnected", "state:Reconnecting", "wait:40"};
  ASSERT_GE(lines.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + first.size()), first);
  EXPECT_EQ(lines.back(), "state:Disconnected");
  EXPECT_EQ(server.ws_connections_accepted(), 0u);
}

}  // namespace
}  // namespace korvel::core
