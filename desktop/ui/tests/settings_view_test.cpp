// The settings dialog in the window, over the real app on fakes: which sections show, the
// switches, the profile and session buttons, blocked users, clearing the media cache, every
// update state and the scrolling of a tall dialog.
#include <variant>

#include "desktop/ui/tests/root_view_fixture.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using app::fakes::Call;
namespace us = app::update_state;

// Drives the settings dialog through clicks on named items and checks both ends: what the items
// show, and what reached the app's state and the recorded calls of the fakes. A test prepares the
// world first, then calls open() and open_settings(), and only then taps. State written straight
// into app() has to be followed by changed(), and an event sent through the world by tick(),
// before the views are read. The fakes answer nothing by themselves, so a started check or install
// stays in progress until a test changes it.
class SettingsViewTest : public RootViewFixture {
 protected:
  // A click once the window has laid out what the last change showed.
  void tap(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
    frame();
    click(name, button);
  }

  // A saved server "srv-1" with a token and a snapshot, active.
  void open_with_server(bool token = true) {
    // With token false the server is still saved and active but has no session token.
    save_server("srv-1", "Harbour", token, true);
    open();
  }

  void open_settings() {
    tap("rail-settings-btn");
    // A failed ASSERT here ends only this helper; the calling test runs on with whatever the
    // window shows.
    ASSERT_TRUE(std::holds_alternative<app::modal::Settings>(app().modal));
    ASSERT_TRUE(shown("settings-scroll"));
  }

  // Changes the app from outside an action, as an event handler would, and lets the views
  // follow.
  void changed() {
    app().mark_changed();
    tick();
  }

  // A property the item does not have reads as an empty string, so a renamed QML property shows up
  // as a text mismatch.
  QString text_of(const QString& name) { return item(name)->property("text").toString(); }
  QString label_of(const QString& name) { return item(name)->property("label").toString(); }
};

TEST_F(SettingsViewTest, WithoutAServerOnlyAppearanceAndVersion) {
  open();
  open_settings();
  EXPECT_TRUE(shown("settings-appearance"));
  EXPECT_FALSE(shown("settings-profile"));
  EXPECT_FALSE(shown("settings-blocked"));
  EXPECT_TRUE(shown("settings-version"));
  EXPECT_TRUE(shown("modal-close-btn"));
  // Each of the four switches adds two names, its own and its pill's. The comparison is exact, so
  // a new switch in this section belongs in the list too.
  EXPECT_EQ(names_under("settings-appearance", "set-"),
            (std::vector<std::string>{"set-dark-mode", "set-dark-mode-pill", "set-notifs",
                                      "set-notifs-pill", "set-tray", "set-tray-pill", "set-login",
                                      "set-login-pill"}));
  EXPECT_EQ(item("set-notifs")->property("label").toString(),
            "Desktop Notifications (when unfocused)");
  EXPECT_EQ(text_of("settings-version-line"), "Vessamy Desktop v1.0.0");
  // A newly opened app shows what the idle row of the update table below expects: no status line
  // and an offer to check.
  EXPECT_FALSE(shown("settings-update-status"));
  EXPECT_EQ(label_of("set-update-btn"), "Check for Updates");
  // The card is as wide as the dialog asks.
  EXPECT_EQ(item("modal-card")->width(), 520.0);

  tap("modal-close-btn");
  EXPECT_TRUE(std::holds_alternative<app::modal::None>(app().modal));
  EXPECT_FALSE(shown("settings-scroll"));
}

