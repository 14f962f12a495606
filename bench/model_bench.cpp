// Turning a received server state into the model, and the model into its stored text and
// back, at the size of a large server.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/model/convert.hpp"
#include "core/model/message.hpp"
#include "core/model/snapshot.hpp"
#include "proto/envelope.hpp"
#include "proto/events.hpp"
#include "testing/fixtures.hpp"

namespace {

using namespace korvel;

// Fixed for every snapshot benchmark here, so only the member count varies through the benchmark
// argument.
constexpr std::size_t kChannels = 500;

// Builds the payload by the path a received frame takes: fixture JSON, then envelope, then decoded
// payload. A failure at either step aborts the whole run, since without a payload there is nothing
// to measure.
proto::ServerStatePayload server_state(std::size_t members, std::size_t channels) {
  auto envelope = proto::read_envelope(testing::make_server_state_json(members, channels));
  if (!envelope) std::abort();
  auto payload = proto::decode_server_state_payload(*envelope);
  if (!payload) std::abort();
  return std::move(*payload);
}

core::ServerSnapshot converted(std::size_t members, std::size_t channels) {
  return core::snapshot_from_server_state("bench-server", server_state(members, channels),
                                          core::ConnectionState::Connected);
}

// The payload is decoded once, before the loop, so neither JSON reading nor decoding enters the
// measured time.
void BM_SnapshotFromServerState(benchmark::State& state) {
  const auto members = static_cast<std::size_t>(state.range(0));
  const proto::ServerStatePayload payload = server_state(members, kChannels);
  // Only the conversion is timed: the conversion consumes its payload, so each round gets a
  // fresh copy, and the snapshot is dropped outside the clock.
  for (auto _ : state) {
    state.PauseTiming();
    proto::ServerStatePayload copy = payload;
    state.ResumeTiming();
    auto snapshot = core::snapshot_from_server_state("bench-server", std::move(copy),
                                                     core::ConnectionState::Connected);
    benchmark::DoNotOptimize(snapshot);
    // The inner scope below destroys the snapshot while the clock is stopped; left to the end of
    // the loop body, its destructor would run after ResumeTiming and be counted.
    state.PauseTiming();
    { auto dropped = std::move(snapshot); }
    state.ResumeTiming();
  }
  // Items are members, not snapshots: with the argument 10000, one iteration counts as 10,000
  // items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SnapshotFromServerState)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WriteServerSnapshot(benchmark::State& state) {
  const core::ServerSnapshot snapshot =
      converted(static_cast<std::size_t>(state.range(0)), kChannels);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = core::write_server_snapshot(snapshot);
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  // The size from the last round stands for all rounds, because the snapshot is const and each
  // round writes the same one.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["stored_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteServerSnapshot)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadServerSnapshot(benchmark::State& state) {
  // The text is written once before the loop, so only reading it back is timed.
  const std::string text =
      *core::write_server_snapshot(converted(static_cast<std::size_t>(state.range(0)), kChannels));
  for (auto _ : state) {
    auto snapshot = core::read_server_snapshot(text);
    // SkipWithError does not leave the loop body, so DoNotOptimize still runs on the failed result
    // before the loop ends.
    if (!snapshot) state.SkipWithError(snapshot.error().message().c_str());
    benchmark::DoNotOptimize(snapshot);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadServerSnapshot)->Arg(10000)->Unit(benchmark::kMillisecond);

// One message with a reply, a reaction and an attachment, so the cached form carries nested lists
// as well as plain strings.
core::Message sample_message() {
  core::Message m;
  m.id = "01HZX3J5W6Y7Z8A9B0C1D2E3F4";
  m.channel_id = "01HZX3J5W6Y7Z8A9B0C1D2E3F5";
  m.author_id = "01HZX3J5W6Y7Z8A9B0C1D2E3F6";
  m.author_name = "Ada Lovelace";
  // 219 characters in all: 200 plain ones, then 19 that include quotes and a line break.
  m.content = std::string(200, 'x') + " \"quoted\"\nnext line";
  m.timestamp = "2024-05-06T07:08:09.123Z";
  m.reply_to_id = "01HZX3J5W6Y7Z8A9B0C1D2E3F3";
  // The count of 3 agrees with the three user ids listed beside it.
  m.reactions = {{"+1", 3, {"u1", "u2", "u3"}}};
  m.attachments = {{"a1", "photo.png", "image/png", 123456, "/api/files/a1"}};
  return m;
}

void BM_WriteCachedMessage(benchmark::State& state) {
  const core::Message m = sample_message();
  for (auto _ : state) {
    auto text = core::write_cached_message(m);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_WriteCachedMessage);

void BM_ReadCachedMessage(benchmark::State& state) {
  const std::string text = *core::write_cached_message(sample_message());
  for (auto _ : state) {
    auto m = core::read_cached_message(text);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_ReadCachedMessage);

}  // namespace
