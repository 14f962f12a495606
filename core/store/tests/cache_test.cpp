// The message cache and stored snapshots: upserts, pages and trimming, pins, damaged rows.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/store/tests/store_fixture.hpp"

namespace korvel::core {
namespace {

using testing::make_message;
using testing::query_int;
using testing::run_sql;
using testing::StoreTest;

// Message `i` of a channel, in time order.
Message numbered(const std::string& channel, int i) {
  // The id is padded so that text order matches number order, and the time advances a second per
  // message: numbered("c", 75) is c-0075 at 00:01:15. The minutes stay valid up to 3599, well
  // above what the tests use.
  return make_message(fmt::format("{}-{:04}", channel, i), channel,
                      fmt::format("2025-01-01T00:{:02}:{:02}Z", i / 60, i % 60));
}

std::vector<std::string> ids_of(const std::vector<Message>& messages) {
  std::vector<std::string> ids;
  for (const auto& m : messages) ids.push_back(m.id);
  return ids;
}

class CacheTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    server_ = add_server();
  }

  // Counts rows in the table itself, so damaged rows count too and nothing is removed by looking.
  std::int64_t count(std::string_view channel) {
    return query_int(
        store(), "SELECT count(*) FROM cached_messages WHERE server_id = ?1 AND channel_id = ?2",
        server_, channel);
  }
  // Reads through the store, oldest first. A failed read fails the test and gives an empty list
  // instead of ending the test here.
  std::vector<std::string> query_ids(std::string_view channel, std::uint32_t limit) {
    auto messages = store().query_cached_messages(server_, channel, limit);
    EXPECT_TRUE(messages) << messages.error().message();
    return ids_of(messages.value_or(std::vector<Message>{}));
  }

  std::string server_;
};

// ---- snapshots ----

ServerSnapshot sample_snapshot(const std::string& server_id) {
  ServerSnapshot snapshot;
  snapshot.server_id = server_id;
  snapshot.server_name = "Example";
  snapshot.icon_url = "https://chat.example.com/icon.png";
  snapshot.channels.push_back(
      Channel{"c1", "general", std::nullopt, "Topic", false, 3, "m9", "all"});
  snapshot.your_user_id = "u1";
  // Connected on purpose: the stored form says Disconnected, so a test can see the difference.
  snapshot.connection_state = ConnectionState::Connected;
  return snapshot;
}

TEST_F(CacheTest, SnapshotReadsBackDisconnectedAndTheCallersIsUntouched) {
  const auto snapshot = sample_snapshot(server_);
  ASSERT_TRUE(store().save_snapshot(snapshot));
  EXPECT_EQ(snapshot.connection_state, ConnectionState::Connected);
  auto loaded = store().load_snapshot(server_);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->status, SnapshotLoad::Status::Found);
  // The connection state is the one field expected to change on the way through the database; the
  // whole snapshot is compared, channels included.
  auto expected = snapshot;
  expected.connection_state = ConnectionState::Disconnected;
  EXPECT_EQ(loaded->snapshot, expected);

  auto renamed = snapshot;
  renamed.server_name = "Renamed";
  ASSERT_TRUE(store().save_snapshot(renamed));
  EXPECT_EQ(store().load_snapshot(server_)->snapshot->server_name, "Renamed");
  // Two saves, one row: the second save updates the row that the first one inserted.
  EXPECT_EQ(query_int(store(), "SELECT count(*) FROM server_snapshots"), 1);
  // The time is stored in UTC with the offset written out as +00:00, not as Z.
  EXPECT_EQ(
      query_int(store(), "SELECT count(*) FROM server_snapshots WHERE updated_at LIKE '%+00:00'"),
      1);
}

TEST_F(CacheTest, SnapshotOfAnUnknownServerIsRefusedAndAMissingOneIsReported) {
  auto saved = store().save_snapshot(sample_snapshot("no-such-server"));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), CoreError::storage("FOREIGN KEY constraint failed"));
  // No row is an ordinary answer with the status Missing, not an error; errors are kept for a
  // database that fails.
  auto loaded = store().load_snapshot("no-such-server");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->status, SnapshotLoad::Status::Missing);
  EXPECT_EQ(loaded->snapshot, std::nullopt);
}

