// BridgeSpawner: each call of the app's port starts its operation on the run time and
// returns at once; the update calls forward to the shell's updater and the file dialog to
// the callback the window layer gives.

#include "desktop/bridge/spawner.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "desktop/bridge/tests/bridge_fixture.hpp"

namespace korvel::desktop::bridge {
namespace {

using ::korvel::testing::CannedResponse;
using testing_support::BridgeFixture;
namespace ev = app::app_event;

class Spawning : public BridgeFixture {
 protected:
  // Updater requests go to the test server below "/updates", the path that the update check test
  // routes. Without an argument the picker is empty, which stands for a shell with no file dialog.
  BridgeSpawner make_spawner(FilePicker pick_files = {}) {
    UpdaterConfig updater;
    updater.update_base_url = server.base_url() + "/updates";
    updater.running_version = "1.0.0";
    updater.ca_file = trust_.path().string();
    return BridgeSpawner(engine, runtime, app::AppEventSender(queue), std::move(updater),
                         std::move(pick_files));
  }

  // The events reported so far, waiting until there are `count` of them.
  std::vector<app::AppEvent> wait_for_events(std::size_t count) {
    // Operations finish on the run time's own threads, so this polls every 2 ms for up to 20
    // seconds. Events are gathered over several rounds, as each take_all returns just those that
    // have arrived by then.
    std::vector<app::AppEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (events.size() < count && std::chrono::steady_clock::now() < deadline) {
      for (auto& event : queue->take_all()) events.push_back(std::move(event));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Also fails when the last round brought more than expected. It doesn't stop the caller, so
    // the tests assert the size again before they index.
    EXPECT_EQ(events.size(), count);
    return events;
  }
};

TEST_F(Spawning, OperationsRunOnTheRunTimeAndReportOnce) {
  server.route(
      "POST", "/api/upload",
      CannedResponse::json(200, R"({"id":"f","filename":"a.txt","contentType":"text/plain",)"
                                R"("sizeBytes":3,"url":"/api/files/f"})"));
  ::korvel::testing::TempDir files;
  const auto path = files / "a.txt";
  // The temporary stream is closed at the end of this statement, so "abc" is on disk before the
  // upload reads it.
  std::ofstream(path) << "abc";

  auto spawner = make_spawner();
  spawner.fetch_bans(server_id);
  spawner.upload_attachment(server_id, "tok-1", "a.txt", "text/plain", path, "l-1");
  auto events = wait_for_events(2);
  ASSERT_EQ(events.size(), 2u);
  // The two operations run side by side and may finish in either order, so events are told apart
  // by type and not by position.
  for (const auto& event : events) {
    if (const auto* bans = std::get_if<ev::Bans>(&event.value)) {
      EXPECT_EQ(bans->result, std::unexpected(std::string("Server is not connected")));
    } else if (const auto* uploaded = std::get_if<ev::AttachmentUploaded>(&event.value)) {
      EXPECT_EQ(uploaded->local_id, "l-1");
      ASSERT_TRUE(uploaded->result) << uploaded->result.error();
      EXPECT_EQ(uploaded->result->size_bytes, 3u);
    } else {
      ADD_FAILURE() << "unexpected event " << int(event.tag());
    }
  }
  // The ban fetch fails without a session and sends nothing over HTTP, so the first request is the
  // upload.
  auto parts = ::korvel::testing::parse_form_data(server.requests().front());
  ASSERT_TRUE(parts && parts->size() == 1);
  EXPECT_EQ(parts->front().body, "abc");
}

// The HTTP status ends up in the failure text, and the automatic flag comes back unchanged, so the
// receiver can treat a check made in the background differently.
TEST_F(Spawning, UpdateCheckReportsThroughTheQueue) {
  server.route("GET", "/updates/desktop-latest.json", CannedResponse::text(500, "down"));
  auto spawner = make_spawner();
  spawner.check_for_update(true);
  auto events = wait_for_events(1);
  ASSERT_EQ(events.size(), 1u);
  const auto* checked = std::get_if<ev::UpdateCheckResult>(&events.front().value);
  ASSERT_TRUE(checked);
  EXPECT_TRUE(checked->automatic);
  EXPECT_EQ(checked->result, std::unexpected(std::string("Update check failed with HTTP 500.")));
}

// The download address is on a host other than the update server's, and the install is refused for
// that reason. The hash has the 64 digits of a SHA-256 in hex, so its length isn't the cause.
TEST_F(Spawning, UpdateInstallReportsItsFailureText) {
  auto spawner = make_spawner();
  UpdateInfo info;
  info.version = "2.0.0";
  info.url = "https://elsewhere.invalid/korvel.exe";
  info.sha256 = std::string(64, 'a');
  ::korvel::testing::TempDir updates;
  spawner.install_update(info, updates.path());
  auto events = wait_for_events(1);
  ASSERT_EQ(events.size(), 1u);
  const auto* installed = std::get_if<ev::UpdateInstallResult>(&events.front().value);
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->result,
            std::unexpected(std::string("Refusing update download from untrusted host.")));
}

TEST_F(Spawning, FilePickerGetsTheKindAndASender) {
  std::vector<app::FilePickKind> asked;
  // The callback holds a reference to the list above, which therefore has to outlive the spawner.
  // It gets its own sender, through which a dialog can report its files.
  auto spawner = make_spawner([&](app::FilePickKind kind, app::AppEventSender events) {
    asked.push_back(kind);
    events.send(ev::FilesPicked{{"/tmp/a.png"}, kind});
  });
  spawner.pick_files(app::FilePickKind::Avatar);
  // Checked without waiting: the picker runs inside the pick_files call, not on the run time like
  // the other operations.
  EXPECT_EQ(asked, std::vector<app::FilePickKind>{app::FilePickKind::Avatar});
  auto picked = only_event<ev::FilesPicked>();
  EXPECT_EQ(picked.kind, app::FilePickKind::Avatar);

  // Without a dialog nothing happens.
  auto without = make_spawner();
  without.pick_files(app::FilePickKind::Attachments);
  EXPECT_TRUE(queue->take_all().empty());
}

}  // namespace
}  // namespace korvel::desktop::bridge
