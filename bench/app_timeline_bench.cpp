// The timelines on the UI thread: merging a 50-message page (older, newest) into a
// 2,000-message timeline, and restoring a channel whose local cache holds 500 messages
// (the SQLite read of its newest 50 through the real engine, on the UI thread; it must stay
// well under 2 ms).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine/engine.hpp"
#include "desktop/app/channels.hpp"
#include "desktop/app/fakes/fake_ports.hpp"
#include "desktop/app/fakes/sample_data.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/real_ports.hpp"
#include "testing/temp_dir.hpp"

namespace {

using namespace korvel::desktop::app;
namespace core = korvel::core;

// Messages m{first}..m{last} of the channel, in time order, with a realistic body.
std::vector<core::Message> run_of_messages(int first, int last) {
  std::vector<core::Message> out;
  out.reserve(static_cast<std::size_t>(last - first + 1));
  for (int i = first; i <= last; ++i) {
    auto message = fakes::sample_message(
        fmt::format("m{:06}", i), "c-general", fmt::format("u-{}", i % 40),
        fmt::format("Message {} about the **release** of `v1.{}`, see the notes", i, i % 9));
    message.timestamp =
        fmt::format("2025-03-01T{:02}:{:02}:{:02}.123Z", i / 3600 % 24, i / 60 % 60, i % 60);
    out.push_back(std::move(message));
  }
  return out;
}

core::MessagePage page_of(std::vector<core::Message> messages, bool has_more) {
  core::MessagePage page;
  page.channel_id = "c-general";
  page.messages = std::move(messages);
  page.has_more = has_more;
  return page;
}

// An older page of 50 before 2,000 held messages: every page message is new.
void BM_MergeOlderPageInto2000(benchmark::State& state) {
  const auto held = run_of_messages(1001, 3000);
  const auto older = page_of(run_of_messages(951, 1000), true);
  ServerEntry entry;
  auto& messages = entry.timelines["c-general"].messages;
  messages = held;
  for (auto _ : state) {
    state.PauseTiming();
    // Back to the 2,000 held, without copying them.
    if (messages.size() > held.size()) messages.erase(messages.begin(), messages.begin() + 50);
    auto page = older;
    state.ResumeTiming();
    merge_messages_page(entry, std::move(page), MessagePageKind::Older);
    benchmark::DoNotOptimize(messages.data());
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_MergeOlderPageInto2000)->Unit(benchmark::kMicrosecond);

// The newest page of 50 replacing 2,000 held messages, two of which arrived after the page
// was built and are kept.
void BM_MergeLatestPageInto2000(benchmark::State& state) {
  const auto held = run_of_messages(1001, 3000);
  const auto latest = page_of(run_of_messages(2949, 2998), true);
  ServerEntry entry;
  for (auto _ : state) {
    state.PauseTiming();
    entry.timelines["c-general"].messages = held;
    auto page = latest;
    state.ResumeTiming();
    merge_messages_page(entry, std::move(page), MessagePageKind::Latest);
    benchmark::DoNotOptimize(entry.timelines["c-general"].messages.data());
  }
  if (entry.timelines["c-general"].messages.size() != 52) state.SkipWithError("wrong merge");
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_MergeLatestPageInto2000)->Unit(benchmark::kMicrosecond);

// The app on the real engine (a fresh database) with one signed-in server whose channel
// holds 500 cached messages; everything else is a fake.
struct RestoreWorld {
  RestoreWorld() {
    auto core = start_core(engine_config_for(dir.path()));
    if (!core) throw std::runtime_error(core.error());
    auto port = std::make_shared<CoreEnginePort>(*core);
    auto saved = port->add_saved_server("https://chat.example.test", "Bench");
    if (!saved) throw std::runtime_error(saved.error().message());
    server_id = saved->id;
    const auto cached = run_of_messages(1, 500);
    if (!(*core)->engine->storage.store_message_batch(server_id, cached)) {
      throw std::runtime_error("cannot cache the messages");
    }
    world.tokens->tokens[server_id] = "tok";
    AppPorts ports = world.ports();
    ports.engine = port;
    app = std::make_unique<KorvelApp>(world.init, std::move(ports), world.events);
    ServerEntry& entry = *find_server_entry(app->servers, server_id);
    entry.snapshot =
        fakes::sample_snapshot(server_id, {fakes::sample_channel("c-general", "general")});
    engine_port = port;
  }
  ~RestoreWorld() {
    app.reset();
    engine_port.reset();
  }

  korvel::testing::TempDir dir;
  fakes::FakeWorld world;
  std::shared_ptr<CoreEnginePort> engine_port;
  std::unique_ptr<KorvelApp> app;
  std::string server_id;
};

// Restoring the channel with an empty timeline: the cache read is the whole cost.
void BM_RestoreChannelOf500Cached(benchmark::State& state) {
  RestoreWorld restore;
  KorvelApp& app = *restore.app;
  ServerEntry& entry = *find_server_entry(app.servers, restore.server_id);
  for (auto _ : state) {
    state.PauseTiming();
    entry.timelines.clear();
    state.ResumeTiming();
    restore_last_channel(app, restore.server_id);
  }
  if (entry.timelines["c-general"].messages.size() != kPageSize) {
    state.SkipWithError("the cache was not read");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RestoreChannelOf500Cached)->Unit(benchmark::kMicrosecond);

// Restoring again once the timeline holds messages, as every snapshot event does.
void BM_RestoreChannelAlreadyHeld(benchmark::State& state) {
  RestoreWorld restore;
  KorvelApp& app = *restore.app;
  restore_last_channel(app, restore.server_id);
  for (auto _ : state) restore_last_channel(app, restore.server_id);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RestoreChannelAlreadyHeld)->Unit(benchmark::kMicrosecond);

}  // namespace