struct StoredSnapshotCase {
  const char* stored;  // SQL value of snapshot_json; {} stands for a valid stored text
  SnapshotLoad::Status status;
};

// The value goes into the braces of the insert below, where ?1 is the valid text. Braces inside an
// inserted value are not formatted again, so the first case stores an empty JSON object. The
// others store no JSON, valid JSON with something after it, the right bytes as a blob, and valid
// JSON followed by white space, which is the one that still loads.
const StoredSnapshotCase kStoredSnapshotCases[] = {
    {"'{}'", SnapshotLoad::Status::Unreadable},
    {"'not json'", SnapshotLoad::Status::Unreadable},
    {"?1 || ' x'", SnapshotLoad::Status::Unreadable},
    {"CAST(?1 AS BLOB)", SnapshotLoad::Status::Unreadable},
    {"?1 || ' \t\r\n'", SnapshotLoad::Status::Found},
};

class StoredSnapshotTest : public CacheTest, public ::testing::WithParamInterface<std::size_t> {};

// An unreadable stored snapshot is told apart from a failing database, so that the server
// can still be connected (and its next save repairs the row) instead of failing for good.
TEST_P(StoredSnapshotTest, UnreadableTextIsReportedApartAndReplacedByTheNextSave) {
  const auto& c = kStoredSnapshotCases[GetParam()];
  const auto snapshot = sample_snapshot(server_);
  const auto text = write_server_snapshot(snapshot).value();
  {
    // The block gives the connection back to the pool before the store is used.
    auto connection = store().pool->get();
    ASSERT_TRUE(connection);
    const auto sql = fmt::format(
        "INSERT INTO server_snapshots VALUES(?2, {}, 't') ON CONFLICT DO NOTHING", c.stored);
    // The server id is ?2, so the statement has two parameters and both values can be bound even
    // where a case does not mention ?1.
    auto ran = (*connection)->execute(sql, text, server_);
    ASSERT_TRUE(ran) << ran.error().message();
  }
  auto loaded = store().load_snapshot(server_);
  ASSERT_TRUE(loaded) << loaded.error().message();
  EXPECT_EQ(loaded->status, c.status);
  if (c.status == SnapshotLoad::Status::Unreadable) {
    EXPECT_EQ(loaded->snapshot, std::nullopt);
    ASSERT_TRUE(loaded->error);
    EXPECT_EQ(loaded->error->kind(), ErrorKind::Storage);
    EXPECT_FALSE(loaded->error->message().empty());
    // The marker t is still there, so loading has neither rewritten nor removed the unreadable
    // row.
    EXPECT_EQ(query_int(store(), "SELECT count(*) FROM server_snapshots WHERE updated_at = 't'"),
              1);
  }
  ASSERT_TRUE(store().save_snapshot(snapshot));
  EXPECT_EQ(store().load_snapshot(server_)->status, SnapshotLoad::Status::Found);
}

// The range excludes its end, so the indexes cover the whole table, and a new case needs no change
// here.
INSTANTIATE_TEST_SUITE_P(Cases, StoredSnapshotTest,
                         ::testing::Range<std::size_t>(0, std::size(kStoredSnapshotCases)));

// ---- message cache ----

TEST_F(CacheTest, PageStoreTrimsTheChannelsItTouchesToTheNewest500) {
  // Written one by one, beyond the limit, to show that only storing a page trims.
  for (int i = 0; i < 510; ++i)
    ASSERT_TRUE(store().upsert_cached_message(server_, numbered("c3", i)));
  std::vector<Message> page;
  // c1 goes in newest first and c2 oldest first, so trimming has to go by time and not by the
  // order of insertion.
  for (int i = 599; i >= 0; --i) page.push_back(numbered("c1", i));
  for (int i = 0; i < 505; ++i) page.push_back(numbered("c2", i));
  ASSERT_TRUE(store().store_message_batch(server_, page));
  EXPECT_EQ(count("c1"), 500);
  EXPECT_EQ(count("c2"), 500);
  EXPECT_EQ(count("c3"), 510);  // single writes never trim, and this page did not touch it
  // Of 600 messages, numbers 0 to 99 are trimmed, which leaves 100 as the oldest. For c2 with 505
  // it is 0 to 4.
  EXPECT_EQ(query_ids("c1", 1000).front(), "c1-0100");
  EXPECT_EQ(query_ids("c2", 1000).front(), "c2-0005");
  EXPECT_EQ(store().latest_cached_message_id(server_, "c1").value(), "c1-0599");
}

