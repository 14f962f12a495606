// The sign-in screen: fields per tab, tab selection, the submit button, texts by server.
#include "desktop/views/dialogs/auth_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "desktop/views/dialogs/tests/dialog_fixtures.hpp"

namespace korvel::desktop::views::dialogs {
namespace {

using app::AuthTab;
using test_support::DialogTest;

// Checks the sign-in screen's view data in two layers. The first tests call the builders for
// fields, tabs and the submit button directly, mostly with tables of inputs and expected results.
// The AuthScreenState tests then set fields on a fake app and read the whole screen from
// auth_screen. The helper here reduces field views to their kinds, so one vector comparison covers
// which fields appear, how many and in what order.
std::vector<AuthField> field_order(const std::vector<AuthFieldView>& fields) {
  std::vector<AuthField> order;
  for (const AuthFieldView& f : fields) order.push_back(f.field);
  return order;
}

// Covers all four combinations of server and tab. The address and name fields lead only when no
// server is active. Registering puts the display name between username and password and appends
// the invite code, so {true, Register} expects four fields and {false, Register} six.
TEST(AuthScreen, FieldsShownByServerAndTab) {
  using F = AuthField;
  const struct {
    bool has_active_server;
    AuthTab tab;
    std::vector<AuthField> want;
  } cases[] = {
      {false, AuthTab::SignIn, {F::server_url, F::server_name, F::username, F::password}},
      {false,
       AuthTab::Register,
       {F::server_url, F::server_name, F::username, F::display_name, F::password, F::invite_code}},
      {true, AuthTab::SignIn, {F::username, F::password}},
      {true, AuthTab::Register, {F::username, F::display_name, F::password, F::invite_code}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field_order(auth_fields(c.has_active_server, c.tab)), c.want)
        << c.has_active_server << static_cast<int>(c.tab);
  }
}

TEST(AuthScreen, FieldLabelsAndPlaceholders) {
  const struct {
    AuthField field;
    std::string_view label, placeholder;
  } cases[] = {
      {AuthField::server_name, "Server Name (optional)", "Server label (optional)"},
      {AuthField::username, "Username", "Username"},
      {AuthField::display_name, "Display Name", "Display name"},
      {AuthField::password, "Password", "Password"},
      {AuthField::invite_code, "Invite Code (optional)", "Invite code (optional)"},
  };
  // No active server plus the Register tab gives the longest list, so every field in the table can
  // be found in it.
  const std::vector<AuthFieldView> fields = auth_fields(false, AuthTab::Register);
  for (const auto& c : cases) {
    const auto it = std::ranges::find(fields, c.field, &AuthFieldView::field);
    // Must be an ASSERT: it ends the test before a missing field would make the next lines
    // dereference the end iterator.
    ASSERT_NE(it, fields.end());
    EXPECT_EQ(it->label, c.label);
    EXPECT_EQ(it->placeholder, c.placeholder);
  }
  EXPECT_EQ(fields.front().label, "Server URL");
  // Only the presence of the address placeholder is checked, so its wording may change without
  // touching this test.
  EXPECT_FALSE(fields.front().placeholder.empty());
}

TEST(AuthScreen, OnlyThePasswordIsMaskedWithAToggleAndEveryFieldSubmitsOnEnter) {
  for (const AuthFieldView& f : auth_fields(false, AuthTab::Register)) {
    // Comparing the flags with this bool tests both directions: the password must be masked and
    // have the toggle, and no other field may.
    const bool password = f.field == AuthField::password;
    EXPECT_EQ(f.masked, password) << f.label;
    EXPECT_EQ(f.mask_toggle, password) << f.label;
    EXPECT_TRUE(f.enter_submits) << f.label;
  }
}

TEST(AuthScreen, TabsSelectTheCurrentOne) {
  // Running with each tab as the current one shows that the strip keeps its order and that exactly
  // one tab is selected either way.
  for (const AuthTab current : {AuthTab::SignIn, AuthTab::Register}) {
    const auto tabs = auth_tabs(current);
    EXPECT_EQ(tabs[0].element_id, "auth-tab-login");
    EXPECT_EQ(tabs[0].label, "Sign In");
    EXPECT_EQ(tabs[0].tab, AuthTab::SignIn);
    EXPECT_EQ(tabs[1].element_id, "auth-tab-register");
    EXPECT_EQ(tabs[1].label, "Register");
    EXPECT_EQ(tabs[1].tab, AuthTab::Register);
    EXPECT_EQ(tabs[0].selected, current == AuthTab::SignIn);
    EXPECT_EQ(tabs[1].selected, current == AuthTab::Register);
  }
}

// A request in flight changes the label and disables the button on both tabs, so enabled is the
// opposite of in_flight in every row.
TEST(AuthScreen, SubmitLabelAndStateByTabAndBusyFlag) {
  const struct {
    AuthTab tab;
    bool in_flight;
    std::string_view label;
    bool enabled;
  } cases[] = {
      {AuthTab::SignIn, false, "Sign In", true},
      {AuthTab::Register, false, "Create Account", true},
      {AuthTab::SignIn, true, "Signing in...", false},
      {AuthTab::Register, true, "Creating account...", false},
  };
  for (const auto& c : cases) {
    const AuthSubmitView submit = auth_submit(c.tab, c.in_flight);
    EXPECT_EQ(submit.label, c.label);
    EXPECT_EQ(submit.enabled, c.enabled);
    EXPECT_EQ(submit.busy, c.in_flight);
    EXPECT_EQ(submit.element_id, "auth-submit-btn");
  }
}

// The preprocessor keeps one expectation, so a build checks the note of its own platform and not
// the other's.
TEST(AuthScreen, NoteNamesThisPlatformsTokenStore) {
#ifdef _WIN32
  EXPECT_EQ(kTokenStorageNote, "Tokens are stored securely in Windows Credential Manager.");
#else
  EXPECT_EQ(kTokenStorageNote, "Tokens are stored securely in the system keyring.");
#endif
}

class AuthScreenState : public DialogTest {};

TEST_F(AuthScreenState, WithoutAServerAsksForOneAndShowsNoErrorBox) {
  // Dark mode goes with the sun icon here; the test with an active server expects the moon for
  // light mode.
  app().settings.dark_mode = true;
  const AuthScreenView view = auth_screen(app());
  EXPECT_EQ(view.title, "Vessamy");
  EXPECT_EQ(view.subtitle, "Connect to a self-hosted Vessamy server");
  EXPECT_EQ(view.theme_icon, "icons/sun.svg");
  EXPECT_EQ(view.fields.front().field, AuthField::server_url);
  EXPECT_FALSE(view.error_text.has_value());
  EXPECT_EQ(view.note, kTokenStorageNote);
}

TEST_F(AuthScreenState, AnActiveIdNamingNoEntryCountsAsNoServer) {
  // The entry exists but is not active, and the id set next matches nothing. The screen therefore
  // has to look the entry up; testing whether an id is set would not be enough.
  add_server("srv-1", "One", false);
  app().active_server_id = "gone";
  const AuthScreenView view = auth_screen(app());
  EXPECT_EQ(view.title, "Vessamy");
  EXPECT_EQ(view.fields.front().field, AuthField::server_url);
}

TEST_F(AuthScreenState, ActiveServerGivesTitleAddressAndTheErrorBox) {
  // The reference points into the app's server list and is used until the end of the test, so
  // adding another server in between could leave it dangling.
  app::ServerEntry& entry = add_server("srv-1", "One", true, std::nullopt);
  app().settings.dark_mode = false;
  app().auth_tab = AuthTab::Register;
  app().auth_in_flight = true;

  AuthScreenView view = auth_screen(app());
  EXPECT_EQ(view.title, "One");
  EXPECT_EQ(view.subtitle, "https://srv-1.example.test");
  EXPECT_EQ(view.theme_icon, "icons/moon.svg");
  EXPECT_EQ(view.fields.front().field, AuthField::username);
  EXPECT_FALSE(view.error_text.has_value());
  EXPECT_TRUE(view.tabs[1].selected);
  EXPECT_EQ(view.submit.label, "Creating account...");

  const struct {
    std::optional<std::string> status_text;
  } cases[] = {{"Invalid credentials"}, {""}, {std::nullopt}};
  // The same entry is changed and the view rebuilt each time. The case without a text comes last,
  // so it also shows that the box disappears again after having been shown.
  for (const auto& c : cases) {
    entry.status_text = c.status_text;
    view = auth_screen(app());
    EXPECT_EQ(view.error_text, c.status_text);  // an empty text still shows the box
  }
}

}  // namespace
}  // namespace korvel::desktop::views::dialogs
