// The sign-in screen on Qt's offscreen platform, over the real app on fakes: its texts with
// and without a server, the tabs and the fields each shows, the checks of the submit, the
// busy button, the error box, Enter in every field, the masked password and the theme toggle.
#include "desktop/views/dialogs/auth_screen.hpp"

#include <QQuickItem>
#include <algorithm>

#include "desktop/app/fakes/fake_ports.hpp"
#include "desktop/ui/tests/dialog_view_fixture.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using app::fakes::Call;

// Drives the sign-in screen through typing, clicks and Enter, then checks both what is drawn and
// what the app did with it. The fakes in world record the calls to the engine and the spawner, so
// a test can count requests and compare their arguments. Requests do not finish by themselves: a
// test sends the AuthResult event and then calls tick() to have the app take it in. Tests fill
// world.init or save a server before open(), which brings up the screen.
class AuthScreenView : public DialogViewFixture {
 protected:
  // The inputs of the form, top to bottom.
  std::vector<std::string> fields() {
    // Filtering by suffix leaves just the inputs: "auth-password-input-mask-toggle" shares the
    // prefix but ends differently, so it drops out.
    std::vector<std::string> names = names_under("auth-form", "auth-");
    std::erase_if(names, [](const std::string& name) { return !name.ends_with("-input"); });
    return names;
  }
  QString label_of(const QString& name) const { return item(name)->property("label").toString(); }
  bool selected(const QString& tab) const { return item(tab)->property("selected").toBool(); }
  // Presses Enter in the input.
  void enter_in(const QString& name) {
    // The key press names no item, so the input must hold the focus, and the focus change must
    // have settled, before Return is sent.
    item(name)->forceActiveFocus();
    settle();
    key(Qt::Key_Return);
  }
};

TEST_F(AuthScreenView, WithoutAServerItAsksForTheServerToo) {
  open();
  ASSERT_TRUE(shown("auth-screen"));
  EXPECT_EQ(text_of("auth-title"), "Vessamy");
  EXPECT_EQ(text_of("auth-subtitle"), "Connect to a self-hosted Vessamy server");
  // Comparing whole lists checks the order and the absence of further inputs, not just that these
  // four exist.
  EXPECT_EQ(fields(), (std::vector<std::string>{"auth-server-url-input", "auth-server-name-input",
                                                "auth-username-input", "auth-password-input"}));
  EXPECT_EQ(item("auth-server-url-input")->property("placeholderText").toString(),
            "https://chat.example.com");
  EXPECT_EQ(item("auth-server-name-input")->property("placeholderText").toString(),
            "Server label (optional)");
  EXPECT_FALSE(shown("auth-error"));
  EXPECT_EQ(label_of("auth-submit-btn"), "Sign In");
  // The button is enabled while the fields are still blank, because the checks run on submit.
  EXPECT_TRUE(item("auth-submit-btn")->isEnabled());
  EXPECT_EQ(text_of("auth-note"), QString::fromUtf8(views::dialogs::kTokenStorageNote.data(),
                                                    views::dialogs::kTokenStorageNote.size()));
  EXPECT_TRUE(selected("auth-tab-login"));
  EXPECT_FALSE(selected("auth-tab-register"));
  EXPECT_EQ(item("auth-card")->width(), 430);
}

TEST_F(AuthScreenView, TheRegisterTabAddsItsFieldsAndSwitchingKeepsWhatWasTyped) {
  open();
  type_into("auth-username-input", "alice");
  click_drawn("auth-tab-register");
  EXPECT_EQ(app().auth_tab, app::AuthTab::Register);
  EXPECT_TRUE(selected("auth-tab-register"));
  // The display name goes between username and password and the invite code goes last, so the
  // shared fields keep their relative order.
  EXPECT_EQ(fields(), (std::vector<std::string>{"auth-server-url-input", "auth-server-name-input",
                                                "auth-username-input", "auth-display-name-input",
                                                "auth-password-input", "auth-invite-code-input"}));
  EXPECT_EQ(label_of("auth-submit-btn"), "Create Account");
  type_into("auth-display-name-input", "Alice A.");
  type_into("auth-invite-code-input", "JOIN-1");

  click_drawn("auth-tab-login");
  EXPECT_EQ(fields(), (std::vector<std::string>{"auth-server-url-input", "auth-server-name-input",
                                                "auth-username-input", "auth-password-input"}));
  EXPECT_EQ(item("auth-username-input")->property("text").toString(), "alice");
  // The display name's input is gone on this tab, but its text lives in the app state, from where
  // the input gets it back when the tab returns.
  EXPECT_EQ(app().auth_display_name_input, "Alice A.");
  click_drawn("auth-tab-register");
  EXPECT_EQ(item("auth-display-name-input")->property("text").toString(), "Alice A.");
  EXPECT_EQ(item("auth-invite-code-input")->property("text").toString(), "JOIN-1");
}