TEST_F(CacheTest, EqualTimesAreOrderedByMessageId) {
  std::vector<Message> page;
  // One message more than the limit, all with the same time. The id decides what is oldest, so
  // m000 is the one trimmed.
  for (int i = 500; i >= 0; --i) {
    page.push_back(make_message(fmt::format("m{:03}", i), "c", "2025-01-01T00:00:00Z"));
  }
  ASSERT_TRUE(store().store_message_batch(server_, page));
  EXPECT_EQ(count("c"), 500);
  EXPECT_EQ(store().get_cached_message(server_, "m000").value(), std::nullopt);
  // The limit picks the two newest, and the result then lists them oldest first.
  EXPECT_EQ(query_ids("c", 2), (std::vector<std::string>{"m499", "m500"}));
  EXPECT_EQ(store().latest_cached_message_id(server_, "c").value(), "m500");
}

TEST_F(CacheTest, EmptyPageSucceedsWithoutTouchingTheDatabase) {
  EXPECT_TRUE(store().store_message_batch(server_, {}));
  // A page with messages would be refused for this server by the foreign key; an empty one
  // succeeds because nothing is written.
  EXPECT_TRUE(store().store_message_batch("no-such-server", {}));
}

TEST_F(CacheTest, FailedPageLeavesTheCacheAsItWas) {
  auto existing = numbered("c", 1);
  ASSERT_TRUE(store().upsert_cached_message(server_, existing));
  run_sql(store(),
          "CREATE TRIGGER refuse_bad BEFORE INSERT ON cached_messages WHEN NEW.message_id = 'bad' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  auto changed = existing;
  changed.content = "changed";
  // The refused message comes last, after a new row and a change to an existing one, so both an
  // insert and an overwrite have to be undone.
  std::vector<Message> page{numbered("c", 2), changed, make_message("bad", "c", "2025")};
  auto stored = store().store_message_batch(server_, page);
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), CoreError::storage("refused"));
  EXPECT_EQ(count("c"), 1);
  // The whole message is compared, so the changed content would show if the overwrite had
  // survived.
  EXPECT_EQ(store().get_cached_message(server_, existing.id).value(), existing);

  auto foreign = store().store_message_batch("no-such-server", std::vector<Message>{existing});
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().kind(), ErrorKind::Storage);
}

struct LimitCase {
  std::uint32_t limit;
  int first;  // index of the oldest message returned; the newest (599) always comes last
};

// With 600 messages the row count is 600 minus first. The limit is held between 1 and 500: 0 gives
// one row, like 1, and 1000 gives 500 rows starting at message 100.
const LimitCase kLimitCases[] = {{0, 599},   {1, 599},   {50, 550},
                                 {499, 101}, {500, 100}, {1000, 100}};

