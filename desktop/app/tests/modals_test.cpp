// Every dialog opener and its inputs, closing, the channel menu and the server settings'
// tabs with their list fetches.
#include "desktop/app/modals.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "desktop/app/tests/app_fixture.hpp"

namespace korvel::desktop::app {
namespace {

// Checks the functions that open and close dialogs, move the channel menu and switch server
// settings tabs, by calling them on a started app and reading back its public state. An opener
// sets the dialog variant, prepares the inputs that dialog uses, may request focus and asks for a
// render. Tab selection also reaches the spawner, whose recorded calls show which list fetch was
// started. The topic set here goes into the fake engine's snapshot before any app starts, so both
// the shared world and the per-case copies carry it.
class ModalsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    auto& channel = world.engine->snapshots["srv-1"].channels[0];
    channel.topic = "All things";
  }
};

TEST_F(ModalsTest, EachOpenerSetsItsDialogAndPreparesItsInputs) {
  struct Case {
    std::string name;
    // The opener runs against an app whose inputs were all filled beforehand; modal and focus are
    // compared after it for every row, while check covers the inputs only that row touches.
    std::function<void(KorvelApp&)> open;
    ModalState modal;
    std::optional<FocusTarget> focus;
    std::function<void(const KorvelApp&)> check;
  } cases[] = {
      {"create channel from the sidebar",
       [](KorvelApp& a) { open_create_channel_form(a, std::nullopt); }, modal::CreateChannel{},
       FocusTarget::ChannelName,
       [](const KorvelApp& a) {
         EXPECT_EQ(a.channel_name_input, "");
         EXPECT_EQ(a.channel_topic_input, "");
         EXPECT_FALSE(a.channel_form_private);
       }},
      {"create channel in a category",
       [](KorvelApp& a) { open_create_channel_form(a, std::string("cat-1")); },
       modal::CreateChannel{"cat-1"}, FocusTarget::ChannelName, [](const KorvelApp&) {}},
      {"edit channel", [](KorvelApp& a) { open_edit_channel_form(a, "c-general"); },
       modal::EditChannel{"c-general"}, std::nullopt,
       [](const KorvelApp& a) {
         EXPECT_EQ(a.channel_name_input, "general");
         EXPECT_EQ(a.channel_topic_input, "All things");
         // The value was set to true before the opener ran, so true here means untouched, not read
         // from the channel.
         EXPECT_TRUE(a.channel_form_private) << "the toggle keeps its value";
         EXPECT_FALSE(a.channel_menu_for);
       }},
      {"edit a channel that disappeared", [](KorvelApp& a) { open_edit_channel_form(a, "c-gone"); },
       modal::EditChannel{"c-gone"}, std::nullopt,
       [](const KorvelApp& a) {
         // With no channel to read from, the form is emptied, so text left by an earlier dialog
         // cannot show up as this channel's name.
         EXPECT_EQ(a.channel_name_input, "");
         EXPECT_EQ(a.channel_topic_input, "");
       }},
      {"edit a channel without a topic", [](KorvelApp& a) { open_edit_channel_form(a, "c-quiet"); },
       modal::EditChannel{"c-quiet"}, std::nullopt,
       [](const KorvelApp& a) {
         EXPECT_EQ(a.channel_name_input, "quiet");
         EXPECT_EQ(a.channel_topic_input, "");
       }},
      {"delete channel",
       [](KorvelApp& a) { open_delete_channel_confirm(a, "c-general", "general"); },
       modal::ConfirmDeleteChannel{"c-general", "general"}, std::nullopt,
       [](const KorvelApp& a) { EXPECT_FALSE(a.channel_menu_for); }},
      {"create category", open_create_category_modal, modal::CreateCategory{},
       FocusTarget::CategoryName, [](const KorvelApp& a) { EXPECT_EQ(a.category_name_input, ""); }},
      {"start a direct message", open_start_dm_modal, modal::StartDm{}, FocusTarget::DmFilter,
       [](const KorvelApp& a) { EXPECT_EQ(a.dm_filter_input, ""); }},
      {"member card", [](KorvelApp& a) { open_member_actions(a, "alice"); },
       modal::MemberActions{"alice"}, std::nullopt, [](const KorvelApp&) {}},
      {"report a message", [](KorvelApp& a) { open_report_message(a, "m-1", "Alice"); },
       modal::ReportMessage{"m-1", "Alice"}, std::nullopt,
       [](const KorvelApp& a) { EXPECT_EQ(a.report_reason_input, ""); }},
      {"report a user", [](KorvelApp& a) { open_report_user(a, "alice", "Alice"); },
       modal::ReportUser{"alice", "Alice"}, std::nullopt,
       [](const KorvelApp& a) { EXPECT_EQ(a.report_reason_input, ""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own world, so focus requests, render requests and inputs left by one
    // opener cannot satisfy the checks of the next.
    fakes::FakeWorld fresh;
    fresh.engine->saved_servers = world.engine->saved_servers;
    fresh.engine->snapshots = world.engine->snapshots;
    KorvelApp& app = fresh.start();
    // Another dialog is already open and every input holds text, so an empty field afterwards can
    // only come from the opener.
    app.modal = modal::Settings{};
    app.channel_name_input = "typed";
    app.channel_topic_input = "typed";
    app.channel_form_private = true;
    app.category_name_input = "typed";
    app.dm_filter_input = "typed";
    app.report_reason_input = "typed";
    app.channel_menu_for = "c-general";
    c.open(app);
    EXPECT_EQ(app.modal, c.modal) << "any open dialog is replaced";
    // Rows with no focus target expect the request to stay empty, so an opener that starts asking
    // for focus fails here.
    EXPECT_EQ(app.focus_request, c.focus);
    c.check(app);
    EXPECT_TRUE(app.take_render_request());
  }
}

TEST_F(ModalsTest, CreateChannelResetsThePrivateToggleAfterAnEdit) {
  KorvelApp& app = start();
  app.channel_form_private = true;
  // The edit form leaves the toggle as it was, so the create form has to reset it; otherwise a new
  // channel would start out private because of an earlier edit.
  open_edit_channel_form(app, "c-general");
  EXPECT_TRUE(app.channel_form_private);
  open_create_channel_form(app, std::nullopt);
  EXPECT_FALSE(app.channel_form_private);
}

TEST_F(ModalsTest, ClosingADialogClosesEveryMenuAndKeepsTheInputs) {
  KorvelApp& app = start();
  app.modal = modal::ReportUser{"alice", "Alice"};
  // All four menu states are set together although the app may rarely hold them so; closing must
  // clear each one without looking at which is open.
  app.server_menu_for = "srv-1";
  app.channel_menu_for = "c-general";
  app.reaction_picker_for = "m-1";
  app.status_menu_open = true;
  app.report_reason_input = "spam";
  close_modal(app);
  EXPECT_EQ(app.modal, ModalState{modal::None{}});
  EXPECT_FALSE(app.server_menu_for);
  EXPECT_FALSE(app.channel_menu_for);
  EXPECT_FALSE(app.reaction_picker_for);
  EXPECT_FALSE(app.status_menu_open);
  // Inputs are prepared by the openers, not by closing, so the typed reason survives until the
  // next report dialog empties it.
  EXPECT_EQ(app.report_reason_input, "spam");
  EXPECT_TRUE(app.take_render_request());
}

TEST_F(ModalsTest, ChannelMenuOpensClosesAndMoves) {
  KorvelApp& app = start();
  toggle_channel_menu(app, "c-general");
  EXPECT_EQ(app.channel_menu_for, "c-general");
  // A different id moves the menu in one step, general to quiet, and only a repeat of the same id
  // closes it.
  toggle_channel_menu(app, "c-quiet");
  EXPECT_EQ(app.channel_menu_for, "c-quiet");
  toggle_channel_menu(app, "c-quiet");
  EXPECT_FALSE(app.channel_menu_for);
  EXPECT_EQ(app.modal, ModalState{modal::None{}}) << "the channel is not selected either";
  EXPECT_TRUE(world.engine->calls().empty());
}

TEST_F(ModalsTest, ManagementTabsRefillTheLabelAndLoadTheirLists) {
  struct Case {
    ManagementTab tab;
    std::vector<Call> started;
    // The loading flags are expected right after the selection, before any result is applied, so
    // they show that the action itself sets them.
    bool bans_loading;
    bool reports_loading;
  } cases[] = {
      {ManagementTab::Overview, {}, false, false},
      {ManagementTab::Roles, {}, false, false},
      {ManagementTab::Invites, {}, false, false},
      {ManagementTab::Bans, {{"fetch_bans", {"srv-1"}}}, true, false},
      {ManagementTab::Reports, {{"fetch_reports", {"srv-1"}}}, false, true},
  };
  KorvelApp& app = start();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tab));
    // One app serves all rows, so recorded calls and both flags are reset first. Without this the
    // true left by the Bans row would fail the Reports row, which expects false.
    world.spawner->calls.clear();
    entry().bans_loading = false;
    entry().reports_loading = false;
    app.server_menu_for = "srv-1";
    // Selecting a tab overwrites this text with the name of the active server, \"One\", even when
    // the tab loads no list.
    app.server_label_input = "unsaved edit";
    select_management_tab(app, c.tab);
    EXPECT_EQ(app.modal, ModalState{modal::ServerManagement{c.tab}});
    EXPECT_FALSE(app.server_menu_for);
    EXPECT_EQ(app.server_label_input, "One");
    EXPECT_EQ(world.spawner->calls, c.started);
    EXPECT_EQ(entry().bans_loading, c.bans_loading);
    EXPECT_EQ(entry().reports_loading, c.reports_loading);
  }
  world.spawner->calls.clear();
  // No result arrives between the two selections, so the first fetch is still marked as loading
  // when the second starts; the flag does not hold back a reload.
  select_management_tab(app, ManagementTab::Bans);
  select_management_tab(app, ManagementTab::Bans);
  EXPECT_EQ(world.spawner->calls_named("fetch_bans").size(), 2u) << "every selection reloads";
}

TEST_F(ModalsTest, ManagementOpensWithoutAnActiveServerLoadingNothing) {
  KorvelApp& app = start();
  // The dialog opens all the same, but with no server there is no name to refill the label from
  // and no id to fetch bans for.
  app.active_server_id.reset();
  app.server_label_input = "kept";
  select_management_tab(app, ManagementTab::Bans);
  EXPECT_EQ(app.modal, ModalState{modal::ServerManagement{ManagementTab::Bans}});
  EXPECT_TRUE(world.spawner->calls.empty());
  EXPECT_EQ(app.server_label_input, "kept");
}

}  // namespace
}  // namespace korvel::desktop::app
