/*
 * Runs the SQLite wrapper, the clock helpers and the connection pool against real database files
 * in temporary directories. The table-driven suites receive a row number and look the row up in a
 * constant array. The pool tests pass an opener, a customizer and settings to
 * ConnectionPool::create; where connection age or idleness matters, a clock moved by hand supplies
 * the time, while waiting for the pool's threads happens in real time. A connection goes back to
 * the pool when its PooledConnection is destroyed, so the inner scopes and vectors decide the
 * moment of return.
 */
#include "core/store/database.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <regex>
#include <thread>
#include <variant>

#include "core/store/clock.hpp"
#include "core/store/pool.hpp"
#include "core/store/tests/store_fixture.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// ---- strict column reads ----

enum class Read { Text, OptionalText, Int32, Int64 };

struct ColumnCase {
  const char* stored;  // SQL expression stored in an untyped column
  Read read;
  // The value read, or none when the read must fail.
  std::optional<std::variant<std::string, std::optional<std::string>, std::int64_t>> expected;
};

const ColumnCase kColumnCases[] = {
    {"'abc'", Read::Text, std::string("abc")},
    {"''", Read::Text, std::string()},
    {"NULL", Read::Text, std::nullopt},
    {"42", Read::Text, std::nullopt},
    {"X'616263'", Read::Text, std::nullopt},
    {"NULL", Read::OptionalText, std::optional<std::string>()},
    {"'abc'", Read::OptionalText, std::optional<std::string>("abc")},
    {"1.5", Read::OptionalText, std::nullopt},
    {"2147483647", Read::Int32, std::int64_t{2147483647}},
    {"-2147483648", Read::Int32, std::int64_t{-2147483648}},
    {"2147483648", Read::Int32, std::nullopt},
    {"-2147483649", Read::Int32, std::nullopt},
    {"'7'", Read::Int32, std::nullopt},
    {"9007199254740993", Read::Int64, std::int64_t{9007199254740993}},
    {"7.0", Read::Int64, std::nullopt},
    {"NULL", Read::Int64, std::nullopt},
};

class ColumnReadTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ColumnReadTest, ReadsOnlyTheStorageClassAskedFor) {
  const auto& c = kColumnCases[GetParam()];
  TempDir dir;
  auto db = sqlite::Connection::open((dir.path() / "t.db").string());
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->execute_batch("CREATE TABLE t(v);"));
  // Selecting the literal directly leaves its storage class as written, because an expression like
  // this has no column affinity that could convert it.
  auto statement = db->prepare(std::string("SELECT ") + c.stored);
  ASSERT_TRUE(statement);
  ASSERT_TRUE(statement->bind());
  // value_or(false) makes an error and a step without a row fail the assertion alike.
  ASSERT_TRUE(statement->step().value_or(false));

  // Has the same type as the expected field, so the comparison also checks which alternative is
  // held: a plain string and an optional string with equal characters are not equal.
  std::optional<std::variant<std::string, std::optional<std::string>, std::int64_t>> got;
  std::string error;
  // Generic because the accessors return different result types. A 32-bit value is widened, since
  // the table holds both integer widths as int64. A failed read leaves got empty and keeps the
  // message.
  auto take = [&](auto result) {
    if (result) {
      if constexpr (std::is_same_v<typename decltype(result)::value_type, std::int32_t>) {
        got = std::int64_t{*result};
      } else {
        got = *result;
      }
    } else {
      error = result.error().message();
      EXPECT_EQ(result.error().kind(), ErrorKind::Storage);
    }
  };
  switch (c.read) {
    case Read::Text:
      take(statement->text(0));
      break;
    case Read::OptionalText:
      take(statement->optional_text(0));
      break;
    case Read::Int32:
      take(statement->int32(0));
      break;
    case Read::Int64:
      take(statement->int64(0));
      break;
  }
  // For a row without an expected value this passes only if got stayed empty, that is, if the read
  // failed.
  EXPECT_EQ(got, c.expected) << c.stored << " " << error;
  if (!c.expected) {
    EXPECT_FALSE(error.empty());
  }
}

// The half-open range follows the array's length: 16 rows give the parameters 0 to 15, and a new
// row runs without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, ColumnReadTest,
                         ::testing::Range<std::size_t>(0, std::size(kColumnCases)));

