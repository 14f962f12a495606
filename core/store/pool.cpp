/*
 * Every connection is in one of three groups guarded by one mutex: idle, checked out or being
 * opened. Worker threads fill free slots through the opener and the set-up hook, callers take from
 * the idle list, and the handle's destructor gives the connection back. Separate condition
 * variables wake callers waiting for a connection, the workers, and those waiting for the pool to
 * fill. Opening, testing, rolling back and closing run with the mutex released, so slow SQLite
 * work does not hold up other callers.
 */
#include "core/store/pool.hpp"

#include <algorithm>

namespace korvel::core {

namespace {

// The check-out test. Its statement is kept by the connection, so that the test costs one
// step rather than a fresh parse on every check-out.
bool passes_test(sqlite::Connection& connection, const std::string& sql) {
  if (sql.empty()) return true;
  auto statement = connection.prepare(sql);
  return statement && statement->run();
}

}  // namespace

PooledConnection::~PooledConnection() {
  // A moved-from handle has a null pool_, so a connection is given back once, by its last holder.
  if (pool_ && connection_) pool_->put_back(std::move(*connection_), opened_at_);
}

// The later initialisers read the member settings_, as the parameter is already moved from;
// settings_ must stay declared before them.
ConnectionPool::ConnectionPool(Opener open, std::shared_ptr<const ConnectionCustomizer> customizer,
                               PoolSettings settings)
    : open_(std::move(open)),
      customizer_(std::move(customizer)),
      settings_(std::move(settings)),
      retry_delay_(settings_.first_retry_delay),
      next_maintenance_(std::chrono::steady_clock::now() + settings_.maintenance_interval) {}

CoreResult<std::shared_ptr<ConnectionPool>> ConnectionPool::create(
    Opener open, std::shared_ptr<const ConnectionCustomizer> customizer, PoolSettings settings) {
  std::shared_ptr<ConnectionPool> pool(
      new ConnectionPool(std::move(open), std::move(customizer), std::move(settings)));
  const std::size_t threads = std::max<std::size_t>(1, pool->settings_.threads);
  for (std::size_t i = 0; i < threads; ++i) {
    // The thread gets a raw pointer: a shared one would keep the pool alive, and the destructor
    // that stops the threads would never run.
    pool->threads_.emplace_back([raw = pool.get()] { raw->work(); });
  }
  std::unique_lock lock(pool->mutex_);
  const auto deadline = std::chrono::steady_clock::now() + pool->settings_.checkout_timeout;
  // An ordinary failure does not end this wait, because the workers keep retrying until the
  // deadline.
  if (!pool->changed_.wait_until(
          lock, deadline, [&] { return pool->full() || pool->unusable_file_error_.has_value(); })) {
    auto error = pool_error_to_storage(pool->last_error_);
    lock.unlock();
    return std::unexpected(std::move(error));
  }
  if (!pool->full()) {
    auto error = CoreError::storage(*pool->unusable_file_error_);
    lock.unlock();
    return std::unexpected(std::move(error));
  }
  lock.unlock();
  return pool;
}

ConnectionPool::~ConnectionPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  // Handles share ownership of the pool, so none is checked out by now. Once the threads are
  // joined, idle_ can be read without the lock.
  for (auto& thread : threads_) thread.join();
  for (auto& entry : idle_) close(std::move(entry.connection));
}

// Only idle time and age use this clock; deadlines and retry waits read steady_clock directly.
PoolSettings::Clock::time_point ConnectionPool::now() const {
  return settings_.clock ? settings_.clock() : PoolSettings::Clock::now();
}

void ConnectionPool::close(sqlite::Connection connection) const {
  if (customizer_) customizer_->on_release(connection);
}

CoreResult<PooledConnection> ConnectionPool::get() {
  // One deadline covers all rounds, so connections that fail the test do not extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + settings_.checkout_timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!returned_.wait_until(lock, deadline,
                              [&] { return !idle_.empty() || unusable_file_error_; })) {
      return std::unexpected(pool_error_to_storage(last_error_));
    }
    if (idle_.empty()) return std::unexpected(CoreError::storage(*unusable_file_error_));
    Idle entry = std::move(idle_.back());
    idle_.pop_back();
    // Counted before unlocking, or the workers would see a free slot and open one connection too
    // many.
    ++checked_out_;
    lock.unlock();
    if (passes_test(entry.connection, settings_.test_statement)) {
      return PooledConnection(shared_from_this(), std::move(entry.connection), entry.opened_at);
    }
    close(std::move(entry.connection));
    lock.lock();
    --checked_out_;
    changed_.notify_all();
    work_.notify_one();
  }
}

