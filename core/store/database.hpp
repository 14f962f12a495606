#pragma once

// A thin owning layer over SQLite's C API. Every failure becomes a Storage `CoreError`
// carrying SQLite's own message; column reads are strict, because SQLite would otherwise
// convert between storage classes without a word.
//
// A connection keeps the statements it prepares, by their text: preparing costs as much as
// running a small write, and a pooled connection runs the same few statements all its life.
// A kept statement is reset when its handle goes, so that it holds no lock between uses.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "core/model/error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace korvel::core::sqlite {

// Read-write, create, URI file names, no mutex: a connection is only ever used by the one
// caller holding it.
inline constexpr int kOpenFlags = 0x00000002 | 0x00000004 | 0x00000040 | 0x00008000;

class Statement;

// How many statements a connection keeps; any further text is prepared for each use.
inline constexpr std::size_t kKeptStatements = 64;

class Connection {
 public:
  static CoreResult<Connection> open(const std::string& path, int flags = kOpenFlags);

  Connection(Connection&& other) noexcept
      : db_(std::exchange(other.db_, nullptr)), kept_(std::move(other.kept_)) {}
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs a batch of statements separated by semicolons; rows are discarded. Never kept.
  CoreResult<void> execute_batch(const char* sql);
  // One statement, kept for the next use of the same text. A text whose kept statement is
  // still in use (two at once) is prepared afresh for this use.
  CoreResult<Statement> prepare(std::string_view sql);
  // Prepares one statement, binds `args` to ?1, ?2, ..., runs it to the end and gives the
  // number of rows it changed.
  template <class... Args>
  CoreResult<std::int64_t> execute(std::string_view sql, const Args&... args);

  // Rows changed by the most recent INSERT, UPDATE or DELETE.
  std::int64_t changes() const;
  bool in_transaction() const;

  sqlite3* handle() const { return db_; }

  // Whether the last failure said that the file is not a database or is malformed: no
  // retry can mend that, unlike a busy or locked database.
  bool last_failure_is_unusable_file() const;

  // How many statements the connection keeps.
  std::size_t kept_statements() const { return kept_.size(); }

 private:
  friend class Statement;

  struct Kept {
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;
    // The connection closed while the statement was in use: its handle finalizes it and
    // frees the entry.
    bool orphaned = false;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  // The entries stay where they are while the map grows, so a statement in use can point
  // at its entry.
  using KeptMap = std::unordered_map<std::string, std::unique_ptr<Kept>, TextHash, std::equal_to<>>;

  explicit Connection(sqlite3* db) : db_(db) {}
  CoreError last_error() const;
  void close();

  sqlite3* db_ = nullptr;
  KeptMap kept_;
};

// A NULL parameter.
struct Null {};

class Statement {
 public:
  Statement(Statement&& other) noexcept
      : db_(other.db_),
        stmt_(std::exchange(other.stmt_, nullptr)),
        kept_(std::exchange(other.kept_, nullptr)) {}
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Resets the statement and binds ?1, ?2, ... in order. The number of values must equal
  // the statement's highest parameter index, so that no parameter is ever left unbound.
  // Texts are copied into SQLite.
  template <class... Args>
  CoreResult<void> bind(const Args&... args) {
    auto ready = begin_bind(static_cast<int>(sizeof...(args)));
    if (!ready) return ready;
    int index = 0;
    CoreResult<void> result;
    // Stops at the first value that fails to bind.
    [[maybe_unused]] const bool bound = ((result = bind_one(++index, args)).has_value() && ...);
    return result;
  }

  // One step: true when a row is available, false when the statement is done.
  CoreResult<bool> step();
  // Steps until the statement is done, ignoring any rows.
  CoreResult<void> run();

  // Strict reads of the current row.
  CoreResult<std::string> text(int column) const;
  CoreResult<std::optional<std::string>> optional_text(int column) const;
  CoreResult<std::int32_t> int32(int column) const;
  CoreResult<std::int64_t> int64(int column) const;

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt, Connection::Kept* kept = nullptr)
      : db_(db), stmt_(stmt), kept_(kept) {}
  void release();

  CoreResult<void> begin_bind(int count);
  CoreResult<void> bind_one(int index, std::string_view value);
  CoreResult<void> bind_one(int index, Null);
  CoreResult<void> bind_int64(int index, std::int64_t value);
  CoreResult<void> bind_one(int index, const std::string& value) {
    return bind_one(index, std::string_view(value));
  }
  CoreResult<void> bind_one(int index, const char* value) {
    return bind_one(index, std::string_view(value));
  }
  template <class T>
  CoreResult<void> bind_one(int index, const std::optional<T>& value) {
    if (!value) return bind_one(index, Null{});
    return bind_one(index, *value);
  }
  template <std::integral T>
  requires(!std::same_as<T, bool> && sizeof(T) <= sizeof(std::int64_t) &&
           (std::is_signed_v<T> ||
            sizeof(T) < sizeof(std::int64_t))) CoreResult<void> bind_one(int index, T value) {
    return bind_int64(index, static_cast<std::int64_t>(value));
  }

  CoreError type_error(int column, std::string_view expected) const;
  CoreError last_error() const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  Connection::Kept* kept_ = nullptr;  // the connection's entry of a kept statement
};

template <class... Args>
CoreResult<std::int64_t> Connection::execute(std::string_view sql, const Args&... args) {
  auto statement = prepare(sql);
  if (!statement) return std::unexpected(std::move(statement.error()));
  if (auto bound = statement->bind(args...); !bound)
    return std::unexpected(std::move(bound.error()));
  if (auto ran = statement->run(); !ran) return std::unexpected(std::move(ran.error()));
  return changes();
}

// A deferred transaction. One that is dropped without a successful commit is rolled back,
// when the connection is still inside it.
class Transaction {
 public:
  static CoreResult<Transaction> begin(Connection& connection);

  Transaction(Transaction&& other) noexcept
      : connection_(std::exchange(other.connection_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  // A failed COMMIT that leaves the connection inside the transaction rolls it back.
  CoreResult<void> commit();

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  void roll_back();

  Connection* connection_;
};

}  // namespace korvel::core::sqlite
