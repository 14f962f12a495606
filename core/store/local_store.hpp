#pragma once

// The local store: saved servers, the last snapshot of each server, the newest messages of
// each channel and the media-cache index in one SQLite database, the cached media files in
// one directory. Every operation is a blocking call on the caller's thread that checks out
// one pooled connection for its duration; a StoreBatch makes the cache writes of several
// server events on one connection in one transaction. The engine's snapshot saves go
// through the store's SnapshotWriter, written behind the changes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/error.hpp"
#include "core/model/message.hpp"
#include "core/model/snapshot.hpp"
#include "core/store/media_cache.hpp"
#include "core/store/pool.hpp"
#include "core/store/saved_servers.hpp"
#include "core/store/snapshot_writer.hpp"
#include "core/store/wal_checkpointer.hpp"

namespace korvel::core {

// The per-connection settings: synchronous NORMAL, a 5000 ms busy time-out, foreign keys;
// with a checkpointer, the log's checkpoints are left to it.
class SqliteCustomizer final : public ConnectionCustomizer {
 public:
  SqliteCustomizer() = default;
  explicit SqliteCustomizer(std::shared_ptr<WalCheckpointer> checkpointer)
      : checkpointer_(std::move(checkpointer)) {}
  CoreResult<void> on_acquire(sqlite::Connection& connection) const override;
  void on_release(sqlite::Connection& connection) const override;
  std::string_view name() const override { return "SqliteCustomizer"; }

 private:
  std::shared_ptr<WalCheckpointer> checkpointer_;
};

// What a read of a server's stored snapshot found. A stored text that cannot be read is
// reported apart from a failing database, so that the caller can treat it as no snapshot:
// the next save replaces it.
struct SnapshotLoad {
  enum class Status : std::uint8_t { Missing, Unreadable, Found };

  Status status = Status::Missing;
  std::optional<ServerSnapshot> snapshot;  // when Found
  std::optional<CoreError> error;          // when Unreadable: the reader's Storage error
};

// At most this many messages per channel are kept when a page is stored.
inline constexpr std::int64_t kCachedMessagesPerChannel = 500;

class StoreBatch;

struct LocalStore {
  std::filesystem::path media_dir;
  std::shared_ptr<ConnectionPool> pool;
  std::int64_t media_cache_limit = 0;
  // Every snapshot save that is written behind goes through it; the reads and the direct
  // writes below flush the server's pending save first.
  std::shared_ptr<SnapshotWriter> snapshot_writer;

  // Saved servers.
  CoreResult<SavedServer> insert_saved_server(std::string_view address,
                                              std::string_view name) const;
  CoreResult<std::optional<SavedServer>> get_saved_server(std::string_view id) const;
  CoreResult<std::optional<SavedServer>> get_saved_server_by_address(
      std::string_view address) const;
  CoreResult<std::vector<SavedServer>> list_saved_servers() const;
  // NotFound "Server not found: {id}" when no row has the id.
  CoreResult<SavedServer> rename_saved_server(std::string_view id, std::string_view name) const;
  // Takes the server's snapshot (a pending save of it is dropped) and cached messages with it.
  CoreResult<void> delete_saved_server(std::string_view id) const;
  CoreResult<void> update_server_banner(std::string_view id,
                                        std::optional<std::string_view> banner_url) const;
  // An absent name keeps the stored one; absent URLs are stored as absent.
  CoreResult<void> update_saved_server_info(std::string_view id,
                                            std::optional<std::string_view> name,
                                            std::optional<std::string_view> icon_url,
                                            std::optional<std::string_view> banner_url) const;

  // Snapshots. A saved snapshot always reads back as Disconnected. Both write the server's
  // pending save first, so a read sees the latest snapshot asked for and a direct write is
  // the last word.
  CoreResult<SnapshotLoad> load_snapshot(std::string_view server_id) const;
  CoreResult<void> save_snapshot(const ServerSnapshot& snapshot) const;

