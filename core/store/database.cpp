/*
 * Wraps SQLite connections, prepared statements and transactions in move-only owners. Preparing a
 * text yields a handle that either borrows an entry kept by its connection or owns its statement
 * alone, and dropping the handle returns or finalizes it accordingly. The entry's two flags are
 * shared by both sides, so connection and handle may go in either order. A caller binds, steps and
 * then reads columns of the current row. Transactions send their BEGIN, COMMIT and ROLLBACK
 * through the same batch call.
 */
#include "core/store/database.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <limits>

namespace korvel::core::sqlite {

// The header writes the flags as plain numbers and does not include sqlite3.h; a mismatch with
// SQLite's own constants stops the build here.
static_assert(kOpenFlags ==
              (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX));
static_assert(kOpenFlags == 0x8046);

namespace {

std::string_view type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "INTEGER";
    case SQLITE_FLOAT:
      return "REAL";
    case SQLITE_TEXT:
      return "TEXT";
    case SQLITE_BLOB:
      return "BLOB";
    case SQLITE_NULL:
      return "NULL";
  }
  return "unknown";
}

}  // namespace

CoreResult<Connection> Connection::open(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and the message lives inside it,
    // so the text is copied before the close. A null handle means it could not be allocated, and
    // only the code's general text is left.
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return std::unexpected(sqlite_error_to_core(message));
  }
  // Extended codes make messages no less readable and failures easier to tell apart.
  sqlite3_extended_result_codes(db, 1);
  return Connection(db);
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    kept_ = std::move(other.kept_);
  }
  return *this;
}

Connection::~Connection() {
  close();
}

void Connection::close() {
  // A kept statement still in use goes with its handle; SQLite closes the connection once
  // the last statement is finalized.
  for (auto& [text, kept] : kept_) {
    if (kept->in_use) {
      // From here the Statement owns the entry and deletes it in release(). Without letting go of
      // the pointer, clear() below would free the entry while that handle still points at it.
      kept->orphaned = true;
      (void)kept.release();
    } else {
      sqlite3_finalize(kept->stmt);
    }
  }
  kept_.clear();
  // Plain sqlite3_close would refuse with SQLITE_BUSY while an orphaned statement exists; the v2
  // form defers the close instead. It also accepts the null handle of a moved-from connection.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

CoreError Connection::last_error() const {
  return sqlite_error_to_core(sqlite3_errmsg(db_));
}

CoreResult<void> Connection::execute_batch(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  std::string text = message != nullptr ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return std::unexpected(sqlite_error_to_core(text));
}

CoreResult<Statement> Connection::prepare(std::string_view sql) {
  const auto found = kept_.find(sql);
  if (found != kept_.end() && !found->second->in_use) {
    found->second->in_use = true;
    return Statement(db_, found->second->stmt, found->second.get());
  }
  // Nothing is evicted: with 64 texts kept, a 65th is prepared for this use alone, and so is a
  // second simultaneous use of a kept text. Both get a handle without an entry, which finalizes
  // its statement.
  const bool keep = found == kept_.end() && kept_.size() < kKeptStatements;

  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    keep ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &tail);
  if (rc != SQLITE_OK) return std::unexpected(last_error());
  // Blank text or a lone comment compiles successfully but yields no statement.
  if (stmt == nullptr) return std::unexpected(sqlite_error_to_core("empty statement text"));
  // Ownership is taken before the tail is checked, so the early return below finalizes the
  // statement.
  Statement statement(db_, stmt);
  // A second statement in the text would be silently ignored by SQLite.
  for (; tail != nullptr && tail < sql.data() + sql.size(); ++tail) {
    // Only blanks and semicolons may follow: "SELECT 1; " passes, "SELECT 1; SELECT 2" is refused.
    const char c = *tail;
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ';') {
      return std::unexpected(sqlite_error_to_core("multiple statements provided"));
    }
  }
  if (keep) {
    // The entry starts in use because this handle holds it. Moving the unique_ptr into the map
    // does not move the entry itself, so the pointer stored in the handle stays valid.
    auto kept = std::make_unique<Kept>(Kept{stmt, true});
    statement.kept_ = kept.get();
    kept_.emplace(std::string(sql), std::move(kept));
  }
  return statement;
}

std::int64_t Connection::changes() const {
  return sqlite3_changes64(db_);
}

bool Connection::last_failure_is_unusable_file() const {
  // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xff is 11, SQLITE_CORRUPT. Ask before another call on the connection replaces the code.
  const int primary = sqlite3_errcode(db_) & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool Connection::in_transaction() const {
  // Autocommit is off between BEGIN and the end of the transaction, and comes back on when SQLite
  // rolls back by itself, so this reports SQLite's real state.
  return sqlite3_get_autocommit(db_) == 0;
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    release();
    db_ = other.db_;
    stmt_ = std::exchange(other.stmt_, nullptr);
    kept_ = std::exchange(other.kept_, nullptr);
  }
  return *this;
}

Statement::~Statement() {
  release();
}