TEST_F(SettingsViewTest, SwitchesFlipTheirSettingsAndThePillFollows) {
  // Set before open() so that the switch starts at On and the tap has a known direction.
  world.init.settings.notifications_enabled = true;
  open();
  open_settings();
  EXPECT_EQ(item("set-notifs")->property("pillText").toString(), "On");
  tap("set-notifs");
  EXPECT_FALSE(app().settings.notifications_enabled);
  EXPECT_EQ(item("set-notifs")->property("pillText").toString(), "Off");
  // The expected colour is asked of the palette, not written as a number, so the check holds in
  // the light and the dark theme.
  EXPECT_EQ(item("set-notifs-pill")->property("color").value<QColor>(),
            ThemePalette::instance()->color(views::PaletteSlot::control));
  // An ASSERT, because back() on an empty list is undefined. The last save is the one that must
  // carry the new value.
  ASSERT_FALSE(world.settings_writer->saved.empty());
  EXPECT_FALSE(world.settings_writer->saved.back().notifications_enabled);

  // The starting value is not fixed by this test, so the tap is judged against the value read
  // before it.
  const bool tray = app().settings.close_to_tray;
  tap("set-tray");
  EXPECT_NE(app().settings.close_to_tray, tray);

  tap("set-login");
  EXPECT_TRUE(app().settings.launch_at_login);
  EXPECT_TRUE(world.launch_at_login->enabled);
  EXPECT_EQ(item("set-login")->property("pillText").toString(), "On");
  ASSERT_TRUE(app().status_notice.has_value());
  EXPECT_EQ(app().status_notice->text, "Vessamy will launch at login");
  // A refusal of the platform keeps the switch as it was.
  world.launch_at_login->error = "access denied";
  // This tap asks to turn launch at login off. With the error set, the setting and the pill stay
  // as the first tap left them, true and On.
  tap("set-login");
  EXPECT_TRUE(app().settings.launch_at_login);
  EXPECT_EQ(item("set-login")->property("pillText").toString(), "On");

  // The dark theme switches the whole window; the dialog stays open.
  const bool dark = ThemePalette::instance()->is_dark();
  tap("set-dark-mode");
  EXPECT_NE(ThemePalette::instance()->is_dark(), dark);
  // Here dark is the value from before the tap: a start in the dark theme leaves the switch off
  // with the control colour, a start in the light one leaves it on with the accent. The colour is
  // looked up after the tap, so it comes from the new theme.
  EXPECT_EQ(item("set-dark-mode-pill")->property("color").value<QColor>(),
            ThemePalette::instance()->color(dark ? views::PaletteSlot::control
                                                 : views::PaletteSlot::accent));
  EXPECT_TRUE(shown("settings-scroll"));
  // The palette is one shared instance, so the second tap also puts back the theme the test found.
  tap("set-dark-mode");
  EXPECT_EQ(ThemePalette::instance()->is_dark(), dark);
}

TEST_F(SettingsViewTest, ProfileButtonsActOnTheActiveServer) {
  open_with_server();
  open_settings();
  EXPECT_TRUE(shown("settings-profile"));
  // An active server is not enough for this section; it takes at least one blocked user.
  EXPECT_FALSE(shown("settings-blocked"));
  EXPECT_EQ(names_under("settings-profile", "set-").size(), 4u);
  EXPECT_EQ(label_of("set-logout-all"), "Log Out All Devices");

  tap("set-upload-av");
  EXPECT_EQ(world.spawner->calls_named("pick_files"), (std::vector<Call>{{"pick_files", {"1"}}}));
  tap("set-remove-av");
  EXPECT_EQ(world.spawner->calls_named("remove_avatar"),
            (std::vector<Call>{{"remove_avatar", {"srv-1", "tok-srv-1"}}}));

  // The sign-out confirmation takes the settings' place.
  tap("set-logout");
  EXPECT_EQ(app().modal, app::ModalState(app::modal::ConfirmLogout{"srv-1", false}));
  EXPECT_FALSE(shown("settings-scroll"));
  // The confirmation replaced the settings instead of covering them, so after Escape they have to
  // be opened again to reach the other button.
  key(Qt::Key_Escape);
  open_settings();
  tap("set-logout-all");
  EXPECT_EQ(app().modal, app::ModalState(app::modal::ConfirmLogout{"srv-1", true}));
}

TEST_F(SettingsViewTest, RemoveAvatarDoesNothingWithoutAToken) {
  open_with_server(false);
  open_settings();
  EXPECT_TRUE(shown("settings-profile"));
  // The section depends on the server and not on its token, so the button is there to click, but
  // the click starts no call.
  tap("set-remove-av");
  EXPECT_TRUE(world.spawner->calls_named("remove_avatar").empty());
}

TEST_F(SettingsViewTest, BlockedUsersAreListedAndUnblockedInPlace) {
  open_with_server();
  core::ServerSnapshot& snapshot = *app().servers[0].snapshot;
  snapshot.members.push_back(app::fakes::sample_member("u-ann", "ann", "Ann"));
  // Only u-ann is a member of the snapshot, so the first row can show a name and handle while the
  // second falls back to the bare id.
  snapshot.blocked_user_ids = {"u-ann", "u-ghost"};
  changed();
  open_settings();
  ASSERT_TRUE(shown("settings-blocked"));
  EXPECT_EQ(names_under("settings-blocked", "blk-row-"),
            (std::vector<std::string>{"blk-row-0", "blk-row-1"}));
  EXPECT_EQ(item("blk-row-0")->property("label").toString(), "Ann (@ann)");
  EXPECT_EQ(item("blk-row-1")->property("label").toString(), "u-ghost");

  // The number is the row's position in the blocked list, so 1 stands for u-ghost.
  tap("unblk-btn-1");
  EXPECT_EQ(world.spawner->calls_named("unblock_user"),
            (std::vector<Call>{{"unblock_user", {"srv-1", "u-ghost"}}}));
  EXPECT_TRUE(std::holds_alternative<app::modal::Settings>(app().modal));

  // The server's reply updates the list; the row goes.
  world.send(
      app::app_event::BlockedUsers{"srv-1", std::vector<std::string>{"u-ann"}, "User unblocked"});
  tick();
  EXPECT_EQ(names_under("settings-blocked", "blk-row-"), (std::vector<std::string>{"blk-row-0"}));
  // An empty list hides the whole section, not just its last row.
  world.send(app::app_event::BlockedUsers{"srv-1", std::vector<std::string>{}, "User unblocked"});
  tick();
  EXPECT_FALSE(shown("settings-blocked"));
}

