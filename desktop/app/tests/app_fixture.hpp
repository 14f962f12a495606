#pragma once

// A started app on fakes with one signed-in server, for the app's tests.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "desktop/app/fakes/fake_ports.hpp"
#include "desktop/app/fakes/sample_data.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/state.hpp"
#include "desktop/app/tick.hpp"

namespace korvel::desktop::app {

namespace ev = core::engine_event;
using fakes::Call;
using fakes::sample_channel;
using fakes::sample_member;
using fakes::sample_message;
using fakes::sample_saved_server;
using fakes::sample_snapshot;

// Server "srv-1" with token "tok-1" and a stored snapshot: channels "c-general" (all),
// "c-quiet" (muted) and "c-mentions" (mentions), a conversation "dm-1" with alice, members
// "me" (username "me_user") and "alice"; "c-general" is selected.
class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    world.engine->saved_servers = {sample_saved_server("srv-1", "One")};
    world.tokens->tokens["srv-1"] = "tok-1";
    auto snapshot = sample_snapshot("srv-1", {sample_channel("c-general", "general"),
                                              sample_channel("c-quiet", "quiet", "muted"),
                                              sample_channel("c-mentions", "ment", "mentions")});
    snapshot.members.push_back(sample_member("alice", "alice", "Alice"));
    snapshot.dms.push_back(fakes::sample_dm(
        "dm-1", {sample_member("alice", "alice", "Alice"), sample_member("me", "me_user", "Me")}));
    world.engine->snapshots["srv-1"] = snapshot;
    world.window->active = false;
  }

  KorvelApp& start() {
    KorvelApp& app = world.start();
    world.engine->clear_calls();
    world.spawner->calls.clear();
    return app;
  }

  ServerEntry& entry() { return *find_server_entry(world.app->servers, "srv-1"); }

  // Emits the event as the engine would and runs one tick.
  template <class E>
  bool emit(E event) {
    world.engine->emit(core::EngineEvent{std::move(event)});
    return app_tick(*world.app, ++tick_number);
  }

  fakes::FakeWorld world;
  std::uint64_t tick_number = 0;
};

}  // namespace korvel::desktop::app
