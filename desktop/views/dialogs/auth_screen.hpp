// The sign-in and registration screen: its title, tabs, the fields each tab shows, the
// error box, the submit button's label and state, and the note on where tokens are kept.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/state.hpp"

namespace korvel::desktop::views::dialogs {

inline constexpr std::string_view kAuthThemeToggleId = "auth-theme-toggle";
inline constexpr std::string_view kAuthSubmitButtonId = "auth-submit-btn";

// Where this build keeps session tokens: the Windows build in the Credential Manager, the
// Linux build in the desktop's keyring (Secret Service).
#ifdef _WIN32
inline constexpr std::string_view kTokenStorageNote =
    "Tokens are stored securely in Windows Credential Manager.";
#else
inline constexpr std::string_view kTokenStorageNote =
    "Tokens are stored securely in the system keyring.";
#endif

// The input state of KorvelApp that a field binds to.
enum class AuthField : std::uint8_t {
  server_url = 0,    // auth_server_url_input
  server_name = 1,   // auth_server_name_input
  username = 2,      // auth_username_input
  display_name = 3,  // auth_display_name_input
  password = 4,      // auth_password_input
  invite_code = 5,   // auth_invite_code_input
};

struct AuthFieldView {
  AuthField field = AuthField::username;
  std::string_view input_id;  // the input's element id, "auth-username-input"
  std::string_view label;
  std::string_view placeholder;
  // The password is masked and has the show/hide toggle; it is submitted as typed.
  bool masked = false;
  bool mask_toggle = false;
  // Enter runs submit_auth, the same as the enabled submit button (it does nothing while a
  // request runs); every field of the form submits, the server name included.
  bool enter_submits = true;

  bool operator==(const AuthFieldView&) const = default;
};

// The fields in screen order: the two server fields only without an active server, display
// name (after username) and invite code (after password) only on the Register tab.
std::vector<AuthFieldView> auth_fields(bool has_active_server, app::AuthTab tab);

struct AuthTabView {
  std::string_view element_id;              // "auth-tab-login", "auth-tab-register"
  std::string_view label;                   // "Sign In", "Register"
  app::AuthTab tab = app::AuthTab::SignIn;  // set_auth_tab, also on the selected tab
  bool selected = false;

  bool operator==(const AuthTabView&) const = default;
};

std::array<AuthTabView, 2> auth_tabs(app::AuthTab current);

struct AuthSubmitView {
  std::string_view element_id = kAuthSubmitButtonId;
  std::string_view label;  // "Sign In", "Create Account", "Signing in...", "Creating account..."
  bool enabled = true;     // false while a request runs: no listener, the busy look
  bool busy = false;

  bool operator==(const AuthSubmitView&) const = default;
};

AuthSubmitView auth_submit(app::AuthTab tab, bool in_flight);

struct AuthScreenView {
  std::string title;     // the active server's name, or "Vessamy"
  std::string subtitle;  // its address, or "Connect to a self-hosted Vessamy server"
  std::string_view theme_toggle_id = kAuthThemeToggleId;  // toggle_dark_mode
  std::string_view theme_icon;  // "icons/sun.svg" in the dark theme, else "icons/moon.svg"
  std::array<AuthTabView, 2> tabs{};
  std::vector<AuthFieldView> fields;
  // The error box, with an active server whose status_text is set (also when empty).
  std::optional<std::string> error_text;
  std::string_view error_icon = "icons/triangle-alert.svg";
  AuthSubmitView submit;
  std::string_view note = kTokenStorageNote;
};

// Reads active_server_id, servers (saved name and address, status_text of the active
// entry), auth_tab, auth_in_flight and settings.dark_mode.
AuthScreenView auth_screen(const app::KorvelApp& app);

}  // namespace korvel::desktop::views::dialogs
