// The local store: cached-message reads and writes, snapshots, against plain SQLite.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/plain_sqlite.hpp"
#include "core/store/local_store.hpp"
#include "testing/temp_dir.hpp"

namespace {

using korvel::core::LocalStore;
using korvel::core::Message;

using korvel::testing::TempDir;

// Both the database and the media cache lie inside `dir`, so the directory must outlive the store.
// Failures throw, since there is no benchmark state here to report them to.
LocalStore open_store(const TempDir& dir) {
  auto store = korvel::core::open_storage(dir.path() / "korvel-desktop.db",
                                          dir.path() / "media-cache", 262144000);
  if (!store) throw std::runtime_error(store.error().message());
  return std::move(*store);
}

std::string add_server(const LocalStore& store) {
  auto server = store.insert_saved_server("https://chat.example.com", "Example");
  if (!server) throw std::runtime_error(server.error().message());
  return server->id;
}

// A message of typical size: a sentence or two, one reaction.
Message sample_message(std::int64_t n, int channel) {
  Message message;
  // Padded to 20 digits so that ids sort as text in number order; the timestamp below does the
  // same with nine digits, n = 42 giving 00.000000042Z.
  message.id = fmt::format("{:020}", n);
  message.channel_id = fmt::format("channel-{:02}", channel);
  message.author_id = "5f0c2a9e-8d1b-4c3e-9a7f-1b2c3d4e5f60";
  message.author_name = "Ann Example";
  message.content = fmt::format(
      "Message {} with a sentence or two of ordinary chat text, about as long as most of them.", n);
  message.timestamp = fmt::format("2025-01-01T00:00:00.{:09}Z", n);
  message.reactions.push_back({"👍", 2, {"u1", "u2"}});
  return message;
}

// Pages of 500 messages spread over 20 channels; the cache starts full, so every page
// trims 25 messages from each channel.
void BM_StoreMessageBatch(benchmark::State& state) {
  // Declared before the store so that it is destroyed after it, when the database is no longer
  // open.
  TempDir dir;
  const auto store = open_store(dir);
  const auto server = add_server(store);
  std::int64_t next = 0;
  // `next` runs on across calls, so no id repeats and each page is newer than the one before. `i %
  // 20` puts 25 messages in each channel.
  auto page = [&] {
    std::vector<Message> messages;
    messages.reserve(500);
    for (int i = 0; i < 500; ++i) messages.push_back(sample_message(next++, i % 20));
    return messages;
  };
  // 20 pages of 25 messages per channel make 500 in each of the 20 channels, 10,000 rows before
  // the timing starts.
  for (int i = 0; i < 20; ++i) {
    if (!store.store_message_batch(server, page())) throw std::runtime_error("fill failed");
  }
  for (auto _ : state) {
    // Making the messages is kept out of the measured time; only the store's write counts.
    state.PauseTiming();
    auto messages = page();
    state.ResumeTiming();
    auto stored = store.store_message_batch(server, messages);
    if (!stored) state.SkipWithError(stored.error().message().c_str());
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
// Wall-clock time is used because CPU time would leave out the waits for the disk.
BENCHMARK(BM_StoreMessageBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads pages of 50 from a single channel that holds 500 messages, so the query has to stop well
// before the end of the channel.
void BM_QueryCachedMessages(benchmark::State& state) {
  TempDir dir;
  const auto store = open_store(dir);
  const auto server = add_server(store);
  std::vector<Message> messages;
  for (int i = 0; i < 500; ++i) messages.push_back(sample_message(i, 0));
  if (!store.store_message_batch(server, messages)) throw std::runtime_error("fill failed");
  for (auto _ : state) {
    auto page = store.query_cached_messages(server, "channel-00", 50);
    // The size is checked too, so that a short page cannot pass for a fast one.
    if (!page || page->size() != 50) state.SkipWithError("query failed");
    benchmark::DoNotOptimize(page);
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_QueryCachedMessages)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The practical limit: 500 rows of the same shape into the same table and index, in one
// transaction through one prepared statement, straight on the C API.
void BM_PlainSqliteInsert(benchmark::State& state) {
  TempDir dir;
  // `true` leaves SQLite's automatic checkpoints on, so their cost falls inside the measured
  // commits.
  korvel::bench::PlainMessageTable table(dir.path() / "plain.db", true);
  const std::string server = "5f0c2a9e-8d1b-4c3e-9a7f-1b2c3d4e5f61";
  std::int64_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Message> messages;
    std::vector<std::string> payloads;
    for (int i = 0; i < 500; ++i) {
      messages.push_back(sample_message(next++, i % 20));
      // The payload is made from the message just added, because insert pairs the two vectors by
      // index. The text is written before the timing resumes, so the JSON costs nothing here.
      payloads.push_back(korvel::core::write_cached_message(messages.back()).value());
    }
    state.ResumeTiming();
    // The table starts empty and nothing is trimmed, so it grows by 500 rows with each iteration.
    if (auto failure = table.insert(server, messages, payloads); !failure.empty()) {
      state.SkipWithError(failure.c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_PlainSqliteInsert)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
