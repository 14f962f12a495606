// The settings dialog: the update control's table, blocked-user labels, switches and which
// sections show.
#include "desktop/views/dialogs/settings_modal.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "desktop/views/dialogs/tests/dialog_fixtures.hpp"

namespace korvel::desktop::views::dialogs {
namespace {

namespace us = app::update_state;
using test_support::DialogTest;
using test_support::member;

// Checks the settings dialog through three entry points. update_state_view turns each update state
// into a status line and button, and blocked_user_entries turns blocked ids into labels.
// settings_modal builds the whole view from the fixture's app state. The first two run from tables
// whose case name is printed on failure, without the dialog fixture. The fixture tests change app
// state first and then build the view, because they compare the view returned by that one call.
app::UpdateState available(std::string version) {
  UpdateInfo info;
  info.version = std::move(version);
  return us::Available{info};
}

// Pins text and flags together for each state. Only the available state expects install to be
// true, so "Retry Update Check" after a failure is an enabled button that checks again rather than
// installs. The version gains its "v" in the view: "1.2.0" becomes "v1.2.0 available".
TEST(UpdateControl, EveryUpdateState) {
  const struct {
    const char* name;
    app::UpdateState state;
    std::optional<std::string> status_line;
    std::string_view label;
    bool enabled, install;
  } cases[] = {
      {"idle", us::Idle{}, std::nullopt, "Check for Updates", true, false},
      {"checking", us::Checking{}, std::nullopt, "Checking...", false, false},
      {"up to date", us::UpToDate{}, std::nullopt, "Up to date \u2014 Check again", true, false},
      {"available", available("1.2.0"), "v1.2.0 available", "Download & Install", true, true},
      {"installing", us::Installing{"1.2.0"}, "Downloading v1.2.0...", "Installing...", false,
       false},
      {"failed", us::Failed{"manifest signature mismatch"}, "manifest signature mismatch",
       "Retry Update Check", true, false},
  };
  for (const auto& c : cases) {
    const UpdateStateView view = update_state_view(c.state);
    EXPECT_EQ(view.status_line, c.status_line) << c.name;
    EXPECT_EQ(view.button_label, c.label) << c.name;
    EXPECT_EQ(view.button_enabled, c.enabled) << c.name;
    EXPECT_EQ(view.install, c.install) << c.name;
  }
}

TEST(BlockedUsers, LabelFromTheFirstMatchingMemberElseTheId) {
  core::ServerSnapshot snapshot;
  // u1 appears twice so that the lookup has a wrong answer to give: "Ann (@ann)" is expected,
  // never "Not Ann (@impostor)". u3 has blank names, which must still go through the template and
  // not fall back to the id.
  snapshot.members = {member("u1", "ann", "Ann"), member("u2", "bob", "Bob"),
                      member("u1", "impostor", "Not Ann"), member("u3", "", "")};
  const struct {
    const char* name;
    std::vector<std::string> blocked;
    std::vector<BlockedUserEntry> want;
  } cases[] = {
      {"none", {}, {}},
      {"known member", {"u2"}, {{"u2", "Bob (@bob)"}}},
      {"first match wins", {"u1"}, {{"u1", "Ann (@ann)"}}},
      {"unknown id listed raw", {"ghost-7"}, {{"ghost-7", "ghost-7"}}},
      {"blank names still use the template", {"u3"}, {{"u3", " (@)"}}},
      {"list order kept",
       {"ghost", "u2", "u1"},
       {{"ghost", "ghost"}, {"u2", "Bob (@bob)"}, {"u1", "Ann (@ann)"}}},
  };
  for (const auto& c : cases) {
    // The members stay the same across cases; only the blocked list is replaced, so no case
    // inherits ids from the one before.
    snapshot.blocked_user_ids = c.blocked;
    EXPECT_EQ(blocked_user_entries(snapshot), c.want) << c.name;
  }
}

class SettingsModal : public DialogTest {};

TEST_F(SettingsModal, WithoutAnActiveServerOnlyAppearanceAndVersion) {
  // Both values are set explicitly so that one switch is known to be off and one on. The
  // notification and tray switches are not touched here, so their expected "On" rests on the state
  // the fixture starts with.
  app().settings.dark_mode = false;
  app().settings.launch_at_login = true;
  const SettingsView view = settings_modal(app());
  EXPECT_EQ(view.frame.width, 520.0F);
  EXPECT_EQ(view.header.title, "Settings");
  EXPECT_EQ(view.scroll_max_height, 580.0F);
  EXPECT_FALSE(view.profile.has_value());
  EXPECT_TRUE(view.blocked.empty());
  EXPECT_EQ(view.version_line, "Vessamy Desktop v1.0.0");
  EXPECT_EQ(view.update.button_label, "Check for Updates");

  const struct {
    std::string_view id, label;
    bool on;
  } want[] = {
      {"set-dark-mode", "Dark Theme", false},
      {"set-notifs", "Desktop Notifications (when unfocused)", true},
      {"set-tray", "Close to System Tray", true},
      {"set-login", "Launch at Login", true},
  };
  // Comparing by index makes the order of the switches part of the expectation, along with their
  // ids and labels.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(view.switches[i].element_id, want[i].id);
    EXPECT_EQ(view.switches[i].label, want[i].label);
    EXPECT_EQ(view.switches[i].on, want[i].on);
    EXPECT_EQ(view.switches[i].pill_text, want[i].on ? "On" : "Off");
    EXPECT_EQ(view.switches[i].pill_background,
              want[i].on ? PaletteSlot::accent : PaletteSlot::control);
  }
}

TEST_F(SettingsModal, ActiveServerWithoutSnapshotShowsProfileButNoBlockedUsers) {
  // The server is active but has no snapshot, which separates the two conditions: the profile
  // needs only the active server, while blocked users come from the snapshot.
  add_server("srv-1", "One", true, std::nullopt);
  const SettingsView view = settings_modal(app());
  // ASSERT rather than EXPECT, since the lines below dereference the optional and must not run
  // when it is empty.
  ASSERT_TRUE(view.profile.has_value());
  EXPECT_EQ(view.profile->server_id, "srv-1");
  EXPECT_FALSE(view.profile->token.has_value());
  EXPECT_EQ(view.profile->buttons[0].element_id, "set-upload-av");
  EXPECT_EQ(view.profile->buttons[1].label, "Remove Avatar");
  EXPECT_EQ(view.profile->buttons[2].action, SessionAction::logout);
  EXPECT_EQ(view.profile->buttons[3].label, "Log Out All Devices");
  EXPECT_TRUE(view.blocked.empty());
}

TEST_F(SettingsModal, BlockedRowsAreNumberedAndCarryTheUserId) {
  // A reference, so the edits below land in the snapshot that settings_modal reads; they have to
  // come before that call.
  core::ServerSnapshot& snapshot = add_active_snapshot();
  snapshot.members.push_back(member("u1", "ann", "Ann"));
  snapshot.blocked_user_ids = {"u1", "ghost"};
  app().update_state = us::Checking{};
  const SettingsView view = settings_modal(app());
  // Stops the test before the indexing below if a row is missing. An id with no matching member
  // still counts as a row, hence two rows for one known member.
  ASSERT_EQ(view.blocked.size(), 2u);
  EXPECT_EQ(view.blocked[0].row_id, "blk-row-0");
  EXPECT_EQ(view.blocked[0].button_id, "unblk-btn-0");
  EXPECT_EQ(view.blocked[0].user_id, "u1");
  EXPECT_EQ(view.blocked[0].label, "Ann (@ann)");
  EXPECT_EQ(view.blocked[1].row_id, "blk-row-1");
  EXPECT_EQ(view.blocked[1].label, "ghost");
  EXPECT_EQ(view.profile->token, "tok");
  EXPECT_FALSE(view.update.button_enabled);
}

}  // namespace
}  // namespace korvel::desktop::views::dialogs
