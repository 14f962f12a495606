#pragma once

// One WebSocket connection of a server's session, from the connect attempt to its end:
// connect (10 s), wait for HELLO, answer with IDENTIFY or RESUME, keep the PING/PONG
// heartbeat, hand every server envelope to the engine, write the engine's envelopes, and
// end with an outcome that tells the session task what to do next. Nothing fails to the
// caller: every failure becomes an outcome.
//
// A sequenced envelope is handed over once: one whose seq is not above the last seq handed
// over since the last IDENTIFY (a retransmission, or a resume replay that overlaps what
// was already seen) is dropped, live and in the replay alike.
//
// Messages are read ahead of the loop (at most kReadAheadFrames, or kReadAheadBytes of text
// together): the envelopes of the messages that are there when the loop comes to them are
// handed to the engine as one batch (at most kMaxBatchFrames), marked `more_ready` but the
// last, and a frame of the session protocol (HELLO, RESUMED, SERVER_STATE, RECONNECT,
// INVALID_SESSION) ends a batch, so that what came before it reaches the engine first.
//
// Queues of a connection, both bounded:
// - envelopes to send before the session is established (RESUMED or SERVER_STATE) wait in
//   order, at most kMaxOutgoingEnvelopes; a further one is dropped like an envelope that
//   cannot be written (its request runs into its own time-out);
// - sequenced envelopes that arrive while a RESUME is unanswered are held back, at most
//   kMaxHeldEnvelopes of at most kMaxHeldBytes of frame text together; a server that
//   sends more ends the connection, and the resume data is cleared so that the next
//   connection identifies afresh and gets the whole state.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/engine/channels.hpp"
#include "core/engine/engine.hpp"
#include "core/engine/runtime.hpp"
#include "core/engine/session.hpp"

namespace korvel::core {

inline constexpr std::chrono::milliseconds kHelloTimeout = std::chrono::seconds(15);
inline constexpr std::chrono::milliseconds kConnectTimeout = std::chrono::seconds(10);
// How long a connection that ends with a Close frame waits for the server's answer.
inline constexpr std::chrono::milliseconds kCloseTimeout = std::chrono::seconds(1);
inline constexpr std::chrono::milliseconds kMinHeartbeat{50};
inline constexpr std::chrono::milliseconds kMaxHeartbeat = std::chrono::hours(1);
// The heartbeat until HELLO gives one (no PING is sent before HELLO).
inline constexpr std::chrono::milliseconds kDefaultHeartbeat = std::chrono::seconds(30);

inline constexpr std::size_t kReadAheadFrames = 256;
inline constexpr std::size_t kReadAheadBytes = 8u * 1024 * 1024;
inline constexpr std::size_t kMaxBatchFrames = 256;
inline constexpr std::size_t kMaxOutgoingEnvelopes = 1000;
inline constexpr std::size_t kMaxHeldEnvelopes = 10000;
inline constexpr std::size_t kMaxHeldBytes = 64u * 1024 * 1024;

// What a session task is started with; fixed for the life of the task.
struct SessionSettings {
  std::string url;    // "ws://" or "wss://", path "/ws"
  std::string token;  // sent in IDENTIFY and RESUME as given
  std::chrono::milliseconds reconnect_initial_delay = kReconnectInitialDelay;
  std::chrono::milliseconds reconnect_max_delay = kReconnectMaxDelay;
  std::chrono::milliseconds hello_timeout = kHelloTimeout;
  // The bound of one connect attempt (name resolution to the end of the upgrade).
  std::chrono::milliseconds connect_timeout = kConnectTimeout;
  // The certificates a "wss" server must chain to; none: the system trust store.
  std::optional<std::filesystem::path> ca_bundle;
};

// What survives from one connection of a session task to the next.
struct ResumeState {
  std::optional<std::string> resume_epoch;  // of the server session last identified into
  std::uint64_t last_seq = 0;  // highest seq handed to the engine since then; 0: nothing

  bool operator==(const ResumeState&) const = default;
};

enum class ConnectionOutcome : std::uint8_t {
  RetryAfterBackoff = 0,
  ReconnectNow = 1,
  Stop = 2,
};

// How a session task hands its events to the engine (handle_session_event); tests record
// them instead.
using SessionReporter = std::function<void(const SessionEventSink&, SessionEvent)>;

// Runs one connection. `commands` is read only while it runs; `resume` and `backoff_delay`
// (reset to the initial delay once the session is established) belong to the session
// task. Every event goes through `report`, synchronously, in order.
Task<ConnectionOutcome> run_ws_connection(const SessionSettings& settings,
                                          UnboundedReceiver<SessionCommand>& commands,
                                          ResumeState& resume,
                                          std::chrono::milliseconds& backoff_delay,
                                          const SessionEventSink& sink,
                                          const SessionReporter& report);

// The same, reporting to the engine.
Task<ConnectionOutcome> run_ws_connection(const SessionSettings& settings,
                                          UnboundedReceiver<SessionCommand>& commands,
                                          ResumeState& resume,
                                          std::chrono::milliseconds& backoff_delay,
                                          const SessionEventSink& sink);

// HELLO's heartbeatInterval (milliseconds) clamped to 50 ms .. 1 h.
std::chrono::milliseconds clamp_heartbeat(std::uint64_t interval_ms);

}  // namespace korvel::core
