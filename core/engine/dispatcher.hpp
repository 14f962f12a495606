#pragma once

// Applies one envelope that a server sent over its WebSocket to the engine: the only place
// where server events reach the session state and the local store.

#include <cstdint>
#include <string_view>
#include <vector>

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
// server shows no state. A local-store call that fails is reported as a warning under
// kStoreDiagnosticTarget, and the envelope applies all the same.
//
// The changed snapshot is saved behind (snapshot_saves.hpp): at most once per 500 ms while
// changes keep coming, a whole new server state at once.
void dispatch_server_envelope(Engine& engine, std::string_view server_id, std::uint64_t generation,
                              proto::Envelope envelope);

// Several envelopes that arrived together, applied as one batch: the local-store calls of
// all of them in one transaction (one commit instead of one per envelope), then the state
// change, envelopes, events, save and reply of each in arrival order, exactly as one
// dispatch after the other would make them. When the transaction fails, its calls are made
// again one by one.
void dispatch_server_envelopes(Engine& engine, std::string_view server_id, std::uint64_t generation,
                               std::vector<proto::Envelope> envelopes);

}  // namespace korvel::core
