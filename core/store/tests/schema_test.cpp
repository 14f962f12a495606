#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <tuple>
#include <vector>

#include "core/store/tests/store_fixture.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using testing::StoreTest;
using testing::TempDir;

using SchemaRow = std::tuple<std::string, std::string, std::string, std::optional<std::string>>;

std::vector<SchemaRow> schema_rows(const LocalStore& store) {
  auto connection = store.pool->get();
  EXPECT_TRUE(connection);
  auto statement =
      (*connection)->prepare("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
  EXPECT_TRUE(statement && statement->bind());
  std::vector<SchemaRow> rows;
  while (statement->step().value_or(false)) {
    rows.emplace_back(statement->text(0).value(), statement->text(1).value(),
                      statement->text(2).value(), statement->optional_text(3).value());
  }
  return rows;
}

// What SQLite keeps of the CREATE statements: the text as written, without "IF NOT EXISTS"
// and without the closing semicolon.
const std::vector<SchemaRow> kExpectedSchema = {
    {"table", "cached_messages", "cached_messages",
     "CREATE TABLE cached_messages (\n"
     "                     server_id TEXT NOT NULL REFERENCES saved_servers(id) ON DELETE "
     "CASCADE,\n"
     "                     channel_id TEXT NOT NULL,\n"
     "                     message_id TEXT NOT NULL,\n"
     "                     created_at TEXT NOT NULL,\n"
     "                     payload_json TEXT NOT NULL,\n"
     "                     PRIMARY KEY (server_id, message_id)\n"
     "                 )"},
    {"index", "idx_cached_messages_channel_time", "cached_messages",
     "CREATE INDEX idx_cached_messages_channel_time\n"
     "                     ON cached_messages(server_id, channel_id, created_at DESC, message_id "
     "DESC)"},
    {"index", "idx_media_cache_lru", "media_cache",
     "CREATE INDEX idx_media_cache_lru\n"
     "                     ON media_cache(last_accessed_ms ASC)"},
    {"index", "idx_saved_servers_address", "saved_servers",
     "CREATE UNIQUE INDEX idx_saved_servers_address\n"
     "                     ON saved_servers(address)"},
    {"table", "media_cache", "media_cache",
     "CREATE TABLE media_cache (\n"
     "                     cache_key TEXT PRIMARY KEY NOT NULL,\n"
     "                     local_path TEXT NOT NULL,\n"
     "                     content_type TEXT NOT NULL,\n"
     "                     size_bytes INTEGER NOT NULL,\n"
     "                     last_accessed_ms INTEGER NOT NULL\n"
     "                 )"},
    {"table", "saved_servers", "saved_servers",
     "CREATE TABLE saved_servers (\n"
     "                     id TEXT PRIMARY KEY NOT NULL,\n"
     "                     address TEXT NOT NULL,\n"
     "                     name TEXT NOT NULL,\n"
     "                     icon_url TEXT NULL,\n"
     "                     banner_url TEXT NULL,\n"
     "                     sort_order INTEGER NOT NULL DEFAULT 0,\n"
     "                     created_at TEXT NOT NULL\n"
     "                 )"},
    {"table", "server_snapshots", "server_snapshots",
     "CREATE TABLE server_snapshots (\n"
     "                     server_id TEXT PRIMARY KEY NOT NULL REFERENCES saved_servers(id) ON "
     "DELETE CASCADE,\n"
     "                     snapshot_json TEXT NOT NULL,\n"
     "                     updated_at TEXT NOT NULL\n"
     "                 )"},
    {"index", "sqlite_autoindex_cached_messages_1", "cached_messages", std::nullopt},
    {"index", "sqlite_autoindex_media_cache_1", "media_cache", std::nullopt},
    {"index", "sqlite_autoindex_saved_servers_1", "saved_servers", std::nullopt},
    {"index", "sqlite_autoindex_server_snapshots_1", "server_snapshots", std::nullopt},
};

TEST_F(StoreTest, OpeningCreatesDirectoriesTablesAndIndexesAsWritten) {
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_.path() / "db" / "korvel-desktop.db"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "media-cache"));
  EXPECT_EQ(schema_rows(store()), kExpectedSchema);
  auto connection = store().pool->get();
  ASSERT_TRUE(connection);
  auto mode = (*connection)->prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode && mode->bind() && mode->step().value_or(false));
  EXPECT_EQ(mode->text(0).value_or(""), "wal");
}