  // The message cache. Messages are ordered by timestamp text, then by id text.
  CoreResult<void> upsert_cached_message(std::string_view server_id, const Message& message) const;
  // One transaction: all messages written, then every channel they touched trimmed to its
  // newest 500. Nothing of a failed batch remains.
  CoreResult<void> store_message_batch(std::string_view server_id,
                                       std::span<const Message> messages) const;
  // The channel the message was cached under, or none when it was not cached.
  CoreResult<std::optional<std::string>> delete_cached_message(std::string_view server_id,
                                                               std::string_view message_id) const;
  CoreResult<std::optional<std::string>> latest_cached_message_id(
      std::string_view server_id, std::string_view channel_id) const;
  CoreResult<std::optional<Message>> get_cached_message(std::string_view server_id,
                                                        std::string_view message_id) const;
  CoreResult<std::optional<Message>> set_cached_message_pinned(std::string_view server_id,
                                                               std::string_view message_id,
                                                               bool pinned) const;
  // The newest `limit` messages (at least 1, at most 500), oldest first. A stored row that
  // cannot be read is left out and deleted, so one damaged row does not hide the channel.
  CoreResult<std::vector<Message>> query_cached_messages(std::string_view server_id,
                                                         std::string_view channel_id,
                                                         std::uint32_t limit) const;
  CoreResult<std::optional<Message>> update_cached_reactions(std::string_view server_id,
                                                             std::string_view message_id,
                                                             std::string_view user_id,
                                                             std::string_view emoji,
                                                             bool added) const;
  CoreResult<void> delete_channel_messages(std::string_view server_id,
                                           std::string_view channel_id) const;

  // The media cache. Keys are `media_cache_key` values; any other key is refused. A hit
  // is a regular file of the media folder itself (not a link, whatever it points to);
  // anything else is a miss that drops the row.
  CoreResult<std::optional<MediaCacheEntry>> media_cache_get(std::string_view key) const;
  CoreResult<MediaCacheEntry> media_cache_put(std::string_view key, std::string_view content_type,
                                              std::span<const std::uint8_t> bytes) const;
  CoreResult<void> media_cache_clear() const;

  // Checks out a connection and begins the transaction of a batch.
  CoreResult<StoreBatch> begin_batch() const;
};

// The cache writes of several server events on one connection inside one transaction, so
// that they cost one commit. Each write gives what the operation of the same name gives
// alone and fails alone: a page of messages inside a savepoint of its own, the others as a
// single statement. A batch dropped without a commit is rolled back.
class StoreBatch {
 public:
  StoreBatch(StoreBatch&& other) noexcept
      : connection_(std::move(other.connection_)), open_(std::exchange(other.open_, false)) {}
  StoreBatch& operator=(StoreBatch&&) = delete;
  StoreBatch(const StoreBatch&) = delete;
  StoreBatch& operator=(const StoreBatch&) = delete;
  ~StoreBatch();

  CoreResult<void> upsert_cached_message(std::string_view server_id, const Message& message);
  CoreResult<void> store_message_batch(std::string_view server_id,
                                       std::span<const Message> messages);
  CoreResult<std::optional<std::string>> delete_cached_message(std::string_view server_id,
                                                               std::string_view message_id);
  CoreResult<std::optional<Message>> set_cached_message_pinned(std::string_view server_id,
                                                               std::string_view message_id,
                                                               bool pinned);
  CoreResult<std::optional<Message>> update_cached_reactions(std::string_view server_id,
                                                             std::string_view message_id,
                                                             std::string_view user_id,
                                                             std::string_view emoji, bool added);
  CoreResult<void> delete_channel_messages(std::string_view server_id, std::string_view channel_id);
  CoreResult<void> update_server_banner(std::string_view id,
                                        std::optional<std::string_view> banner_url);
  CoreResult<void> update_saved_server_info(std::string_view id,
                                            std::optional<std::string_view> name,
                                            std::optional<std::string_view> icon_url,
                                            std::optional<std::string_view> banner_url);

  // False once SQLite has rolled the whole transaction back by itself (as it does on a full
  // disk or an I/O error): what the batch wrote before is gone, and a later write would
  // commit on its own.
  bool intact() const;
  // A failed commit leaves nothing of the batch.
  CoreResult<void> commit();

 private:
  friend struct LocalStore;
  explicit StoreBatch(PooledConnection connection) : connection_(std::move(connection)) {}

  PooledConnection connection_;
  bool open_ = true;  // inside the transaction it began
};

// Creates the missing directories (0700) and a missing database file (0600), opens the pool
// (waiting until all its connections are open; a file that is not a database or is
// malformed fails at once with SQLite's message and is left as it is) and creates the
// missing tables and indexes.
CoreResult<LocalStore> open_storage(const std::filesystem::path& database_path,
                                    const std::filesystem::path& media_dir,
                                    std::int64_t media_cache_limit);
CoreResult<LocalStore> open_storage(const std::filesystem::path& database_path,
                                    const std::filesystem::path& media_dir,
                                    std::int64_t media_cache_limit, PoolSettings settings,
                                    SnapshotWriterSettings snapshot_writes = {});

}  // namespace korvel::core
