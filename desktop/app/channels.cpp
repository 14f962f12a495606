// Channel selection and timelines.
#include "desktop/app/channels.hpp"

#include <optional>
#include <string>
#include <unordered_set>

#include "desktop/app/lookups.hpp"

namespace korvel::desktop::app {

void restore_last_channel(KorvelApp& app, std::string_view server_id) {
  std::optional<std::string> remembered;
  if (const auto it = app.settings.last_channel_by_server.find(std::string(server_id));
      it != app.settings.last_channel_by_server.end()) {
    remembered = it->second;
  }
  ServerEntry* entry = find_server_entry(app.servers, server_id);
  if (entry == nullptr || !entry->snapshot) return;
  const auto& snapshot = *entry->snapshot;
  std::unordered_set<std::string_view> ids;
  for (const auto& channel : snapshot.channels) ids.insert(channel.id);
  for (const auto& dm : snapshot.dms) ids.insert(dm.channel_id);

  std::optional<std::string> chosen;
  if (entry->selected_channel_id && ids.contains(*entry->selected_channel_id)) {
    chosen = entry->selected_channel_id;
  } else {
    if (remembered && ids.contains(*remembered)) {
      chosen = remembered;
    } else if (!snapshot.channels.empty()) {
      chosen = snapshot.channels.front().id;
    } else if (!snapshot.dms.empty()) {
      chosen = snapshot.dms.front().channel_id;
    }
    entry->selected_channel_id = chosen;
  }
  if (chosen) load_cached_messages(app, server_id, *chosen);
}

void load_cached_messages(KorvelApp& app, std::string_view server_id, std::string_view channel_id) {
  if (is_active_server(app, server_id)) {
    static_cast<void>(app.ports.engine->set_active_channel(server_id, channel_id));
  }
  auto cached = app.ports.engine->query_cached_messages(server_id, channel_id, kPageSize);
  ServerEntry* entry = find_server_entry(app.servers, server_id);
  if (entry == nullptr) return;
  auto& timeline = entry->timelines[std::string(channel_id)];
  if (timeline.messages.empty() && cached && !cached->empty()) {
    timeline.messages = std::move(*cached);
  }
  if (!timeline.page_loaded && !timeline.loading_older &&
      entry->connection_state == core::ConnectionState::Connected) {
    timeline.loading_older = true;
    app.ports.spawner->fetch_messages(std::string(server_id), std::string(channel_id), std::nullopt,
                                      std::nullopt, std::nullopt, kPageSize,
                                      MessagePageKind::Latest);
  }
}

}  // namespace korvel::desktop::app
