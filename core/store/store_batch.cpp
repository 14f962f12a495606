// The cache writes of several server events in one transaction.

#include "core/store/local_store.hpp"
#include "core/store/writes.hpp"

namespace korvel::core {

namespace {

// A page is all or nothing inside the batch too: a savepoint of its own.
constexpr const char* kPageBegin = "SAVEPOINT page";
// RELEASE folds the page into the surrounding transaction and commits nothing by itself there.
// ROLLBACK TO leaves the savepoint on the stack, so an undone page needs the release as well.
constexpr const char* kPageEnd = "RELEASE page";
constexpr const char* kPageUndo = "ROLLBACK TO page";

CoreResult<void> run(sqlite::Connection& connection, const char* sql) {
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  return statement->run();
}

}  // namespace

CoreResult<StoreBatch> LocalStore::begin_batch() const {
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  // DEFERRED takes no lock yet, so a conflict with another writer shows up at a later statement of
  // the batch rather than here.
  if (auto begun = run(**connection, "BEGIN DEFERRED"); !begun) {
    return std::unexpected(begun.error());
  }
  // The batch owns the connection from here on, so the pool cannot lend it out in the middle of
  // the transaction.
  return StoreBatch(std::move(*connection));
}

StoreBatch::~StoreBatch() {
  // SQLite rolls back by itself on some errors, such as a full disk, and a second ROLLBACK would
  // then fail; hence the check. A destructor has nobody to report to, so the result is dropped.
  if (open_ && connection_->in_transaction()) (void)connection_->execute_batch("ROLLBACK");
}

bool StoreBatch::intact() const {
  return open_ && connection_->in_transaction();
}

CoreResult<void> StoreBatch::commit() {
  // A second commit ends here too, since the first one clears open_ whether or not it succeeded.
  if (!intact()) {
    open_ = false;
    return std::unexpected(sqlite_error_to_core("the transaction was rolled back"));
  }
  auto committed = run(*connection_, "COMMIT");
  // COMMIT can fail and leave the transaction open, for instance when the database is busy.
  // Rolling back keeps the connection from returning to the pool with it.
  if (!committed && connection_->in_transaction()) (void)connection_->execute_batch("ROLLBACK");
  open_ = false;
  return committed;
}

CoreResult<void> StoreBatch::upsert_cached_message(std::string_view server_id,
                                                   const Message& message) {
  return store_writes::upsert_message(*connection_, server_id, message);
}

CoreResult<void> StoreBatch::store_message_batch(std::string_view server_id,
                                                 std::span<const Message> messages) {
  if (messages.empty()) return {};
  if (auto begun = run(*connection_, kPageBegin); !begun) return begun;
  auto stored = store_writes::store_page(*connection_, server_id, messages);
  // The undo must come before the release: releasing first would keep the rows written ahead of
  // the failure. If SQLite has already dropped the whole transaction, the savepoint went with it
  // and both steps are skipped.
  if (!stored && connection_->in_transaction()) (void)run(*connection_, kPageUndo);
  if (connection_->in_transaction()) {
    // A failed release is reported only for a page that was stored. Otherwise the page's own error
    // is returned, as it names the cause.
    if (auto ended = run(*connection_, kPageEnd); !ended && stored) return ended;
  }
  return stored;
}

CoreResult<std::optional<std::string>> StoreBatch::delete_cached_message(
    std::string_view server_id, std::string_view message_id) {
  return store_writes::delete_message(*connection_, server_id, message_id);
}

CoreResult<std::optional<Message>> StoreBatch::set_cached_message_pinned(
    std::string_view server_id, std::string_view message_id, bool pinned) {
  return store_writes::set_pinned(*connection_, server_id, message_id, pinned);
}

CoreResult<std::optional<Message>> StoreBatch::update_cached_reactions(std::string_view server_id,
                                                                       std::string_view message_id,
                                                                       std::string_view user_id,
                                                                       std::string_view emoji,
                                                                       bool added) {
  return store_writes::change_reactions(*connection_, server_id, message_id, user_id, emoji, added);
}

CoreResult<void> StoreBatch::delete_channel_messages(std::string_view server_id,
                                                     std::string_view channel_id) {
  return store_writes::delete_channel(*connection_, server_id, channel_id);
}

CoreResult<void> StoreBatch::update_server_banner(std::string_view id,
                                                  std::optional<std::string_view> banner_url) {
  return store_writes::set_banner(*connection_, id, banner_url);
}

CoreResult<void> StoreBatch::update_saved_server_info(std::string_view id,
                                                      std::optional<std::string_view> name,
                                                      std::optional<std::string_view> icon_url,
                                                      std::optional<std::string_view> banner_url) {
  return store_writes::set_server_info(*connection_, id, name, icon_url, banner_url);
}

}  // namespace korvel::core
