/*
 * Checks what opening a store leaves on disk and what it reports when it cannot open. The
 * StoreTest cases start from the store the fixture has opened and look at its schema, its
 * connections and a reopening. The OpenStorageTest cases prepare a directory of their own, with
 * files, folders or modes already in place, and call open_storage on it directly. The schema is
 * compared as text with one expected list, both after the first opening and after later ones.
 */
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

// Reads the schema through one of the store's own connections. Sorting by name gives a fixed
// order, so the result can be compared with a plain list. The statement is declared after the
// connection and is therefore destroyed before the connection is given up.
std::vector<SchemaRow> schema_rows(const LocalStore& store) {
  auto connection = store.pool->get();
  EXPECT_TRUE(connection);
  auto statement =
      (*connection)->prepare("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name");
  EXPECT_TRUE(statement && statement->bind());
  std::vector<SchemaRow> rows;
  // An error in step ends the loop just as the last row does, so it shows up as missing rows in
  // the caller's comparison.
  while (statement->step().value_or(false)) {
    // The sql column is NULL for the indexes SQLite makes itself for primary keys, hence the
    // optional read.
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
  // The comparison includes line breaks and indentation, so even a change of spacing in a CREATE
  // statement fails here.
  EXPECT_EQ(schema_rows(store()), kExpectedSchema);
  auto connection = store().pool->get();
  ASSERT_TRUE(connection);
  // WAL mode is recorded in the database file, so asking one connection is enough, unlike the
  // per-connection settings in the next test.
  auto mode = (*connection)->prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode && mode->bind() && mode->step().value_or(false));
  EXPECT_EQ(mode->text(0).value_or(""), "wal");
}

TEST_F(StoreTest, EveryConnectionRunsWithTheSameSettings) {
  std::vector<PooledConnection> all;
  // The connections are held together, because one given back could be handed out again and
  // checked twice while another went unseen.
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
  // The fixture has opened the store once already, so these are the second and third openings of
  // the same files. They must neither fail on existing tables nor add a server.
  open();
  open();
  EXPECT_EQ(schema_rows(store()), kExpectedSchema);
  auto servers = store().list_saved_servers();
  ASSERT_TRUE(servers);
  ASSERT_EQ(servers->size(), 1u);
  EXPECT_EQ((*servers)[0].id, id);
}

TEST_F(StoreTest, ExistingTablesAreLeftAsTheyAre) {
  // Closes the fixture's store, as this test works on a database of its own.
  store_.reset();
  TempDir other;
  const auto db = other.path() / "korvel-desktop.db";
  {
    // The inner scope closes this connection before the store opens the file.
    auto connection = sqlite::Connection::open(db.string());
    ASSERT_TRUE(connection);
    // The columns match the store's own table by name, so its index on last_accessed_ms can still
    // be built. The extra column shows whether the table was replaced.
    ASSERT_TRUE(connection->execute_batch(
        "CREATE TABLE media_cache(cache_key TEXT PRIMARY KEY, local_path TEXT, content_type TEXT, "
        "size_bytes INTEGER, last_accessed_ms INTEGER, extra TEXT);"
        "INSERT INTO media_cache VALUES('k', 'p', 't', 1, 2, 'kept');"));
  }
  auto opened = open_storage(db, other.path() / "media", 1000);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(testing::query_int(*opened, "SELECT count(*) FROM media_cache WHERE extra = 'kept'"),
            1);
  // The pattern is anchored at the end of the stored statement, so it matches just the definition
  // written above.
  EXPECT_EQ(testing::query_int(*opened,
                               "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%extra TEXT)'"),
            1);
}

TEST(OpenStorageTest, BareFileNameSkipsTheParentDirectory) {
  TempDir dir;
  // The working directory belongs to the whole process, so it has to be put back for the tests
  // that follow.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  {
    // EXPECT rather than ASSERT, since ASSERT would return at once and skip restoring the
    // directory. The scope closes the store while the relative names still point here.
    auto opened = open_storage("korvel-desktop.db", "media-cache", 1000);
    EXPECT_TRUE(opened) << opened.error().message();
  }
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "korvel-desktop.db"));
}

TEST(OpenStorageTest, MediaDirectoryThatIsAFileIsAccepted) {
  TempDir dir;
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // store opens. A plain file in the media folder's place does not stop the opening.
  std::ofstream(dir.path() / "media-cache") << "x";
  auto opened = open_storage(dir.path() / "korvel-desktop.db", dir.path() / "media-cache", 1000);
  EXPECT_TRUE(opened) << opened.error().message();
}

TEST(OpenStorageTest, DirectoryCreationFailureIsAStorageError) {
  TempDir dir;
  std::ofstream(dir.path() / "file") << "x";
  // "file" is a regular file, so the folder "file/db" cannot be made beneath it.
  auto opened = open_storage(dir.path() / "file" / "db" / "korvel-desktop.db",
                             dir.path() / "media-cache", 1000);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind(), ErrorKind::Storage);
  // The expected text comes from the system's own error code, so the test does not depend on how
  // the platform words it.
  EXPECT_EQ(opened.error().message(), std::make_error_code(std::errc::not_a_directory).message());
}

