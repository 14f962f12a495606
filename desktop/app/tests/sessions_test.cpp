// The server menu, connecting, signing out, removing and renaming servers, and presence.
#include "desktop/app/sessions.hpp"

#include <gtest/gtest.h>

#include "desktop/app/tests/road_fixture.hpp"

namespace korvel::desktop::app {
namespace {

// Works on an app that is already running, with srv-1 active and the token "tok-1" in memory.
// Tests that need another server call add_second_server() first.
class SessionTest : public RoadFixture {
 protected:
  // A second saved server "srv-2" with its stored snapshot, after "srv-1".
  void add_second_server() {
    // The app has already started, so the server is put into its list by hand as well as into the
    // engine's. Both copies use the same id and name.
    world.engine->saved_servers.push_back(sample_saved_server("srv-2", "Two"));
    app().servers.push_back(new_server_entry(sample_saved_server("srv-2", "Two"), "tok-2"));
    app().servers.back().snapshot = sample_snapshot("srv-2", {sample_channel("t-1", "one")});
  }
};

TEST_F(SessionTest, TheServerMenuOpensAndCloses) {
  open_server_menu_action(app(), "srv-1");
  EXPECT_EQ(app().server_menu_for, std::optional<std::string>("srv-1"));
  close_server_menu_action(app());
  EXPECT_EQ(app().server_menu_for, std::nullopt);
}

// srv-2 is not the active server at first, so opening its settings has to switch to it before the
// dialog opens. The label field is filled with the current name, "Two", as the starting point for
// an edit.
TEST_F(SessionTest, ServerSettingsSelectTheServerAndOpenTheOverview) {
  add_second_server();
  app().server_menu_for = "srv-2";
  open_server_settings_action(app(), "srv-2");
  EXPECT_EQ(app().active_server_id, std::optional<std::string>("srv-2"));
  EXPECT_EQ(app().server_menu_for, std::nullopt);
  EXPECT_EQ(app().server_label_input, "Two");
  EXPECT_EQ(app().modal, ModalState{modal::ServerManagement{ManagementTab::Overview}});
}

// Takes away one token source after another: first the token in memory is used, then the stored
// one, and with neither there is no connection but a notice asking for a sign-in.
TEST_F(SessionTest, ConnectingUsesTheTokenInMemoryElseTheStoredOne) {
  app().server_menu_for = "srv-1";
  connect_saved_server(app(), "srv-1");
  EXPECT_EQ(world.engine->calls_named("connect_server"),
            (std::vector<Call>{{"connect_server", {"srv-1", "tok-1"}}}));
  EXPECT_EQ(app().server_menu_for, std::nullopt);

  world.engine->clear_calls();
  // With the entry's token gone, the store is the only source left. reconnect_action takes no id
  // and works on the active server.
  entry().token.reset();
  world.tokens->tokens["srv-1"] = "tok-stored";
  reconnect_action(app());
  EXPECT_EQ(world.engine->calls_named("connect_server"),
            (std::vector<Call>{{"connect_server", {"srv-1", "tok-stored"}}}));
  EXPECT_EQ(entry().token, std::nullopt) << "a stored token is not copied into the entry";

  world.engine->clear_calls();
  world.tokens->tokens.clear();
  connect_saved_server(app(), "srv-1");
  EXPECT_TRUE(world.engine->calls_named("connect_server").empty());
  EXPECT_EQ(notice(), error(std::string(kSignInToConnectText)));

  // A store that cannot be read is treated like one without a token, so the technical text never
  // reaches the notice.
  world.tokens->load_errors["srv-1"] = "Corrupted credential token: bad bytes";
  connect_saved_server(app(), "srv-1");
  EXPECT_EQ(notice(), error(std::string(kSignInToConnectText))) << "the read error is dropped";
}

// Here a token exists and the engine itself refuses, so its message is shown instead of the
// sign-in text.
TEST_F(SessionTest, ARefusedConnectionIsAnErrorNotice) {
  world.engine->failures.emplace("connect_server",
                                 core::CoreError::auth("Authentication token is required"));
  connect_saved_server(app(), "srv-1");
  EXPECT_EQ(notice(), error("Authentication token is required"));
}

// The flag tells whether the server is connected now: true disconnects, false connects.
// Disconnecting keeps the token, which is why the second call can connect again without a sign-in.
TEST_F(SessionTest, TheConnectionToggleDisconnectsOrConnects) {
  app().server_menu_for = "srv-1";
  toggle_server_connection_action(app(), "srv-1", true);
  EXPECT_EQ(world.engine->calls_named("disconnect_server"),
            (std::vector<Call>{{"disconnect_server", {"srv-1"}}}));
  EXPECT_EQ(entry().token, std::optional<std::string>("tok-1")) << "not a sign-out";
  EXPECT_EQ(app().server_menu_for, std::nullopt);
  toggle_server_connection_action(app(), "srv-1", false);
  EXPECT_EQ(world.engine->calls_named("connect_server").size(), 1u);
}

// The flag chooses the operation: true starts logout_all, false starts logout. The token stays in
// the entry until a result arrives, so the second sign-out in this test can still send "tok-1".
TEST_F(SessionTest, SigningOutStartsTheOperationWithTheToken) {
  app().server_menu_for = "srv-1";
  open_logout_confirm(app(), "srv-1", true);
  EXPECT_EQ(app().modal, (ModalState{modal::ConfirmLogout{"srv-1", true}}));
  EXPECT_EQ(app().server_menu_for, std::nullopt);

  sign_out_action(app(), "srv-1", true);
  EXPECT_EQ(app().modal, ModalState{modal::None{}});
  EXPECT_EQ(world.spawner->calls_named("logout_all"),
            (std::vector<Call>{{"logout_all", {"srv-1", "tok-1"}}}));
  EXPECT_EQ(entry().token, std::optional<std::string>("tok-1")) << "cleared by its result";
  sign_out_action(app(), "srv-1", false);
  EXPECT_EQ(world.spawner->calls_named("logout"),
            (std::vector<Call>{{"logout", {"srv-1", "tok-1"}}}));
}

// With no token in memory or in the store there is no request to make and no result to wait for.
// The cleanup that a result would otherwise bring happens at once: the stored token is removed,
// the server is disconnected and the snapshot is dropped.
TEST_F(SessionTest, SigningOutWithoutATokenClearsTheLocalSessionAtOnce) {
  entry().token.reset();
  world.tokens->tokens.clear();
  sign_out_action(app(), "srv-1", false);
  EXPECT_TRUE(world.spawner->calls.empty());
  // Only the last call to the store is compared, since looking for a token may come before the
  // removal.
  EXPECT_EQ(world.tokens->calls.back(), (Call{"remove", {"srv-1"}}));
  EXPECT_EQ(world.engine->calls_named("disconnect_server"),
            (std::vector<Call>{{"disconnect_server", {"srv-1"}}}));
  EXPECT_EQ(entry().snapshot, std::nullopt) << "the sign-in screen shows";
  EXPECT_EQ(notice(), std::nullopt);
}

// Fills in everything that could leak from srv-1 into srv-2, then removes srv-1 while it is
// active. srv-2 must take over with its own channel, t-1, and an empty composer.
TEST_F(SessionTest, RemovingTheActiveServerMovesOnWithAFreshComposer) {
  add_second_server();
  app().settings.last_channel_by_server["srv-1"] = "c-general";
  app().reply_target = ReplyTarget{"m1", "Alice", "hi"};
  app().editing_message_id = "m1";
  app().channel_menu_for = "c-general";
  app().reaction_picker_for = "m1";
  // This attachment carries an upload response for "up-1", so the check covers one that has been
  // uploaded and not just a picked file.
  app().composer_attachments = {{"l1",
                                 "a.png",
                                 "image/png",
                                 proto::UploadResponse{"up-1", "a.png", "image/png", 1, "/f"},
                                 {},
                                 1,
                                 false}};
  // A queued send names its server and channel, so it has nowhere to go once srv-1 is removed.
  app().pending_sends.push_back(PendingSend{"srv-1", "c-general", "sent before", {}, {}});
  open_remove_server_confirm(app(), "srv-1", "One");
  EXPECT_EQ(app().modal, (ModalState{modal::ConfirmRemoveServer{"srv-1", "One"}}));

  remove_server_action(app(), "srv-1");
  EXPECT_EQ(app().modal, ModalState{modal::None{}});
  EXPECT_FALSE(world.tokens->tokens.contains("srv-1"));
  EXPECT_EQ(world.engine->calls_named("remove_server"),
            (std::vector<Call>{{"remove_server", {"srv-1"}}}));
  ASSERT_EQ(app().servers.size(), 1u);
  EXPECT_EQ(app().active_server_id, std::optional<std::string>("srv-2"));
  EXPECT_EQ(app().servers[0].selected_channel_id, std::optional<std::string>("t-1"));
  // The last settings written must show both effects: srv-2 is the active server, and srv-1 has
  // lost its remembered channel. That channel was set above so that its absence here means
  // something.
  const auto& saved = world.settings_writer->saved.back();
  EXPECT_EQ(saved.last_active_server_id, std::optional<std::string>("srv-2"));
  EXPECT_FALSE(saved.last_channel_by_server.contains("srv-1"));
  // Nothing of the removed server's composing state reaches the next one.
  EXPECT_EQ(app().reply_target, std::nullopt);
  EXPECT_EQ(app().editing_message_id, std::nullopt);
  EXPECT_EQ(app().channel_menu_for, std::nullopt);
  EXPECT_EQ(app().reaction_picker_for, std::nullopt);
  EXPECT_TRUE(app().composer_attachments.empty());
  EXPECT_TRUE(app().pending_sends.empty());
}

// The engine reports an error, yet the entry leaves the list, the settings are written and the
// message is shown. With no server left to move to, the active id becomes empty.
TEST_F(SessionTest, RemovingTheLastServerLeavesNoneActive) {
  world.engine->failures.emplace("remove_server", core::CoreError::storage("disk I/O error"));
  remove_server_action(app(), "srv-1");
  EXPECT_TRUE(app().servers.empty()) << "removed from the list even so";
  EXPECT_EQ(app().active_server_id, std::nullopt);
  EXPECT_EQ(world.settings_writer->saved.back().last_active_server_id, std::nullopt);
  EXPECT_EQ(notice(), error("disk I/O error"));
}

// The counterpart to removing the active server: the remembered channel of srv-2 goes, but the
// selection and the composer of srv-1 are left alone.
TEST_F(SessionTest, RemovingAnotherServerKeepsTheActiveOne) {
  add_second_server();
  app().settings.last_channel_by_server["srv-2"] = "t-1";
  app().reply_target = ReplyTarget{"m1", "Alice", "hi"};
  remove_server_action(app(), "srv-2");
  EXPECT_EQ(app().active_server_id, std::optional<std::string>("srv-1"));
  EXPECT_FALSE(world.settings_writer->saved.back().last_channel_by_server.contains("srv-2"));
  EXPECT_TRUE(app().reply_target) << "the active server's reply stays";
}

// The label is trimmed before it is checked, so "  Home  " is stored as "Home" and three spaces
// count as empty. A refused label leaves the stored name as it was.
TEST_F(SessionTest, TheLocalLabelIsStoredTrimmed) {
  app().server_label_input = "  Home  ";
  save_server_label_action(app(), "srv-1");
  EXPECT_EQ(entry().saved.name, "Home");
  EXPECT_EQ(notice(), info("Server label updated"));
  app().server_label_input = "   ";
  save_server_label_action(app(), "srv-1");
  EXPECT_EQ(entry().saved.name, "Home");
  EXPECT_EQ(notice(), error("Server name cannot be empty"));
}

// The custom text is trimmed and sent with the status: "  lunch  " goes out as "lunch", and a
// blank text as none, recorded as "(none)". Idle is recorded as "1" and DoNotDisturb as "2".
TEST_F(SessionTest, PresenceGoesToTheActiveServer) {
  app().status_menu_open = true;
  app().custom_status_input = "  lunch  ";
  set_presence_action(app(), core::UserStatus::Idle);
  EXPECT_FALSE(app().status_menu_open);
  app().custom_status_input = "   ";
  set_presence_action(app(), core::UserStatus::DoNotDisturb);
  EXPECT_EQ(world.engine->calls_named("send_presence_update"),
            (std::vector<Call>{{"send_presence_update", {"srv-1", "1", "lunch"}},
                               {"send_presence_update", {"srv-1", "2", "(none)"}}}));

  // Planted after the two successful updates, so it affects only the next one; the engine's
  // message becomes the notice.
  world.engine->failures.emplace("send_presence_update",
                                 core::CoreError::disconnected("Server is not connected"));
  set_presence_action(app(), core::UserStatus::Online);
  EXPECT_EQ(notice(), error("Server is not connected"));

  // Without an active server the menu still closes, but nothing reaches the engine.
  world.engine->clear_calls();
  app().active_server_id.reset();
  app().status_menu_open = true;
  // Takes any request left by the earlier steps; otherwise the last check could see an old one.
  app().take_render_request();
  set_presence_action(app(), core::UserStatus::Online);
  EXPECT_FALSE(app().status_menu_open);
  EXPECT_TRUE(world.engine->calls().empty());
  EXPECT_FALSE(app().render_requested());
}

}  // namespace
}  // namespace korvel::desktop::app
