#pragma once

// Requests and replies over a server's WebSocket session, and the engine's side of the
// session seam (see session.hpp).
//
// A request carries a fresh nonce; `request_reply` registers it, queues the envelope and
// waits at most the engine's request time-out (15 s) for the server's envelope with the
// same nonce:
//
//   auto request = proto::request_envelope("FETCH_PINNED", payload);
//   std::string id = *request.nonce;
//   auto reply = co_await request_reply(engine, server_id, std::move(id), std::move(request));
//
// Failures, each Disconnected unless said otherwise: "Server is not connected", "Server
// has no active WebSocket", "WebSocket session is closed", "Connection closed before reply
// arrived"; Timeout "Timed out waiting for server reply ({request id})"; a server ERROR
// reply as the error its code maps to; and the reason with which the session's waiting
// requests were failed ("Reconnecting", "Disconnected", "WebSocket disconnected", or the
// server's reason when the session ended for good).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/engine/engine.hpp"
#include "core/engine/runtime.hpp"
#include "core/engine/session.hpp"
#include "core/model/error.hpp"
#include "proto/envelope.hpp"

namespace korvel::core {

struct ActiveSession {
  std::shared_ptr<SessionHandle> handle;
  std::shared_ptr<PendingRequests> pending;
};

// The session of a Connected server.
CoreResult<ActiveSession> active_session_handle(const Engine& engine, std::string_view server_id);

// Queues the command without waiting; Disconnected "WebSocket session is closed" when the
// task has ended (the command is dropped).
CoreResult<void> send_session_command(const SessionHandle& handle, SessionCommand command);

// Sends Shutdown (a closed channel is ignored), then aborts the task if it is still there.
void shutdown_session(SessionHandle& handle);

// A fire-and-forget envelope (op and d, no request id registered) queued on the server's
// Connected session: the steps shared by every client operation.
CoreResult<void> queue_notice(const Engine& engine, std::string_view server_id,
                              std::string_view op_name, boost::json::object payload);

// Ends every waiting request with Disconnected `reason`; the table is empty afterwards.
void fail_pending_requests(PendingRequests& pending, std::string_view reason);

// Completes the request waiting for `nonce`, if there is one (a request that has stopped
// waiting is skipped); false when none waits.
bool complete_pending_request(PendingRequests& pending, std::string_view nonce,
                              CoreResult<proto::Envelope> outcome);

// Applies a session task's report. Called by the task on its own thread; a report of a
// generation that the server's record no longer carries changes nothing. Envelopes marked
// `more_ready` wait in the sink for the last one of their batch and are then applied
// together (dispatch_server_envelopes); any other report applies a waiting batch first.
void handle_session_event(const SessionEventSink& sink, SessionEvent event);

Task<CoreResult<proto::Envelope>> request_reply(std::shared_ptr<Engine> engine,
                                                std::string server_id, std::string request_id,
                                                proto::Envelope envelope);

// A request with a new id and neither payload nor seq: the frame holds op and nonce only.
Task<CoreResult<proto::Envelope>> request_with_new_id(std::shared_ptr<Engine> engine,
                                                      std::string server_id, std::string op);

// Starts a session task for the server; called with the receiving end of the new session's
// command channel and its sink, after the sessions lock is released (the task may run and
// report at once), and gives the task's handle (an empty one for a task that cannot be
// aborted).
using SessionStarter =
    std::move_only_function<TaskHandle(UnboundedReceiver<SessionCommand>, SessionEventSink)>;

// Binds a new session task to the server: takes a new generation, creates the server's
// record when it has none (putting `stored_snapshot` in when the record holds no snapshot),
// fails the waiting requests with "Reconnecting" and stores the new session's handle; then
// starts the task through `start` outside the lock and attaches it to that handle (aborting
// it when the session was shut down meanwhile), and shuts the replaced session down. The
// record's state is left to the task's reports.
void install_session(const std::shared_ptr<Engine>& engine, std::string_view server_id,
                     std::optional<ServerSnapshot> stored_snapshot, SessionStarter start);

}  // namespace korvel::core
