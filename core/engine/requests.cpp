#include "core/engine/requests.hpp"

#include <fmt/format.h>

#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "core/engine/dispatcher.hpp"
#include "proto/ops.hpp"
#include "proto/requests.hpp"

namespace korvel::core {

namespace {

// Removes the entry of `request_id` if it is still the one with `serial`: a newer waiter of
// the same id keeps its place.
void forget_waiter(PendingRequests& pending, const std::string& request_id, std::uint64_t serial) {
  std::lock_guard lock(pending.mutex);
  const auto it = pending.waiting.find(request_id);
  if (it != pending.waiting.end() && it->second.serial == serial) pending.waiting.erase(it);
}

// Forgets one waiter when its request_reply frame goes, whatever way it goes.
class WaiterGuard {
 public:
  WaiterGuard(PendingRequests& pending_in, const std::string& request_id_in,
              std::uint64_t serial_in)
      : pending_(pending_in), request_id_(request_id_in), serial_(serial_in) {}
  WaiterGuard(const WaiterGuard&) = delete;
  WaiterGuard& operator=(const WaiterGuard&) = delete;
  ~WaiterGuard() { forget_waiter(pending_, request_id_, serial_); }

 private:
  PendingRequests& pending_;
  const std::string& request_id_;
  std::uint64_t serial_;
};

}  // namespace

CoreResult<ActiveSession> active_session_handle(const Engine& engine, std::string_view server_id) {
  std::shared_lock lock(engine.sessions.lock);
  const auto it = engine.sessions.map.find(server_id);
  if (it == engine.sessions.map.end() || it->second.state != ConnectionState::Connected) {
    return std::unexpected(CoreError::disconnected("Server is not connected"));
  }
  if (!it->second.handle) {
    return std::unexpected(CoreError::disconnected("Server has no active WebSocket"));
  }
  return ActiveSession{it->second.handle, it->second.pending};
}

CoreResult<void> send_session_command(const SessionHandle& handle, SessionCommand command) {
  if (!handle.commands.send(std::move(command))) {
    return std::unexpected(CoreError::disconnected("WebSocket session is closed"));
  }
  return {};
}

void shutdown_session(SessionHandle& handle) {
  (void)handle.commands.send(SessionCommand{SessionCommand::Shutdown{}});
  std::optional<TaskHandle> task;
  {
    std::lock_guard lock(handle.task_mutex);
    task.swap(handle.task);
  }
  if (task) task->abort();
}

CoreResult<void> queue_notice(const Engine& engine, std::string_view server_id,
                              std::string_view op_name, boost::json::object payload) {
  auto active = active_session_handle(engine, server_id);
  if (!active) return std::unexpected(active.error());
  active->pending.reset();
  SessionCommand command{SessionCommand::Send{proto::notice_envelope(op_name, std::move(payload))}};
  return send_session_command(*active->handle, std::move(command));
}

void fail_pending_requests(PendingRequests& pending, std::string_view reason) {
  std::unordered_map<std::string, PendingRequests::Waiter> taken;
  {
    std::lock_guard lock(pending.mutex);
    taken.swap(pending.waiting);
  }
  for (auto& [id, waiter] : taken) {
    // A waiter that has gone makes send fail; it is skipped.
    (void)waiter.slot.send(std::unexpected(CoreError::disconnected(std::string(reason))));
  }
}

bool complete_pending_request(PendingRequests& pending, std::string_view nonce,
                              CoreResult<proto::Envelope> outcome) {
  std::lock_guard lock(pending.mutex);
  const auto it = pending.waiting.find(std::string(nonce));
  if (it == pending.waiting.end()) return false;
  auto waiter = std::move(it->second);
  pending.waiting.erase(it);
  (void)waiter.slot.send(std::move(outcome));
  return true;
}

void handle_session_event(const SessionEventSink& sink, SessionEvent event) {
  // The envelopes of a batch wait for its last one; any other report ends a batch too.
  std::vector<proto::Envelope> batch;
  if (sink.arriving && !sink.arriving->empty()) batch.swap(*sink.arriving);
  if (auto* received = std::get_if<SessionEvent::Envelope>(&event.value)) {
    if (received->more_ready && sink.arriving) {
      batch.push_back(std::move(received->envelope));
      sink.arriving->swap(batch);
      return;
    }
  }

  const auto engine = sink.engine.lock();
  if (!engine) return;
  if (!batch.empty()) {
    if (auto* received = std::get_if<SessionEvent::Envelope>(&event.value)) {
      batch.push_back(std::move(received->envelope));
      dispatch_server_envelopes(*engine, sink.server_id, sink.generation, std::move(batch));
      return;
    }
    dispatch_server_envelopes(*engine, sink.server_id, sink.generation, std::move(batch));
  }

  if (auto* change = std::get_if<SessionEvent::ConnectionState>(&event.value)) {
    bool changed = false;
    {
      std::unique_lock lock(engine->sessions.lock);
      const auto it = engine->sessions.map.find(sink.server_id);
      if (it == engine->sessions.map.end() || it->second.generation != sink.generation) return;
      changed = it->second.announced != change->state;
      it->second.set_state(change->state);
    }
    if (changed) {
      broadcast_engine_event(*engine, EngineEvent{engine_event::ConnectionStateChanged{
                                          sink.server_id, change->state}});
    }
    return;
  }

  if (auto* received = std::get_if<SessionEvent::Envelope>(&event.value)) {
    dispatch_server_envelope(*engine, sink.server_id, sink.generation,
                             std::move(received->envelope));
    return;
  }

  if (auto* ended = std::get_if<SessionEvent::Error>(&event.value)) {
    std::shared_ptr<PendingRequests> pending;
    {
      std::unique_lock lock(engine->sessions.lock);
      const auto it = engine->sessions.map.find(sink.server_id);
      if (it == engine->sessions.map.end() || it->second.generation != sink.generation) return;
      it->second.set_state(ConnectionState::Disconnected);
      // The reporting task ends by itself; its handle is dropped without aborting it.
      it->second.handle.reset();
      pending = it->second.pending;
    }
    fail_pending_requests(*pending, ended->message);
    broadcast_engine_event(*engine,
                           EngineEvent{engine_event::SessionError{sink.server_id, ended->message}});
    return;
  }

  // Disconnected: one connection run has ended.
  std::shared_ptr<PendingRequests> pending;
  {
    std::shared_lock lock(engine->sessions.lock);
    const auto it = engine->sessions.map.find(sink.server_id);
    if (it == engine->sessions.map.end() || it->second.generation != sink.generation) return;
    pending = it->second.pending;
  }
  fail_pending_requests(*pending, "WebSocket disconnected");
}

Task<CoreResult<proto::Envelope>> request_reply(std::shared_ptr<Engine> engine,
                                                std::string server_id, std::string request_id,
                                                proto::Envelope envelope) {
  auto active = active_session_handle(*engine, server_id);
  if (!active) co_return std::unexpected(active.error());

  auto [slot, reply] = oneshot_channel<CoreResult<proto::Envelope>>();
  std::uint64_t serial = 0;
  {
    std::lock_guard lock(active->pending->mutex);
    serial = active->pending->next_serial++;
    // A waiter with the same id is replaced; dropping its slot tells it the connection
    // closed before its reply arrived.
    active->pending->waiting.insert_or_assign(request_id,
                                              PendingRequests::Waiter{serial, std::move(slot)});
  }

  // However the wait ends (a reply, the time-out, a failed send, or the awaiting task being
  // aborted or dropped), this waiter's entry leaves the table: an abandoned request must not
  // stay in it for the rest of the session.
  const WaiterGuard guard(*active->pending, request_id, serial);

  SessionCommand command{SessionCommand::Send{std::move(envelope)}};
  if (auto sent = send_session_command(*active->handle, std::move(command)); !sent) {
    co_return std::unexpected(sent.error());
  }

  const auto deadline =
      deadline_after(std::chrono::steady_clock::now(), engine->config.request_timeout);
  auto outcome = co_await reply.receive_until(deadline);
  if (outcome) co_return std::move(*outcome);
  if (outcome.error() == RecvError::Closed) {
    co_return std::unexpected(CoreError::disconnected("Connection closed before reply arrived"));
  }
  co_return std::unexpected(
      CoreError::timeout(fmt::format("Timed out waiting for server reply ({})", request_id)));
}

Task<CoreResult<proto::Envelope>> request_with_new_id(std::shared_ptr<Engine> engine,
                                                      std::string server_id, std::string op) {
  std::string request_id = proto::new_nonce();
  proto::Envelope envelope = proto::envelope_new(op, request_id);
  co_return co_await request_reply(std::move(engine), std::move(server_id), std::move(request_id),
                                   std::move(envelope));
}

void install_session(const std::shared_ptr<Engine>& engine, std::string_view server_id,
                     std::optional<ServerSnapshot> stored_snapshot, SessionStarter start) {
  const std::uint64_t generation = engine->next_generation.fetch_add(1);
  auto [commands, receiver] = unbounded_channel<SessionCommand>();
  // The handle goes into the record before the task exists; the task is attached to it once
  // started. Commands queued meanwhile wait in the channel.
  const auto handle = std::make_shared<SessionHandle>(std::move(commands), TaskHandle{});
  std::shared_ptr<SessionHandle> replaced;
  {
    std::unique_lock lock(engine->sessions.lock);
    auto& record = engine->sessions.map.try_emplace(std::string(server_id)).first->second;
    if (!record.snapshot) record.snapshot = std::move(stored_snapshot);
    record.generation = generation;
    fail_pending_requests(*record.pending, "Reconnecting");
    replaced = std::exchange(record.handle, handle);
  }
  // Started only now that the lock is released: on one of the run time's workers the task
  // runs at once, up to its first wait, and its first report takes the sessions lock.
  SessionEventSink sink{std::string(server_id), engine, generation};
  TaskHandle task = start(std::move(receiver), std::move(sink));
  bool attached = false;
  {
    std::lock_guard lock(handle->task_mutex);
    // No task slot left means the session was shut down (replaced or disconnected) before
    // its task was attached.
    if (handle->task) {
      handle->task = std::move(task);
      attached = true;
    }
  }
  if (!attached) task.abort();
  if (replaced) shutdown_session(*replaced);
}

}  // namespace korvel::core
