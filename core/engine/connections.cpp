/*
 * Validates its input, then changes the engine's session map and its store, handing failures back
 * as CoreResult errors. Connecting gathers what can fail first (token, saved row, URL, stored
 * snapshot, run time) and only then gives install_session a callback that starts the supervisor
 * task. Disconnecting updates the session record under the exclusive sessions lock, then stops the
 * task, flushes the snapshot and broadcasts once the lock is released. Removing a server and
 * disconnecting all of them build on disconnect_server, which takes that lock itself, so neither
 * holds it during the call.
 */
#include "core/engine/connections.hpp"

#include <fmt/format.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/requests.hpp"
#include "core/engine/runtime.hpp"
#include "core/engine/snapshot_saves.hpp"
#include "core/engine/ws_supervisor.hpp"
#include "proto/url.hpp"
#include "proto/utf8.hpp"

namespace korvel::core {

namespace {

// The result is a view into `text`, so it must not outlive the string behind it.
std::string_view without_prefix(std::string_view text, std::string_view prefix) {
  return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

}  // namespace

CoreResult<SavedServer> add_saved_server(const Engine& engine, std::string_view address,
                                         std::string_view name) {
  auto normalised = proto::normalize_server_url(address, engine.config.allow_insecure_local);
  if (!normalised) return std::unexpected(proto_error_to_core(normalised.error()));
  // `display` views either the caller's `name` or `*normalised`, never a string of its own, so
  // both must stay alive and unchanged until the insert below.
  std::string_view display = proto::trim_white_space(name);
  if (display.empty()) {
    display = normalised->starts_with("https://") ? without_prefix(*normalised, "https://")
                                                  : without_prefix(*normalised, "http://");
  }
  return engine.storage.insert_saved_server(*normalised, display);
}

CoreResult<SavedServer> engine_get_saved_server(const Engine& engine, std::string_view server_id) {
  auto found = engine.storage.get_saved_server(server_id);
  if (!found) return std::unexpected(found.error());
  // The result has two layers: an error is a failed lookup, while a success holding an empty
  // optional means that no row has this id.
  if (!*found)
    return std::unexpected(CoreError::not_found(fmt::format("Server not found: {}", server_id)));
  return std::move(**found);
}

CoreResult<SavedServer> engine_rename_server(const Engine& engine, std::string_view server_id,
                                             std::string_view name) {
  const std::string_view trimmed = proto::trim_white_space(name);
  if (trimmed.empty()) return std::unexpected(CoreError::validation("Server name cannot be empty"));
  return engine.storage.rename_saved_server(server_id, trimmed);
}

CoreResult<void> engine_remove_server(Engine& engine, std::string_view server_id) {
  // Disconnecting writes a pending save, so nothing of the server is written after its rows
  // are deleted.
  disconnect_server(engine, server_id);
  {
    // Taken only after disconnect_server has returned, because that function locks the same mutex
    // and would otherwise deadlock.
    std::unique_lock lock(engine.sessions.lock);
    const auto it = engine.sessions.map.find(server_id);
    if (it != engine.sessions.map.end()) engine.sessions.map.erase(it);
  }
  // If the deletion fails, the caller gets the error with the server already disconnected and its
  // session record gone.
  return engine.storage.delete_saved_server(server_id);
}

CoreResult<void> connect_server(const std::shared_ptr<Engine>& engine, std::string_view server_id,
                                std::string_view token) {
  if (proto::trim_white_space(token).empty()) {
    return std::unexpected(CoreError::auth("Authentication token is required"));
  }
  auto saved = engine_get_saved_server(*engine, server_id);
  if (!saved) return std::unexpected(saved.error());
  auto url = proto::ws_url_for_server(saved->address);
  if (!url) return std::unexpected(proto_error_to_core(url.error()));
  auto stored = engine->storage.load_snapshot(server_id);
  // A failing store ends the connect here, unlike a row that was read but cannot be used.
  if (!stored) return std::unexpected(stored.error());
  // An unreadable stored snapshot counts as none: the server's next state replaces it, so a
  // damaged row never keeps the server from connecting.
  std::optional<ServerSnapshot> snapshot;
  if (stored->status == SnapshotLoad::Status::Found) snapshot = std::move(stored->snapshot);

  Runtime* runtime = Runtime::current();
  if (runtime == nullptr) {
    return std::unexpected(CoreError::internal("connect_server must run within the core run time"));
  }

  SessionSettings settings;
  settings.url = std::move(*url);
  settings.token = std::string(token);
  settings.reconnect_initial_delay = engine->config.reconnect_initial_delay;
  settings.reconnect_max_delay = engine->config.reconnect_max_delay;
  settings.hello_timeout = kHelloTimeout;
  settings.connect_timeout = kConnectTimeout;
  settings.ca_bundle = engine->config.ca_bundle;
  ensure_tls_provider();

  // The callback is `mutable` because it moves `settings` into the supervisor, so it can start
  // only one task usefully.
  install_session(engine, server_id, std::move(snapshot),
                  [runtime, settings = std::move(settings)](
                      UnboundedReceiver<SessionCommand> commands, SessionEventSink sink) mutable {
                    return runtime->spawn_abortable(ws_session_supervisor(
                        std::move(settings), std::move(commands), std::move(sink)));
                  });
  return {};
}

void disconnect_server(Engine& engine, std::string_view server_id) {
  std::shared_ptr<SessionHandle> handle;
  ConnectionState previous = ConnectionState::Disconnected;
  {
    std::unique_lock lock(engine.sessions.lock);
    const auto it = engine.sessions.map.find(server_id);
    // An id without a session record ends here: no flush and no event.
    if (it == engine.sessions.map.end()) return;
    ServerSession& record = it->second;
    // No running task carries the new generation: whatever the old one still reports is
    // dropped.
    record.generation = engine.next_generation.fetch_add(1);
    // Read before set_state, so that the comparison at the end uses the state from before this
    // call.
    previous = record.announced;
    record.set_state(ConnectionState::Disconnected);
    record.typing.clear();
    fail_pending_requests(*record.pending, "Disconnected");
    // Moved out so that the shutdown runs without the lock; a repeated disconnect then finds no
    // handle and skips it.
    handle = std::move(record.handle);
  }
  if (handle) shutdown_session(*handle);
  // The snapshot as the session left it is stored before anything else can happen.
  flush_snapshot_save(engine, server_id);
  // A server already announced as Disconnected gets no second event, though its generation has
  // advanced and its snapshot was flushed.
  if (previous != ConnectionState::Disconnected) {
    broadcast_engine_event(engine, EngineEvent{engine_event::ConnectionStateChanged{
                                       std::string(server_id), ConnectionState::Disconnected}});
  }
}

void disconnect_all_servers(Engine& engine) {
  std::vector<std::string> ids;
  {
    std::shared_lock lock(engine.sessions.lock);
    ids.reserve(engine.sessions.map.size());
    // The ids are copied so that the shared lock is gone before disconnect_server asks for the
    // exclusive one. A server removed in between is simply not found there.
    for (const auto& [id, record] : engine.sessions.map) ids.push_back(id);
  }
  for (const auto& id : ids) disconnect_server(engine, id);
}

}  // namespace korvel::core
