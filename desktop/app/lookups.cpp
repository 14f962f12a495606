// Lookups on the app state.
#include "desktop/app/lookups.hpp"

#include <algorithm>

#include "desktop/app/text_helpers.hpp"
#include "proto/ascii.hpp"

namespace korvel::desktop::app {

// Finds servers and channel titles in the app state by linear search, and orders members by name.
// active_entry resolves active_server_id through find_server_entry, with a const and a mutable
// form of each. The returned pointers point into the servers vector, so adding or removing entries
// can leave them dangling.
ServerEntry* find_server_entry(std::vector<ServerEntry>& servers, std::string_view server_id) {
  for (auto& entry : servers) {
    if (entry.saved.id == server_id) return &entry;
  }
  return nullptr;
}

const ServerEntry* find_server_entry(const std::vector<ServerEntry>& servers,
                                     std::string_view server_id) {
  for (const auto& entry : servers) {
    if (entry.saved.id == server_id) return &entry;
  }
  return nullptr;
}

ServerEntry* active_entry(KorvelApp& app) {
  if (!app.active_server_id) return nullptr;
  return find_server_entry(app.servers, *app.active_server_id);
}

const ServerEntry* active_entry(const KorvelApp& app) {
  if (!app.active_server_id) return nullptr;
  return find_server_entry(app.servers, *app.active_server_id);
}

bool is_active_server(const KorvelApp& app, std::string_view server_id) {
  return app.active_server_id && *app.active_server_id == server_id;
}

std::optional<ChannelTitle> channel_title(const ServerEntry& entry, std::string_view channel_id) {
  if (!entry.snapshot) return std::nullopt;
  const auto& snapshot = *entry.snapshot;
  // Channels are searched before direct messages, so an id found in both yields the channel's
  // name.
  for (const auto& channel : snapshot.channels) {
    if (channel.id == channel_id) return ChannelTitle{channel.name, false};
  }
  for (const auto& dm : snapshot.dms) {
    if (dm.channel_id == channel_id) {
      return ChannelTitle{dm_title(dm.participants, snapshot.your_user_id), true};
    }
  }
  return std::nullopt;
}

bool cmp_names_case_insensitive(const core::Member& a, const core::Member& b) {
  const std::string_view x = a.display_name;
  const std::string_view y = b.display_name;
  const std::size_t common = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Bytes of non-ASCII UTF-8 text are 0x80 or higher and would be negative where char is signed.
    // The cast makes them sort after ASCII letters.
    const auto cx = static_cast<unsigned char>(proto::ascii_lower(x[i]));
    const auto cy = static_cast<unsigned char>(proto::ascii_lower(y[i]));
    if (cx != cy) return cx < cy;
  }
  // "Ann" sorts before "Anna" because 3 < 4. Equal lengths give false, as the strict ordering of
  // std::sort requires.
  return x.size() < y.size();
}

}  // namespace korvel::desktop::app
