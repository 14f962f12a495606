// The settings switches and the file each writes, launch at login, the media cache, the
// update button and the voice-call page.
#include "desktop/app/settings_actions.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "desktop/app/tests/app_fixture.hpp"
#include "desktop/shell/build_config.hpp"
#include "desktop/shell/text_util.hpp"
#include "proto/whatwg_url.hpp"

namespace korvel::desktop::app {
namespace {

// Tests that plant a write or platform error build a FakeWorld per row. The table tests that share
// the fixture's app clear the recorded writes or calls between rows instead.
class SettingsActionsTest : public AppFixture {};

// Each switch runs once with a working writer and once with a failing one, six runs in all,
// against the same expectations: the value in memory does not depend on the write, and a failure
// is not reported.
TEST_F(SettingsActionsTest, EachSwitchFlipsItsSettingAndWritesTheWholeFile) {
  struct Case {
    std::string name;
    std::function<void(KorvelApp&)> action;
    // Points at the setting the action should flip, so the loop can read it before and after
    // without knowing which switch it is testing.
    bool DesktopSettings::*flag;
  } cases[] = {
      {"dark mode", toggle_dark_mode_action, &DesktopSettings::dark_mode},
      {"notifications", toggle_notifications_action, &DesktopSettings::notifications_enabled},
      {"close to tray", toggle_close_to_tray_action, &DesktopSettings::close_to_tray},
  };
  for (const auto& c : cases) {
    for (bool write_fails : {false, true}) {
      SCOPED_TRACE(c.name + (write_fails ? ", write fails" : ""));
      fakes::FakeWorld fresh;
      if (write_fails) fresh.settings_writer->error = "disk full";
      KorvelApp& app = fresh.start();
      const bool before = app.settings.*c.flag;

      c.action(app);
      EXPECT_EQ(app.settings.*c.flag, !before) << "a failed write keeps the new value";
      // The fake records the settings even when it returns an error, so one entry is expected in
      // both variants.
      ASSERT_EQ(fresh.settings_writer->saved.size(), 1u);
      // Compares the complete settings, because a switch writes all of them and not just the one
      // it changed.
      EXPECT_EQ(fresh.settings_writer->saved.back(), app.settings);
      EXPECT_FALSE(app.status_notice) << "a failed write shows nothing";
      EXPECT_TRUE(app.take_render_request());

      // The second press restores the starting value and still writes, which makes two writes in
      // all.
      c.action(app);
      EXPECT_EQ(app.settings.*c.flag, before);
      EXPECT_EQ(fresh.settings_writer->saved.size(), 2u);
    }
  }
}

// The button hides the panel only when Members is already showing. From any other state in the
// table it leads to visible Members: shown in Search becomes shown in Members, and it would take
// another press to hide the panel.
TEST_F(SettingsActionsTest, MemberButtonReturnsToMembersOrSwitchesThePanel) {
  struct Case {
    std::string name;
    bool shown;
    RightPanelMode mode;
    bool shown_after;
  } cases[] = {
      {"hidden, members", false, RightPanelMode::Members, true},
      {"hidden, search", false, RightPanelMode::Search, true},
      {"shown, members", true, RightPanelMode::Members, false},
      {"shown, search stays on", true, RightPanelMode::Search, true},
      {"shown, pinned stays on", true, RightPanelMode::Pinned, true},
  };
  KorvelApp& app = start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.settings.show_member_sidebar = c.shown;
    app.right_panel_mode = c.mode;
    // One app serves all rows, so earlier writes are dropped here and saved[0] below belongs to
    // this row.
    world.settings_writer->saved.clear();
    toggle_member_panel_action(app);
    EXPECT_EQ(app.right_panel_mode, RightPanelMode::Members);
    EXPECT_EQ(app.settings.show_member_sidebar, c.shown_after);
    // One write is expected even where visibility does not change, as in the rows that stay on.
    ASSERT_EQ(world.settings_writer->saved.size(), 1u);
    EXPECT_EQ(world.settings_writer->saved[0].show_member_sidebar, c.shown_after);
  }
}

// The platform decides the outcome: the setting changes and is written only if the login entry
// could be changed. On an error the setting keeps its old value, nothing is saved, and the
// platform's text becomes the notice unchanged.
TEST_F(SettingsActionsTest, LaunchAtLoginGoesThroughThePlatform) {
  struct Case {
    std::string name;
    bool on;
    std::optional<std::string> platform_error;
    bool on_after;
    bool saved;
    std::string notice;
    NoticeKind kind;
  } cases[] = {
      {"switch on", false, std::nullopt, true, true, "Vessamy will launch at login",
       NoticeKind::Info},
      {"switch off", true, std::nullopt, false, true, "Removed Vessamy from login items",
       NoticeKind::Info},
      {"entry cannot be written", false, "Failed to save startup entry: Permission denied", false,
       false, "Failed to save startup entry: Permission denied", NoticeKind::Error},
      {"entry cannot be removed", true, "Failed to remove startup entry: Permission denied", true,
       false, "Failed to remove startup entry: Permission denied", NoticeKind::Error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeWorld fresh;
    // The app's setting and the platform's entry start out equal, so checking both against
    // on_after shows that they still agree after the press, whether it worked or failed.
    fresh.init.settings.launch_at_login = c.on;
    fresh.launch_at_login->enabled = c.on;
    fresh.launch_at_login->error = c.platform_error;
    KorvelApp& app = fresh.start();
    toggle_launch_at_login(app);
    EXPECT_EQ(app.settings.launch_at_login, c.on_after);
    EXPECT_EQ(fresh.launch_at_login->enabled, c.on_after);
    EXPECT_EQ(fresh.settings_writer->saved.size(), c.saved ? 1u : 0u);
    ASSERT_TRUE(app.status_notice);
    EXPECT_EQ(app.status_notice->text, c.notice);
    EXPECT_EQ(app.status_notice->kind, c.kind);
    EXPECT_TRUE(app.take_render_request());
  }
}

// loaded_media maps a media key to a cached file, so its entries must go once the cache has been
// emptied. If clearing fails they are kept. The pending set is separate, because a fetch still
// running has yet to deliver its file.
TEST_F(SettingsActionsTest, ClearingTheMediaCacheForgetsLoadedMediaOnlyOnSuccess) {
  KorvelApp& app = start();
  app.loaded_media["srv-1::/a.png"] = "/cache/a.png";
  app.pending_media.insert("srv-1::/b.png");

  world.engine->failures.insert_or_assign("media_cache_clear",
                                          core::CoreError::storage("database is locked"));
  clear_media_cache_action(app);
  EXPECT_EQ(app.loaded_media.size(), 1u);
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "database is locked");
  EXPECT_EQ(app.status_notice->kind, NoticeKind::Error);

  // Without the planted error the second attempt succeeds. Both attempts reach the engine, hence
  // the two calls counted at the end.
  world.engine->failures.clear();
  clear_media_cache_action(app);
  EXPECT_TRUE(app.loaded_media.empty());
  EXPECT_TRUE(app.pending_media.contains("srv-1::/b.png")) << "a fetch in flight stays pending";
  EXPECT_EQ(app.status_notice->text, "Media cache cleared");
  EXPECT_EQ(app.status_notice->kind, NoticeKind::Info);
  EXPECT_EQ(world.engine->calls_named("media_cache_clear").size(), 2u);
}

// The install flag chooses between checking and installing. In these rows a check starts from
// Idle, UpToDate or Failed, and an install only from Available. In the others the press changes
// nothing, starts nothing and asks for no render, so a late click cannot disturb work in progress.
TEST_F(SettingsActionsTest, UpdateButtonChecksOrInstallsByState) {
  // The version "2.0.0" is followed through the test: it moves from this info into the Installing
  // state and becomes the first argument of the install request.
  const UpdateInfo info{"2.0.0", "v2.0.0", "notes", "https://u/x", std::string(64, 'a'), "linux"};
  struct Case {
    std::string name;
    UpdateState state;
    bool install;
    UpdateState after;
    std::vector<std::string> started;
  } cases[] = {
      {"check from idle",
       update_state::Idle{},
       false,
       update_state::Checking{},
       {"check_for_update"}},
      {"check again after up to date",
       update_state::UpToDate{},
       false,
       update_state::Checking{},
       {"check_for_update"}},
      {"check after a failure",
       update_state::Failed{"x"},
       false,
       update_state::Checking{},
       {"check_for_update"}},
      {"check while checking", update_state::Checking{}, false, update_state::Checking{}, {}},
      {"check while installing",
       update_state::Installing{"2.0.0"},
       false,
       update_state::Installing{"2.0.0"},
       {}},
      {"install the available update",
       update_state::Available{info},
       true,
       update_state::Installing{"2.0.0"},
       {"install_update"}},
      {"install once moved on",
       update_state::Installing{"2.0.0"},
       true,
       update_state::Installing{"2.0.0"},
       {}},
      {"install from idle", update_state::Idle{}, true, update_state::Idle{}, {}},
  };
  KorvelApp& app = start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.spawner->calls.clear();
    // Takes any request left by the previous row, so the check below sees only what this press
    // raised.
    app.take_render_request();
    app.update_state = c.state;
    update_button_action(app, c.install);
    EXPECT_EQ(app.update_state, c.after);
    std::vector<std::string> started;
    for (const auto& call : world.spawner->calls) started.push_back(call.op);
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(app.take_render_request(), !c.started.empty());
    for (const auto& call : world.spawner->calls) {
      if (call.op == "install_update") {
        // The install also gets a folder, "updates" below the app's data directory, converted to
        // UTF-8 text because recorded arguments are strings.
        EXPECT_EQ(call.args,
                  (std::vector<std::string>{"2.0.0", path_to_utf8(app.data_dir / "updates")}));
      } else {
        EXPECT_EQ(call.args, std::vector<std::string>{"false"}) << "a manual check";
      }
    }
  }
}