// ?1 is used twice, so the query has three result columns but only two parameters. One value is
// too few and three are too many, even though three would match the columns.
TEST(StatementTest, EveryParameterMustBeBoundAndNoneMore) {
  TempDir dir;
  auto db = sqlite::Connection::open((dir.path() / "t.db").string());
  ASSERT_TRUE(db);
  auto statement = db->prepare("SELECT ?1, ?2, ?1");
  ASSERT_TRUE(statement);
  EXPECT_FALSE(statement->bind("a"));
  EXPECT_FALSE(statement->bind("a", "b", "c"));
  ASSERT_TRUE(statement->bind("a", std::optional<std::string>()));
  ASSERT_TRUE(statement->step().value_or(false));
  EXPECT_EQ(statement->text(2).value_or(""), "a");
  // The fallback "x" is returned only on an error, which keeps a failed read distinct from the
  // NULL that the empty optional was bound as.
  EXPECT_EQ(statement->optional_text(1).value_or("x"), std::nullopt);
  // Rebinding starts over, so a value of an earlier run never leaks into the next.
  ASSERT_TRUE(statement->bind("c", "d"));
  ASSERT_TRUE(statement->step().value_or(false));
  EXPECT_EQ(statement->text(1).value_or(""), "d");
}

// A trailing semicolon and white space are accepted, but a second statement is not. SQLite's own
// prepare call compiles just the first statement of a text, so without this refusal the rest would
// be dropped unnoticed.
TEST(StatementTest, TextWithTwoStatementsIsRefused) {
  TempDir dir;
  auto db = sqlite::Connection::open((dir.path() / "t.db").string());
  ASSERT_TRUE(db);
  EXPECT_TRUE(db->prepare("SELECT 1;\n "));
  auto statement = db->prepare("SELECT 1; DROP TABLE x");
  ASSERT_FALSE(statement);
  EXPECT_EQ(statement.error().kind(), ErrorKind::Storage);
}

TEST(TransactionTest, DroppedWithoutCommitRollsBack) {
  TempDir dir;
  auto db = sqlite::Connection::open((dir.path() / "t.db").string());
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->execute_batch("CREATE TABLE t(v);"));
  {
    // Declared inside the block so that its destructor runs at the closing brace, before the
    // connection is looked at again.
    auto transaction = sqlite::Transaction::begin(*db);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(db->execute("INSERT INTO t VALUES(?1)", 1));
  }
  // The rollback must also end the transaction, or the next begin would run inside the old one.
  EXPECT_FALSE(db->in_transaction());
  {
    auto transaction = sqlite::Transaction::begin(*db);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(db->execute("INSERT INTO t VALUES(?1)", 2));
    ASSERT_TRUE(transaction->commit());
  }
  // group_concat shows all surviving rows in one value: "2" proves that the first insert is gone,
  // where a missing rollback would give both numbers.
  auto statement = db->prepare("SELECT group_concat(v) FROM t");
  ASSERT_TRUE(statement && statement->bind() && statement->step().value_or(false));
  EXPECT_EQ(statement->text(0).value_or(""), "2");
}

// ---- clock ----

struct ClockCase {
  std::chrono::nanoseconds past_second;
  const char* text;
};

// The fraction has no digits, or three, six or nine, whichever is the shortest that loses nothing.
// 250 ms prints as .250 and not .25, while 100 ns needs all nine digits, .000000100.
const ClockCase kClockCases[] = {
    {0ns, "2025-03-01T09:15:42+00:00"},
    {250ms, "2025-03-01T09:15:42.250+00:00"},
    {123456us, "2025-03-01T09:15:42.123456+00:00"},
    {100ns, "2025-03-01T09:15:42.000000100+00:00"},
    {123ms, "2025-03-01T09:15:42.123+00:00"},
    {999999999ns, "2025-03-01T09:15:42.999999999+00:00"},
};

class ClockTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ClockTest, FractionHasTheFewestExactDigits) {
  const auto& c = kClockCases[GetParam()];
  using namespace std::chrono;
  const sys_days day = 2025y / March / 1;
  // Adding nanoseconds gives the time point nanosecond precision, so the formatter has to drop the
  // unneeded digits itself.
  const auto instant = day + 9h + 15min + 42s + c.past_second;
  EXPECT_EQ(format_rfc3339(instant), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockTest,
                         ::testing::Range<std::size_t>(0, std::size(kClockCases)));

// This plain test can share the name ClockTest because GoogleTest registers the parameterised
// suite under its prefix, as Cases/ClockTest.
TEST(ClockTest, NowReadsTheSystemClockInUtc) {
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const auto ms = now_unix_ms();
  const auto text = now_rfc3339();
  // Equality is allowed because both readings can fall in the same millisecond. The upper bound
  // leaves a minute for a slow machine.
  EXPECT_GE(ms, before);
  EXPECT_LT(ms, before + 60'000);
  // Accepts each fraction length the formatter can choose, since the current time may happen to
  // end on a whole second or millisecond.
  EXPECT_TRUE(std::regex_match(
      text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
      << text;
}

// ---- connection pool ----

class NoSetup final : public ConnectionCustomizer {
 public:
  CoreResult<void> on_acquire(sqlite::Connection&) const override { return {}; }
  void on_release(sqlite::Connection&) const override {}
  std::string_view name() const override { return "NoSetup"; }
};

// A clock the test moves by hand.
struct ManualClock {
  // Atomic because the pool's threads may read the time while the test sets it. Shared because the
  // function handed to the pool keeps its own reference and so does not depend on this object's
  // lifetime.
  std::shared_ptr<std::atomic<std::int64_t>> seconds =
      std::make_shared<std::atomic<std::int64_t>>(0);
  std::function<PoolSettings::Clock::time_point()> function() const {
    return
        [s = seconds] { return PoolSettings::Clock::time_point(std::chrono::seconds(s->load())); };
  }
  void set(std::int64_t s) const { seconds->store(s); }
};

class PoolTest : public ::testing::Test {
 protected:
  // Returns null when creation fails, so callers assert on the result before using it. The opener
  // captures the path by value because the pool calls it again for replacements, long after this
  // function has returned. EXPECT is used since ASSERT needs a function returning void; the
  // streamed error() is evaluated only on failure.
  std::shared_ptr<ConnectionPool> make_pool(
      PoolSettings settings,
      std::shared_ptr<const ConnectionCustomizer> setup = std::make_shared<NoSetup>()) {
    auto pool = ConnectionPool::create(
        [path = (dir_.path() / "pool.db").string()] { return sqlite::Connection::open(path); },
        std::move(setup), std::move(settings));
    EXPECT_TRUE(pool) << pool.error().message();
    return pool ? *pool : nullptr;
  }

  // A fixture member, so it is destroyed after the pool that a test body keeps in a local
  // variable.
  TempDir dir_;
};

// The default settings give a pool of eight, and all of them are open and idle by the time create
// returns.
TEST_F(PoolTest, CreationOpensEveryConnection) {
  auto pool = make_pool({});
  ASSERT_TRUE(pool);
  const auto state = pool->state();
  EXPECT_EQ(state.connections, 8u);
  EXPECT_EQ(state.idle, 8u);
  EXPECT_EQ(state.opened_total, 8u);
}

TEST_F(PoolTest, NinthCheckOutWaitsForAReturnAndTimesOutWithoutOne) {
  auto pool = make_pool({.checkout_timeout = 500ms});
  ASSERT_TRUE(pool);
  std::vector<PooledConnection> held;
  for (int i = 0; i < 8; ++i) {
    auto connection = pool->get();
    ASSERT_TRUE(connection);
    held.push_back(std::move(*connection));
  }
  auto ninth = pool->get();
  ASSERT_FALSE(ninth);
  EXPECT_EQ(ninth.error(), CoreError::storage("timed out waiting for connection"));

  // Until join, only this thread touches held. Popping the last handle destroys it and so returns
  // one connection; 20 ms is far below the 500 ms the waiting check-out has.
  std::thread returner([&] {
    std::this_thread::sleep_for(20ms);
    held.pop_back();
  });
  auto waited = pool->get();
  returner.join();
  EXPECT_TRUE(waited);
}

struct MaintenanceCase {
  std::int64_t returned_at;  // seconds after creation, when all connections went back
  std::int64_t pass_at;      // seconds after creation, when the pass runs
  std::size_t held;          // connections checked out during the pass
  std::uint64_t replaced;
};

// Each limit is tried one second below and exactly on it. In the third row three connections are
// out, so only the five idle ones are replaced and the total opened becomes 8 + 5 = 13. In the
// last row idleness is just 300 s, so age alone is the cause.
const MaintenanceCase kMaintenanceCases[] = {
    {0, 599, 0, 0},      // idle just under 600 s
    {0, 600, 0, 8},      // idle 600 s
    {0, 600, 3, 5},      // checked-out connections are not touched
    {1500, 1799, 0, 0},  // idle 299 s, age just under 1800 s
    {1500, 1800, 0, 8},  // age 1800 s although recently used
};

class PoolMaintenanceTest : public PoolTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(PoolMaintenanceTest, ClosesIdleAndOldConnectionsAndOpensReplacements) {
  const auto& c = kMaintenanceCases[GetParam()];
  ManualClock clock;
  // The interval of an hour keeps the pool's own passes out of the way, so the explicit call below
  // is the one being measured.
  auto pool = make_pool({.maintenance_interval = std::chrono::hours(1), .clock = clock.function()});
  ASSERT_TRUE(pool);
  clock.set(c.returned_at);
  {
    // Taking all eight at once and dropping them together makes every connection count as returned
    // at returned_at; taking them one by one could hand out the same one again.
    std::vector<PooledConnection> all;
    for (int i = 0; i < 8; ++i) all.push_back(std::move(pool->get().value()));
  }
  std::vector<PooledConnection> held;
  for (std::size_t i = 0; i < c.held; ++i) held.push_back(std::move(pool->get().value()));
  clock.set(c.pass_at);
  pool->run_maintenance();
  // The replacements are counted only once the pool is full again.
  ASSERT_TRUE(pool->wait_until_full(10s));
  EXPECT_EQ(pool->state().opened_total, 8 + c.replaced);
  EXPECT_EQ(pool->state().connections, 8u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PoolMaintenanceTest,
                         ::testing::Range<std::size_t>(0, std::size(kMaintenanceCases)));

TEST_F(PoolTest, MaintenanceRunsOnThePoolsOwnThreads) {
  ManualClock clock;
  auto pool = make_pool({.maintenance_interval = 10ms, .clock = clock.function()});
  ASSERT_TRUE(pool);
  clock.set(600);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Nothing here calls run_maintenance, so reaching 8 + 8 = 16 opened connections shows that the
  // pool did it unasked. The deadline ends the loop if that never happens, and the check after it
  // then fails.
  while (pool->state().opened_total < 16 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_GE(pool->state().opened_total, 16u);
}

// An operation that ends without closing its transaction must not pass it on: the next
// holder's writes would join it and never be committed.
TEST_F(PoolTest, ReturnedConnectionIsNeverInsideATransaction) {
  auto pool = make_pool({});
  ASSERT_TRUE(pool);
  {
    auto connection = pool->get();
    ASSERT_TRUE(connection);
    // The table is created before BEGIN and is therefore committed at once; only the insert
    // belongs to the open transaction.
    ASSERT_TRUE((*connection)->execute_batch("CREATE TABLE t(v); BEGIN; INSERT INTO t VALUES(1);"));
    ASSERT_TRUE((*connection)->in_transaction());
  }
  // Holding all eight makes sure that the connection used above, or its replacement, is among
  // those examined, whatever order the pool hands them out in.
  std::vector<PooledConnection> all;
  for (int i = 0; i < 8; ++i) {
    auto connection = pool->get();
    ASSERT_TRUE(connection) << connection.error().message();
    EXPECT_FALSE((*connection)->in_transaction());
    all.push_back(std::move(*connection));
  }
  auto statement = all.front()->prepare("SELECT count(*) FROM t");
  ASSERT_TRUE(statement && statement->bind() && statement->step().value_or(false));
  // A count of 0 shows the insert was rolled back and not committed on return; -1 would stand for
  // a failed read.
  EXPECT_EQ(statement->int64(0).value_or(-1), 0);
}

// Marks all but the first two connections it sets up, so that the check-out test fails on
// those two.
class MarkMostConnections final : public ConnectionCustomizer {
 public:
  CoreResult<void> on_acquire(sqlite::Connection& connection) const override {
    // fetch_add returns the value before the increment, so the calls that see 0 and 1 leave their
    // connection unmarked and later ones, replacements included, create the table. A temporary
    // table is visible only to its own connection.
    if (count_.fetch_add(1) < 2) return {};
    return connection.execute_batch("CREATE TEMP TABLE marked(x);");
  }
  void on_release(sqlite::Connection&) const override {}
  std::string_view name() const override { return "MarkMostConnections"; }

 private:
  mutable std::atomic<int> count_{0};
};

TEST_F(PoolTest, ConnectionFailingTheCheckOutTestIsReplaced) {
  auto pool = make_pool({.checkout_timeout = 5s, .test_statement = "SELECT * FROM temp.marked;"},
                        std::make_shared<MarkMostConnections>());
  ASSERT_TRUE(pool);
  std::vector<PooledConnection> held;
  for (int i = 0; i < 8; ++i) {
    auto connection = pool->get();
    ASSERT_TRUE(connection) << connection.error().message();
    EXPECT_TRUE((*connection)->execute_batch("SELECT * FROM temp.marked;"));
    held.push_back(std::move(*connection));
  }
  // Eight at creation plus one replacement for each of the two unmarked connections.
  EXPECT_EQ(pool->state().opened_total, 10u);
}

class FailingSetup final : public ConnectionCustomizer {
 public:
  CoreResult<void> on_acquire(sqlite::Connection& connection) const override {
    return connection.execute_batch("PRAGMA no_such_thing = 1; SELECT * FROM missing;");
  }
  void on_release(sqlite::Connection&) const override {}
  std::string_view name() const override { return "FailingSetup"; }
};

// Creation gives up after checkout_timeout and appends the last cause to the message, whether
// opening or the customizer failed.
TEST_F(PoolTest, CreationTimesOutWithTheLastConnectionError) {
  {
    auto pool = ConnectionPool::create(
        [] { return CoreResult<sqlite::Connection>(std::unexpect, CoreError::storage("boom")); },
        std::make_shared<NoSetup>(), {.checkout_timeout = 200ms});
    ASSERT_FALSE(pool);
    EXPECT_EQ(pool.error(), CoreError::storage("timed out waiting for connection: boom"));
  }
  {
    auto pool = ConnectionPool::create(
        [path = (dir_.path() / "pool.db").string()] { return sqlite::Connection::open(path); },
        std::make_shared<FailingSetup>(), {.checkout_timeout = 200ms});
    ASSERT_FALSE(pool);
    EXPECT_EQ(pool.error(),
              CoreError::storage("timed out waiting for connection: no such table: missing"));
  }
}

// Reads the file on every new connection, as the store's own set-up does.
class ReadsTheFile final : public ConnectionCustomizer {
 public:
  CoreResult<void> on_acquire(sqlite::Connection& connection) const override {
    // SQLite opens files lazily, so a file of junk is noticed only when a statement first needs
    // its contents.
    return connection.execute_batch("PRAGMA synchronous = NORMAL;");
  }
  void on_release(sqlite::Connection&) const override {}
  std::string_view name() const override { return "ReadsTheFile"; }
};

// A database file replaced by one that is none: a check-out that finds no connection fails
// at once with the cause instead of waiting out its time; once the file is sound again the
// pool fills as before.
TEST_F(PoolTest, ACheckOutFailsAtOnceWhileTheFileIsNoDatabase) {
  ManualClock clock;
  auto pool = make_pool(
      {.max_size = 1, .maintenance_interval = std::chrono::hours(1), .clock = clock.function()},
      std::make_shared<ReadsTheFile>());
  ASSERT_TRUE(pool);
  const auto file = dir_.path() / "pool.db";
  // The open connection follows the renamed file, so it must be closed before the pool can meet
  // the junk now at the old path. Moving the clock to 600 makes the single connection idle long
  // enough for the pass to close it.
  std::filesystem::rename(file, dir_.path() / "sound.db");
  std::ofstream(file, std::ios::binary) << std::string(2000, 'x');
  clock.set(600);
  pool->run_maintenance();
  auto refused = pool->get();
  ASSERT_FALSE(refused);
  // The message has no "timed out" prefix, which shows that the check-out did not end by waiting.
  EXPECT_EQ(refused.error(), CoreError::storage("file is not a database"));

  std::filesystem::rename(dir_.path() / "sound.db", file);
  ASSERT_TRUE(pool->wait_until_full(10s));
  EXPECT_TRUE(pool->get());
}

}  // namespace
}  // namespace korvel::core
