// The sidebar's rows: category sections, channel rows with their menu, call participants
// and direct-message rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"
#include "desktop/views/nav/nav_state.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views::nav {

// Exactly the five bytes "muted": "Muted" is not muted (though its menu marks "Muted").
bool is_muted_level(std::string_view level);

// A menu item is marked when the level equals its value ignoring ASCII case.
bool level_marked(std::string_view level, std::string_view item_level);

// The first call of the channel that has participants; calls without any are passed over.
const core::CallState* live_call_of(const core::ServerSnapshot* snapshot,
                                    std::string_view channel_id);

// The display names of a call's participants in call order, at most `limit` of them.
std::vector<std::string> participant_lines(std::span<const core::CallParticipant> participants,
                                           std::size_t limit = SIZE_MAX);

// Row keys that the element ids of a channel row embed: positions, never record ids.
std::string uncategorised_row_key(std::size_t index);                         // "uncat-{}"
std::string category_row_key(std::size_t category_index, std::size_t index);  // "cat-{}-{}"

// Collapse keys kept in the settings' collapsed_categories.
std::string category_collapse_key(std::string_view server_id, std::string_view category_id);
std::string dm_collapse_key(std::string_view server_id);  // "{}:__dms"

std::string_view chevron_icon(bool collapsed);

// The state of one channel row.
struct ChannelRowState {
  bool selected = false;
  bool muted = false;
  std::uint32_t unread_shown = 0;  // 0 when muted
  std::uint32_t mentions = 0;      // counted whether or not muted
  bool menu_open = false;
  const core::CallState* live_call = nullptr;
};

ChannelRowState channel_row_state(const core::Channel& channel, const ActiveServer& active,
                                  std::optional<std::string_view> channel_menu_for);

// The row's text colour: text when selected; dim when muted; text when it has mentions or
// unread messages; muted text otherwise.
PaletteSlot channel_text_slot(const ChannelRowState& state);

struct NotificationLevelItemView {
  std::string element_id;  // "ch-np-{row key}-{all|men|mut}"
  std::string_view label;  // "All", "Mentions", "Muted"
  std::string_view level;  // "all", "mentions", "muted"
  bool marked = false;     // accent look; unmarked items have a hover look

  bool operator==(const NotificationLevelItemView&) const = default;
};

// The inline menu under a channel row (not a popup).
struct ChannelMenuView {
  std::string_view caption = "Notifications";
  std::array<NotificationLevelItemView, 3> levels;
  std::string join_call_id;  // "ch-call-{row key}", shown whether or not a call runs
  std::string_view join_call_label = "Join Call";
  bool show_edit_delete = false;  // with the manage-channels right only
  std::string edit_id;            // "ch-ed-{row key}"
  std::string delete_id;          // "ch-dl-{row key}"
  std::string_view edit_label = "Edit";
  std::string_view delete_label = "Delete";

  bool operator==(const ChannelMenuView&) const = default;
};

struct ChannelRowView {
  std::string channel_id;    // select_channel, toggle_channel_menu, the menu's actions
  std::string channel_name;  // shown, and handed to confirm_delete_channel
  std::string row_key;
  std::string element_id;      // "ch-{row key}"
  std::string menu_button_id;  // "ch-menu-{row key}"
  std::string_view icon;       // "icons/lock.svg" or "icons/hash.svg"
  bool selected = false;       // selected background, weight 500, no hover look
  bool muted = false;          // shows "icons/bell-off.svg"
  PaletteSlot text_slot = PaletteSlot::text_muted;
  std::optional<std::string> live_pill;        // "{} live", success
  std::optional<std::string> mention_pill;     // "@{}", danger, weight 700
  std::optional<std::string> unread_pill;      // all digits, accent; only without mentions
  std::vector<std::string> call_participants;  // every participant of the live call
  std::optional<ChannelMenuView> menu;         // while channel_menu_for names the channel

  bool operator==(const ChannelRowView&) const = default;
};

ChannelRowView channel_row(const core::Channel& channel, std::string row_key,
                           const ActiveServer& active, const NavUiState& ui, bool manage_channels);

struct CategorySectionView {
  std::string category_id;   // add_channel_to_category_action
  std::string header_id;     // "cat-hdr-{index}"
  std::string title;         // the name, upper-cased
  std::string collapse_key;  // toggle_category_collapsed
  bool collapsed = false;
  std::string_view chevron_icon;
  bool show_add_button = false;          // with the manage-channels right only
  std::string add_button_id;             // "cat-add-ch-{index}"
  std::vector<ChannelRowView> channels;  // none while collapsed

  bool operator==(const CategorySectionView&) const = default;
};

// The section's header, without its channel rows.
CategorySectionView category_header(std::size_t index, const core::Category& category,
                                    std::string_view server_id, const NavUiState& ui,
                                    bool manage_channels);

// The header and, unless collapsed, one row per channel of the category in snapshot order.
CategorySectionView category_section(std::size_t index, const core::Category& category,
                                     const ActiveServer& active, const NavUiState& ui,
                                     bool manage_channels);
// The same with the category's channels already picked out, in snapshot order.
CategorySectionView category_section(std::size_t index, const core::Category& category,
                                     std::span<const core::Channel* const> channels,
                                     const ActiveServer& active, const NavUiState& ui,
                                     bool manage_channels);

// The conversation's other participant: the first who is not the user; none when every
// participant is the user or there are none.
const core::Member* other_participant(const core::DmChannel& dm, std::string_view own_user_id);

struct DmRowView {
  std::string channel_id;       // select_channel, close_dm_action
  std::string element_id;       // "dm-row-{index}"
  std::string close_button_id;  // "dm-close-{index}"
  std::string title;            // dm_title of the participants
  bool selected = false;
  PaletteSlot presence_slot = PaletteSlot::status_offline;
  PaletteSlot text_slot = PaletteSlot::text_muted;
  std::optional<std::string> unread_pill;

  bool operator==(const DmRowView&) const = default;
};

DmRowView dm_row(std::size_t index, const core::DmChannel& dm, const ActiveServer& active,
                 const NavHelpers& helpers);

}  // namespace korvel::desktop::views::nav