TEST_F(StoreTest, EveryConnectionRunsWithTheSameSettings) {
  std::vector<PooledConnection> all;
  for (int i = 0; i < 8; ++i) all.push_back(std::move(store().pool->get().value()));
  for (auto& connection : all) {
    auto statement = connection->prepare(
        "SELECT synchronous, timeout, foreign_keys FROM pragma_synchronous, pragma_busy_timeout, "
        "pragma_foreign_keys");
    ASSERT_TRUE(statement && statement->bind() && statement->step().value_or(false));
    EXPECT_EQ(statement->int64(0).value_or(-1), 1);  // NORMAL
    EXPECT_EQ(statement->int64(1).value_or(-1), 5000);
    EXPECT_EQ(statement->int64(2).value_or(-1), 1);
  }
}

TEST_F(StoreTest, ReopeningKeepsDataAndSchema) {
  const auto id = add_server();
  open();
  open();
  EXPECT_EQ(schema_rows(store()), kExpectedSchema);
  auto servers = store().list_saved_servers();
  ASSERT_TRUE(servers);
  ASSERT_EQ(servers->size(), 1u);
  EXPECT_EQ((*servers)[0].id, id);
}

TEST_F(StoreTest, ExistingTablesAreLeftAsTheyAre) {
  store_.reset();
  TempDir other;
  const auto db = other.path() / "korvel-desktop.db";
  {
    auto connection = sqlite::Connection::open(db.string());
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute_batch(
        "CREATE TABLE media_cache(cache_key TEXT PRIMARY KEY, local_path TEXT, content_type TEXT, "
        "size_bytes INTEGER, last_accessed_ms INTEGER, extra TEXT);"
        "INSERT INTO media_cache VALUES('k', 'p', 't', 1, 2, 'kept');"));
  }
  auto opened = open_storage(db, other.path() / "media", 1000);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(testing::query_int(*opened, "SELECT count(*) FROM media_cache WHERE extra = 'kept'"),
            1);
  EXPECT_EQ(testing::query_int(*opened,
                               "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%extra TEXT)'"),
            1);
}

TEST(OpenStorageTest, BareFileNameSkipsTheParentDirectory) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  {
    auto opened = open_storage("korvel-desktop.db", "media-cache", 1000);
    EXPECT_TRUE(opened) << opened.error().message();
  }
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "korvel-desktop.db"));
}

TEST(OpenStorageTest, MediaDirectoryThatIsAFileIsAccepted) {
  TempDir dir;
  std::ofstream(dir.path() / "media-cache") << "x";
  auto opened = open_storage(dir.path() / "korvel-desktop.db", dir.path() / "media-cache", 1000);
  EXPECT_TRUE(opened) << opened.error().message();
}

TEST(OpenStorageTest, DirectoryCreationFailureIsAStorageError) {
  TempDir dir;
  std::ofstream(dir.path() / "file") << "x";
  auto opened = open_storage(dir.path() / "file" / "db" / "korvel-desktop.db",
                             dir.path() / "media-cache", 1000);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind(), ErrorKind::Storage);
  EXPECT_EQ(opened.error().message(), std::make_error_code(std::errc::not_a_directory).message());
}

TEST(OpenStorageTest, UnopenableDatabaseTimesOutWithSqlitesText) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "korvel-desktop.db");
  auto opened = open_storage(dir.path() / "korvel-desktop.db", dir.path() / "media-cache", 1000,
                             {.checkout_timeout = 300ms});
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind(), ErrorKind::Storage);
  EXPECT_EQ(opened.error().message(),
            "timed out waiting for connection: unable to open database file");
}

}  // namespace
}  // namespace korvel::core
