// The background checkpointer: a writer attached to it never checkpoints inside its own
// commits, and the checkpointer copies the log back once it has grown past the threshold.
#include "core/store/wal_checkpointer.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/store/tests/store_fixture.hpp"

namespace korvel::core {
namespace {

using ::korvel::testing::TempDir;

// A database in log mode with a table, as the store opens it.
sqlite3* open_logged(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                         "CREATE TABLE rows (id INTEGER PRIMARY KEY, body TEXT NOT NULL);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  return db;
}

// Commits `commits` transactions of about 40 KB each (ten pages or so).
void write_commits(sqlite3* db, int commits) {
  const std::string body(4000, 'x');
  for (int c = 0; c < commits; ++c) {
    ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int i = 0; i < 10; ++i) {
      const std::string sql = "INSERT INTO rows(body) VALUES('" + body + "')";
      ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  }
}

TEST(WalCheckpointerTest, AnAttachedWriterLeavesTheLogToTheCheckpointer) {
  TempDir dir;
  const auto path = dir.path() / "store.db";
  sqlite3* db = open_logged(path);
  const auto size_before = std::filesystem::file_size(path);
  {
    // A threshold the writes never reach: nothing may copy the log back meanwhile.
    WalCheckpointer checkpointer(path.string(), 1'000'000);
    checkpointer.attach(db);
    write_commits(db, 150);  // about 1,500 pages, past SQLite's own 1,000-page checkpoint
    EXPECT_EQ(std::filesystem::file_size(path), size_before)
        << "the writer's commits copied the log back themselves";
    EXPECT_EQ(checkpointer.checkpoints(), 0u);
    WalCheckpointer::detach(db);
  }
  sqlite3_close(db);
}

TEST(WalCheckpointerTest, TheLogIsCopiedBackOnceItPassesTheThreshold) {
  TempDir dir;
  const auto path = dir.path() / "store.db";
  sqlite3* db = open_logged(path);
  const auto size_before = std::filesystem::file_size(path);
  {
    WalCheckpointer checkpointer(path.string(), 50);
    checkpointer.attach(db);
    write_commits(db, 10);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (checkpointer.checkpoints() == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(checkpointer.checkpoints(), 1u);
    EXPECT_GT(std::filesystem::file_size(path), size_before + 20 * 4096)
        << "the rows reached the database file";
    // Writing goes on while and after the log is copied back.
    write_commits(db, 5);
    WalCheckpointer::detach(db);
  }
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM rows", -1, &count, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 150);
  sqlite3_finalize(count);
  sqlite3_close(db);
}

}  // namespace
}  // namespace korvel::core
