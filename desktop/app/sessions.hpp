#pragma once

// What the user does with a saved server as a whole: its context menu, connecting and
// disconnecting, signing out of this device or of all devices, removing it, renaming it
// locally, and the own presence on the active server.

#include <optional>
#include <string>
#include <string_view>

#include "core/model/records.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

inline constexpr std::string_view kSignInToConnectText = "Sign in to connect to this server";

// The session token of a server: the one held in memory, else the stored one (read errors
// count as none). A stored token is not copied into the entry.
std::optional<std::string> session_token_for(KorvelApp& app, std::string_view server_id);

// The rail item's secondary click opens its menu (replacing another); the backdrop closes
// it. Re-render.
void open_server_menu_action(KorvelApp& app, std::string_view server_id);
void close_server_menu_action(KorvelApp& app);

// "Server Settings": selects the server and opens its settings on the Overview tab.
void open_server_settings_action(KorvelApp& app, std::string_view server_id);

// Connects the server with its token (memory, else the store); without one, the Error
// notice "Sign in to connect to this server"; a refusal of the engine is an Error notice.
// Closes the server menu. Re-renders.
void connect_saved_server(KorvelApp& app, std::string_view server_id);
// The Disconnected banner's "Reconnect" for the active server.
void reconnect_action(KorvelApp& app);
// "Disconnect" while the menu showed the server Connected (the token stays), else connects.
void toggle_server_connection_action(KorvelApp& app, std::string_view server_id, bool connected);

// The sign-out confirmation for this device or all devices. Re-renders.
void open_logout_confirm(KorvelApp& app, std::string_view server_id, bool all_devices);
// Starts the sign-out with the server's token; without a token the local session is
// cleared at once (stored token, connection, token and snapshot in memory). Re-renders.
void sign_out_action(KorvelApp& app, std::string_view server_id, bool all_devices);

// The removal confirmation. Re-renders.
void open_remove_server_confirm(KorvelApp& app, std::string_view server_id, std::string_view name);
// Deletes the stored token, removes the server from the engine (a refusal is an Error
// notice, the removal goes on), drops its entry, remembered channel and waiting sends, and
// when it was active makes the first remaining server active with a fresh composer. Writes
// the settings. Re-renders.
void remove_server_action(KorvelApp& app, std::string_view server_id);

// Stores the trimmed "Server Label (Local)" as the server's name ("Server label updated");
// a refusal of the engine (a blank label) is an Error notice. Re-renders.
void save_server_label_action(KorvelApp& app, std::string_view server_id);

// Sends the presence with the trimmed custom status (blank: none) to the active server; a
// failure to send is an Error notice. Closes the status menu; re-renders unless no server
// is active.
void set_presence_action(KorvelApp& app, core::UserStatus status);

}  // namespace korvel::desktop::app
