// The Spawner port on the core run time: every call becomes one detached operation.

#include "desktop/bridge/spawner.hpp"

#include <utility>

#include "desktop/bridge/operations.hpp"

namespace korvel::desktop::bridge {

// Turns each request of the app into a task and hands it to the core run time, so the caller gets
// control back without waiting for the network. Most methods take the same path: context() bundles
// the shared engine, the event sender and the server id, a bridge_ function builds the operation
// from that, and start() spawns it. The answer comes back later as an app event. The update calls
// have no server, so they pass a report callback in place of a context, and pick_files calls its
// callback directly, without the run time.
BridgeSpawner::BridgeSpawner(std::shared_ptr<core::Engine> engine, core::Runtime& runtime,
                             app::AppEventSender events, UpdaterConfig updater,
                             FilePicker pick_files)
    : engine_(std::move(engine)),
      runtime_(runtime),
      events_(std::move(events)),
      updater_(std::move(updater)),
      pick_files_(std::move(pick_files)) {}

// Gives each operation its own share of the engine and its own copy of the sender, so both stay
// valid for a task that is still running after this spawner is gone. The server id is not looked
// up here; bridge_logout, for one, reports an unknown id as a failure event.
OperationContext BridgeSpawner::context(std::string server_id) const {
  return OperationContext{engine_, events_, std::move(server_id)};
}

// Takes the task over and keeps no handle to it, so nothing in this class can wait for or cancel
// an operation once it is started. runtime_ is a plain reference and does not keep the run time
// alive.
void BridgeSpawner::start(core::Task<void> operation) {
  runtime_.spawn(std::move(operation));
}

// The three optional ids are handed on as they came, given or not; no combination of them is
// rejected here, and the limit is not clamped.
void BridgeSpawner::fetch_messages(std::string server_id, std::string channel_id,
                                   std::optional<std::string> before,
                                   std::optional<std::string> around,
                                   std::optional<std::string> target_message_id,
                                   std::uint32_t limit, app::MessagePageKind kind) {
  start(bridge_fetch_messages(context(std::move(server_id)), std::move(channel_id),
                              std::move(before), std::move(around), std::move(target_message_id),
                              limit, kind));
}

// The optional list is moved as a whole, so a missing list and an empty one remain different
// values for the operation.
void BridgeSpawner::send_message(std::string server_id, std::string channel_id, std::string content,
                                 std::optional<std::string> reply_to_id,
                                 std::optional<std::vector<std::string>> attachment_ids) {
  start(bridge_send_message(context(std::move(server_id)), std::move(channel_id),
                            std::move(content), std::move(reply_to_id), std::move(attachment_ids)));
}

void BridgeSpawner::fetch_pinned(std::string server_id, std::string channel_id) {
  start(bridge_fetch_pinned(context(std::move(server_id)), std::move(channel_id)));
}

void BridgeSpawner::search(std::string server_id, std::string query,
                           std::optional<std::string> channel_id, std::uint32_t limit) {
  start(
      bridge_search(context(std::move(server_id)), std::move(query), std::move(channel_id), limit));
}

void BridgeSpawner::open_dm(std::string server_id, std::string user_id) {
  start(bridge_open_dm(context(std::move(server_id)), std::move(user_id)));
}

void BridgeSpawner::fetch_bans(std::string server_id) {
  start(bridge_fetch_bans(context(std::move(server_id))));
}

void BridgeSpawner::fetch_reports(std::string server_id) {
  start(bridge_fetch_reports(context(std::move(server_id))));
}

void BridgeSpawner::resolve_report(std::string server_id, std::string report_id,
                                   std::string status) {
  start(bridge_resolve_report(context(std::move(server_id)), std::move(report_id),
                              std::move(status)));
}

void BridgeSpawner::block_user(std::string server_id, std::string user_id) {
  start(bridge_block_user(context(std::move(server_id)), std::move(user_id)));
}

void BridgeSpawner::unblock_user(std::string server_id, std::string user_id) {
  start(bridge_unblock_user(context(std::move(server_id)), std::move(user_id)));
}

// Takes no token, as there is none before sign-in; the new one arrives in the AuthResult event.
void BridgeSpawner::login(std::string server_id, std::string username, std::string password) {
  start(bridge_login(context(std::move(server_id)), std::move(username), std::move(password)));
}

// A missing invite code stays nullopt on its way to the request body, where the key is then left
// out.
void BridgeSpawner::register_account(std::string server_id, std::string username,
                                     std::string password, std::string display_name,
                                     std::optional<std::string> invite_code) {
  start(bridge_register(context(std::move(server_id)), std::move(username), std::move(password),
                        std::move(display_name), std::move(invite_code)));
}

// The caller supplies the token, and the SessionCheck event returns the same one, so the answer
// can be matched to it. On success the operation has also started the server's session before the
// event is sent.
void BridgeSpawner::fetch_me(std::string server_id, std::string token) {
  start(bridge_fetch_me(context(std::move(server_id)), std::move(token)));
}

// The session of a saved server is disconnected even when the request fails, so a failed LoggedOut
// result does not mean the user is still connected.
void BridgeSpawner::logout(std::string server_id, std::string token) {
  start(bridge_logout(context(std::move(server_id)), std::move(token)));
}

void BridgeSpawner::logout_all(std::string server_id, std::string token) {
  start(bridge_logout_all(context(std::move(server_id)), std::move(token)));
}

void BridgeSpawner::upload_attachment(std::string server_id, std::string token,
                                      std::string file_name, std::string content_type,
                                      app::UploadSource source, std::string local_id) {
  start(bridge_upload_attachment(context(std::move(server_id)), std::move(token),
                                 std::move(file_name), std::move(content_type), std::move(source),
                                 std::move(local_id)));
}

void BridgeSpawner::upload_avatar(std::string server_id, std::string token, std::string file_name,
                                  std::string content_type, app::UploadSource source) {
  start(bridge_upload_avatar(context(std::move(server_id)), std::move(token), std::move(file_name),
                             std::move(content_type), std::move(source)));
}

void BridgeSpawner::upload_banner(std::string server_id, std::string token, std::string file_name,
                                  std::string content_type, app::UploadSource source) {
  start(bridge_upload_banner(context(std::move(server_id)), std::move(token), std::move(file_name),
                             std::move(content_type), std::move(source)));
}

void BridgeSpawner::remove_avatar(std::string server_id, std::string token) {
  start(bridge_remove_avatar(context(std::move(server_id)), std::move(token)));
}

void BridgeSpawner::remove_banner(std::string server_id, std::string token) {
  start(bridge_remove_banner(context(std::move(server_id)), std::move(token)));
}

void BridgeSpawner::fetch_auth_file(std::string server_id, std::string token, std::string file_ref,
                                    std::string media_key, bool open_externally) {
  start(bridge_fetch_auth_file(context(std::move(server_id)), std::move(token), std::move(file_ref),
                               std::move(media_key), open_externally));
}

// Takes no token, unlike fetch_auth_file.
void BridgeSpawner::fetch_public_image(std::string server_id, std::string image_url,
                                       std::string media_key) {
  start(bridge_fetch_public_image(context(std::move(server_id)), std::move(image_url),
                                  std::move(media_key)));
}

void BridgeSpawner::create_invite(std::string server_id, std::optional<std::string> expires_at,
                                  std::optional<std::int32_t> max_uses) {
  start(bridge_create_invite(context(std::move(server_id)), std::move(expires_at), max_uses));
}

void BridgeSpawner::check_for_update(bool automatic) {
  // The callback captures a copy of the sender and not `this`, so it still works when the check
  // ends after the spawner has been destroyed.
  UpdateCheckReport report = [events = events_](UpdateCheckResult checked) {
    events.send(app::app_event::UpdateCheckResult{std::move(checked.result), checked.automatic});
  };
  // The qualified name is needed: inside the class, plain check_for_update finds this method and
  // not the updater's function. updater_ is passed without a move because later checks and
  // installs need it again.
  start(desktop::check_for_update(std::move(report), automatic, updater_));
}

void BridgeSpawner::install_update(UpdateInfo info, std::filesystem::path updates_folder) {
  // Translates the updater's report into the app's event, again with its own copy of the sender.
  UpdateInstallReport report = [events = events_](UpdateInstallResult installed) {
    // Success carries no text: the installer or the new executable has been started.
    app::Outcome<std::optional<std::string>> result;
    // A default-constructed result is already a success holding nullopt, so only a failure has to
    // be written. An error text such as "disk full" replaces that success and reaches the app
    // unchanged.
    if (!installed.result) result = std::unexpected(std::move(installed.result.error()));
    events.send(app::app_event::UpdateInstallResult{std::move(result)});
  };
  start(desktop::install_update(std::move(report), std::move(info), std::move(updates_folder),
                                updater_));
}

// Calls the picker on the caller's thread and starts no task, so a picker that blocked would block
// the caller too.
void BridgeSpawner::pick_files(app::FilePickKind kind) {
  // Calling an empty std::function throws std::bad_function_call, hence the test first.
  if (pick_files_) pick_files_(kind, events_);
}

}  // namespace korvel::desktop::bridge
