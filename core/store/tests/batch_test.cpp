// The store's batches of cache writes, the statements a connection keeps, and the writer that
// saves snapshots behind their changes.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/store/snapshot_writer.hpp"
#include "core/store/tests/store_fixture.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using testing::make_message;
using testing::query_int;
using testing::run_sql;
using testing::StoreTest;

// Message rows refer to a saved server through a foreign key, so one is added before each test.
class BatchTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    server_ = add_server();
  }

  // Counts the table's rows directly, over the server's channels together and without decoding a
  // payload.
  std::int64_t rows() {
    return query_int(store(), "SELECT count(*) FROM cached_messages WHERE server_id = ?1", server_);
  }

  std::string server_;
};

TEST_F(BatchTest, WritesCommitTogetherAndReadTheirOwnEarlierWrites) {
  // Committed on its own before the batch starts, so the delete below removes a row the batch did
  // not write.
  ASSERT_TRUE(store().upsert_cached_message(server_, make_message("old", "c")));
  auto batch = store().begin_batch();
  ASSERT_TRUE(batch) << batch.error().message();
  EXPECT_TRUE(batch->upsert_cached_message(server_, make_message("m1", "c")));
  EXPECT_TRUE(batch->store_message_batch(server_, std::vector<Message>{make_message("m2", "d")}));
  // A later write of the batch sees what an earlier one wrote.
  auto reacted = batch->update_cached_reactions(server_, "m1", "u2", "+1", true);
  // Two layers: the result says whether the database worked, the optional inside it whether the
  // message was cached.
  ASSERT_TRUE(reacted && *reacted);
  EXPECT_EQ((*reacted)->reactions.size(), 1u);
  // A delete answers with the channel the message was in.
  EXPECT_EQ(batch->delete_cached_message(server_, "old").value(), "c");
  // A message that is not cached gives an empty optional, not an error, and the batch goes on.
  EXPECT_EQ(batch->set_cached_message_pinned(server_, "nowhere", true).value(), std::nullopt);
  EXPECT_TRUE(batch->update_saved_server_info(server_, "Renamed", std::nullopt, "/b.png"));
  EXPECT_TRUE(batch->intact());
  ASSERT_TRUE(batch->commit());
  // The commit has ended the transaction, so the batch no longer counts as intact.
  EXPECT_FALSE(batch->intact());

  // Left are m1 and m2: old was there before the batch and was deleted in it.
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(store().get_cached_message(server_, "m1").value()->reactions.size(), 1u);
  EXPECT_EQ(store().get_saved_server(server_).value()->name, "Renamed");
  EXPECT_EQ(store().get_saved_server(server_).value()->banner_url, "/b.png");
}

TEST_F(BatchTest, ABatchDroppedWithoutCommitLeavesNothing) {
  {
    // The inner block matters: the destructor rolls back at its end, before the rows are counted.
    auto batch = store().begin_batch();
    ASSERT_TRUE(batch);
    EXPECT_TRUE(batch->upsert_cached_message(server_, make_message("m1", "c")));
    EXPECT_TRUE(batch->delete_channel_messages(server_, "c"));
    EXPECT_TRUE(batch->upsert_cached_message(server_, make_message("m2", "c")));
  }
  // Without the rollback m2 would remain, as it was written after the channel was emptied.
  EXPECT_EQ(rows(), 0);
  // Its connection went back to the pool outside any transaction.
  EXPECT_TRUE(store().upsert_cached_message(server_, make_message("m3", "c")));
  // Exactly one row: m3 was committed alone and brought nothing of the dropped batch with it.
  EXPECT_EQ(rows(), 1);
}

