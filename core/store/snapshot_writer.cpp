/*
 * Keeps at most one pending save per server and writes it when due, on the background thread or
 * through a flush. Two mutexes divide the work: write_order_ serialises taking a save and writing
 * it, and mutex_ guards the tables for short moments. Where both are needed, write_order_ is taken
 * first. The snapshot is fetched from its source only at the write, so changes made while a save
 * waits are included.
 */
#include "core/store/snapshot_writer.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace korvel::core {

SnapshotWriter::SnapshotWriter(Write write, SnapshotWriterSettings settings)
    : write_(std::move(write)), settings_(std::move(settings)) {
  if (settings_.background) thread_ = std::thread([this] { work(); });
}

SnapshotWriter::~SnapshotWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // The thread is joined first, so the remaining saves are written here, whether due or not.
  flush_all();
}

SnapshotWriter::Clock::time_point SnapshotWriter::now() const {
  return settings_.clock ? settings_.clock() : Clock::now();
}

void SnapshotWriter::request(std::string_view server_id, std::shared_ptr<SnapshotSource> source,
                             When when) {
  {
    std::lock_guard lock(mutex_);
    const auto at = now();
    auto due = at;
    if (when == When::Paced) {
      if (const auto last = last_write_.find(server_id); last != last_write_.end()) {
        // With a 500 ms interval and a last write at 1000 ms, a request at 1200 is due at 1500 and
        // one at 1800 at once.
        due = std::max(at, last->second + settings_.interval);
      }
    }
    if (const auto it = pending_.find(server_id); it != pending_.end()) {
      it->second.source = std::move(source);
      // An immediate request pulls a waiting save forward; a paced one cannot push it back.
      it->second.due = std::min(it->second.due, due);
    } else {
      pending_.emplace(std::string(server_id), Pending{std::move(source), due});
    }
  }
  wake_.notify_one();
}

std::shared_ptr<SnapshotSource> SnapshotWriter::take_pending(std::string_view server_id) {
  std::lock_guard lock(mutex_);
  const auto it = pending_.find(server_id);
  if (it == pending_.end()) return nullptr;
  auto source = std::move(it->second.source);
  pending_.erase(it);
  // Pacing counts from the taking of the save, not from the end of its write.
  last_write_.insert_or_assign(std::string(server_id), now());
  return source;
}

std::shared_ptr<SnapshotSource> SnapshotWriter::take_due(Clock::time_point at) {
  std::lock_guard lock(mutex_);
  auto first = pending_.end();
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->second.due <= at && (first == pending_.end() || it->second.due < first->second.due)) {
      first = it;
    }
  }
  if (first == pending_.end()) return nullptr;
  auto source = std::move(first->second.source);
  // Must precede the erase, which destroys the key being copied.
  last_write_.insert_or_assign(first->first, now());
  pending_.erase(first);
  return source;
}

void SnapshotWriter::write(SnapshotSource& source) const {
  const auto snapshot = source.take();
  if (!snapshot) return;
  if (auto written = write_(*snapshot); !written) source.failed(written.error());
}

void SnapshotWriter::flush(std::string_view server_id) {
  std::lock_guard order(write_order_);
  if (auto source = take_pending(server_id)) write(*source);
}

void SnapshotWriter::flush_all() {
  std::lock_guard order(write_order_);
  for (;;) {
    std::shared_ptr<SnapshotSource> source;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) return;
      auto it = pending_.begin();
      source = std::move(it->second.source);
      last_write_.insert_or_assign(it->first, now());
      pending_.erase(it);
    }
    write(*source);
  }
}

void SnapshotWriter::discard(std::string_view server_id) {
  std::lock_guard order(write_order_);
  std::lock_guard lock(mutex_);
  if (const auto it = pending_.find(server_id); it != pending_.end()) pending_.erase(it);
  // If the same id is requested again, it is due at once.
  if (const auto it = last_write_.find(server_id); it != last_write_.end()) last_write_.erase(it);
}

void SnapshotWriter::run_due() {
  std::lock_guard order(write_order_);
  while (auto source = take_due(now())) write(*source);
}

bool SnapshotWriter::pending(std::string_view server_id) const {
  std::lock_guard lock(mutex_);
  return pending_.contains(server_id);
}

void SnapshotWriter::work() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (pending_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto due = Clock::time_point::max();
    // Recomputed after each wake-up, since a request may have brought an earlier time.
    for (const auto& [id, entry] : pending_) due = std::min(due, entry.due);
    const auto at = now();
    if (due > at) {
      // The pacing clock may be another one than the waiting clock: wait for the distance.
      wake_.wait_for(lock, due - at);
      continue;
    }
    // run_due locks write_order_ and then mutex_, so holding mutex_ here would deadlock.
    lock.unlock();
    run_due();
    lock.lock();
  }
}

}  // namespace korvel::core