TEST_F(SettingsViewTest, ClearCacheEmptiesTheLoadedMedia) {
  open();
  app().loaded_media["srv-1::/a.png"] = "/cache/a.png";
  open_settings();
  tap("set-clear-cache");
  EXPECT_EQ(world.engine->calls_named("media_cache_clear").size(), 1u);
  // The map points at files in the cache, so its entries have to go when the cache is cleared.
  EXPECT_TRUE(app().loaded_media.empty());
  ASSERT_TRUE(app().status_notice.has_value());
  EXPECT_EQ(app().status_notice->text, "Media cache cleared");
}

TEST_F(SettingsViewTest, EveryUpdateStateAndWhatTheButtonDoes) {
  open();
  const std::string updates = (app().data_dir / "updates").string();
  UpdateInfo info;
  info.version = "1.2.0";
  // The number in after is the position within the UpdateState variant: 1 is Checking and 4 is
  // Installing, so reordering its alternatives changes these rows. Available 1.2.0, for example,
  // goes to 4 and starts install_update with that version and the updates folder. Checking and
  // Installing keep their state and start nothing, so a second click cannot start the work twice.
  const struct {
    const char* name;
    app::UpdateState state;
    // An empty status means that the status line is not shown at all.
    QString status, label;
    // What a click leaves: the state's index, and the calls it started.
    std::size_t after;
    std::vector<Call> started;
  } cases[] = {
      {"idle", us::Idle{}, "", "Check for Updates", 1, {{"check_for_update", {"false"}}}},
      {"checking", us::Checking{}, "", "Checking...", 1, {}},
      {"up to date",
       us::UpToDate{},
       "",
       "Up to date \u2014 Check again",
       1,
       {{"check_for_update", {"false"}}}},
      {"available",
       us::Available{info},
       "v1.2.0 available",
       "Download & Install",
       4,
       {{"install_update", {"1.2.0", updates}}}},
      {"installing", us::Installing{"1.2.0"}, "Downloading v1.2.0...", "Installing...", 4, {}},
      {"failed",
       us::Failed{"manifest signature mismatch"},
       "manifest signature mismatch",
       "Retry Update Check",
       1,
       {{"check_for_update", {"false"}}}},
  };
  open_settings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app().update_state = c.state;
    changed();
    EXPECT_EQ(label_of("set-update-btn"), c.label);
    EXPECT_EQ(shown("settings-update-status"), !c.status.isEmpty());
    if (!c.status.isEmpty()) {
      EXPECT_EQ(text_of("settings-update-status"), c.status);
    }
    // Forgets the calls of earlier rows, so that only this click's are compared.
    world.spawner->calls.clear();
    tap("set-update-btn");
    EXPECT_EQ(app().update_state.index(), c.after);
    std::vector<Call> started = world.spawner->calls_named("check_for_update");
    // Both kinds go into one list, so a click that starts the wrong one, or both, fails its row.
    for (Call& call : world.spawner->calls_named("install_update")) started.push_back(call);
    EXPECT_EQ(started, c.started);
  }
  // The update state survives closing and reopening the dialog.
  tap("modal-close-btn");
  open_settings();
  // The last row's click on Retry left the state at Checking, and no result has arrived since.
  EXPECT_EQ(label_of("set-update-btn"), "Checking...");
}

TEST_F(SettingsViewTest, ATallDialogScrollsAsAWholeInsideItsColumn) {
  open_with_server();
  core::ServerSnapshot& snapshot = *app().servers[0].snapshot;
  // None of these ids is added as a member; they are there to make forty rows, more than the
  // column can hold.
  for (int i = 0; i < 40; ++i) snapshot.blocked_user_ids.push_back("u-" + std::to_string(i));
  changed();
  open_settings();
  frame();
  QQuickItem* scroll = item("settings-scroll");
  EXPECT_EQ(scroll->height(), 580.0);
  // The content is taller than the 580 high viewport, which is what makes the dialog scroll.
  EXPECT_GT(scroll->property("contentHeight").toReal(), 580.0);
  // The header scrolls with the rest: its close button sits inside the column.
  QQuickItem* close = item("modal-close-btn");
  EXPECT_TRUE(scroll->isAncestorOf(close));
  EXPECT_LE(item("modal-card")->height(), 680.0);
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