TEST_F(BatchTest, AFailingWriteFailsAloneAndAFailingPageLeavesNothingOfItself) {
  // RAISE(ABORT) undoes the failing statement and leaves the transaction open, which is what lets
  // the batch carry on with m3.
  run_sql(store(),
          "CREATE TRIGGER refuse_bad BEFORE INSERT ON cached_messages WHEN NEW.message_id = 'bad' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  auto batch = store().begin_batch();
  ASSERT_TRUE(batch);
  EXPECT_TRUE(batch->upsert_cached_message(server_, make_message("m1", "c")));
  EXPECT_EQ(batch->upsert_cached_message(server_, make_message("bad", "c")),
            std::unexpected(CoreError::storage("refused")));
  // p1 stands before the refused message so that the page has a row to undo when it fails.
  const std::vector<Message> page{make_message("p1", "c"), make_message("bad", "c")};
  EXPECT_EQ(batch->store_message_batch(server_, page),
            std::unexpected(CoreError::storage("refused")));
  // Refused by the foreign key instead of the trigger; this too costs the batch nothing but the
  // one write.
  EXPECT_EQ(batch->upsert_cached_message("no-such-server", make_message("m2", "c")).error().kind(),
            ErrorKind::Storage);
  EXPECT_TRUE(batch->upsert_cached_message(server_, make_message("m3", "c")));
  EXPECT_TRUE(batch->intact());
  ASSERT_TRUE(batch->commit());

  EXPECT_EQ(rows(), 2);  // m1 and m3; nothing of the page
  EXPECT_EQ(store().get_cached_message(server_, "p1").value(), std::nullopt);
}

TEST_F(BatchTest, AConnectionKeepsItsStatementsResetBetweenUses) {
  auto connection = store().pool->get();
  ASSERT_TRUE(connection);
  // Taken as a base line, because checking a connection out of the pool already runs a statement
  // that is kept. The expectations below are relative to it.
  const std::size_t kept = (*connection)->kept_statements();  // the check-out test's
  constexpr const char* kTwoRows = "SELECT 1 UNION ALL SELECT 2";
  {
    // Two rows, of which one is read, so the statement is still in the middle of its result when
    // the handle goes.
    auto first = (*connection)->prepare(kTwoRows);
    ASSERT_TRUE(first && first->bind() && first->step().value_or(false));
    EXPECT_EQ(first->int64(0).value_or(0), 1);
    // The same text while the first is in use: a statement of its own.
    auto second = (*connection)->prepare(kTwoRows);
    ASSERT_TRUE(second && second->bind() && second->step().value_or(false));
    EXPECT_EQ(second->int64(0).value_or(0), 1);
    // Left mid-way: the connection holds no read open once the handles go.
  }
  // With a null second argument sqlite3_next_stmt gives a statement of this connection. Busy means
  // stepped but neither finished nor reset, a state that would hold a read transaction open.
  EXPECT_FALSE(sqlite3_stmt_busy(sqlite3_next_stmt((*connection)->handle(), nullptr)));
  // Two handles were in use for the same text, yet one statement more is kept, not two.
  EXPECT_EQ((*connection)->kept_statements(), kept + 1);
  auto again = (*connection)->prepare(kTwoRows);
  ASSERT_TRUE(again && again->bind() && again->step().value_or(false));
  EXPECT_EQ(again->int64(0).value_or(0), 1);  // from the first row again
  // Still one more than at the start while the handle is in use: the kept statement was lent out
  // again instead of a new one being added.
  EXPECT_EQ((*connection)->kept_statements(), kept + 1);
  // A text with a second statement behind the first is refused, and the refusal adds nothing to
  // what is kept.
  EXPECT_FALSE((*connection)->prepare("SELECT 1; SELECT 2"));
  EXPECT_EQ((*connection)->kept_statements(), kept + 1);
}

// The handle finalizes the statement the connection could not; SQLite closes the connection
// then (the sanitizers see to it that nothing is used after it is freed).
TEST(KeptStatements, AStatementMayOutliveItsConnection) {
  ::korvel::testing::TempDir dir;
  auto connection = sqlite::Connection::open((dir.path() / "x.db").string());
  ASSERT_TRUE(connection);
  auto statement = connection->prepare("SELECT 1");
  ASSERT_TRUE(statement && statement->bind());
  // Assigning an error destroys the Connection held in the result while the statement still lives.
  // Swapping this line with the next would lose the order under test.
  connection = std::unexpected(CoreError::storage("closed"));
  statement = std::unexpected(CoreError::storage("gone"));
  EXPECT_FALSE(statement);
}

// --- the snapshot writer ----------------------------------------------------------------------

// A source whose snapshot the test sets; it counts what was taken and what failed.
class TestSource final : public SnapshotSource {
 public:
  // The source starts with a snapshot, so take gives null only after clear.
  explicit TestSource(std::string name) { set(std::move(name)); }
  void set(std::string name) {
    ServerSnapshot snapshot;
    snapshot.server_id = "s1";
    snapshot.server_name = std::move(name);
    // A new object for each change: a snapshot the writer has already taken keeps its old name.
    latest_ = std::make_shared<const ServerSnapshot>(std::move(snapshot));
  }
  void clear() { latest_.reset(); }
  // Counted even when there is nothing to give, so a test can tell a source that was asked from
  // one that was not.
  std::shared_ptr<const ServerSnapshot> take() override {
    ++taken;
    return latest_;
  }
  void failed(const CoreError& error) override { failures.push_back(error.message()); }

  int taken = 0;
  std::vector<std::string> failures;

 private:
  std::shared_ptr<const ServerSnapshot> latest_;
};

// With no background thread and a clock the test sets, saves happen only inside calls the test
// makes: run_due, the flushes, or the writer's destruction. No test here has to sleep or lock.
class WriterTest : public ::testing::Test {
 protected:
  WriterTest() {
    SnapshotWriterSettings settings;
    // Captures the fixture and reads now on each call, so adding to now is enough to move the
    // writer's time.
    settings.clock = [this] { return now; };
    settings.background = false;
    writer = std::make_unique<SnapshotWriter>(
        [this](const ServerSnapshot& snapshot) -> CoreResult<void> {
          // Recorded before the failure is decided, so written lists attempts and includes a save
          // that fails.
          written.push_back(snapshot.server_name);
          if (fail) return std::unexpected(CoreError::storage("disk full"));
          return {};
        },
        std::move(settings));
  }

  void request(SnapshotWriter::When when = SnapshotWriter::When::Paced) {
    writer->request("s1", source, when);
  }

  SnapshotWriter::Clock::time_point now{};
  std::vector<std::string> written;
  bool fail = false;
  std::shared_ptr<TestSource> source = std::make_shared<TestSource>("v1");
  // Declared last so that it is destroyed first: its final save calls back into written and fail
  // and takes from the source, which must still exist.
  std::unique_ptr<SnapshotWriter> writer;
};

// Times from the first write: v1 at 0 ms, v2 requested at 100 ms, v3 at 400 ms, one write at 500
// ms. The interval runs from the last write, so the repeated request at 400 ms does not push the
// due time back.
TEST_F(WriterTest, WritesAtMostOncePerIntervalAlwaysTheLatest) {
  request();  // after a quiet time: due at once
  writer->run_due();
  EXPECT_EQ(written, (std::vector<std::string>{"v1"}));

  now += 100ms;
  source->set("v2");
  request();
  writer->run_due();
  EXPECT_TRUE(writer->pending("s1"));
  source->set("v3");
  now += 300ms;
  request();
  writer->run_due();
  // At 400 ms the interval has not passed, and asking again does not shorten it.
  EXPECT_EQ(written.size(), 1u);

  now += 100ms;  // 500 ms after the first write
  writer->run_due();
  EXPECT_EQ(written, (std::vector<std::string>{"v1", "v3"}));
  EXPECT_FALSE(writer->pending("s1"));
  // Two takes for three paced requests: the source is asked when the save is made, not when it is
  // requested, so v2 was never taken.
  EXPECT_EQ(source->taken, 2);

  // Now is not paced.
  now += 10ms;
  source->set("v4");
  // Only 10 ms after the last write, where a paced request would have to wait.
  request(SnapshotWriter::When::Now);
  writer->run_due();
  EXPECT_EQ(written.back(), "v4");
}

TEST_F(WriterTest, FlushesWriteAtOnceAndDiscardDropsTheSave) {
  request();
  writer->run_due();
  now += 10ms;
  source->set("v2");
  request();
  // Ten milliseconds after v1 the save is not due; the flush writes it regardless of the interval.
  writer->flush("s1");
  EXPECT_EQ(written, (std::vector<std::string>{"v1", "v2"}));
  writer->flush("s1");  // nothing pending: nothing written
  EXPECT_EQ(written.size(), 2u);

  source->set("v3");
  request();
  writer->discard("s1");
  // Far past the interval, so pacing cannot be the reason that nothing is written. The flush_all
  // below shows that the save is gone and not merely postponed.
  now += 1s;
  writer->run_due();
  writer->flush_all();
  EXPECT_EQ(written.size(), 2u);
}

TEST_F(WriterTest, NothingToTakeWritesNothingAndAFailedWriteIsReported) {
  source->clear();
  request();
  writer->run_due();
  EXPECT_TRUE(written.empty());
  // The source was asked once and gave null, which ends the save without calling the write
  // function.
  EXPECT_EQ(source->taken, 1);

  source->set("v2");
  fail = true;
  // Moves past the interval, so the request is due whether or not the empty take counted as a
  // save.
  now += 1s;
  request();
  writer->run_due();
  // The error of the write function comes back to the source that the save was requested with.
  EXPECT_EQ(source->failures, (std::vector<std::string>{"disk full"}));
}

TEST_F(WriterTest, WhatIsPendingIsWrittenWhenTheWriterGoes) {
  request();
  writer->run_due();
  source->set("v2");
  request();  // paced: not yet due
  // The clock has not moved since v1, so v2 is not due; destroying the writer writes it all the
  // same.
  writer.reset();
  EXPECT_EQ(written, (std::vector<std::string>{"v1", "v2"}));
}

TEST(SnapshotWriterThread, WritesWhatComesDueByItself) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> written;
  SnapshotWriterSettings settings;
  // Short, so the second save comes soon. The ten seconds in the waits are an upper limit for slow
  // machines, not the expected time.
  settings.interval = 20ms;
  SnapshotWriter writer(
      [&](const ServerSnapshot& snapshot) -> CoreResult<void> {
        std::lock_guard lock(mutex);
        written.push_back(snapshot.server_name);
        changed.notify_all();
        return {};
      },
      settings);
  auto source = std::make_shared<TestSource>("v1");
  writer.request("s1", source, SnapshotWriter::When::Paced);
  // Declared after the writer, so the lock is released before the writer is destroyed. The write
  // function takes the same mutex, and a last save would otherwise wait for it without end.
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return written.size() == 1; }));
  source->set("v2");
  lock.unlock();
  writer.request("s1", source, SnapshotWriter::When::Paced);
  lock.lock();
  ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return written.size() == 2; }));
  EXPECT_EQ(written, (std::vector<std::string>{"v1", "v2"}));
}

