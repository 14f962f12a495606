// An app state on the app's fakes, with helpers that add servers and model records, for the
// dialog view tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"
#include "desktop/app/fakes/fake_ports.hpp"
#include "desktop/app/fakes/sample_data.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::views::dialogs::test_support {

inline core::Member member(std::string user_id, std::string username, std::string display_name) {
  core::Member m;
  m.user_id = std::move(user_id);
  m.username = std::move(username);
  m.display_name = std::move(display_name);
  return m;
}

inline core::Role role(std::string id, std::string name, std::string color = "#22c55e") {
  core::Role r;
  r.id = std::move(id);
  r.name = std::move(name);
  r.color = std::move(color);
  return r;
}

// A snapshot whose own user is "me" (username "me_user", display name "Me").
inline core::ServerSnapshot snapshot_of(std::string server_id) {
  return app::fakes::sample_snapshot(std::move(server_id));
}

// An app with no saved server; tests add entries and set fields directly.
class DialogTest : public ::testing::Test {
 protected:
  app::KorvelApp& app() { return world.start(); }

  // Appends an entry "https://{id}.example.test" named `name` and, when `active`, makes it
  // the active server.
  app::ServerEntry& add_server(std::string id, std::string name, bool active = true,
                               std::optional<std::string> token = "tok") {
    app::KorvelApp& state = app();
    if (active) state.active_server_id = id;
    state.servers.push_back(app::new_server_entry(
        app::fakes::sample_saved_server(std::move(id), std::move(name)), std::move(token)));
    return state.servers.back();
  }

  // An active server "srv-1" ("One") with a snapshot.
  core::ServerSnapshot& add_active_snapshot() {
    app::ServerEntry& entry = add_server("srv-1", "One");
    entry.snapshot = snapshot_of("srv-1");
    return *entry.snapshot;
  }

  app::fakes::FakeWorld world;
};

}  // namespace korvel::desktop::views::dialogs::test_support
