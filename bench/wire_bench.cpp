// Reading server frames as the connection does: the envelope, then the op's decoder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "proto/envelope.hpp"
#include "proto/events.hpp"
#include "testing/fixtures.hpp"

namespace {

// Times both steps for each iteration. `decode` is any callable that takes the envelope and
// returns something that tests false on failure. A frame that does not read aborts the program, so
// the time of an error path is never reported as a result.
template <class Decode>
void read_frame(benchmark::State& state, const std::string& frame, Decode decode) {
  for (auto _ : state) {
    auto envelope = korvel::proto::read_envelope(frame);
    if (!envelope) std::abort();
    auto payload = decode(*envelope);
    if (!payload) std::abort();
    benchmark::DoNotOptimize(payload);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(frame.size()));
  // Shown beside the timings, so that a change in the fixture's size is not mistaken for a change
  // in speed.
  state.counters["frame_bytes"] = static_cast<double>(frame.size());
}

void BM_ReadServerState(benchmark::State& state) {
  // The first argument is the number of members and the second the number of channels, here 10,000
  // and 500.
  const std::string frame = korvel::testing::make_server_state_json(
      static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  read_frame(state, frame, korvel::proto::decode_server_state_payload);
}
BENCHMARK(BM_ReadServerState)->Args({10000, 500})->Unit(benchmark::kMillisecond);

void BM_ReadMessageCreate(benchmark::State& state) {
  const std::string frame = korvel::testing::make_message_create_json();
  read_frame(state, frame, korvel::proto::decode_message_payload);
}
BENCHMARK(BM_ReadMessageCreate)->Unit(benchmark::kMicrosecond);

// The two halves of a SERVER_STATE read, to see where the time goes.
void BM_ReadServerStateEnvelopeOnly(benchmark::State& state) {
  // The same sizes as BM_ReadServerState is given. Keep the three in step, or the halves can no
  // longer be compared with the whole.
  const std::string frame = korvel::testing::make_server_state_json(10000, 500);
  for (auto _ : state) {
    auto envelope = korvel::proto::read_envelope(frame);
    benchmark::DoNotOptimize(envelope);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_ReadServerStateEnvelopeOnly)->Unit(benchmark::kMillisecond);

void BM_DecodeServerStateOnly(benchmark::State& state) {
  const std::string frame = korvel::testing::make_server_state_json(10000, 500);
  // Read once, outside the loop, so only the decoder is timed; each iteration decodes this same
  // envelope again.
  auto envelope = korvel::proto::read_envelope(frame);
  if (!envelope) std::abort();
  for (auto _ : state) {
    auto payload = korvel::proto::decode_server_state_payload(*envelope);
    benchmark::DoNotOptimize(payload);
  }
  // Counts the bytes of the whole frame, although only the decoder runs, so the rate has the same
  // base as in the other two benchmarks.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_DecodeServerStateOnly)->Unit(benchmark::kMillisecond);

}  // namespace
