#pragma once

// Applies one envelope that a server sent over its WebSocket to the engine: the only place
// where server events reach the session state and the local store.

#include <cstdint>
#include <string_view>

#include "core/engine/engine.hpp"
#include "proto/envelope.hpp"

namespace korvel::core {

// Runs to its end on the session task that received the envelope: it never waits for the
// network, its local-store calls block, and listeners are called synchronously.
//
// Drops the envelope when the server has no record or the record's generation is not
// `generation`. An ERROR goes to the request waiting for its nonce as the error its code
// maps to, or, when none waits, to the listeners as ServerError. Every other op is applied
// (store first, then the session state under the sessions write lock); then the changed
// snapshot is saved, the SUBSCRIBE and MARK_READ envelopes the event calls for are queued
// on the session, the events are reported in order, and last a request waiting for the
// envelope's nonce receives the envelope. An op that is not a server event changes
// nothing; a payload that does not read makes its op do nothing, except a SERVER_STATE,
// which is reported as ServerError "INVALID_SERVER_STATE" so that the user learns why the
// server shows no state.
void dispatch_server_envelope(Engine& engine, std::string_view server_id, std::uint64_t generation,
                              proto::Envelope envelope);

}  // namespace korvel::core
