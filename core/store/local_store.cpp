/*
 * Opens the database behind a connection pool and assembles the store around it. Directories and
 * the database file come first, then the pool with its opener and customizer, then the schema on
 * one checked-out connection, and last the snapshot writer. Each step returns its error at once,
 * so a store is handed out only after the schema has run. The store and the writer's callback
 * share ownership of the pool.
 */
#include "core/store/local_store.hpp"

#include "core/store/directories.hpp"
#include "core/store/writes.hpp"

namespace korvel::core {

namespace fs = std::filesystem;

namespace {

// Run on every open. SQLite keeps each CREATE text in the file's schema as written, so the
// layout inside these statements is part of the stored file and must not be reformatted.
// clang-format off
constexpr const char* kSchema =
    "PRAGMA journal_mode = WAL;\n"
    "                 PRAGMA synchronous = NORMAL;\n"
    "                 PRAGMA foreign_keys = ON;\n"
    "\n"
    "                 CREATE TABLE IF NOT EXISTS saved_servers (\n"
    "                     id TEXT PRIMARY KEY NOT NULL,\n"
    "                     address TEXT NOT NULL,\n"
    "                     name TEXT NOT NULL,\n"
    "                     icon_url TEXT NULL,\n"
    "                     banner_url TEXT NULL,\n"
    "                     sort_order INTEGER NOT NULL DEFAULT 0,\n"
    "                     created_at TEXT NOT NULL\n"
    "                 );\n"
    "                 CREATE UNIQUE INDEX IF NOT EXISTS idx_saved_servers_address\n"
    "                     ON saved_servers(address);\n"
    "\n"
    "                 CREATE TABLE IF NOT EXISTS server_snapshots (\n"
    "                     server_id TEXT PRIMARY KEY NOT NULL REFERENCES saved_servers(id) ON DELETE CASCADE,\n"
    "                     snapshot_json TEXT NOT NULL,\n"
    "                     updated_at TEXT NOT NULL\n"
    "                 );\n"
    "\n"
    "                 CREATE TABLE IF NOT EXISTS cached_messages (\n"
    "                     server_id TEXT NOT NULL REFERENCES saved_servers(id) ON DELETE CASCADE,\n"
    "                     channel_id TEXT NOT NULL,\n"
    "                     message_id TEXT NOT NULL,\n"
    "                     created_at TEXT NOT NULL,\n"
    "                     payload_json TEXT NOT NULL,\n"
    "                     PRIMARY KEY (server_id, message_id)\n"
    "                 );\n"
    "                 CREATE INDEX IF NOT EXISTS idx_cached_messages_channel_time\n"
    "                     ON cached_messages(server_id, channel_id, created_at DESC, message_id DESC);\n"
    "\n"
    "                 CREATE TABLE IF NOT EXISTS media_cache (\n"
    "                     cache_key TEXT PRIMARY KEY NOT NULL,\n"
    "                     local_path TEXT NOT NULL,\n"
    "                     content_type TEXT NOT NULL,\n"
    "                     size_bytes INTEGER NOT NULL,\n"
    "                     last_accessed_ms INTEGER NOT NULL\n"
    "                 );\n"
    "                 CREATE INDEX IF NOT EXISTS idx_media_cache_lru\n"
    "                     ON media_cache(last_accessed_ms ASC);";
// clang-format on

constexpr const char* kConnectionSetup =
    "PRAGMA synchronous = NORMAL;\n"
    "             PRAGMA busy_timeout = 5000;\n"
    "             PRAGMA foreign_keys = ON;";

}  // namespace

// These settings belong to a connection and are not saved in the file, so running them once with
// the schema would cover a single connection. WAL mode, in contrast, is recorded in the database
// file and is set only there. The checkpointer is attached last, so a connection whose settings
// failed never gets it.
CoreResult<void> SqliteCustomizer::on_acquire(sqlite::Connection& connection) const {
  if (auto set = connection.execute_batch(kConnectionSetup); !set) return set;
  if (checkpointer_) checkpointer_->attach(connection.handle());
  return {};
}

void SqliteCustomizer::on_release(sqlite::Connection& connection) const {
  // The same test as in on_acquire, so without a checkpointer neither call is made.
  if (checkpointer_) WalCheckpointer::detach(connection.handle());
}

CoreResult<LocalStore> open_storage(const fs::path& database_path, const fs::path& media_dir,
                                    std::int64_t media_cache_limit) {
  // The fourth argument selects the longer overload, whose fifth parameter has a default; with
  // three arguments this function would call itself.
  return open_storage(database_path, media_dir, media_cache_limit, PoolSettings{});
}

CoreResult<LocalStore> open_storage(const fs::path& database_path, const fs::path& media_dir,
                                    std::int64_t media_cache_limit, PoolSettings settings,
                                    SnapshotWriterSettings snapshot_writes) {
  // A bare file name such as "store.db" has an empty parent path and lives in the current
  // directory, so there is nothing to create.
  if (const auto parent = database_path.parent_path(); !parent.empty()) {
    if (auto made = ensure_directory(parent); !made) return std::unexpected(made.error());
  }
  if (auto made = ensure_directory(media_dir); !made) return std::unexpected(made.error());
  // SQLite would create the file readable by everyone (its journal files take the file's
  // mode); a file that exists keeps its mode.
  (void)create_private_file(database_path);

  // The opener holds its own copy of the path text and does not depend on how long the caller's
  // path lives. The file is created above, before the pool can open it, because SQLite's own
  // creation would choose the mode.
  auto opener = [path = database_path.string()] { return sqlite::Connection::open(path); };
  auto pool = ConnectionPool::create(
      std::move(opener),
      std::make_shared<SqliteCustomizer>(std::make_shared<WalCheckpointer>(database_path.string())),
      std::move(settings));
  if (!pool) return std::unexpected(pool.error());
  {
    // The inner block ends this checkout before the store is built, so the schema run does not
    // occupy a pooled connection any longer.
    auto connection = (*pool)->get();
    if (!connection) return std::unexpected(connection.error());
    // IF NOT EXISTS lets this run on a file that already has the tables; it does not alter a table
    // whose columns differ. The batch has no surrounding transaction, since the journal mode
    // cannot be switched to WAL inside one. It stops at the first failing statement, and what ran
    // before stays in the file for the next open to complete.
    if (auto created = (*connection)->execute_batch(kSchema); !created) {
      return std::unexpected(created.error());
    }
  }
  // The callback captures a shared pointer to the pool, not a reference to the local variable, so
  // the pool lives as long as the callback does.
  auto writer = std::make_shared<SnapshotWriter>(
      [pool = *pool](const ServerSnapshot& snapshot) {
        return store_writes::write_snapshot(*pool, snapshot);
      },
      std::move(snapshot_writes));
  // The pool pointer may be moved only now: the writer's callback took its copy above, and an
  // earlier move would have left it null.
  return LocalStore{media_dir, std::move(*pool), media_cache_limit, std::move(writer)};
}

}  // namespace korvel::core