void ConnectionPool::put_back(sqlite::Connection connection,
                              PoolSettings::Clock::time_point opened_at) {
  // A transaction left open would make every later caller's writes part of it, never
  // committed, while it holds the write lock against every other connection.
  if (connection.in_transaction()) {
    (void)connection.execute_batch("ROLLBACK");
    if (connection.in_transaction()) {
      close(std::move(connection));
      {
        std::lock_guard lock(mutex_);
        --checked_out_;
        changed_.notify_all();
      }
      work_.notify_one();
      return;
    }
  }
  const auto idle_since = now();
  {
    // Both changes happen under one lock, so the total never dips and no replacement is opened.
    std::lock_guard lock(mutex_);
    --checked_out_;
    idle_.push_back(Idle{std::move(connection), opened_at, idle_since});
  }
  returned_.notify_one();
}

void ConnectionPool::run_maintenance() {
  std::vector<Idle> due;
  {
    std::lock_guard lock(mutex_);
    const auto at = now();
    auto keep = std::stable_partition(idle_.begin(), idle_.end(), [&](const Idle& entry) {
      // With an idle time-out of 600 s, an entry idle for 599 s stays and one idle for 600 s goes.
      return at - entry.idle_since < settings_.idle_timeout &&
             at - entry.opened_at < settings_.max_lifetime;
    });
    due.assign(std::make_move_iterator(keep), std::make_move_iterator(idle_.end()));
    idle_.erase(keep, idle_.end());
    if (!due.empty()) changed_.notify_all();
  }
  for (auto& entry : due) close(std::move(entry.connection));
  if (!due.empty()) work_.notify_all();
}

void ConnectionPool::work() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const auto at = std::chrono::steady_clock::now();
    if (at >= next_maintenance_) {
      // Moved on before unlocking, so that no other worker starts the same pass.
      next_maintenance_ = at + settings_.maintenance_interval;
      lock.unlock();
      run_maintenance();
      lock.lock();
      continue;
    }
    // Attempts under way count too: with a maximum of 8, six open and two opening leave nothing
    // for a third worker.
    if (open_or_opening() < settings_.max_size && at >= retry_at_) {
      ++opening_;
      lock.unlock();
      auto connection = open_();
      bool unusable_file = false;
      if (connection && customizer_) {
        auto ready = customizer_->on_acquire(*connection);
        // A connection that failed its set-up never joins; it closes here, unlocked.
        if (!ready) {
          // Read before the assignment below destroys the connection.
          unusable_file = connection->last_failure_is_unusable_file();
          connection = std::unexpected(std::move(ready.error()));
        }
      }
      lock.lock();
      --opening_;
      if (connection) {
        const auto opened_at = now();
        idle_.push_back(Idle{std::move(*connection), opened_at, opened_at});
        ++opened_total_;
        last_error_.reset();
        unusable_file_error_.reset();
        retry_delay_ = settings_.first_retry_delay;
        returned_.notify_one();
        changed_.notify_all();
      } else {
        last_error_ = connection.error().message();
        if (unusable_file) {
          unusable_file_error_ = last_error_;
          returned_.notify_all();
          changed_.notify_all();
        } else {
          unusable_file_error_.reset();
        }
        // All workers share this wait. With the defaults it grows 20, 40, 80 and so on to 640 ms,
        // then stays at 1000 ms.
        retry_at_ = std::chrono::steady_clock::now() + retry_delay_;
        retry_delay_ = std::min(retry_delay_ * 2, settings_.max_retry_delay);
      }
      continue;
    }
    auto wake = next_maintenance_;
    // A full pool must ignore retry_at_, which may lie in the past and would turn this wait into a
    // busy loop.
    if (open_or_opening() < settings_.max_size) wake = std::min(wake, retry_at_);
    work_.wait_until(lock, wake);
  }
}

ConnectionPool::State ConnectionPool::state() const {
  std::lock_guard lock(mutex_);
  return State{idle_.size() + checked_out_, idle_.size(), opened_total_};
}

bool ConnectionPool::wait_until_full(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return full(); });
}

}  // namespace korvel::core
