// Server snapshots: the last known state of each saved server, one row each.

#include "core/store/clock.hpp"
#include "core/store/local_store.hpp"
#include "core/store/writes.hpp"

namespace korvel::core {

namespace {

constexpr const char* kSnapshotRead =
    "SELECT snapshot_json FROM server_snapshots WHERE server_id = ?1";
constexpr const char* kSnapshotWrite =
    "INSERT INTO server_snapshots(server_id, snapshot_json, updated_at)\n"
    "             VALUES(?1, ?2, ?3)\n"
    "             ON CONFLICT(server_id) DO UPDATE SET\n"
    "                 snapshot_json = excluded.snapshot_json,\n"
    "                 updated_at = excluded.updated_at";

SnapshotLoad unreadable(CoreError error) {
  return SnapshotLoad{SnapshotLoad::Status::Unreadable, std::nullopt, std::move(error)};
}

}  // namespace

namespace store_writes {

CoreResult<void> write_snapshot(ConnectionPool& pool, const ServerSnapshot& snapshot) {
  // The stored form always says Disconnected; the caller's snapshot is left as it is.
  auto json = write_server_snapshot(snapshot);
  if (!json) return std::unexpected(json.error());
  auto connection = pool.get();
  if (!connection) return std::unexpected(connection.error());
  auto written = (*connection)->execute(kSnapshotWrite, snapshot.server_id, *json, now_rfc3339());
  if (!written) return std::unexpected(written.error());
  return {};
}

}  // namespace store_writes

CoreResult<SnapshotLoad> LocalStore::load_snapshot(std::string_view server_id) const {
  if (snapshot_writer) snapshot_writer->flush(server_id);
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->prepare(kSnapshotRead);
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind(server_id); !bound) return std::unexpected(bound.error());
  auto row = statement->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return SnapshotLoad{};
  // A stored value that is not text, or text that is not a snapshot, stays where it is until
  // the next save replaces it; the caller learns that it cannot be used.
  auto text = statement->text(0);
  if (!text) return unreadable(std::move(text.error()));
  auto snapshot = read_server_snapshot(*text);
  if (!snapshot) return unreadable(std::move(snapshot.error()));
  return SnapshotLoad{SnapshotLoad::Status::Found, std::move(*snapshot), std::nullopt};
}

CoreResult<void> LocalStore::save_snapshot(const ServerSnapshot& snapshot) const {
  if (snapshot_writer) snapshot_writer->flush(snapshot.server_id);
  return store_writes::write_snapshot(*pool, snapshot);
}

}  // namespace korvel::core