// The first press sets the state to Checking itself, without waiting for a result, so the second
// finds a check under way and starts none.
TEST_F(SettingsActionsTest, TwoQuickChecksStartOne) {
  KorvelApp& app = start();
  update_button_action(app, false);
  update_button_action(app, false);
  EXPECT_EQ(world.spawner->calls_named("check_for_update"),
            (std::vector<Call>{{"check_for_update", {"false"}}}));
}

TEST_F(SettingsActionsTest, OpenSettingsReplacesAnyDialog) {
  KorvelApp& app = start();
  app.modal = modal::StartDm{};
  open_settings_action(app);
  EXPECT_EQ(app.modal, ModalState{modal::Settings{}});
  EXPECT_TRUE(app.take_render_request());
}

// The address is trimmed and then percent-encoded as a single query value, with the scheme, port
// and path included: ":8443/base" becomes "%3A8443%2Fbase". Left unencoded, its separators would
// mix with those of the page's own address. The channel id is trimmed as well.
TEST_F(SettingsActionsTest, VoiceCallOpensThePercentEncodedCallPage) {
  // Changed before start(), so the app loads the padded address with its list of saved servers.
  world.engine->saved_servers[0].address = "  https://chat.example.test:8443/base  ";
  KorvelApp& app = start();
  join_call_action(app, " c-general ");
  const std::string expected = std::string(web_app_base_url()) +
                               "/?server=https%3A%2F%2Fchat.example.test%3A8443%2Fbase"
                               "&channel=c-general&joinCall=1";
  EXPECT_EQ(world.opener->opened, std::vector<std::string>{expected});
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->kind, NoticeKind::Info);
  // The host is parsed from the same base address the app uses, so the expected notice stays right
  // whatever web_app_base_url() returns.
  const auto base = proto::parse_web_url(web_app_base_url());
  ASSERT_TRUE(base);
  EXPECT_EQ(app.status_notice->text, "Opened voice call in browser (" + base->host + ")");
  EXPECT_TRUE(app.take_render_request());
}

// The opener's error is shown behind a fixed prefix: "no browser" becomes "Failed to open browser:
// no browser".
TEST_F(SettingsActionsTest, VoiceCallFailureAndTheChannelMenu) {
  KorvelApp& app = start();
  world.opener->error = "no browser";
  app.channel_menu_for = "c-general";
  join_call_from_channel_menu_action(app, "c-general");
  EXPECT_FALSE(app.channel_menu_for) << "the menu closes even when the browser fails";
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "Failed to open browser: no browser");
  EXPECT_EQ(app.status_notice->kind, NoticeKind::Error);
}

// Unlike a browser that fails to open, a missing active server is passed over in silence, with no
// notice and no render request.
TEST_F(SettingsActionsTest, VoiceCallWithoutAnActiveServerDoesNothing) {
  KorvelApp& app = start();
  app.active_server_id.reset();
  join_call_action(app, "c-general");
  EXPECT_TRUE(world.opener->opened.empty());
  EXPECT_FALSE(app.status_notice);
  EXPECT_FALSE(app.take_render_request());
}

}  // namespace
}  // namespace korvel::desktop::app
