#pragma once

// A fixed-size pool of SQLite connections. All connections are opened up front on the
// pool's own threads; a caller checks one out, blocking for a bounded time, and the handle
// returns it when it goes out of scope. A maintenance pass closes connections that sat idle
// too long or grew too old, and the threads open replacements.
//
// A file that is not a database, or is malformed, fails every connection's set-up the same
// way however long one waits: creation, and a check-out that finds no idle connection,
// then fail at once with that cause instead of running into the time-out. The file itself
// is left as it is.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/model/error.hpp"
#include "core/store/database.hpp"

namespace korvel::core {

// Set-up hook run once on every newly opened connection before it joins the pool; a
// failure discards the connection and the pool tries again later.
class ConnectionCustomizer {
 public:
  virtual ~ConnectionCustomizer() = default;
  virtual CoreResult<void> on_acquire(sqlite::Connection& connection) const = 0;
  // Called before the pool closes a connection.
  virtual void on_release(sqlite::Connection& connection) const = 0;
  virtual std::string_view name() const = 0;
};

struct PoolSettings {
  using Clock = std::chrono::steady_clock;

  std::size_t max_size = 8;
  std::size_t threads = 3;
  // Also the time the creation allows for opening all connections.
  std::chrono::milliseconds checkout_timeout = std::chrono::seconds(30);
  std::chrono::milliseconds idle_timeout = std::chrono::seconds(600);
  std::chrono::milliseconds max_lifetime = std::chrono::seconds(1800);
  std::chrono::milliseconds maintenance_interval = std::chrono::seconds(30);
  // Waits between failed background attempts: doubling from the first to the last.
  std::chrono::milliseconds first_retry_delay = std::chrono::milliseconds(20);
  std::chrono::milliseconds max_retry_delay = std::chrono::seconds(1);
  // Run on every connection before it is handed out.
  std::string test_statement = "SELECT 1;";
  // The clock against which idle time and age are measured; steady_clock when empty.
  std::function<Clock::time_point()> clock{};
};

class ConnectionPool;

// A checked-out connection; goes back to the pool when destroyed.
class PooledConnection {
 public:
  PooledConnection(PooledConnection&&) noexcept = default;
  PooledConnection& operator=(PooledConnection&&) = delete;
  PooledConnection(const PooledConnection&) = delete;
  PooledConnection& operator=(const PooledConnection&) = delete;
  ~PooledConnection();

  sqlite::Connection& operator*() { return *connection_; }
  sqlite::Connection* operator->() { return &*connection_; }
  const sqlite::Connection& operator*() const { return *connection_; }
  const sqlite::Connection* operator->() const { return &*connection_; }

 private:
  friend class ConnectionPool;
  PooledConnection(std::shared_ptr<ConnectionPool> pool, sqlite::Connection connection,
                   PoolSettings::Clock::time_point opened_at)
      : pool_(std::move(pool)), connection_(std::move(connection)), opened_at_(opened_at) {}

  std::shared_ptr<ConnectionPool> pool_;
  std::optional<sqlite::Connection> connection_;
  PoolSettings::Clock::time_point opened_at_;
};

class ConnectionPool : public std::enable_shared_from_this<ConnectionPool> {
 public:
  using Opener = std::function<CoreResult<sqlite::Connection>()>;

  struct State {
    std::size_t connections = 0;  // idle and checked out
    std::size_t idle = 0;
    std::uint64_t opened_total = 0;
  };

  // Starts the threads and waits until every connection is open or the check-out time-out
  // has passed; the latter fails with the pool's time-out error. An unusable database file
  // fails at once, as Storage with SQLite's message.
  static CoreResult<std::shared_ptr<ConnectionPool>> create(
      Opener open, std::shared_ptr<const ConnectionCustomizer> customizer, PoolSettings settings);

  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;
  ~ConnectionPool();

  // Waits up to the check-out time-out for a connection that passes the test statement.
  CoreResult<PooledConnection> get();

  // One maintenance pass now, as the threads run it on their schedule.
  void run_maintenance();

  State state() const;
  // Waits until every connection is open again; false when `timeout` passed first.
  bool wait_until_full(std::chrono::milliseconds timeout) const;

 private:
  struct Idle {
    sqlite::Connection connection;
    PoolSettings::Clock::time_point opened_at;
    PoolSettings::Clock::time_point idle_since;
  };

  ConnectionPool(Opener open, std::shared_ptr<const ConnectionCustomizer> customizer,
                 PoolSettings settings);

  friend class PooledConnection;
  void put_back(sqlite::Connection connection, PoolSettings::Clock::time_point opened_at);
  void close(sqlite::Connection connection) const;
  PoolSettings::Clock::time_point now() const;
  std::size_t open_or_opening() const { return idle_.size() + checked_out_ + opening_; }
  bool full() const { return idle_.size() + checked_out_ >= settings_.max_size; }
  void work();

  const Opener open_;
  const std::shared_ptr<const ConnectionCustomizer> customizer_;
  const PoolSettings settings_;

  mutable std::mutex mutex_;
  std::condition_variable returned_;         // a connection became idle
  std::condition_variable work_;             // the threads have something to do
  mutable std::condition_variable changed_;  // the number of connections changed
  std::vector<Idle> idle_;
  std::size_t checked_out_ = 0;
  std::size_t opening_ = 0;
  std::uint64_t opened_total_ = 0;
  std::optional<std::string> last_error_;
  // Set while the last attempt found the file unusable; cleared by the next success.
  std::optional<std::string> unusable_file_error_;
  std::chrono::steady_clock::time_point retry_at_{};
  std::chrono::milliseconds retry_delay_{};
  std::chrono::steady_clock::time_point next_maintenance_{};
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace korvel::core
