// The sign-in screen, the Add Server dialog and switching servers.
#include "desktop/app/servers.hpp"

#include <gtest/gtest.h>

#include "desktop/app/tests/road_fixture.hpp"

namespace korvel::desktop::app {
namespace {

// Begins with no saved server. A test that needs one puts it into the engine before start(), which
// also makes it the active server.
class SignInTest : public ::testing::Test {
 protected:
  // No saved server: the sign-in screen asks for an address too.
  KorvelApp& start() { return world.start(); }
  // Joins kind and text so that one comparison checks both, with nullopt when no notice is shown.
  // It looks into world.app, so read it after start().
  std::optional<std::pair<NoticeKind, std::string>> notice() {
    if (!world.app->status_notice) return std::nullopt;
    return std::pair{world.app->status_notice->kind, world.app->status_notice->text};
  }
  fakes::FakeWorld world;
};

// The order of the checks shows in the first row: everything is empty, and the credentials text
// wins over the address text. A username of three spaces counts as missing, and so does an address
// made of a space and a tab.
TEST_F(SignInTest, TheFormIsCheckedBeforeAnythingIsAdded) {
  struct Case {
    std::string name;
    std::string url, username, password;
    std::string notice;
  } cases[] = {
      {"all empty: the credentials first", "", "", "", std::string(kCredentialsRequiredText)},
      {"username of spaces", "https://a.example", "   ", "pw",
       std::string(kCredentialsRequiredText)},
      {"empty password", "https://a.example", "me", "", std::string(kCredentialsRequiredText)},
      {"blank address", " \t", "me", "pw", std::string(kServerUrlRequiredText)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world per row, so that a notice left by one row cannot satisfy the next.
    fakes::FakeWorld fresh;
    KorvelApp& app = fresh.start();
    app.auth_server_url_input = c.url;
    app.auth_username_input = c.username;
    app.auth_password_input = c.password;
    submit_auth(app);
    ASSERT_TRUE(app.status_notice);
    EXPECT_EQ(app.status_notice->text, c.notice);
    EXPECT_EQ(app.status_notice->kind, NoticeKind::Error);
    // A refused form leaves nothing behind: no server entry, no request and no engine call. The
    // in-flight flag matters most, because a submit is ignored while it is set and the corrected
    // form could not be sent.
    EXPECT_TRUE(app.servers.empty());
    EXPECT_FALSE(app.auth_in_flight);
    EXPECT_TRUE(fresh.spawner->calls.empty());
    EXPECT_TRUE(fresh.engine->calls_named("add_saved_server").empty());
  }
}

// Follows one submit from the form to the request: the server is added, becomes active, is written
// to the settings as the last active one, and the login starts for its id. Address, name and
// username are trimmed, while " pass word " keeps its outer spaces.
TEST_F(SignInTest, ASignInAddsTheServerAndMakesItActive) {
  KorvelApp& app = start();
  app.auth_server_url_input = "  https://chat.example  ";
  app.auth_server_name_input = " Work ";
  app.auth_username_input = " me_user ";
  app.auth_password_input = " pass word ";
  submit_auth(app);
  EXPECT_EQ(world.engine->calls_named("add_saved_server"),
            (std::vector<Call>{{"add_saved_server", {"https://chat.example", "Work"}}}));
  ASSERT_EQ(app.servers.size(), 1u);
  // The engine gives out the id, so the test reads it from the new entry and then expects the same
  // id in the active server, the saved settings and the login call.
  const std::string id = app.servers[0].saved.id;
  // Adding a server brings no token; the entry stays without one while the login is under way.
  EXPECT_EQ(app.servers[0].token, std::nullopt);
  EXPECT_EQ(app.active_server_id, std::optional<std::string>(id));
  EXPECT_EQ(world.settings_writer->saved.back().last_active_server_id,
            std::optional<std::string>(id));
  EXPECT_TRUE(app.auth_in_flight);
  EXPECT_EQ(world.spawner->calls_named("login"),
            (std::vector<Call>{{"login", {id, "me_user", " pass word "}}}))
      << "the password is sent as typed";
  EXPECT_EQ(app.auth_password_input, " pass word ") << "inputs stay until the result";

  // No result has arrived for the first login, so auth_in_flight is still set and the second
  // submit starts nothing. The inputs are still filled in, so an empty form is not what stops it.
  submit_auth(app);
  EXPECT_EQ(world.spawner->calls_named("login").size(), 1u) << "one sign-in at a time";
}

// The typed address is the one srv-1 is already saved under. The add must therefore lead back to
// that entry, with one server in the list and the login sent for srv-1.
TEST_F(SignInTest, AnAddressSavedBeforeKeepsItsOneEntry) {
  world.engine->saved_servers = {sample_saved_server("srv-1", "One")};
  KorvelApp& app = start();
  app.active_server_id.reset();  // the rail shows srv-1; the screen asks for an address
  app.auth_server_url_input = "https://srv-1.example.test";
  app.auth_username_input = "me";
  app.auth_password_input = "pw";
  submit_auth(app);
  ASSERT_EQ(app.servers.size(), 1u) << "no second rail item";
  EXPECT_EQ(app.active_server_id, std::optional<std::string>("srv-1"));
  EXPECT_EQ(world.spawner->calls_named("login")[0].args[0], "srv-1");
}

// With an active server the address field is not used: "ignored" reaches no add_saved_server call,
// and the login goes to srv-1.
TEST_F(SignInTest, ASignInOnTheActiveServerUsesItAndClearsItsError) {
  world.engine->saved_servers = {sample_saved_server("srv-1", "One")};
  KorvelApp& app = start();
  app.servers[0].status_text = "Invalid password";
  app.auth_server_url_input = "ignored";
  app.auth_username_input = "me";
  app.auth_password_input = "pw";
  submit_auth(app);
  EXPECT_TRUE(world.engine->calls_named("add_saved_server").empty());
  // The old error goes when the form is submitted, so it cannot be taken for the answer to the new
  // attempt.
  EXPECT_EQ(app.servers[0].status_text, std::nullopt);
  EXPECT_EQ(world.spawner->calls_named("login"),
            (std::vector<Call>{{"login", {"srv-1", "me", "pw"}}}));
}

// A blank display name falls back to the username, so "  " is sent as "me". A blank invite is sent
// as no invite, recorded as "(none)", and not as an empty string. Values that are not blank are
// trimmed: " code-1 " becomes "code-1".
TEST_F(SignInTest, RegistrationFillsTheDisplayNameAndLeavesOutABlankInvite) {
  struct Case {
    std::string display, invite;
    std::vector<std::string> args;
  } cases[] = {
      {"  ", " ", {"srv-1", "me", "pw", "me", "(none)"}},
      {" Me Myself ", " code-1 ", {"srv-1", "me", "pw", "Me Myself", "code-1"}},
  };
  for (const auto& c : cases) {
    fakes::FakeWorld fresh;
    fresh.engine->saved_servers = {sample_saved_server("srv-1", "One")};
    KorvelApp& app = fresh.start();
    // The tab decides which request submit_auth starts: register_account here, login in the tests
    // that leave it alone.
    app.auth_tab = AuthTab::Register;
    app.auth_username_input = "me";
    app.auth_password_input = "pw";
    app.auth_display_name_input = c.display;
    app.auth_invite_code_input = c.invite;
    submit_auth(app);
    EXPECT_EQ(fresh.spawner->calls_named("register_account"),
              (std::vector<Call>{{"register_account", c.args}}));
  }
}

// The engine refuses the address after the form's own checks have passed. Its message becomes the
// notice unchanged, no entry is added, and the in-flight flag stays clear so the form can be sent
// again.
TEST_F(SignInTest, AFailedAddIsAnErrorNotice) {
  world.engine->failures.emplace("add_saved_server",
                                 core::CoreError::validation("Invalid server URL: nope"));
  KorvelApp& app = start();
  app.auth_server_url_input = "nope";
  app.auth_username_input = "me";
  app.auth_password_input = "pw";
  submit_auth(app);
  EXPECT_EQ(notice(), (std::pair{NoticeKind::Error, std::string("Invalid server URL: nope")}));
  EXPECT_TRUE(app.servers.empty());
  EXPECT_FALSE(app.auth_in_flight);
}

// The sign-in error is kept on the server entry and not on the tab, so changing tabs has to clear
// it there. Otherwise the text of a failed sign-in would carry over into registration.
TEST_F(SignInTest, SwitchingTabsDropsTheSignInError) {
  world.engine->saved_servers = {sample_saved_server("srv-1", "One")};
  KorvelApp& app = start();
  app.servers[0].status_text = "Invalid password";
  select_auth_tab(app, AuthTab::Register);
  EXPECT_EQ(app.auth_tab, AuthTab::Register);
  EXPECT_EQ(app.servers[0].status_text, std::nullopt);
  EXPECT_TRUE(app.render_requested());
}

// --- Add Server and switching ---------------------------------------------------------------

class ServerListTest : public RoadFixture {};

// The inputs hold old text and another dialog is open beforehand, so the test passes only if
// opening clears both fields and replaces the dialog.
TEST_F(ServerListTest, TheAddServerDialogOpensEmpty) {
  app().add_server_url_input = "old";
  app().add_server_name_input = "old";
  app().modal = modal::Settings{};
  open_add_server_modal(app());
  EXPECT_EQ(app().add_server_url_input, "");
  EXPECT_EQ(app().add_server_name_input, "");
  EXPECT_EQ(app().modal, ModalState{modal::AddServer{}});
  EXPECT_EQ(app().focus_request, std::optional<FocusTarget>(FocusTarget::AddServerUrl));
}

// The dialog adds and selects a server but leaves connecting to a later step. The address is
// trimmed, and an empty name goes to the engine as an empty string.
TEST_F(ServerListTest, AnAddedServerIsSelectedWithoutConnecting) {
  app().modal = modal::AddServer{};
  app().add_server_url_input = " https://two.example ";
  app().add_server_name_input = "";
  add_server_from_input(app());
  ASSERT_EQ(app().servers.size(), 2u);
  EXPECT_EQ(world.engine->calls_named("add_saved_server"),
            (std::vector<Call>{{"add_saved_server", {"https://two.example", ""}}}));
  EXPECT_EQ(app().active_server_id, std::optional<std::string>(app().servers[1].saved.id));
  EXPECT_EQ(app().modal, ModalState{modal::None{}});
  EXPECT_TRUE(world.engine->calls_named("connect_server").empty());

  // The first add closed the dialog, so it is set again by hand. The second address belongs to
  // srv-1: the count stays at two, and the selection moves from the new server to the existing
  // entry.
  app().modal = modal::AddServer{};
  app().add_server_url_input = "https://srv-1.example.test";
  add_server_from_input(app());
  EXPECT_EQ(app().servers.size(), 2u) << "an address saved before adds no rail item";
  EXPECT_EQ(app().active_server_id, std::optional<std::string>("srv-1"));
}

// Covers a blank address and one refused by the engine. In both cases the dialog stays open, so
// the address can be corrected.
TEST_F(ServerListTest, ABlankOrRefusedAddressKeepsTheDialogOpen) {
  app().modal = modal::AddServer{};
  app().add_server_url_input = "  ";
  add_server_from_input(app());
  EXPECT_EQ(notice(), error(std::string(kEnterServerUrlText)));
  EXPECT_EQ(app().modal, ModalState{modal::AddServer{}});

  // Planted after the blank case, so the notice checked above cannot have come from the engine.
  world.engine->failures.emplace("add_saved_server", core::CoreError::validation("bad address"));
  app().add_server_url_input = "ftp://x";
  add_server_from_input(app());
  EXPECT_EQ(notice(), error("bad address"));
  EXPECT_EQ(app().modal, ModalState{modal::AddServer{}});
  EXPECT_EQ(app().servers.size(), 1u);
}

// The menus, reply, edit, attachments and panel mode set up here belong to srv-1. Kept across the
// switch, a reply to m1 would refer to a message of a server that is no longer shown.
TEST_F(ServerListTest, SelectingAServerResetsWhatBelongedToTheOldOne) {
  world.engine->saved_servers.push_back(sample_saved_server("srv-2", "Two"));
  app().servers.push_back(new_server_entry(sample_saved_server("srv-2", "Two"), "tok-2"));
  // Gives select_server a channel to choose. No channel was selected on srv-2 before, and t-1 is
  // the only one in its snapshot.
  app().servers[1].snapshot = sample_snapshot("srv-2", {sample_channel("t-1", "one")});
  app().server_menu_for = "srv-2";
  app().channel_menu_for = "c-general";
  app().reaction_picker_for = "m1";
  app().status_menu_open = true;
  app().reply_target = ReplyTarget{"m1", "Alice", "hi"};
  app().editing_message_id = "m1";
  app().composer_attachments = {{"l1", "a.png", "image/png", {}, {}, 1, false}};
  app().right_panel_mode = RightPanelMode::Search;

  select_server(app(), "srv-2");
  // The order is part of the check: the old server's active channel is cleared first, then the new
  // server's is set. The calls are compared as a list, so swapping the two steps fails the test.
  EXPECT_EQ(world.engine->calls_named("set_active_channel"),
            (std::vector<Call>{{"set_active_channel", {"srv-1", "(none)"}},
                               {"set_active_channel", {"srv-2", "t-1"}}}));
  EXPECT_EQ(app().active_server_id, std::optional<std::string>("srv-2"));
  EXPECT_EQ(world.settings_writer->saved.back().last_active_server_id,
            std::optional<std::string>("srv-2"));
  EXPECT_EQ(app().server_menu_for, std::nullopt);
  EXPECT_EQ(app().channel_menu_for, std::nullopt);
  EXPECT_EQ(app().reaction_picker_for, std::nullopt);
  EXPECT_FALSE(app().status_menu_open);
  EXPECT_EQ(app().reply_target, std::nullopt);
  EXPECT_EQ(app().editing_message_id, std::nullopt);
  EXPECT_TRUE(app().composer_attachments.empty());
  EXPECT_EQ(app().right_panel_mode, RightPanelMode::Members);
  EXPECT_EQ(app().servers[1].selected_channel_id, std::optional<std::string>("t-1"));
  EXPECT_TRUE(app().scroll_to_bottom_pending);

  // Selecting the active server again is not a no-op: the reply is dropped and t-1 is set as the
  // active channel once more. The earlier calls are cleared so that only this selection is
  // compared.
  world.engine->clear_calls();
  app().reply_target = ReplyTarget{"m1", "Alice", "hi"};
  select_server(app(), "srv-2");
  EXPECT_EQ(world.engine->calls_named("set_active_channel"),
            (std::vector<Call>{{"set_active_channel", {"srv-2", "t-1"}}}))
      << "the same server again skips only the old server's step";
  EXPECT_EQ(app().reply_target, std::nullopt);
}

}  // namespace
}  // namespace korvel::desktop::app
