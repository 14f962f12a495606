// The background write-ahead-log checkpointer of the local store.
#include "core/store/wal_checkpointer.hpp"

#include <sqlite3.h>

namespace korvel::core {

WalCheckpointer::WalCheckpointer(std::string database_path, int threshold_pages)
    : path_(std::move(database_path)), threshold_pages_(threshold_pages) {
  thread_ = std::thread([this] { run(); });
}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void WalCheckpointer::attach(sqlite3* db) {
  sqlite3_wal_hook(db, &WalCheckpointer::on_commit, this);
}

void WalCheckpointer::detach(sqlite3* db) {
  sqlite3_wal_hook(db, nullptr, nullptr);
}

std::uint64_t WalCheckpointer::checkpoints() const {
  std::lock_guard lock(mutex_);
  return checkpoints_;
}

int WalCheckpointer::on_commit(void* self, sqlite3*, const char*, int pages) {
  auto* checkpointer = static_cast<WalCheckpointer*>(self);
  if (pages < checkpointer->threshold_pages_) return SQLITE_OK;
  {
    std::lock_guard lock(checkpointer->mutex_);
    if (checkpointer->due_) return SQLITE_OK;
    checkpointer->due_ = true;
  }
  checkpointer->wake_.notify_one();
  return SQLITE_OK;
}

void WalCheckpointer::run() {
  sqlite3* db = nullptr;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return due_ || stopping_; });
    if (stopping_) break;
    due_ = false;
    lock.unlock();
    // Opened on first use, so that a store that never fills its log never opens it; a
    // failure leaves the log to the next report (and to SQLite's checkpoint on close).
    if (db == nullptr &&
        sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      db = nullptr;
    }
    if (db != nullptr) {
      // As a statement rather than sqlite3_wal_checkpoint_v2: a connection that has not read
      // the file yet does not know it is in log mode, and the call would do nothing.
      static_cast<void>(
          sqlite3_exec(db, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr));
    }
    lock.lock();
    ++checkpoints_;
  }
  lock.unlock();
  sqlite3_close(db);
}

}  // namespace korvel::core
