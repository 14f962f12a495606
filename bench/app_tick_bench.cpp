// The UI pump's tick: an idle tick (both queues empty, 25 times a second whether or not
// anything happens) and a tick that applies 1,000 new messages to a server of 500 channels.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "desktop/app/fakes/fake_ports.hpp"
#include "desktop/app/fakes/sample_data.hpp"
#include "desktop/app/tick.hpp"

namespace {

using namespace korvel::desktop::app;
namespace core = korvel::core;

// One signed-in, connected server with `channels` channels, 50 members and the first
// channel selected.
void fill_world(fakes::FakeWorld& world, int channels) {
  std::vector<core::Channel> list;
  for (int i = 0; i < channels; ++i) {
    list.push_back(fakes::sample_channel("c-" + std::to_string(i), "channel-" + std::to_string(i),
                                         i % 3 == 0 ? "mentions" : "all"));
  }
  auto snapshot = fakes::sample_snapshot("srv-1", std::move(list));
  for (int i = 0; i < 50; ++i) {
    auto member = fakes::sample_member("u-" + std::to_string(i), "user_" + std::to_string(i));
    member.avatar_url = "/api/files/avatar-" + std::to_string(i);
    snapshot.members.push_back(std::move(member));
  }
  world.engine->saved_servers = {fakes::sample_saved_server("srv-1")};
  world.engine->snapshots["srv-1"] = snapshot;
  world.tokens->tokens["srv-1"] = "tok";
  world.init.launch_options.disable_auto_update = true;
}

void BM_IdleTick(benchmark::State& state) {
  fakes::FakeWorld world;
  fill_world(world, 500);
  KorvelApp& app = world.start();
  std::uint64_t tick = 0;
  for (auto _ : state) {
    if (app_tick(app, ++tick)) {
      state.SkipWithError("an idle tick asked for a render");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleTick);

void BM_TickApplying1000Messages(benchmark::State& state) {
  fakes::FakeWorld world;
  fill_world(world, 500);
  KorvelApp& app = world.start();
  AppEventSender sender = app.event_sender();
  std::uint64_t tick = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world.engine->clear_calls();
    // Two messages for each channel, the same ids every round, so that the timelines keep
    // their size; every seventh mentions the user.
    for (int i = 0; i < 1000; ++i) {
      const std::string channel = "c-" + std::to_string(i % 500);
      std::string content = "Build " + std::to_string(i) + " is **green** again, see `make -j8`";
      if (i % 7 == 0) content += " cc @me_user";
      auto message = fakes::sample_message("m-" + std::to_string(i), channel,
                                           "u-" + std::to_string(i % 50), std::move(content));
      sender.send(
          core::EngineEvent{core::engine_event::MessageCreated{"srv-1", std::move(message)}});
    }
    state.ResumeTiming();
    if (!app_tick(app, ++tick)) {
      state.SkipWithError("the tick applied nothing");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TickApplying1000Messages)->Unit(benchmark::kMillisecond);

}  // namespace
