/*
 * Keeps one server session going by running connections in a loop until an outcome of Stop, a
 * Shutdown command or the end of the command channel finishes it. The resume state and the
 * back-off delay live in the loop's coroutine and are lent to each connection by reference, so
 * what one connection leaves there shapes the next. State events are reported before and after
 * each run, and commands are read here only during a back-off wait, since the running connection
 * reads them otherwise.
 */
#include "core/engine/ws_supervisor.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/engine/requests.hpp"

namespace korvel::core {

namespace {

// run_ws_connection is overloaded, so the runner names the overload it means.
Task<ConnectionOutcome> run_real_connection(const SessionSettings& settings,
                                            UnboundedReceiver<SessionCommand>& commands,
                                            ResumeState& resume,
                                            std::chrono::milliseconds& backoff_delay,
                                            const SessionEventSink& sink,
                                            const SessionReporter& report) {
  co_return co_await run_ws_connection(settings, commands, resume, backoff_delay, sink, report);
}

SessionEvent state_event(ConnectionState state) {
  return SessionEvent{SessionEvent::ConnectionState{state}};
}

}  // namespace

std::chrono::milliseconds next_backoff_delay(std::chrono::milliseconds delay,
                                             std::chrono::milliseconds max_delay) {
  using Rep = std::chrono::milliseconds::rep;
  // Checked before doubling because signed overflow is undefined. With a maximum of 30 s, 16 s
  // doubles to 32 s and is cut to 30 s.
  const Rep doubled = delay.count() > std::numeric_limits<Rep>::max() / 2
                          ? std::numeric_limits<Rep>::max()
                          : delay.count() * 2;
  return std::min(std::chrono::milliseconds(doubled), max_delay);
}

Task<void> ws_session_supervisor(SessionSettings settings,
                                 UnboundedReceiver<SessionCommand> commands,
                                 SessionEventSink sink) {
  SupervisorHooks hooks;
  co_await ws_session_supervisor(std::move(settings), std::move(commands), std::move(sink),
                                 std::move(hooks));
}

// The parameters are taken by value so that they live in the coroutine frame; the connection and
// the reporter work on references to them across suspensions.
Task<void> ws_session_supervisor(SessionSettings settings,
                                 UnboundedReceiver<SessionCommand> commands, SessionEventSink sink,
                                 SupervisorHooks hooks) {
  if (!hooks.report) hooks.report = handle_session_event;
  if (!hooks.run) hooks.run = run_real_connection;
  const SessionReporter& report = hooks.report;

  ResumeState resume;
  std::chrono::milliseconds delay = settings.reconnect_initial_delay;
  bool first = true;
  for (;;) {
    report(sink, state_event(first ? ConnectionState::Connecting : ConnectionState::Reconnecting));
    first = false;

    const ConnectionOutcome outcome =
        co_await hooks.run(settings, commands, resume, delay, sink, report);
    // Reported whatever the outcome, even when the connect attempt itself failed, and ahead of the
    // state event that follows.
    report(sink, SessionEvent{SessionEvent::Disconnected{}});
    if (outcome == ConnectionOutcome::Stop) {
      report(sink, state_event(ConnectionState::Disconnected));
      co_return;
    }
    report(sink, state_event(ConnectionState::Reconnecting));
    // Skips the wait and leaves delay as the connection left it.
    if (outcome == ConnectionOutcome::ReconnectNow) continue;

    // Fixed once for the whole wait, so commands dropped below do not prolong it.
    const auto deadline = deadline_after(std::chrono::steady_clock::now(), delay);
    if (hooks.backoff_started) hooks.backoff_started(delay);
    // Doubled before the next connection runs, because that run may reset delay to its initial
    // value. From 1 s, this wait still lasts 1 s and the next one 2 s unless a session is
    // established in between.
    delay = next_backoff_delay(delay, settings.reconnect_max_delay);
    for (;;) {
      auto command = co_await commands.receive_until(deadline);
      if (!command) {
        // Running into the deadline is the normal end of the wait: it leaves the inner loop and
        // the outer one connects again.
        if (command.error() == RecvError::TimedOut) break;
        report(sink, state_event(ConnectionState::Disconnected));  // every sender is gone
        co_return;
      }
      if (std::holds_alternative<SessionCommand::Shutdown>(command->value)) {
        report(sink, state_event(ConnectionState::Disconnected));
        co_return;
      }
      // An envelope to send while no connection stands is dropped; the wait goes on.
    }
  }
}

}  // namespace korvel::core
