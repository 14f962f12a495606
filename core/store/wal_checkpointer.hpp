#pragma once

// Moves SQLite's write-ahead-log checkpoints off the writing threads. By default the
// connection that commits the thousandth page of the log copies the log back into the
// database and syncs the file twice, inside that commit; on a slow disk that stalls the
// thread that applies server events for tens of milliseconds. Connections that are attached
// here only report the log's size after each commit, and one background thread with its
// own connection runs a passive checkpoint (which never blocks readers or writers) once the
// log has grown past the threshold.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace korvel::core {

class WalCheckpointer {
 public:
  // SQLite's own default: about 4 MB of log with 4 KB pages.
  static constexpr int kDefaultThresholdPages = 1000;

  explicit WalCheckpointer(std::string database_path, int threshold_pages = kDefaultThresholdPages);
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;
  // Stops the thread; a checkpoint under way finishes first.
  ~WalCheckpointer();

  // Replaces the connection's automatic checkpoint with a report to this checkpointer,
  // which must outlive the connection or be detached from it first.
  void attach(sqlite3* db);
  static void detach(sqlite3* db);

  // Checkpoints run so far.
  std::uint64_t checkpoints() const;

 private:
  static int on_commit(void* self, sqlite3* db, const char* schema, int pages);
  void run();

  const std::string path_;
  const int threshold_pages_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stopping_ = false;
  std::uint64_t checkpoints_ = 0;
  std::thread thread_;
};

}  // namespace korvel::core
