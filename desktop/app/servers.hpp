#pragma once

// Servers and sign-in: the sign-in screen's submit and tabs, the Add Server dialog, and
// making a saved server the active one.

#include <string_view>

#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

inline constexpr std::string_view kCredentialsRequiredText = "Username and password are required";
inline constexpr std::string_view kServerUrlRequiredText = "Server URL is required";
inline constexpr std::string_view kEnterServerUrlText = "Enter a server URL";

// The sign-in screen's submit: checks the trimmed username and the password as typed, adds
// the server from the screen's fields when none is active (reusing the entry of an address
// saved before), makes it active and starts the sign-in or, on the Register tab, the
// registration (a blank display name sends the username, a blank invite code none). Does
// nothing while a sign-in runs. Re-renders.
void submit_auth(KorvelApp& app);

// The Sign In and Register tabs; switching drops the active server's sign-in error.
// Re-renders.
void select_auth_tab(KorvelApp& app, AuthTab tab);

// The rail's add button: the Add Server dialog with empty fields, its address focused.
// Re-renders.
void open_add_server_modal(KorvelApp& app);

// The Add Server dialog's submit: saves the server (an address saved before keeps its one
// entry), closes the dialog and selects the server. A blank address or a refusal is an
// Error notice and the dialog stays open. Re-renders.
void add_server_from_input(KorvelApp& app);

// Makes the server active: the old one's channel is no longer viewed, the settings remember
// the new one, the menus, reply, edit, composer attachments and panel mode are reset, its
// last channel is restored and its media requested, and the timeline scrolls to the bottom.
// Re-renders.
void select_server(KorvelApp& app, std::string_view server_id);

// Closes the server, channel and reaction menus and the status menu and drops the reply
// target, the edit and the composer attachments: what belongs to the active server. Used
// whenever another server becomes active.
void clear_server_composing_state(KorvelApp& app);

}  // namespace korvel::desktop::app