TEST(OpenStorageTest, UnopenableDatabaseTimesOutWithSqlitesText) {
  TempDir dir;
  // A directory in the database's place is something SQLite cannot open. This failure is waited on
  // until the time-out, and SQLite's reason is then added to the message; the short limit keeps
  // the test quick.
  std::filesystem::create_directories(dir.path() / "korvel-desktop.db");
  auto opened = open_storage(dir.path() / "korvel-desktop.db", dir.path() / "media-cache", 1000,
                             {.checkout_timeout = 300ms});
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind(), ErrorKind::Storage);
  EXPECT_EQ(opened.error().message(),
            "timed out waiting for connection: unable to open database file");
}

// What no wait can mend fails the start at once, with SQLite's own words rather than the
// pool's time-out, and the file stays as it was for the user to look at.
TEST(OpenStorageTest, AFileThatIsNoDatabaseOrMalformedFailsAtOnceAndIsKept) {
  TempDir dir;
  const auto not_database = dir.path() / "not-a-database.db";
  // The file must have content, because SQLite takes an empty file for a new database.
  std::ofstream(not_database, std::ios::binary) << std::string(3000, 'x');
  const auto malformed = dir.path() / "malformed.db";
  {
    // A real database is made and closed first, so that its file header is valid and just the page
    // behind it gets damaged.
    auto made = sqlite::Connection::open(malformed.string());
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->execute_batch("CREATE TABLE t(a); CREATE TABLE u(b);"));
  }
  {
    // The page header of the schema table, right after the file header.
    std::fstream file(malformed, std::ios::binary | std::ios::in | std::ios::out);
    // The file header fills bytes 0 to 99 and stays intact, so SQLite still recognises a database.
    // The write covers bytes 100 to 111, the first of which is the page type, and 0xff is not a
    // valid type.
    file.seekp(100);
    file << std::string(12, '\xff');
  }
  const std::pair<std::filesystem::path, const char*> cases[] = {
      {not_database, "file is not a database"},
      {malformed, "database disk image is malformed"},
  };
  for (const auto& [path, message] : cases) {
    const std::string before = testing::file_bytes(path);
    auto opened = open_storage(path, dir.path() / "media-cache", 1000);
    ASSERT_FALSE(opened) << path;
    // Compares the whole error, so a message that began with the pool's time-out text would fail.
    EXPECT_EQ(opened.error(), CoreError::storage(message)) << path;
    EXPECT_EQ(testing::file_bytes(path), before) << path;
  }
}

namespace fs = std::filesystem;

// Does not follow symbolic links, so a link would report its own mode and not its target's.
fs::perms mode_of(const fs::path& path) {
  return fs::symlink_status(path).permissions();
}

// Cached messages are for the user alone, as the XDG base-directory rules suggest.
TEST(OpenStorageTest, NewFoldersAndTheDatabaseFileAreTheUsersAlone) {
  TempDir dir;
  const auto data = dir.path() / "share" / "Vessamy";
  {
    auto opened = open_storage(data / "korvel-desktop.db", data / "media-cache", 1000);
    ASSERT_TRUE(opened) << opened.error().message();
    // A write makes SQLite use its log, so the mode is checked on a database that has really been
    // used.
    ASSERT_TRUE(opened->insert_saved_server("https://a.example", "A"));
    EXPECT_EQ(mode_of(data / "korvel-desktop.db"), fs::perms::owner_read | fs::perms::owner_write);
  }
  // The parent folder did not exist either, so it must be as private as the folders inside it, not
  // just the innermost one.
  EXPECT_EQ(mode_of(dir.path() / "share"), fs::perms::owner_all);
  EXPECT_EQ(mode_of(data), fs::perms::owner_all);
  EXPECT_EQ(mode_of(data / "media-cache"), fs::perms::owner_all);
  // Covers whatever files remain beside the database after closing, such as a log SQLite has left.
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(mode_of(entry.path()), fs::perms::owner_read | fs::perms::owner_write)
          << entry.path();
    }
  }
}

TEST(OpenStorageTest, ExistingFoldersAndDatabaseKeepTheirModes) {
  TempDir dir;
  const auto data = dir.path() / "data";
  fs::create_directories(data);
  // Leaves an empty file, which SQLite accepts as a database without tables, so the opening can
  // succeed.
  std::ofstream(data / "korvel-desktop.db").flush();
  const auto shared = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
  const auto readable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read;
  // The modes are set explicitly, 0755 for the folder and 0644 for the file, so the process's
  // umask has no say in them. Opening must not narrow what the user has chosen.
  fs::permissions(data, shared);
  fs::permissions(data / "korvel-desktop.db", readable);
  auto opened = open_storage(data / "korvel-desktop.db", data / "media-cache", 1000);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(mode_of(data), shared);
  EXPECT_EQ(mode_of(data / "korvel-desktop.db"), readable);
}

}  // namespace
}  // namespace korvel::core