// --- through the store -----------------------------------------------------------------------

class BehindTest : public BatchTest {
 protected:
  ServerSnapshot named(std::string name) const {
    ServerSnapshot snapshot;
    snapshot.server_id = server_;
    snapshot.server_name = std::move(name);
    return snapshot;
  }
  // The row itself, without the writer's flush that a read through the store makes.
  std::string row_name() {
    auto connection = store().pool->get();
    auto statement =
        (*connection)
            ->prepare(
                "SELECT json_extract(snapshot_json, '$.server_name') FROM server_snapshots "
                "WHERE server_id = ?1");
    if (!statement || !statement->bind(server_) || !statement->step().value_or(false)) return {};
    return statement->text(0).value_or("?");
  }
};

// A source that always gives the one snapshot it was made with.
class Fixed final : public SnapshotSource {
 public:
  explicit Fixed(ServerSnapshot snapshot)
      : snapshot_(std::make_shared<const ServerSnapshot>(std::move(snapshot))) {}
  std::shared_ptr<const ServerSnapshot> take() override { return snapshot_; }
  void failed(const CoreError&) override {}

 private:
  std::shared_ptr<const ServerSnapshot> snapshot_;
};

TEST_F(BehindTest, AReadAndADirectWriteComeAfterThePendingSave) {
  auto& writer = *store().snapshot_writer;
  writer.request(server_, std::make_shared<Fixed>(named("first")), SnapshotWriter::When::Now);
  // Writes first and starts the interval, so the paced requests that follow stay pending until
  // something flushes them.
  writer.flush(server_);
  EXPECT_EQ(row_name(), "first");
  // Paced by the real clock: due half a second after the first write at the earliest.
  writer.request(server_, std::make_shared<Fixed>(named("second")), SnapshotWriter::When::Paced);
  // load_snapshot flushes the server's pending save before it reads. The next line looks at the
  // table itself, which shows that the value was written and not just handed over from memory.
  EXPECT_EQ(store().load_snapshot(server_)->snapshot->server_name, "second");
  EXPECT_EQ(row_name(), "second");

  writer.request(server_, std::make_shared<Fixed>(named("third")), SnapshotWriter::When::Paced);
  // The pending third is written first and direct over it. If the save were left pending, the
  // older state would later replace the newer one.
  ASSERT_TRUE(store().save_snapshot(named("direct")));
  EXPECT_EQ(row_name(), "direct");
  EXPECT_FALSE(writer.pending(server_));

  writer.request(server_, std::make_shared<Fixed>(named("late")), SnapshotWriter::When::Paced);
  // Deleting the server leaves neither its row nor a pending save. A save that came later would
  // write for a server that no longer exists.
  ASSERT_TRUE(store().delete_saved_server(server_));
  EXPECT_FALSE(writer.pending(server_));
  EXPECT_EQ(query_int(store(), "SELECT count(*) FROM server_snapshots"), 0);
}

}  // namespace
}  // namespace korvel::core