void Statement::release() {
  // The connection has already dropped this entry, so both statement and entry end here.
  // Finalizing the last such statement also lets SQLite finish the deferred close.
  if (kept_ != nullptr && kept_->orphaned) {
    sqlite3_finalize(stmt_);
    delete kept_;
    kept_ = nullptr;
  } else if (kept_ != nullptr) {
    // Back to its connection, reset: a statement left mid-way would keep its read open.
    sqlite3_reset(stmt_);
    // A reset keeps the bound values; clearing them frees the copied texts and keeps them from
    // reaching the next user of the statement.
    sqlite3_clear_bindings(stmt_);
    kept_->in_use = false;
    kept_ = nullptr;
  } else {
    // Also reached by a moved-from handle, where finalizing null does nothing.
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
}

CoreError Statement::last_error() const {
  return sqlite_error_to_core(sqlite3_errmsg(db_));
}

CoreResult<void> Statement::begin_bind(int count) {
  // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset must
  // come first. It also allows one handle to be bound and run repeatedly.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  // This is the highest index, not a count of distinct parameters: a text using ?1 and ?3 needs
  // three values.
  const int expected = sqlite3_bind_parameter_count(stmt_);
  if (count != expected) {
    return std::unexpected(sqlite_error_to_core(fmt::format(
        "wrong number of parameters passed to query. Got {}, needed {}", count, expected)));
  }
  return {};
}

CoreResult<void> Statement::bind_one(int index, std::string_view value) {
  // A pointer is needed even for an empty text, or SQLite binds NULL.
  const char* data = value.data() != nullptr ? value.data() : "";
  if (sqlite3_bind_text64(stmt_, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK) {
    return std::unexpected(last_error());
  }
  return {};
}

CoreResult<void> Statement::bind_one(int index, Null) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) return std::unexpected(last_error());
  return {};
}

CoreResult<void> Statement::bind_int64(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return std::unexpected(last_error());
  return {};
}

CoreResult<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(last_error());
}

CoreResult<void> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return {};
  }
}

CoreError Statement::type_error(int column, std::string_view expected) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return sqlite_error_to_core(
      fmt::format("Invalid column type {} at index: {}, name: {} ({} expected)",
                  type_name(sqlite3_column_type(stmt_, column)), column,
                  name != nullptr ? name : "?", expected));
}

CoreResult<std::string> Statement::text(int column) const {
  // The type is checked before the read, since fetching an INTEGER 42 as text would quietly give
  // "42".
  if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) {
    return std::unexpected(type_error(column, "TEXT"));
  }
  const auto* data = sqlite3_column_text(stmt_, column);
  // The length is asked after the text, so it measures the form just fetched. Building the string
  // from it keeps embedded zero bytes, where a plain C string would stop at the first.
  const int size = sqlite3_column_bytes(stmt_, column);
  if (data == nullptr) return std::unexpected(last_error());  // out of memory
  return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
}

CoreResult<std::optional<std::string>> Statement::optional_text(int column) const {
  // Only NULL becomes an empty optional; an INTEGER or BLOB still fails in text().
  if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::optional<std::string>();
  auto value = text(column);
  if (!value) return std::unexpected(value.error());
  return std::optional<std::string>(std::move(*value));
}

CoreResult<std::int64_t> Statement::int64(int column) const {
  if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) {
    return std::unexpected(type_error(column, "INTEGER"));
  }
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
}

CoreResult<std::int32_t> Statement::int32(int column) const {
  auto value = int64(column);
  if (!value) return std::unexpected(value.error());
  // 2147483648 is reported as an error here, where a bare cast would turn it into -2147483648.
  if (*value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return std::unexpected(sqlite_error_to_core(
        fmt::format("Integer {} is out of range at index {}", *value, column)));
  }
  return static_cast<std::int32_t>(*value);
}

CoreResult<Transaction> Transaction::begin(Connection& connection) {
  // A deferred BEGIN takes no database lock; the first read or write does, so a busy error
  // surfaces at that later statement.
  auto begun = connection.execute_batch("BEGIN DEFERRED");
  if (!begun) return std::unexpected(std::move(begun.error()));
  return Transaction(connection);
}

Transaction::~Transaction() {
  roll_back();
}

void Transaction::roll_back() {
  // The pointer is null after a commit or a move. The second test covers a transaction SQLite has
  // already ended, where ROLLBACK would itself be an error.
  if (connection_ != nullptr && connection_->in_transaction()) {
    (void)connection_->execute_batch("ROLLBACK");
  }
  connection_ = nullptr;
}

CoreResult<void> Transaction::commit() {
  // Needs a transaction that is still open in this object: after a success or a move the pointer
  // is null. A COMMIT refused as busy leaves the transaction active, hence the rollback below; the
  // error returned is the COMMIT's, captured beforehand.
  auto committed = connection_->execute_batch("COMMIT");
  if (committed) {
    connection_ = nullptr;
    return {};
  }
  roll_back();
  return committed;
}

}  // namespace korvel::core::sqlite
