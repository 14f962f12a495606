// The engine port on the core's run time and Engine, and starting both.
#include <fmt/format.h>

#include <cstdio>

#include "core/engine/connections.hpp"
#include "core/engine/diagnostics.hpp"
#include "desktop/app/real_ports.hpp"

namespace korvel::desktop::app {

// Builds the core's run time and engine as one shared context and exposes the engine to the app
// through a port. start_core fills a CoreContext from a config such as engine_config_for returns,
// and hands it out once both parts exist. CoreEnginePort holds that context and passes calls on by
// one of three routes: the engine's storage, free functions of the core, or methods of the engine.
// It adds no checks, retries or caching, so results and errors reach the caller as the core
// returned them. Connecting differs from the rest in that it needs the run time entered first.
CoreContext::~CoreContext() {
  // The run time goes first: its unfinished tasks hold references to the engine.
  runtime.reset();
  engine.reset();
}

// Derives both storage places from one folder: for `/data/k` the database is
// `/data/k/korvel-desktop.db` and the media folder `/data/k/media-cache`. It builds paths without
// touching the disk. The caller may still adjust the returned config before passing it to
// start_core, as a test does to set its own CA bundle.
core::EngineConfig engine_config_for(const std::filesystem::path& data_dir) {
  core::EngineConfig config;
  config.database_path = data_dir / "korvel-desktop.db";
  config.media_dir = data_dir / "media-cache";
  config.reconnect_initial_delay = core::kReconnectInitialDelay;
  config.reconnect_max_delay = core::kReconnectMaxDelay;
  config.request_timeout = core::kRequestTimeout;
  config.media_cache_limit = core::kMediaCacheLimit;
  config.allow_insecure_local = true;
  return config;
}

// Installs a stderr writer unless an output was set before. The setter returns the output it
// replaced, so the function learns of an earlier one by replacing it, and then puts it back.
// Repeated calls are therefore harmless: the second finds the first call's writer and reinstates
// it.
void send_core_warnings_to_stderr() {
  auto previous = core::set_diagnostic_output([](const core::Diagnostic& diagnostic) {
    // Both texts are passed as arguments and not as the format, so a percent sign in a message
    // prints as it stands. The lambda captures nothing and thus does not depend on the lifetime of
    // a context.
    std::fprintf(stderr, "warning [%s]: %s\n", diagnostic.target.c_str(),
                 diagnostic.message.c_str());
  });
  if (previous) core::set_diagnostic_output(std::move(previous));
}

// Creates the run time, then the engine, and returns either a context holding both or one error
// text. The two steps report failure differently, the run time by an exception and the engine by
// its result, and both are turned into the same message form here. The config is consumed by the
// call.
std::expected<std::shared_ptr<CoreContext>, std::string> start_core(core::EngineConfig config) {
  // Comes first so that warnings raised while the run time and the engine are being built already
  // have an output.
  send_core_warnings_to_stderr();
  auto context = std::make_shared<CoreContext>();
  try {
    context->runtime = std::make_unique<core::Runtime>();
  } catch (const std::exception& error) {
    return std::unexpected(fmt::format("Failed to initialize korvel-core: {}", error.what()));
  }
  auto engine = core::engine_new(std::move(config));
  if (!engine) {
    // Returning here drops the last reference to `context`, whose destructor then takes down the
    // run time created above; resetting the still empty engine pointer does nothing.
    return std::unexpected(
        fmt::format("Failed to initialize korvel-core: {}", engine.error().message()));
  }
  context->engine = std::move(*engine);
  return context;
}

// `core` has been moved from by the time `engine_` is bound, so the reference is taken through the
// member `core_`; this relies on `core_` being declared before `engine_`. The context must already
// hold an engine, which is the case for one returned by start_core. Keeping the shared context in
// the port keeps the referenced engine alive.
CoreEnginePort::CoreEnginePort(std::shared_ptr<CoreContext> core)
    : core_(std::move(core)), engine_(*core_->engine) {}

// The listener is registered with the engine, and the port keeps no handle to it. Because the
// engine can outlive this port, whatever the listener captures must not depend on the port's
// lifetime.
void CoreEnginePort::add_listener(core::EngineListener listener) {
  core::add_engine_listener(engine_, std::move(listener));
}

core::CoreResult<std::vector<core::SavedServer>> CoreEnginePort::list_saved_servers() {
  return engine_.storage.list_saved_servers();
}

// Reads from the engine's local storage, as do list_saved_servers and media_cache_clear. `limit`
// is handed on unchecked.
core::CoreResult<std::vector<core::Message>> CoreEnginePort::query_cached_messages(
    std::string_view server_id, std::string_view channel_id, std::uint32_t limit) {
  return engine_.storage.query_cached_messages(server_id, channel_id, limit);
}

core::CoreResult<void> CoreEnginePort::media_cache_clear() {
  return engine_.storage.media_cache_clear();
}

core::CoreResult<core::SavedServer> CoreEnginePort::add_saved_server(std::string_view address,
                                                                     std::string_view name) {
  return core::add_saved_server(engine_, address, name);
}

core::CoreResult<core::SavedServer> CoreEnginePort::get_saved_server(std::string_view server_id) {
  return core::engine_get_saved_server(engine_, server_id);
}

core::CoreResult<core::SavedServer> CoreEnginePort::rename_server(std::string_view server_id,
                                                                  std::string_view name) {
  return core::engine_rename_server(engine_, server_id, name);
}

core::CoreResult<void> CoreEnginePort::remove_server(std::string_view server_id) {
  return core::engine_remove_server(engine_, server_id);
}

// Passes the owning pointer `core_->engine`, where the other calls pass the plain reference
// `engine_`.
core::CoreResult<void> CoreEnginePort::connect_server(std::string_view server_id,
                                                      std::string_view token) {
  // The session task starts on the run time the caller is in.
  core::Runtime::Enter enter(*core_->runtime);
  // `enter` must still be in scope during this call; it is left again when the function returns,
  // on success and on error alike.
  return core::connect_server(core_->engine, server_id, token);
}

// Returns nothing, so a caller cannot learn from this call whether the id was known or a
// connection was open. The same holds for disconnect_all_servers.
void CoreEnginePort::disconnect_server(std::string_view server_id) {
  core::disconnect_server(engine_, server_id);
}

void CoreEnginePort::disconnect_all_servers() {
  core::disconnect_all_servers(engine_);
}

// The result has two layers to check: an error means the query failed, while a success may still
// hold nullopt, meaning there is no snapshot to give.
core::CoreResult<std::optional<core::ServerSnapshot>> CoreEnginePort::get_server_snapshot(
    std::string_view server_id) {
  return core::get_server_snapshot(engine_, server_id);
}

// A nullopt channel is passed on as such, which is different from an empty id. The views are not
// copied here, so the caller's strings must stay alive for the duration of the call.
core::CoreResult<void> CoreEnginePort::set_active_channel(
    std::string_view server_id, std::optional<std::string_view> channel_id) {
  return engine_.set_active_channel(server_id, channel_id);
}

core::CoreResult<void> CoreEnginePort::mark_channel_read(std::string_view server_id,
                                                         std::string_view channel_id,
                                                         std::string_view message_id) {
  return engine_.mark_channel_read(server_id, channel_id, message_id);
}

core::CoreResult<void> CoreEnginePort::set_notification_pref(std::string_view server_id,
                                                             std::string_view channel_id,
                                                             std::string_view level) {
  return engine_.set_notification_pref(server_id, channel_id, level);
}

core::CoreResult<void> CoreEnginePort::close_dm(std::string_view server_id,
                                                std::string_view channel_id) {
  return engine_.close_dm(server_id, channel_id);
}

// `reason` may be absent, as for a kick; the two report calls take a plain view instead, so their
// callers must supply a text.
core::CoreResult<void> CoreEnginePort::send_ban_user(std::string_view server_id,
                                                     std::string_view user_id,
                                                     std::optional<std::string_view> reason) {
  return engine_.send_ban_user(server_id, user_id, reason);
}

core::CoreResult<void> CoreEnginePort::send_kick_user(std::string_view server_id,
                                                      std::string_view user_id,
                                                      std::optional<std::string_view> reason) {
  return engine_.send_kick_user(server_id, user_id, reason);
}

core::CoreResult<void> CoreEnginePort::send_unban_user(std::string_view server_id,
                                                       std::string_view user_id) {
  return engine_.send_unban_user(server_id, user_id);
}

core::CoreResult<void> CoreEnginePort::send_report_user(std::string_view server_id,
                                                        std::string_view user_id,
                                                        std::string_view reason) {
  return engine_.send_report_user(server_id, user_id, reason);
}

core::CoreResult<void> CoreEnginePort::send_report_message(std::string_view server_id,
                                                           std::string_view message_id,
                                                           std::string_view reason) {
  return engine_.send_report_message(server_id, message_id, reason);
}

core::CoreResult<void> CoreEnginePort::send_create_role(
    std::string_view server_id, std::string_view name, std::string_view color,
    const std::optional<core::RolePermissions>& permissions) {
  return engine_.send_create_role(server_id, name, color, permissions);
}

// Absent fields stay nullopt all the way to the engine, so a caller can name the role's new colour
// without giving its name or permissions. An empty string is a value here and not the same as
// leaving the field out. send_edit_channel treats its name and topic likewise.
core::CoreResult<void> CoreEnginePort::send_edit_role(
    std::string_view server_id, std::string_view role_id, std::optional<std::string_view> name,
    std::optional<std::string_view> color,
    const std::optional<core::RolePermissions>& permissions) {
  return engine_.send_edit_role(server_id, role_id, name, color, permissions);
}

core::CoreResult<void> CoreEnginePort::send_delete_role(std::string_view server_id,
                                                        std::string_view role_id) {
  return engine_.send_delete_role(server_id, role_id);
}

core::CoreResult<void> CoreEnginePort::send_assign_role(std::string_view server_id,
                                                        std::string_view user_id,
                                                        std::string_view role_id) {
  return engine_.send_assign_role(server_id, user_id, role_id);
}

core::CoreResult<void> CoreEnginePort::send_revoke_role(std::string_view server_id,
                                                        std::string_view user_id,
                                                        std::string_view role_id) {
  return engine_.send_revoke_role(server_id, user_id, role_id);
}

core::CoreResult<void> CoreEnginePort::send_create_channel(
    std::string_view server_id, std::string_view name, std::optional<std::string_view> category_id,
    std::optional<std::string_view> topic, bool is_private) {
  return engine_.send_create_channel(server_id, name, category_id, topic, is_private);
}

core::CoreResult<void> CoreEnginePort::send_edit_channel(std::string_view server_id,
                                                         std::string_view channel_id,
                                                         std::optional<std::string_view> name,
                                                         std::optional<std::string_view> topic) {
  return engine_.send_edit_channel(server_id, channel_id, name, topic);
}

core::CoreResult<void> CoreEnginePort::send_delete_channel(std::string_view server_id,
                                                           std::string_view channel_id) {
  return engine_.send_delete_channel(server_id, channel_id);
}

core::CoreResult<void> CoreEnginePort::send_create_category(std::string_view server_id,
                                                            std::string_view name) {
  return engine_.send_create_category(server_id, name);
}

core::CoreResult<void> CoreEnginePort::send_edit_message(std::string_view server_id,
                                                         std::string_view message_id,
                                                         std::string_view content) {
  return engine_.send_edit_message(server_id, message_id, content);
}

core::CoreResult<void> CoreEnginePort::send_delete_message(std::string_view server_id,
                                                           std::string_view message_id) {
  return engine_.send_delete_message(server_id, message_id);
}

core::CoreResult<void> CoreEnginePort::send_reaction_add(std::string_view server_id,
                                                         std::string_view message_id,
                                                         std::string_view emoji) {
  return engine_.send_reaction_add(server_id, message_id, emoji);
}

core::CoreResult<void> CoreEnginePort::send_reaction_remove(std::string_view server_id,
                                                            std::string_view message_id,
                                                            std::string_view emoji) {
  return engine_.send_reaction_remove(server_id, message_id, emoji);
}

// The caller chooses the operation by the text in `op`, unlike reactions, where adding and
// removing are separate methods. The text is not checked here.
core::CoreResult<void> CoreEnginePort::send_pin(std::string_view server_id, std::string_view op,
                                                std::string_view message_id) {
  return engine_.send_pin(server_id, op, message_id);
}

core::CoreResult<void> CoreEnginePort::send_presence_update(
    std::string_view server_id, core::UserStatus status,
    std::optional<std::string_view> status_text) {
  return engine_.send_presence_update(server_id, status, status_text);
}

// The composer discards the result of this call and of send_typing_stop, so a failure of either
// does not show there.
core::CoreResult<void> CoreEnginePort::send_typing_start(std::string_view server_id,
                                                         std::string_view channel_id) {
  return engine_.send_typing_start(server_id, channel_id);
}

core::CoreResult<void> CoreEnginePort::send_typing_stop(std::string_view server_id,
                                                        std::string_view channel_id) {
  return engine_.send_typing_stop(server_id, channel_id);
}

}  // namespace korvel::desktop::app
