/*
 * A save travels in two steps: a change marks the session's pending_save and requests a write, and
 * the writer later calls take() to fetch the state and clear the mark. The mark is read and
 * changed under the sessions lock. The writer is called only after that lock is released, because
 * a flush can run take(), which locks it again.
 */
#include "core/engine/snapshot_saves.hpp"

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/engine/diagnostics.hpp"

namespace korvel::core {

namespace {

// What the writer takes from a session when its save comes due. It refers to the engine
// without owning it: the engine writes every pending save before it goes (~Engine).
class SessionSnapshotSource final : public SnapshotSource {
 public:
  SessionSnapshotSource(Engine& engine, std::string_view server_id)
      : engine_(engine), server_id_(server_id) {}

  std::shared_ptr<const ServerSnapshot> take() override {
    std::unique_lock lock(engine_.sessions.lock);
    const auto it = engine_.sessions.map.find(server_id_);
    if (it == engine_.sessions.map.end()) return nullptr;
    ServerSession& session = it->second;
    PendingSave& pending = session.pending_save;
    std::shared_ptr<const ServerSnapshot> out;
    switch (pending.state) {
      case PendingSave::State::None:
        break;
      case PendingSave::State::Latest:
        // The handle makes a change during the write copy the snapshot first, so the state being
        // written stays as taken.
        if (session.snapshot) out = session.snapshot.share().pointer();
        break;
      case PendingSave::State::Kept:
        if (pending.kept) out = pending.kept->pointer();
        break;
    }
    // Cleared under the same lock as the read: a change noted later finds None and requests a save
    // of its own.
    pending = PendingSave{};
    return out;
  }

  void failed(const CoreError& error) override {
    report_warning(kStoreDiagnosticTarget,
                   fmt::format("save_snapshot failed: {}", error.message()));
  }

 private:
  Engine& engine_;
  const std::string server_id_;
};

}  // namespace

void save_snapshot_behind(Engine& engine, std::string_view server_id, SnapshotWriter::When when,
                          std::optional<SharedSnapshot> exact) {
  bool request = when == SnapshotWriter::When::Now;
  {
    std::unique_lock lock(engine.sessions.lock);
    const auto it = engine.sessions.map.find(server_id);
    if (it == engine.sessions.map.end() || !it->second.snapshot) return;
    PendingSave& pending = it->second.pending_save;
    // A save already pending takes the latest state when it is written.
    if (pending.state == PendingSave::State::None) request = true;
    // A later change without exact turns Kept back into Latest and drops the older handle.
    pending.state = exact ? PendingSave::State::Kept : PendingSave::State::Latest;
    pending.kept = std::move(exact);
  }
  if (request && engine.storage.snapshot_writer) {
    engine.storage.snapshot_writer->request(
        server_id, std::make_shared<SessionSnapshotSource>(engine, server_id), when);
    if (when == SnapshotWriter::When::Now) engine.storage.snapshot_writer->flush(server_id);
  }
}

// Holding the handle makes the next edit copy the snapshot, so the save keeps the state before it.
// Once Kept is set this does nothing: of three unsaved changes in a row, only the first takes a
// handle.
void keep_pending_save(ServerSession& session) {
  if (session.pending_save.state == PendingSave::State::Latest && session.snapshot) {
    session.pending_save.kept = session.snapshot.share();
    session.pending_save.state = PendingSave::State::Kept;
  }
}

void flush_snapshot_save(Engine& engine, std::string_view server_id) {
  if (engine.storage.snapshot_writer) engine.storage.snapshot_writer->flush(server_id);
}

}  // namespace korvel::core