class QueryLimitTest : public CacheTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(QueryLimitTest, NewestRowsUpToTheLimitOldestFirst) {
  const auto& c = kLimitCases[GetParam()];
  for (int i = 0; i < 600; ++i)
    ASSERT_TRUE(store().upsert_cached_message(server_, numbered("c", i)));
  auto messages = store().query_cached_messages(server_, "c", c.limit);
  ASSERT_TRUE(messages);
  ASSERT_EQ(messages->size(), static_cast<std::size_t>(600 - c.first));
  for (std::size_t i = 0; i < messages->size(); ++i) {
    // Checks the content and the order of each row, oldest first, not just how many came back.
    EXPECT_EQ((*messages)[i], numbered("c", c.first + static_cast<int>(i)));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, QueryLimitTest,
                         ::testing::Range<std::size_t>(0, std::size(kLimitCases)));

TEST_F(CacheTest, DeleteReportsTheChannelOfACachedMessageOnly) {
  ASSERT_TRUE(store().upsert_cached_message(server_, numbered("c", 1)));
  // Nothing cached under this id, so no channel is reported and the other row stays.
  EXPECT_EQ(store().delete_cached_message(server_, "nope").value(), std::nullopt);
  EXPECT_EQ(count("c"), 1);
  EXPECT_EQ(store().delete_cached_message(server_, "c-0001").value(), "c");
  EXPECT_EQ(count("c"), 0);
  // An emptied channel has no latest message, which is an empty optional and not an error.
  EXPECT_EQ(store().latest_cached_message_id(server_, "c").value(), std::nullopt);

  for (int i = 0; i < 3; ++i) ASSERT_TRUE(store().upsert_cached_message(server_, numbered("d", i)));
  ASSERT_TRUE(store().upsert_cached_message(server_, numbered("e", 0)));
  ASSERT_TRUE(store().delete_channel_messages(server_, "d"));
  EXPECT_EQ(count("d"), 0);
  EXPECT_EQ(count("e"), 1);
}

TEST_F(CacheTest, MessageWrittenWithAnotherChannelMovesThere) {
  auto message = numbered("c1", 1);
  ASSERT_TRUE(store().upsert_cached_message(server_, message));
  // A message id stands for one row per server whatever the channel, so writing it with another
  // channel moves the row instead of adding a second one.
  message.channel_id = "c2";
  ASSERT_TRUE(store().upsert_cached_message(server_, message));
  EXPECT_EQ(count("c1"), 0);
  EXPECT_EQ(query_ids("c2", 50), std::vector<std::string>{"c1-0001"});
  message.channel_id = "c3";
  // The same holds for a page, which goes through a different write than the single message.
  ASSERT_TRUE(store().store_message_batch(server_, std::vector<Message>{message}));
  EXPECT_EQ(count("c2"), 0);
  EXPECT_EQ(count("c3"), 1);
}

TEST_F(CacheTest, PinnedFlagIsStored) {
  ASSERT_TRUE(store().upsert_cached_message(server_, numbered("c", 1)));
  auto pinned = store().set_cached_message_pinned(server_, "c-0001", true);
  ASSERT_TRUE(pinned && *pinned);
  // The returned message already carries the new flag; the next line checks that the stored one
  // does as well.
  EXPECT_TRUE((*pinned)->pinned);
  EXPECT_TRUE(store().get_cached_message(server_, "c-0001").value()->pinned);
  ASSERT_TRUE(store().set_cached_message_pinned(server_, "c-0001", false));
  EXPECT_FALSE(store().get_cached_message(server_, "c-0001").value()->pinned);
}

TEST_F(CacheTest, ChangesToAMessageThatIsNotCachedWriteNothing) {
  EXPECT_EQ(store().set_cached_message_pinned(server_, "nope", true).value(), std::nullopt);
  EXPECT_EQ(store().update_cached_reactions(server_, "nope", "u1", "👍", true).value(),
            std::nullopt);
  // An update must not create a row for a message the cache does not hold.
  EXPECT_EQ(query_int(store(), "SELECT count(*) FROM cached_messages"), 0);
}

// The groups stored with a message before the change and the groups expected after it. In the
// table some counts disagree with their user lists on purpose.
struct ReactionCase {
  std::vector<ReactionGroup> before;
  const char* user;
  const char* emoji;
  bool added;
  std::vector<ReactionGroup> after;
};

const ReactionCase kReactionCases[] = {
    // A new emoji is appended with the user alone.
    {{{"👍", 2, {"a", "b"}}}, "c", "🎉", true, {{"👍", 2, {"a", "b"}}, {"🎉", 1, {"c"}}}},
    // The same user again changes nothing, not even a count that disagrees with the list.
    {{{"👍", 5, {"a"}}}, "a", "👍", true, {{"👍", 5, {"a"}}}},
    // Another user is appended and the count becomes the list's length.
    {{{"👍", 5, {"a"}}}, "b", "👍", true, {{"👍", 2, {"a", "b"}}}},
    // Emoji are compared exactly.
    {{{"👍", 1, {"a"}}}, "a", "👍🏽", true, {{"👍", 1, {"a"}}, {"👍🏽", 1, {"a"}}}},
    // Removing a user who is not listed only sets the count.
    {{{"👍", 5, {"a", "b"}}}, "c", "👍", false, {{"👍", 2, {"a", "b"}}}},
    // Every occurrence of the user goes; the others keep their order.
    {{{"👍", 4, {"a", "b", "a", "c"}}}, "a", "👍", false, {{"👍", 2, {"b", "c"}}}},
    // Removing the last user removes the group; the other groups keep their order.
    {{{"1", 1, {"x"}}, {"👍", 1, {"a"}}, {"2", 1, {"y"}}},
     "a",
     "👍",
     false,
     {{"1", 1, {"x"}}, {"2", 1, {"y"}}}},
    // A group without users is removed by any removal.
    {{{"👍", 3, {}}}, "a", "👍", false, {}},
    // Removing from an emoji without a group changes nothing.
    {{{"👍", 1, {"a"}}}, "a", "🎉", false, {{"👍", 1, {"a"}}}},
};

class ReactionTest : public CacheTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ReactionTest, ChangeFollowsTheGroupRules) {
  const auto& c = kReactionCases[GetParam()];
  auto message = numbered("c", 1);
  message.reactions = c.before;
  ASSERT_TRUE(store().upsert_cached_message(server_, message));
  auto updated = store().update_cached_reactions(server_, message.id, c.user, c.emoji, c.added);
  ASSERT_TRUE(updated && *updated);
  EXPECT_EQ((*updated)->reactions, c.after);
  // What the caller is given and what a later read finds are the same message, not just the same
  // reactions.
  EXPECT_EQ(store().get_cached_message(server_, message.id).value(), *updated);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReactionTest,
                         ::testing::Range<std::size_t>(0, std::size(kReactionCases)));

