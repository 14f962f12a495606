#pragma once

// Writes each server's snapshot behind its changes. A server whose snapshot keeps changing
// is written at most once per interval (500 ms), each time with the latest state its source
// gives, so the stored row is never more than one interval (and the write) behind; a save
// asked for after a quiet interval is written at once. A flush writes a pending save at
// once, on the caller's thread: the engine flushes on disconnect, on removal and at
// shutdown, and the store flushes before it reads a snapshot, so that no read through the
// store sees an older snapshot than the last one asked for.
//
//   writer.request(server_id, source, SnapshotWriter::When::Paced);  // after each change
//   writer.flush(server_id);                                          // on disconnect
//
// Writes happen on the writer's own thread (or, without one, only in run_due and the
// flushes), one at a time and in the order of the requests of a server.
//
// Locks: a request takes only the writer's table lock, so it may be made under any lock of
// the caller; a source is called with the table lock released, while the writer's write
// order is held, so a source must not make requests or flushes itself, and no flush may be
// made while holding a lock that a source takes.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "core/model/error.hpp"
#include "core/model/snapshot.hpp"

namespace korvel::core {

struct SnapshotWriterSettings {
  using Clock = std::chrono::steady_clock;

  // The least time between two paced writes of one server.
  std::chrono::milliseconds interval{500};
  // The clock that paces the writes; steady_clock when empty.
  std::function<Clock::time_point()> clock{};
  // Whether the writer's own thread writes the saves that come due. Without it they are
  // written only by run_due and the flushes: tests that move the clock by hand.
  bool background = true;
};

// Where a requested save takes its snapshot when it is written, and where it reports a
// write that failed.
class SnapshotSource {
 public:
  virtual ~SnapshotSource() = default;
  // The snapshot to write now, or null when there is nothing (left) to write.
  virtual std::shared_ptr<const ServerSnapshot> take() = 0;
  virtual void failed(const CoreError& error) = 0;
};

class SnapshotWriter {
 public:
  using Clock = SnapshotWriterSettings::Clock;
  // Writes one snapshot row.
  using Write = std::function<CoreResult<void>(const ServerSnapshot&)>;

  enum class When : std::uint8_t {
    Paced,  // once the interval since the server's last write has passed (at once if it has)
    Now,    // at once
  };

  SnapshotWriter(Write write, SnapshotWriterSettings settings);
  SnapshotWriter(const SnapshotWriter&) = delete;
  SnapshotWriter& operator=(const SnapshotWriter&) = delete;
  // Writes what is still pending, then stops the thread.
  ~SnapshotWriter();

  // Asks for a write of the server's snapshot. A server with a save pending keeps one: the
  // newer source and the earlier of the two times.
  void request(std::string_view server_id, std::shared_ptr<SnapshotSource> source, When when);

  // Writes the server's pending save now, after a write of it already under way.
  void flush(std::string_view server_id);
  void flush_all();
  // Drops the server's pending save (its row is about to go), after a write under way.
  void discard(std::string_view server_id);

  // Writes every pending save that is due by the clock.
  void run_due();

  bool pending(std::string_view server_id) const;

 private:
  struct Pending {
    std::shared_ptr<SnapshotSource> source;
    Clock::time_point due;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  template <class T>
  using ById = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

  Clock::time_point now() const;
  // Takes the server's pending save out of the table (the caller holds write_order_).
  std::shared_ptr<SnapshotSource> take_pending(std::string_view server_id);
  // The pending save due first, if it is due by `at` (the caller holds write_order_).
  std::shared_ptr<SnapshotSource> take_due(Clock::time_point at);
  void write(SnapshotSource& source) const;
  void work();

  const Write write_;
  const SnapshotWriterSettings settings_;

  // Held from taking a save out of the table to the end of its write.
  std::mutex write_order_;

  mutable std::mutex mutex_;  // the table and the thread's state
  std::condition_variable wake_;
  ById<Pending> pending_;
  ById<Clock::time_point> last_write_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace korvel::core
