// Building the app state: the saved servers with their tokens and snapshots, the profile
// checks, the active server and its last channel.
#include <utility>

#include "desktop/app/channels.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// Builds the starting app state and shuts its event queue down at the end. The constructor first
// makes the queue a listener of the engine, then gives each saved server an entry with its stored
// token and snapshot, and asks for a profile check where there is a token. Last come the active
// server and its channel, which need the finished list.
ServerEntry new_server_entry(core::SavedServer saved, std::optional<std::string> token) {
  ServerEntry entry;
  entry.saved = std::move(saved);
  entry.token = std::move(token);
  return entry;
}

KorvelApp::KorvelApp(AppInit init, AppPorts ports_in, std::shared_ptr<AppEventQueue> events)
    : ports(std::move(ports_in)),
      data_dir(std::move(init.data_dir)),
      settings(std::move(init.settings)),
      launch_options(std::move(init.launch_options)),
      tray(std::move(init.tray)),
      instance_lock(std::move(init.instance_lock)),
      tray_available(init.tray_available),
      app_events_(std::move(events)) {
  // From here on every engine event, from any thread, lands in the channel.
  ports.engine->add_listener(
      [sender = event_sender()](core::EngineEvent event) { sender.send(std::move(event)); });

  auto saved = ports.engine->list_saved_servers();
  if (saved) {
    servers.reserve(saved->size());
    for (auto& row : *saved) {
      // Copied because the row is moved into the entry before the snapshot lookup and the check
      // use the id.
      const std::string id = row.id;
      std::optional<std::string> token;
      if (auto loaded = ports.tokens->load(id)) token = std::move(*loaded);
      ServerEntry entry = new_server_entry(std::move(row), token);
      if (auto snapshot = ports.engine->get_server_snapshot(id))
        entry.snapshot = std::move(*snapshot);
      if (token) {
        // Stays set until the SessionCheck result for this server clears it.
        entry.session_check_pending = true;
        ports.spawner->fetch_me(id, *token);
      }
      servers.push_back(std::move(entry));
    }
  }

  // A remembered id counts only if its server is still in the list; otherwise the first one is
  // taken.
  if (settings.last_active_server_id &&
      find_server_entry(servers, *settings.last_active_server_id) != nullptr) {
    active_server_id = settings.last_active_server_id;
  } else if (!servers.empty()) {
    active_server_id = servers.front().saved.id;
  }

  if (active_server_id) restore_last_channel(*this, std::string(*active_server_id));
}

KorvelApp::~KorvelApp() {
  if (app_events_) app_events_->close();
}

}  // namespace korvel::desktop::app
