#pragma once

// How a server's snapshot reaches the store: written behind its changes by the store's
// SnapshotWriter, at most once per 500 ms while changes keep coming, and at once on
// disconnect, on removal and at shutdown.
//
// A save writes exactly what the last saved change left, as saving after every change did:
// the session notes (in `pending_save`) whether its snapshot as it stands is that state, or
// keeps the handle of that state when a change that is not saved (the last message id of a
// channel) comes after it. The writer takes the state to write from the session when the
// save comes due, so a burst of changes costs one write and no copy.

#include <optional>
#include <string_view>

#include "core/engine/engine.hpp"
#include "core/store/snapshot_writer.hpp"

namespace korvel::core {

// Notes a saved change of the server's snapshot and asks the writer for a save: paced, or
// at once (a whole new server state), which writes it on the calling thread before it
// returns. The save writes the snapshot as it stands when it comes due, or `exact` when
// given (until a later saved change). Nothing for a server without a snapshot. Called with
// no engine lock held.
void save_snapshot_behind(Engine& engine, std::string_view server_id,
                          SnapshotWriter::When when = SnapshotWriter::When::Paced,
                          std::optional<SharedSnapshot> exact = std::nullopt);

// To be called before a change of the session's snapshot that is not saved, under the
// sessions write lock: keeps the state a pending save must write.
void keep_pending_save(ServerSession& session);

// Writes the server's pending save now. Called with no engine lock held.
void flush_snapshot_save(Engine& engine, std::string_view server_id);

}  // namespace korvel::core
