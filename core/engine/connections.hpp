#pragma once

// The engine operations with which the desktop manages its servers: add a server by the
// address the user typed, read, rename and remove a saved server, connect a saved server
// with its session token, disconnect one server or all of them. None waits for the network.
//
// Connecting binds a new session task (ws_session_supervisor) to a fresh generation and
// replaces the server's previous task, whose waiting requests fail with "Reconnecting";
// disconnecting moves the server to a generation that no task carries, so that whatever an
// old task still reports changes nothing, and fails the waiting requests with
// "Disconnected".

#include <memory>
#include <string_view>

#include "core/engine/engine.hpp"
#include "core/model/error.hpp"
#include "core/store/saved_servers.hpp"

namespace korvel::core {

// The address is normalised (local hosts without a scheme may use http when the engine
// allows it); a blank name becomes the address without its "https://" or "http://". An
// address that is already saved gives the record saved first, unchanged.
CoreResult<SavedServer> add_saved_server(const Engine& engine, std::string_view address,
                                         std::string_view name);

// NotFound "Server not found: {id}" when no server has the id.
CoreResult<SavedServer> engine_get_saved_server(const Engine& engine, std::string_view server_id);

// Validation "Server name cannot be empty" for a blank name.
CoreResult<SavedServer> engine_rename_server(const Engine& engine, std::string_view server_id,
                                             std::string_view name);

// Disconnects the server, forgets its session state, and deletes the saved server with its
// stored snapshot and cached messages.
CoreResult<void> engine_remove_server(Engine& engine, std::string_view server_id);

// Starts the server's session task on the run time the caller is in (a caller outside it
// enters it first: Runtime::Enter). Fails with Auth "Authentication token is required" for
// a blank token, with the errors of the saved-server lookup, of the URL rules and of the
// store, leaving the server's session untouched then. A stored snapshot that cannot be read
// counts as none. The token is sent as given.
CoreResult<void> connect_server(const std::shared_ptr<Engine>& engine, std::string_view server_id,
                                std::string_view token);

void disconnect_server(Engine& engine, std::string_view server_id);
void disconnect_all_servers(Engine& engine);

}  // namespace korvel::core
