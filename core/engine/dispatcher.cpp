#include "core/engine/dispatcher.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/engine/reply_reading.hpp"
#include "core/engine/requests.hpp"
#include "proto/events.hpp"
#include "proto/ops.hpp"

namespace korvel::core {

void dispatch_server_envelope(Engine& engine, std::string_view server_id, std::uint64_t generation,
                              proto::Envelope envelope) {
  std::shared_ptr<PendingRequests> pending;
  {
    std::shared_lock lock(engine.sessions.lock);
    const auto it = engine.sessions.map.find(server_id);
    if (it == engine.sessions.map.end() || it->second.generation != generation) return;
    pending = it->second.pending;
  }

  if (envelope.op == proto::op::kError) {
    proto::ErrorPayload error = proto::error_payload_or_default(envelope);
    if (envelope.nonce) {
      std::lock_guard lock(pending->mutex);
      const auto it = pending->waiting.find(*envelope.nonce);
      if (it != pending->waiting.end()) {
        auto waiter = std::move(it->second);
        pending->waiting.erase(it);
        (void)waiter.slot.send(
            std::unexpected(map_server_error_code(error.code, std::move(error.message))));
        return;
      }
    }
    broadcast_engine_event(
        engine, EngineEvent{engine_event::ServerError{std::string(server_id), std::move(error.code),
                                                      std::move(error.message)}});
    return;
  }

  // A reply is applied like any server event first and only then handed to its waiter.
  if (envelope.nonce) {
    const std::string nonce = *envelope.nonce;
    complete_pending_request(*pending, nonce, std::move(envelope));
  }
}

}  // namespace korvel::core