// One damaged row used to make every read of its channel fail until the row happened to be
// overwritten. It is now left out of the result and removed; the other rows read as usual.
TEST_F(CacheTest, UnreadableRowsAreSkippedAndRemoved) {
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(store().upsert_cached_message(server_, numbered("c", 2 * i)));
  // The text of a valid message, from which two of the damaged payloads are made.
  const auto valid = write_cached_message(numbered("c", 1)).value();
  {
    auto connection = store().pool->get();
    ASSERT_TRUE(connection);
    // Not JSON, valid JSON with a character after it, the right bytes stored as a blob, and JSON
    // that is not a message. They take the odd numbers between the even good ones, so a read has
    // to pass over damage in the middle of the page.
    const char* bad[] = {"'not json'", "?3 || 'x'", "CAST(?3 AS BLOB)", "'{}'"};
    int i = 0;
    for (const char* value : bad) {
      const auto sql =
          fmt::format("INSERT INTO cached_messages VALUES(?1, 'c', ?2, ?4, {})", value);
      const auto m = numbered("c", 2 * i + 1);
      // The time is ?4, so the statement has four parameters and the valid text can be bound as ?3
      // even where a value does not use it.
      ASSERT_TRUE((*connection)->execute(sql, server_, m.id, valid, m.timestamp));
      ++i;
    }
  }
  // Reading a single damaged message reports an error, unlike a page, which leaves the row out.
  EXPECT_EQ(store().get_cached_message(server_, "c-0001").error().kind(), ErrorKind::Storage);
  const std::vector<std::string> good{"c-0000", "c-0002", "c-0004", "c-0006", "c-0008"};
  EXPECT_EQ(query_ids("c", 50), good);
  // The first read removed the four damaged rows from the table. The second read then finds the
  // same page without them.
  EXPECT_EQ(count("c"), 5);
  EXPECT_EQ(query_ids("c", 50), good);
}

