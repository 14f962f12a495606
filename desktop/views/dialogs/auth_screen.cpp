// The sign-in screen's view model.
#include "desktop/views/dialogs/auth_screen.hpp"

#include "desktop/app/lookups.hpp"

namespace korvel::desktop::views::dialogs {
namespace {

// Builds the sign-in screen as plain data from the app state, without changing that state.
// `auth_screen` looks up the active server once; its presence decides the title, the subtitle, the
// error text and whether the server fields appear. The selected tab and the in-flight flag then
// shape the fields, tabs and submit button through the smaller functions, which take plain values
// and so can be called without an app.
AuthFieldView field(AuthField which, std::string_view id, std::string_view label,
                    std::string_view placeholder) {
  AuthFieldView view;
  view.field = which;
  // The view keeps string views, not copies, so callers must pass text that outlives it; the calls
  // below pass string literals.
  view.input_id = id;
  view.label = label;
  view.placeholder = placeholder;
  return view;
}

}  // namespace

// Push order is screen order. Without an active server the Register tab gets all six fields, from
// server URL to invite code; with one, the Sign In tab gets only username and password.
std::vector<AuthFieldView> auth_fields(bool has_active_server, app::AuthTab tab) {
  const bool registering = tab == app::AuthTab::Register;
  std::vector<AuthFieldView> fields;
  if (!has_active_server) {
    fields.push_back(field(AuthField::server_url, "auth-server-url-input", "Server URL",
                           "https://chat.example.com"));
    fields.push_back(field(AuthField::server_name, "auth-server-name-input",
                           "Server Name (optional)", "Server label (optional)"));
  }
  fields.push_back(field(AuthField::username, "auth-username-input", "Username", "Username"));
  if (registering) {
    fields.push_back(
        field(AuthField::display_name, "auth-display-name-input", "Display Name", "Display name"));
  }
  AuthFieldView password =
      field(AuthField::password, "auth-password-input", "Password", "Password");
  password.masked = true;
  password.mask_toggle = true;
  fields.push_back(password);
  if (registering) {
    fields.push_back(field(AuthField::invite_code, "auth-invite-code-input",
                           "Invite Code (optional)", "Invite code (optional)"));
  }
  return fields;
}

std::array<AuthTabView, 2> auth_tabs(app::AuthTab current) {
  return {
      AuthTabView{"auth-tab-login", "Sign In", app::AuthTab::SignIn,
                  current == app::AuthTab::SignIn},
      AuthTabView{"auth-tab-register", "Register", app::AuthTab::Register,
                  current == app::AuthTab::Register},
  };
}

AuthSubmitView auth_submit(app::AuthTab tab, bool in_flight) {
  const bool registering = tab == app::AuthTab::Register;
  AuthSubmitView view;
  // Both flags derive from `in_flight`, so the button is never enabled and busy at once.
  view.enabled = !in_flight;
  view.busy = in_flight;
  if (in_flight) {
    view.label = registering ? "Creating account..." : "Signing in...";
  } else {
    view.label = registering ? "Create Account" : "Sign In";
  }
  return view;
}

AuthScreenView auth_screen(const app::KorvelApp& app) {
  // Null when there is no active server, so each use below tests it first.
  const app::ServerEntry* active = app::active_entry(app);
  AuthScreenView view;
  view.title = active ? active->saved.name : std::string("Vessamy");
  view.subtitle =
      active ? active->saved.address : std::string("Connect to a self-hosted Vessamy server");
  view.theme_icon = app.settings.dark_mode ? "icons/sun.svg" : "icons/moon.svg";
  view.tabs = auth_tabs(app.auth_tab);
  view.fields = auth_fields(active != nullptr, app.auth_tab);
  // Without an active server the error text stays unset.
  if (active) view.error_text = active->status_text;
  view.submit = auth_submit(app.auth_tab, app.auth_in_flight);
  return view;
}

}  // namespace korvel::desktop::views::dialogs
