#pragma once

// The session task of one connected server: runs one WebSocket connection after another
// (run_ws_connection), tells the engine the connection state around each of them, fails the
// requests still waiting after each, and waits a back-off between failed connections that
// starts at the initial delay and doubles up to the maximum (1, 2, 4, 8, 16, 30, 30 s with
// the engine's values); an established connection sets it back to the initial delay.
// During a back-off wait a Shutdown, or the end of the command channel, ends the task;
// envelopes to send are dropped.

#include <chrono>
#include <functional>

#include "core/engine/channels.hpp"
#include "core/engine/runtime.hpp"
#include "core/engine/session.hpp"
#include "core/engine/ws_connection.hpp"

namespace korvel::core {

// Runs one connection (run_ws_connection by default).
using ConnectionRunner = std::function<Task<ConnectionOutcome>(
    const SessionSettings&, UnboundedReceiver<SessionCommand>&, ResumeState&,
    std::chrono::milliseconds&, const SessionEventSink&, const SessionReporter&)>;

// What a test may put in place of the real connection and the engine.
struct SupervisorHooks {
  SessionReporter report;  // default: handle_session_event
  ConnectionRunner run;    // default: run_ws_connection
  // Called with the delay of each back-off wait as the wait begins.
  std::function<void(std::chrono::milliseconds)> backoff_started;
};

Task<void> ws_session_supervisor(SessionSettings settings,
                                 UnboundedReceiver<SessionCommand> commands, SessionEventSink sink);
Task<void> ws_session_supervisor(SessionSettings settings,
                                 UnboundedReceiver<SessionCommand> commands, SessionEventSink sink,
                                 SupervisorHooks hooks);

// The delay after `delay`: doubled (saturating), at most `max_delay`.
std::chrono::milliseconds next_backoff_delay(std::chrono::milliseconds delay,
                                             std::chrono::milliseconds max_delay);

}  // namespace korvel::core