TEST_F(AuthScreenView, TheSubmitChecksCredentialsBeforeTheServerAddress) {
  open();
  // In the first row both the credentials and the address are blank and the credentials notice
  // wins, which fixes the order of the checks. The rows with spaces show that whitespace alone
  // counts as blank for the username and the address.
  const struct {
    const char* name;
    QString username, password, url;
    std::string notice;
  } cases[] = {
      {"all blank", "", "", "", "Username and password are required"},
      {"blank username", "   ", "secret", "https://a.test", "Username and password are required"},
      {"blank password", "alice", "", "https://a.test", "Username and password are required"},
      {"no address", "alice", "secret", "  ", "Server URL is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows run on one open screen, so each field is replaced and not appended to.
    retype("auth-username-input", c.username);
    retype("auth-password-input", c.password);
    retype("auth-server-url-input", c.url);
    click_drawn("auth-submit-btn");
    ASSERT_TRUE(app().status_notice.has_value());
    EXPECT_EQ(app().status_notice->text, c.notice);
    // A refused submit must leave nothing behind: no server saved and no request marked as
    // running.
    EXPECT_TRUE(world.engine->calls_named("add_saved_server").empty());
    EXPECT_FALSE(app().auth_in_flight);
  }
}

TEST_F(AuthScreenView, ASignInRunsOnceWithThePasswordAsTypedAndShowsItsError) {
  open();
  type_into("auth-server-url-input", "https://chat.example.test");
  type_into("auth-server-name-input", "Harbour");
  type_into("auth-username-input", "  alice ");
  type_into("auth-password-input", "  pass word ");
  enter_in("auth-password-input");
  ASSERT_EQ(world.spawner->calls_named("login").size(), 1u);
  // The id is not known in advance, since the sign-in itself saves the server, so it is read back
  // from the app.
  const std::string server_id = app().servers.at(0).saved.id;
  // The username is trimmed from "  alice " to "alice", while the password keeps its outer spaces,
  // which may be part of it.
  EXPECT_EQ(world.spawner->calls_named("login")[0],
            (Call{"login", {server_id, "alice", "  pass word "}}));

  // The request runs: the button is busy and nothing submits again.
  frame();
  EXPECT_EQ(label_of("auth-submit-btn"), "Signing in...");
  EXPECT_FALSE(item("auth-submit-btn")->isEnabled());
  EXPECT_EQ(text_of("auth-title"), "Harbour") << "the new server is the active one";
  // With the server saved and active, the two server inputs are no longer needed and disappear.
  EXPECT_EQ(fields(), (std::vector<std::string>{"auth-username-input", "auth-password-input"}));
  // A click and an Enter are both tried, because disabling the button does not by itself stop a
  // submit that starts from a text field.
  click("auth-submit-btn");
  enter_in("auth-username-input");
  EXPECT_EQ(world.spawner->calls_named("login").size(), 1u);

  // It failed: the error box, the button back, and the password still as typed.
  world.send(app::app_event::AuthResult{
      server_id, std::unexpected(std::string("Invalid <b>credentials</b>"))});
  tick();
  frame();
  ASSERT_TRUE(shown("auth-error"));
  EXPECT_EQ(text_of("auth-error-text"), "Invalid <b>credentials</b>");
  // Zero is Qt's plain text format, so tags in a server's message appear as typed characters and
  // are not rendered.
  EXPECT_EQ(item("auth-error-text")->property("textFormat").toInt(), 0);
  EXPECT_EQ(label_of("auth-submit-btn"), "Sign In");
  EXPECT_TRUE(item("auth-submit-btn")->isEnabled());
  // Selecting a tab, even the one shown, drops the error.
  click("auth-tab-login");
  EXPECT_FALSE(shown("auth-error"));

  // An empty error still shows the box.
  app().servers[0].status_text = "";
  // The state was edited directly and not through an action, so the screen has to be told to
  // redraw.
  changed();
  // The box depends on whether an error is set, not on its length: "" is set, whereas selecting
  // the tab had removed the error.
  EXPECT_TRUE(shown("auth-error"));
  EXPECT_EQ(text_of("auth-error-text"), "");
}

TEST_F(AuthScreenView, WithAnActiveServerItSignsInThereAndEveryFieldSubmitsOnEnter) {
  save_server("srv-1", "Lighthouse", false, false);
  open();
  EXPECT_EQ(text_of("auth-title"), "Lighthouse");
  EXPECT_EQ(text_of("auth-subtitle"), "https://srv-1.example.test");
  EXPECT_EQ(fields(), (std::vector<std::string>{"auth-username-input", "auth-password-input"}));

  click_drawn("auth-tab-register");
  type_into("auth-username-input", "bob");
  type_into("auth-password-input", "hunter2");
  // Each Enter submits; the first starts the registration, the others find it running.
  for (const char* name : {"auth-invite-code-input", "auth-display-name-input",
                           "auth-username-input", "auth-password-input"}) {
    enter_in(name);
  }
  ASSERT_EQ(world.spawner->calls_named("register_account").size(), 1u);
  // The display name and the invite code were left blank. The username "bob" takes the place of
  // the first, and the second is recorded as "(none)".
  EXPECT_EQ(world.spawner->calls_named("register_account")[0],
            (Call{"register_account", {"srv-1", "bob", "hunter2", "bob", "(none)"}}));
  frame();
  EXPECT_EQ(label_of("auth-submit-btn"), "Creating account...");

  // A success clears the password and leaves the screen for the connection.
  world.send(
      app::app_event::AuthResult{"srv-1", proto::AuthResponse{"tok-new", "u-bob", "bob", "bob"}});
  tick();
  // Unlike the failure in the sign-in test, which keeps the password for another try, a success
  // empties it.
  EXPECT_EQ(app().auth_password_input, "");
  EXPECT_FALSE(shown("auth-screen"));
}

TEST_F(AuthScreenView, EnterInTheServerNameSubmitsToo) {
  open();
  type_into("auth-server-url-input", "https://chat.example.test");
  type_into("auth-username-input", "alice");
  type_into("auth-password-input", "secret");
  // This input exists only while no server is active, so the loop over the fields in the test
  // above cannot reach it.
  enter_in("auth-server-name-input");
  EXPECT_EQ(world.spawner->calls_named("login").size(), 1u);
}

TEST_F(AuthScreenView, ThePasswordIsMaskedUntilItsToggleShowsIt) {
  open();
  type_into("auth-password-input", "secret");
  QQuickItem* password = item("auth-password-input");
  EXPECT_EQ(password->property("echoMode").toInt(), 2) << "TextInput.Password";
  EXPECT_NE(password->property("displayText").toString(), "secret");
  ASSERT_TRUE(shown("auth-password-input-mask-toggle"));
  // The toggle belongs to masked inputs, so the username has none.
  EXPECT_FALSE(shown("auth-username-input-mask-toggle"));
  click_drawn("auth-password-input-mask-toggle");
  // Zero is TextInput.Normal, which draws the characters themselves.
  EXPECT_EQ(password->property("echoMode").toInt(), 0);
  EXPECT_EQ(password->property("displayText").toString(), "secret");
  click("auth-password-input-mask-toggle");
  EXPECT_EQ(password->property("echoMode").toInt(), 2);
  // Masking changes only the drawing; the text held by the app is the same after both toggles.
  EXPECT_EQ(app().auth_password_input, "secret");
}

TEST_F(AuthScreenView, TheThemeToggleSwitchesTheThemeAndItsIcon) {
  // Set before open() so that the app starts in the dark theme.
  world.init.settings.dark_mode = true;
  open();
  // Looks the icon up on each call, so every check reads the current name. The icon shows the
  // theme a click leads to: a sun while dark, a moon while light.
  const auto icon = [&] { return item("auth-theme-icon")->property("name").toString(); };
  EXPECT_EQ(icon(), "sun");
  click_drawn("auth-theme-toggle");
  EXPECT_FALSE(app().settings.dark_mode);
  EXPECT_EQ(icon(), "moon");
  // The palette is a shared instance apart from the app's settings, so this checks that the change
  // got through to the colours too.
  EXPECT_FALSE(ThemePalette::instance()->is_dark());
  click("auth-theme-toggle");
  EXPECT_TRUE(app().settings.dark_mode);
  EXPECT_EQ(icon(), "sun");
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