// Records the text of every statement the store's connections run while it lives.
class StatementLog {
 public:
  explicit StatementLog(const LocalStore& store) : store_(store) { trace(&StatementLog::record); }
  // The connections hold a pointer to this object for their callback, so a copy would not be the
  // one they report to.
  StatementLog(const StatementLog&) = delete;
  StatementLog& operator=(const StatementLog&) = delete;
  // The connections go back to the pool and live on; a callback left in place would write into a
  // log that is gone.
  ~StatementLog() { trace(nullptr); }

  // Hands over what was recorded and starts again empty, so a test can look at one step at a time.
  std::vector<std::string> take() { return std::exchange(texts_, {}); }

 private:
  static int record(unsigned, void* self, void* statement, void*) {
    // For a statement event the third argument is the prepared statement. sqlite3_sql gives its
    // text as it was prepared, with ?1 and not the bound value.
    static_cast<StatementLog*>(self)->texts_.emplace_back(
        sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    return 0;
  }
  void trace(int (*callback)(unsigned, void*, void*, void*)) {
    std::vector<PooledConnection> all;
    // The eight connections are held together until the loop is done. If each went back at once,
    // the pool could hand out the same one again and leave others untraced.
    for (int i = 0; i < 8; ++i) {
      auto connection = store_.pool->get();
      ASSERT_TRUE(connection);
      sqlite3_trace_v2((*connection)->handle(), callback ? SQLITE_TRACE_STMT : 0, callback, this);
      all.push_back(std::move(*connection));
    }
  }

  const LocalStore& store_;
  std::vector<std::string> texts_;
};

TEST_F(CacheTest, PageIsReadWithItsOwnStatementAndDamagedRowsAreRemovedByPayload) {
  // Compared character by character with the prepared text, so line breaks and indentation must
  // match the store's query.
  const std::string page_read =
      "SELECT payload_json FROM cached_messages\n"
      "                 WHERE server_id = ?1 AND channel_id = ?2\n"
      "                 ORDER BY created_at DESC, message_id DESC\n"
      "                 LIMIT ?3";
  ASSERT_TRUE(store().upsert_cached_message(server_, numbered("c", 0)));
  StatementLog log(store());
  // Drops what checking out the connections has recorded so far.
  log.take();
  EXPECT_EQ(query_ids("c", 50), std::vector<std::string>{"c-0000"});
  // The pool tests a connection with SELECT 1 when it hands it out; then comes the page query
  // alone. With no damaged row there is no further statement.
  EXPECT_EQ(log.take(), (std::vector<std::string>{"SELECT 1;", page_read}));

  // x1 and x2 share one payload, x3 is a blob, and x4 has the payload of x1 but lies in another
  // channel, so removal by payload must stay within the channel that was read.
  run_sql(store(),
          "INSERT INTO cached_messages VALUES"
          "((SELECT id FROM saved_servers), 'c', 'x1', '2025', 'not json'),"
          "((SELECT id FROM saved_servers), 'c', 'x2', '2024', 'not json'),"
          "((SELECT id FROM saved_servers), 'c', 'x3', '2023', X'00'),"
          "((SELECT id FROM saved_servers), 'd', 'x4', '2025', 'not json');");
  log.take();
  EXPECT_EQ(query_ids("c", 50), std::vector<std::string>{"c-0000"});
  const auto texts = log.take();
  ASSERT_GE(texts.size(), 2u);
  // Damaged rows do not change how the page is read: the query is the same, and statements that
  // remove them can only come after it.
  EXPECT_EQ(texts[1], page_read);
  EXPECT_EQ(count("c"), 1);
  EXPECT_EQ(count("d"), 1);  // another channel's rows are left to its own reads
}

TEST_F(CacheTest, MessageOfAnUnknownServerIsRefused) {
  auto written = store().upsert_cached_message("no-such-server", numbered("c", 1));
  ASSERT_FALSE(written);
  // Single writes pass the text of SQLite's own message on, here for a server that is not saved.
  EXPECT_EQ(written.error(), CoreError::storage("FOREIGN KEY constraint failed"));
}

}  // namespace
}  // namespace korvel::core
