#pragma once

// The real implementations of the ports that need no window system: the core run time and
// engine behind the engine port, the system clocks, the settings file and the file system.
// The others (token store, notifier, window, clipboard, opener, file picker) live with the
// front end, and the background operations with the bridge.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "core/engine/engine.hpp"
#include "core/engine/runtime.hpp"
#include "desktop/app/ports.hpp"

namespace korvel::desktop::app {

// The core as the program runs it: the run time (two worker threads) and the engine with
// its local store. Whoever holds the last reference shuts the run time down; that must not
// be one of the run time's own threads.
struct CoreContext {
  std::unique_ptr<core::Runtime> runtime;
  std::shared_ptr<core::Engine> engine;

  ~CoreContext();
};

// The database "korvel-desktop.db" and the folder "media-cache" in the data directory, the
// reconnect delays of 1 s to 30 s, the 15 s request time-out, the 250 MiB media cache and
// plain HTTP for local hosts given without a scheme.
core::EngineConfig engine_config_for(const std::filesystem::path& data_dir);

// The core's warnings (a cache write that failed, a malformed frame) on standard error, so
// that a full disk or a damaged database shows in the program's log; an output already
// installed (a test capturing them) is kept.
void send_core_warnings_to_stderr();

// Starts the run time and opens the engine, with the core's warnings on standard error. The failure
// is the text the program stops with: "Failed to initialize korvel-core: " and the error.
std::expected<std::shared_ptr<CoreContext>, std::string> start_core(core::EngineConfig config);

// The engine port on the core's Engine.
class CoreEnginePort final : public EnginePort {
 public:
  explicit CoreEnginePort(std::shared_ptr<CoreContext> core);

  const std::shared_ptr<CoreContext>& core() const { return core_; }

  void add_listener(core::EngineListener listener) override;
  core::CoreResult<std::vector<core::SavedServer>> list_saved_servers() override;
  core::CoreResult<std::vector<core::Message>> query_cached_messages(std::string_view server_id,
                                                                     std::string_view channel_id,
                                                                     std::uint32_t limit) override;
  core::CoreResult<void> media_cache_clear() override;
  core::CoreResult<core::SavedServer> add_saved_server(std::string_view address,
                                                       std::string_view name) override;
  core::CoreResult<core::SavedServer> get_saved_server(std::string_view server_id) override;
  core::CoreResult<core::SavedServer> rename_server(std::string_view server_id,
                                                    std::string_view name) override;
  core::CoreResult<void> remove_server(std::string_view server_id) override;
  core::CoreResult<void> connect_server(std::string_view server_id,
                                        std::string_view token) override;
  void disconnect_server(std::string_view server_id) override;
  void disconnect_all_servers() override;
  core::CoreResult<std::optional<core::ServerSnapshot>> get_server_snapshot(
      std::string_view server_id) override;
  core::CoreResult<void> set_active_channel(std::string_view server_id,
                                            std::optional<std::string_view> channel_id) override;
  core::CoreResult<void> mark_channel_read(std::string_view server_id, std::string_view channel_id,
                                           std::string_view message_id) override;
  core::CoreResult<void> set_notification_pref(std::string_view server_id,
                                               std::string_view channel_id,
                                               std::string_view level) override;
  core::CoreResult<void> close_dm(std::string_view server_id, std::string_view channel_id) override;
  core::CoreResult<void> send_ban_user(std::string_view server_id, std::string_view user_id,
                                       std::optional<std::string_view> reason) override;
  core::CoreResult<void> send_kick_user(std::string_view server_id, std::string_view user_id,
                                        std::optional<std::string_view> reason) override;
  core::CoreResult<void> send_unban_user(std::string_view server_id,
                                         std::string_view user_id) override;
  core::CoreResult<void> send_report_user(std::string_view server_id, std::string_view user_id,
                                          std::string_view reason) override;
  core::CoreResult<void> send_report_message(std::string_view server_id,
                                             std::string_view message_id,
                                             std::string_view reason) override;
  core::CoreResult<void> send_create_role(
      std::string_view server_id, std::string_view name, std::string_view color,
      const std::optional<core::RolePermissions>& permissions) override;
  core::CoreResult<void> send_edit_role(
      std::string_view server_id, std::string_view role_id, std::optional<std::string_view> name,
      std::optional<std::string_view> color,
      const std::optional<core::RolePermissions>& permissions) override;
  core::CoreResult<void> send_delete_role(std::string_view server_id,
                                          std::string_view role_id) override;
  core::CoreResult<void> send_assign_role(std::string_view server_id, std::string_view user_id,
                                          std::string_view role_id) override;
  core::CoreResult<void> send_revoke_role(std::string_view server_id, std::string_view user_id,
                                          std::string_view role_id) override;
  core::CoreResult<void> send_create_channel(std::string_view server_id, std::string_view name,
                                             std::optional<std::string_view> category_id,
                                             std::optional<std::string_view> topic,
                                             bool is_private) override;
  core::CoreResult<void> send_edit_channel(std::string_view server_id, std::string_view channel_id,
                                           std::optional<std::string_view> name,
                                           std::optional<std::string_view> topic) override;
  core::CoreResult<void> send_delete_channel(std::string_view server_id,
                                             std::string_view channel_id) override;
  core::CoreResult<void> send_create_category(std::string_view server_id,
                                              std::string_view name) override;
  core::CoreResult<void> send_edit_message(std::string_view server_id, std::string_view message_id,
                                           std::string_view content) override;
  core::CoreResult<void> send_delete_message(std::string_view server_id,
                                             std::string_view message_id) override;
  core::CoreResult<void> send_reaction_add(std::string_view server_id, std::string_view message_id,
                                           std::string_view emoji) override;
  core::CoreResult<void> send_reaction_remove(std::string_view server_id,
                                              std::string_view message_id,
                                              std::string_view emoji) override;
  core::CoreResult<void> send_pin(std::string_view server_id, std::string_view op,
                                  std::string_view message_id) override;
  core::CoreResult<void> send_presence_update(std::string_view server_id, core::UserStatus status,
                                              std::optional<std::string_view> status_text) override;
  core::CoreResult<void> send_typing_start(std::string_view server_id,
                                           std::string_view channel_id) override;
  core::CoreResult<void> send_typing_stop(std::string_view server_id,
                                          std::string_view channel_id) override;

 private:
  std::shared_ptr<CoreContext> core_;
  core::Engine& engine_;
};

class SystemClock final : public Clock {
 public:
  std::chrono::steady_clock::time_point monotonic_now() const override {
    return std::chrono::steady_clock::now();
  }
  std::chrono::system_clock::time_point wall_now() const override {
    return std::chrono::system_clock::now();
  }
};

// "desktop-settings.json" in the data directory, written whole.
class FileSettingsWriter final : public SettingsWriter {
 public:
  explicit FileSettingsWriter(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}
  std::expected<void, std::string> save(const DesktopSettings& settings) override;

 private:
  std::filesystem::path data_dir_;
};

class DiskFileReader final : public FileReader {
 public:
  std::expected<std::string, std::string> read(const std::filesystem::path& path) override;
  std::expected<std::uint64_t, std::string> size(const std::filesystem::path& path) override;
};

}  // namespace korvel::desktop::app
