#pragma once

// The practical limit of the message cache's writes: the same table, index and payload texts
// written straight on SQLite's C API, one prepared statement, one transaction per batch.

#include <sqlite3.h>

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/model/message.hpp"

namespace korvel::bench {

class PlainMessageTable {
 public:
  // `checkpoints`: whether SQLite copies its log back inside the commits that fill it.
  PlainMessageTable(const std::filesystem::path& path, bool checkpoints) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open failed");
    const std::string setup =
        std::string("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;") +
        (checkpoints ? "" : "PRAGMA wal_autocheckpoint = 0;") +
        "CREATE TABLE cached_messages (server_id TEXT NOT NULL, channel_id TEXT NOT NULL,"
        " message_id TEXT NOT NULL, created_at TEXT NOT NULL, payload_json TEXT NOT NULL,"
        " PRIMARY KEY (server_id, message_id));"
        "CREATE INDEX idx ON cached_messages(server_id, channel_id, created_at DESC,"
        " message_id DESC);";
    sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_, "INSERT INTO cached_messages VALUES(?1, ?2, ?3, ?4, ?5)", -1, &insert_,
                       nullptr);
  }
  PlainMessageTable(const PlainMessageTable&) = delete;
  PlainMessageTable& operator=(const PlainMessageTable&) = delete;
  ~PlainMessageTable() {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }

  // The rows in one transaction; the first failure's message, or empty.
  std::string insert(std::string_view server, std::span<const core::Message> messages,
                     std::span<const std::string> payloads) {
    std::string failure;
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (std::size_t i = 0; i < messages.size(); ++i) {
      const auto& m = messages[i];
      bind(1, server);
      bind(2, m.channel_id);
      bind(3, m.id);
      bind(4, m.timestamp);
      bind(5, payloads[i]);
      if (sqlite3_step(insert_) != SQLITE_DONE && failure.empty()) failure = sqlite3_errmsg(db_);
      sqlite3_reset(insert_);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return failure;
  }

 private:
  void bind(int index, std::string_view text) {
    sqlite3_bind_text(insert_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

}  // namespace korvel::bench
