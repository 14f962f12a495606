/*
 * Times read_envelope on a frame that holds only an op, with no payload fields.
 */
#include <benchmark/benchmark.h>

#include "proto/envelope.hpp"

namespace {

void BM_ReadPingFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto envelope = korvel::proto::read_envelope(R"({"op":"PING"})");
    benchmark::DoNotOptimize(envelope);
  }
}
BENCHMARK(BM_ReadPingFrame);

}  // namespace
