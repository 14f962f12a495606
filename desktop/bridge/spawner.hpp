#pragma once

// BridgeSpawner: the app's Spawner port on the core run time. Each call copies its
// arguments into a new operation, spawns it as a detached task and returns at once; the
// operation reports its one AppEvent through the sender given here.
//
//   auto spawner = std::make_shared<bridge::BridgeSpawner>(
//       engine, runtime, app::AppEventSender(queue), default_updater_config(),
//       [](app::FilePickKind kind, app::AppEventSender events) { /* native dialog */ });
//
// The run time must outlive the spawner and every operation it started (the run time's
// destructor ends what is still running).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/engine.hpp"
#include "core/engine/runtime.hpp"
#include "desktop/app/event_queue.hpp"
#include "desktop/app/ports.hpp"
#include "desktop/bridge/operation_frame.hpp"
#include "desktop/shell/updater.hpp"

namespace korvel::desktop::bridge {

// Opens a native file dialog for `kind` and returns at once; the dialog posts FilesPicked
// through `events`, or nothing when it is cancelled. Supplied by the window layer.
using FilePicker = std::function<void(app::FilePickKind kind, app::AppEventSender events)>;

class BridgeSpawner final : public app::Spawner {
 public:
  // `updater` configures the update check and install; `pick_files` may be empty, and then
  // pick_files does nothing.
  BridgeSpawner(std::shared_ptr<core::Engine> engine, core::Runtime& runtime,
                app::AppEventSender events, UpdaterConfig updater, FilePicker pick_files);

  void fetch_messages(std::string server_id, std::string channel_id,
                      std::optional<std::string> before, std::optional<std::string> around,
                      std::optional<std::string> target_message_id, std::uint32_t limit,
                      app::MessagePageKind kind) override;
  void send_message(std::string server_id, std::string channel_id, std::string content,
                    std::optional<std::string> reply_to_id,
                    std::optional<std::vector<std::string>> attachment_ids) override;
  void fetch_pinned(std::string server_id, std::string channel_id) override;
  void search(std::string server_id, std::string query, std::optional<std::string> channel_id,
              std::uint32_t limit) override;

  void open_dm(std::string server_id, std::string user_id) override;
  void fetch_bans(std::string server_id) override;
  void fetch_reports(std::string server_id) override;
  void resolve_report(std::string server_id, std::string report_id, std::string status) override;
  void block_user(std::string server_id, std::string user_id) override;
  void unblock_user(std::string server_id, std::string user_id) override;

  void login(std::string server_id, std::string username, std::string password) override;
  void register_account(std::string server_id, std::string username, std::string password,
                        std::string display_name, std::optional<std::string> invite_code) override;
  void fetch_me(std::string server_id, std::string token) override;
  void logout(std::string server_id, std::string token) override;
  void logout_all(std::string server_id, std::string token) override;

  void upload_attachment(std::string server_id, std::string token, std::string file_name,
                         std::string content_type, app::UploadSource source,
                         std::string local_id) override;
  void upload_avatar(std::string server_id, std::string token, std::string file_name,
                     std::string content_type, app::UploadSource source) override;
  void upload_banner(std::string server_id, std::string token, std::string file_name,
                     std::string content_type, app::UploadSource source) override;
  void remove_avatar(std::string server_id, std::string token) override;
  void remove_banner(std::string server_id, std::string token) override;

  void fetch_auth_file(std::string server_id, std::string token, std::string file_ref,
                       std::string media_key, bool open_externally) override;
  void fetch_public_image(std::string server_id, std::string image_url,
                          std::string media_key) override;

  void create_invite(std::string server_id, std::optional<std::string> expires_at,
                     std::optional<std::int32_t> max_uses) override;

  void check_for_update(bool automatic) override;
  void install_update(UpdateInfo info, std::filesystem::path updates_folder) override;

  void pick_files(app::FilePickKind kind) override;

 private:
  OperationContext context(std::string server_id) const;
  void start(core::Task<void> operation);

  std::shared_ptr<core::Engine> engine_;
  core::Runtime& runtime_;
  app::AppEventSender events_;
  UpdaterConfig updater_;
  FilePicker pick_files_;
};

}  // namespace korvel::desktop::bridge
