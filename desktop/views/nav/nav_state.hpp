// What the navigation views read of the root view state, as borrowed plain values.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/model/message.hpp"
#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"

namespace korvel::desktop::views::nav {

// Channel id to the number of messages that mentioned the user since it was last selected.
using MentionCounts = std::unordered_map<std::string, std::uint32_t>;
// Collapse keys of the sidebar sections that are folded ("{server}:{category}",
// "{server}:__dms").
using CollapsedSections = std::unordered_set<std::string>;
// Channel id to the pinned messages last fetched for it.
using PinnedByChannel = std::unordered_map<std::string, std::vector<core::Message>>;
// A channel's name, or a direct-message conversation's title with is_dm set.
struct ChannelTitle {
  std::string text;
  bool is_dm = false;

  bool operator==(const ChannelTitle&) const = default;
};

// The root view's helpers that the views call; each may be left empty, which reads as "no
// title", "no image loaded" and an empty conversation title.
struct NavHelpers {
  // The title of a channel or conversation of the active server (channel_title on the
  // active entry).
  std::function<std::optional<ChannelTitle>(std::string_view channel_id)> channel_title;
  // The title of a direct-message conversation (dm_title).
  std::function<std::string(const std::vector<core::Member>& participants,
                            std::string_view own_user_id)>
      dm_title;
  // The local file of a fetched image of the active server: `loaded_media` looked up under
  // the media key of the server id and this URL; none while it is not loaded.
  std::function<std::optional<std::string>(std::string_view url)> loaded_media_path;
};

// The active server's record as the views read it: all borrowed from its ServerEntry, so
// it is built afresh for each frame. Null pointers read as absent or empty.
struct ActiveServer {
  std::string_view server_id;                        // the saved server's id
  std::optional<std::string_view> saved_banner_url;  // the saved row's banner
  const core::ServerSnapshot* snapshot = nullptr;
  std::optional<std::string_view> selected_channel_id;
  const MentionCounts* mention_counts = nullptr;
  bool searching = false;
  const core::SearchResultSet* search_results = nullptr;
  const PinnedByChannel* pinned_messages = nullptr;
  bool pins_loading = false;
};

// The window-wide interface state that the navigation views read.
struct NavUiState {
  const CollapsedSections* collapsed_categories = nullptr;
  std::optional<std::string_view> channel_menu_for;
  bool status_menu_open = false;
  std::uint8_t right_panel_mode = 0;  // 0 members, 1 search, 2 pinned messages
  std::uint8_t search_scope = 0;      // 0 all of the server, 1 this channel
};

// An optional owned text as an optional view of it.
inline std::optional<std::string_view> optional_view(const std::optional<std::string>& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

}  // namespace korvel::desktop::views::nav
