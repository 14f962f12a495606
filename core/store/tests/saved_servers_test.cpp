/*
 * Exercises how a store saves, lists, renames, updates and removes servers, on a database the
 * fixture opens before a test body runs. Most tests call the store's methods and read the row
 * back. Where a state is hard to reach that way, raw SQL plants it first on a connection borrowed
 * from the pool. A result has two layers: the outer one says whether the call failed, and for a
 * lookup the inner optional says whether the row exists. The parameterised tests receive an index
 * into a table of cases.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "core/store/tests/store_fixture.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using testing::query_int;
using testing::run_sql;
using testing::StoreTest;

// ASSERT macros need a void function, so a failed listing is recorded with EXPECT and the loop
// then runs over an empty vector instead of reading an absent value.
std::vector<std::string> listed_addresses(const LocalStore& store) {
  auto servers = store.list_saved_servers();
  EXPECT_TRUE(servers) << servers.error().message();
  std::vector<std::string> addresses;
  for (const auto& server : servers.value_or(std::vector<SavedServer>{})) {
    addresses.push_back(server.address);
  }
  return addresses;
}

TEST_F(StoreTest, NewServerGetsAnIdTimeAndNoUrls) {
  auto server = store().insert_saved_server("https://a.example", "A");
  ASSERT_TRUE(server);
  // A version 4 UUID in lower case: the third group starts with 4, and the fourth with 8, 9, a or
  // b. regex_match must cover the whole string, so extra characters fail too.
  EXPECT_TRUE(std::regex_match(
      server->id,
      std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << server->id;
  // The offset must be written as +00:00, not Z, and the fraction may be missing. Listing sorts
  // this text as it is, so a different spelling of UTC would upset the order.
  EXPECT_TRUE(std::regex_match(server->created_at,
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?\+00:00)")));
  EXPECT_EQ(server->address, "https://a.example");
  EXPECT_EQ(server->name, "A");
  EXPECT_EQ(server->icon_url, std::nullopt);
  EXPECT_EQ(server->banner_url, std::nullopt);
  EXPECT_EQ(server->sort_order, 0);
  // Insert must return what was really stored, so lookups by id and by address have to give an
  // equal record.
  EXPECT_EQ(store().get_saved_server(server->id).value(), server);
  EXPECT_EQ(store().get_saved_server_by_address("https://a.example").value(), server);
  // An unknown id is a successful lookup with an empty result, not an error.
  EXPECT_EQ(store().get_saved_server("missing").value(), std::nullopt);
  EXPECT_NE(store().insert_saved_server("https://b.example", "B")->id, server->id);
}

struct OrderCase {
  int removed;  // index of the first two servers removed before the third is added, or -1
  std::int32_t expected;
};

// The first two servers take positions 0 and 1. With none removed the largest is 1, so the third
// gets 2. Without the second the largest is 0, so it gets 1. Without the first the largest is
// still 1, so it gets 2, where counting rows would give 1 and collide.
const OrderCase kOrderCases[] = {{-1, 2}, {1, 1}, {0, 2}};

class SortOrderTest : public StoreTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SortOrderTest, NewServerGoesAfterTheLargestStoredPosition) {
  const auto& c = kOrderCases[GetParam()];
  auto first = store().insert_saved_server("https://a.example", "A");
  auto second = store().insert_saved_server("https://b.example", "B");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->sort_order, 0);
  EXPECT_EQ(second->sort_order, 1);
  if (c.removed >= 0) {
    ASSERT_TRUE(store().delete_saved_server(c.removed == 0 ? first->id : second->id));
  }
  auto third = store().insert_saved_server("https://c.example", "C");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->sort_order, c.expected);
}

// Range leaves out its end, so the indexes are 0 to 2, and a row added to the table is run without
// a change here.
INSTANTIATE_TEST_SUITE_P(Cases, SortOrderTest,
                         ::testing::Range<std::size_t>(0, std::size(kOrderCases)));

TEST_F(StoreTest, SavedAddressReturnsTheStoredRecordUnchanged) {
  auto first = store().insert_saved_server("https://a.example", "Old name");
  auto again = store().insert_saved_server("https://a.example", "New name");
  ASSERT_TRUE(first && again);
  // Inserting a saved address again is a success that hands back the first record; the new name is
  // dropped and no second row appears.
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(query_int(store(), "SELECT count(*) FROM saved_servers"), 1);
  EXPECT_EQ(store().get_saved_server(first->id).value()->name, "Old name");
}

TEST_F(StoreTest, ListOrdersByPositionThenByCreationText) {
  // "+" sorts before ".", so a whole second comes before the fractions within it.
  run_sql(store(),
          "INSERT INTO saved_servers(id, address, name, sort_order, created_at) VALUES"
          "('1', 'one', 'n', 1, '2025-03-01T09:15:42.123+00:00'),"
          "('2', 'two', 'n', 0, '2025-03-01T09:15:43+00:00'),"
          "('3', 'three', 'n', 1, '2025-03-01T09:15:42+00:00'),"
          "('4', 'four', 'n', 0, '2025-03-01T09:15:42.5+00:00'),"
          "('5', 'five', 'n', -3, '2026-01-01T00:00:00+00:00');");
  // Position decides first, so "five" at -3 leads despite its latest date. At position 0, 42.5
  // seconds comes before 43; at position 1, the whole second 42 comes before 42.123.
  EXPECT_EQ(listed_addresses(store()),
            (std::vector<std::string>{"five", "four", "two", "three", "one"}));
}

TEST_F(StoreTest, RenameChangesOnlyTheNameOrReportsAMissingServer) {
  auto server = store().insert_saved_server("https://a.example", "A");
  ASSERT_TRUE(server);
  auto renamed = store().rename_saved_server(server->id, "Renamed");
  ASSERT_TRUE(renamed);
  // Comparing with a full copy in which just the name differs also catches a rename that touches
  // another field.
  auto expected = *server;
  expected.name = "Renamed";
  EXPECT_EQ(*renamed, expected);

  // Renaming an unknown id is an error that names the id, whereas deleting or updating one
  // succeeds quietly.
  auto missing = store().rename_saved_server("no-such-id", "X");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), CoreError::not_found("Server not found: no-such-id"));
  EXPECT_EQ(store().get_saved_server(server->id).value(), expected);
}

// A rename used to read the row back on a second connection while holding the first, so
// that as many concurrent renames as there are connections waited on each other until the
// check-out time-out. With seven connections taken, the last one must do.
TEST_F(StoreTest, RenameNeedsOnlyOneConnection) {
  // Reopens the same database with a short wait, so a rename that needs a second connection fails
  // after 300 ms. The first argument repeats the fixture's default media limit, just to reach the
  // settings.
  open(262144000, {.checkout_timeout = 300ms});
  // Must come before the loop, while connections are still free.
  const auto id = add_server();
  std::vector<PooledConnection> held;
  for (int i = 0; i < 7; ++i) held.push_back(std::move(store().pool->get().value()));
  auto renamed = store().rename_saved_server(id, "Renamed");
  ASSERT_TRUE(renamed) << renamed.error().message();
  EXPECT_EQ(renamed->name, "Renamed");
}

TEST_F(StoreTest, RemovingAServerTakesItsSnapshotAndMessagesOnly) {
  const auto gone = add_server("https://gone.example");
  const auto kept = add_server("https://kept.example");
  for (const auto& id : {gone, kept}) {
    ServerSnapshot snapshot;
    snapshot.server_id = id;
    ASSERT_TRUE(store().save_snapshot(snapshot));
    Message message;
    message.id = "m-" + id;
    message.channel_id = "c";
    message.timestamp = "2025-01-01T00:00:00Z";
    ASSERT_TRUE(store().upsert_cached_message(id, message));
  }
  // A media row refers to no server, so it has to survive the removal.
  run_sql(store(), "INSERT INTO media_cache VALUES('k', 'p', 'image/png', 1, 1);");
  ASSERT_TRUE(store().delete_saved_server(gone));
  ASSERT_TRUE(store().delete_saved_server("no-such-id"));
  EXPECT_EQ(query_int(store(), "SELECT count(*) FROM saved_servers"), 1);
  // The ON DELETE CASCADE in the schema acts only on connections that have foreign_keys switched
  // on.
  EXPECT_EQ(query_int(store(), "SELECT count(*) FROM server_snapshots WHERE server_id = ?1", gone),
            0);
  EXPECT_EQ(query_int(store(), "SELECT count(*) FROM cached_messages WHERE server_id = ?1", gone),
            0);
  EXPECT_EQ(query_int(store(), "SELECT count(*) FROM server_snapshots WHERE server_id = ?1", kept),
            1);
  EXPECT_EQ(query_int(store(), "SELECT count(*) FROM cached_messages WHERE server_id = ?1", kept),
            1);
  EXPECT_EQ(query_int(store(), "SELECT count(*) FROM media_cache"), 1);
}

struct InfoCase {
  std::optional<std::string_view> name, icon, banner;
  std::string expected_name;
  std::optional<std::string> expected_icon, expected_banner;
};

// An absent URL clears the stored one, while an absent name keeps it. An empty name counts as
// given, so the last case stores "".
const InfoCase kInfoCases[] = {
    {"New", "icon", "banner", "New", "icon", "banner"},
    {std::nullopt, std::nullopt, std::nullopt, "Old", std::nullopt, std::nullopt},
    {std::nullopt, "icon", std::nullopt, "Old", "icon", std::nullopt},
    {"", std::nullopt, "banner", "", std::nullopt, "banner"},
};

class ServerInfoTest : public StoreTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ServerInfoTest, NameIsKeptWhenAbsentAndUrlsAreReplaced) {
  const auto& c = kInfoCases[GetParam()];
  auto server = store().insert_saved_server("https://a.example", "Old");
  ASSERT_TRUE(server);
  // Gives the row a name and URLs to lose. Without this step the URLs would be null already, and
  // an update that ignored absent ones would still pass.
  ASSERT_TRUE(store().update_saved_server_info(server->id, "Interim", "old-icon", "old-banner"));
  ASSERT_TRUE(store().update_saved_server_info(server->id, c.name, c.icon, c.banner));
  ASSERT_TRUE(store().update_saved_server_info("no-such-id", c.name, c.icon, c.banner));
  // The first value() unwraps the call's result, the second the row that may be missing.
  auto stored = store().get_saved_server(server->id).value().value();
  // The name kept is the one from the previous update, "Interim", not the one from the insert.
  EXPECT_EQ(stored.name, c.name ? c.expected_name : "Interim");
  EXPECT_EQ(stored.icon_url, c.expected_icon);
  EXPECT_EQ(stored.banner_url, c.expected_banner);
  EXPECT_EQ(stored.sort_order, server->sort_order);
  EXPECT_EQ(stored.created_at, server->created_at);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerInfoTest,
                         ::testing::Range<std::size_t>(0, std::size(kInfoCases)));

TEST_F(StoreTest, BannerIsReplacedOrCleared) {
  auto server = store().insert_saved_server("https://a.example", "A");
  ASSERT_TRUE(server);
  ASSERT_TRUE(store().update_server_banner(server->id, "https://a.example/b.png"));
  EXPECT_EQ(store().get_saved_server(server->id).value()->banner_url, "https://a.example/b.png");
  ASSERT_TRUE(store().update_server_banner(server->id, std::nullopt));
  EXPECT_EQ(store().get_saved_server(server->id).value()->banner_url, std::nullopt);
  EXPECT_TRUE(store().update_server_banner("no-such-id", "x"));
}

TEST_F(StoreTest, PositionOutsideThirtyTwoBitsFailsReadsAndInserts) {
  run_sql(store(),
          "INSERT INTO saved_servers(id, address, name, sort_order, created_at) "
          "VALUES('big', 'big', 'n', 2147483647, 't');");
  // The next position would be 2147483647 + 1, which does not fit in 32 bits, so the insert fails
  // and leaves no row behind.
  auto added = store().insert_saved_server("https://a.example", "A");
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().kind(), ErrorKind::Storage);
  EXPECT_EQ(query_int(store(), "SELECT count(*) FROM saved_servers"), 1);

  // SQLite integers hold 64 bits, so the column accepts this value. Reading reports an error
  // rather than a wrapped number, and one such row fails the whole list.
  run_sql(store(), "UPDATE saved_servers SET sort_order = 2147483648;");
  EXPECT_FALSE(store().get_saved_server("big"));
  EXPECT_FALSE(store().list_saved_servers());
}

TEST_F(StoreTest, NonTextColumnFailsTheRead) {
  run_sql(store(),
          // A TEXT column turns numbers into text, but keeps a BLOB as it is.
          "INSERT INTO saved_servers(id, address, name, icon_url, sort_order, created_at) "
          "VALUES('x', 'x', 'n', X'05', 0, 't');");
  // The BLOB sits in a nullable column, yet it must be reported as a storage error and not pass
  // for a missing icon.
  auto server = store().get_saved_server("x");
  ASSERT_FALSE(server);
  EXPECT_EQ(server.error().kind(), ErrorKind::Storage);
}

}  // namespace
}  // namespace korvel::core
