#pragma once

// The store tests' fixture: a store in a temporary directory and small helpers around it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/store/local_store.hpp"
#include "testing/temp_dir.hpp"

namespace korvel::core::testing {

using ::korvel::testing::TempDir;

// Runs statements on one of the store's own connections.
inline void run_sql(const LocalStore& store, const char* sql) {
  auto connection = store.pool->get();
  ASSERT_TRUE(connection) << connection.error().message();
  auto ran = (*connection)->execute_batch(sql);
  ASSERT_TRUE(ran) << ran.error().message();
}

// The whole content of a file.
inline std::string file_bytes(const std::filesystem::path& path) {
  std::string bytes(std::filesystem::file_size(path), '\0');
  std::ifstream(path, std::ios::binary)
      .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The one integer a query gives.
template <class... Args>
std::int64_t query_int(const LocalStore& store, const char* sql, const Args&... args) {
  auto connection = store.pool->get();
  EXPECT_TRUE(connection);
  auto statement = (*connection)->prepare(sql);
  EXPECT_TRUE(statement) << statement.error().message();
  EXPECT_TRUE(statement->bind(args...));
  EXPECT_TRUE(statement->step().value_or(false));
  return statement->int64(0).value_or(-1);
}

// A cached message by Ann in `channel`.
inline Message make_message(std::string id, std::string channel,
                            std::string timestamp = "2025-01-01T10:00Z") {
  Message message;
  message.id = std::move(id);
  message.channel_id = std::move(channel);
  message.author_id = "u1";
  message.author_name = "Ann";
  message.content = "hello " + message.id;
  message.timestamp = std::move(timestamp);
  return message;
}

// A store in a temporary directory: "db/korvel-desktop.db" and "media-cache".
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }

  void open(std::int64_t media_limit = 262144000, PoolSettings settings = {}) {
    store_.reset();
    auto opened = open_storage(dir_.path() / "db" / "korvel-desktop.db",
                               dir_.path() / "media-cache", media_limit, std::move(settings));
    ASSERT_TRUE(opened) << opened.error().message();
    store_ = std::move(*opened);
  }

  LocalStore& store() { return *store_; }

  // The id of a newly saved server.
  std::string add_server(const std::string& address = "https://chat.example.com") {
    auto server = store().insert_saved_server(address, "Example");
    EXPECT_TRUE(server) << server.error().message();
    return server ? server->id : std::string();
  }

  TempDir dir_;
  std::optional<LocalStore> store_;
};

}  // namespace korvel::core::testing
