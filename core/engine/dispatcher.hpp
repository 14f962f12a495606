#pragma once

// Applies one envelope that a server sent over its WebSocket to the engine.

#include <cstdint>
#include <string_view>

#include "core/engine/engine.hpp"
#include "proto/envelope.hpp"

namespace korvel::core {

// Drops the envelope when the server has no record or the record's generation is not
// `generation`. An ERROR goes to the request waiting for its nonce as the error its code
// maps to, or, when none waits, to the listeners as ServerError. Any other envelope that
// carries a nonce completes the request waiting for it.
void dispatch_server_envelope(Engine& engine, std::string_view server_id, std::uint64_t generation,
                              proto::Envelope envelope);

}  // namespace korvel::core
