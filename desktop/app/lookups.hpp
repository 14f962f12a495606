#pragma once

// Lookups on the app state: a server's entry by its saved id, the active entry, a channel's
// title, and the member order of the member list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// The first entry whose saved id equals `server_id` byte for byte, or null.
ServerEntry* find_server_entry(std::vector<ServerEntry>& servers, std::string_view server_id);
const ServerEntry* find_server_entry(const std::vector<ServerEntry>& servers,
                                     std::string_view server_id);

// The entry of the active server, or null when no server is active or its id names none.
ServerEntry* active_entry(KorvelApp& app);
const ServerEntry* active_entry(const KorvelApp& app);

// Whether `server_id` is the active server's id.
bool is_active_server(const KorvelApp& app, std::string_view server_id);

struct ChannelTitle {
  std::string text;
  bool is_dm = false;

  bool operator==(const ChannelTitle&) const = default;
};

// A channel's name, or a direct message's title made of its participants other than the
// user; none without a snapshot or for an id that is neither.
std::optional<ChannelTitle> channel_title(const ServerEntry& entry, std::string_view channel_id);

// True when a's display name sorts before b's, comparing bytes with only A-Z folded to
// lower case; a prefix sorts first and equal names do not sort before each other.
bool cmp_names_case_insensitive(const core::Member& a, const core::Member& b);

}  // namespace korvel::desktop::app
