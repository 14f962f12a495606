// Row state, level marks and the builders of the sidebar's rows.
#include "desktop/views/nav/channel_rows.hpp"

#include <algorithm>

#include "desktop/views/root/element_ids.hpp"
#include "desktop/views/root/text_case.hpp"
#include "proto/ascii.hpp"

namespace korvel::desktop::views::nav {
namespace {

// Turns channels, categories and direct messages into plain view records that hold ids, texts,
// icons and colour slots. For a channel, channel_row_state first gathers selection, mute, unread,
// mention and call facts, then channel_row derives the pills, text colour and optional menu from
// them. Category sections wrap those rows under a header and leave them out while collapsed. The
// builders keep no state of their own: they read the active server, its snapshot and the UI state
// on each call, and positions supplied by the caller become part of the element ids.
struct LevelChoice {
  std::string_view id_part;
  std::string_view label;
  std::string_view level;
};

// Ordered as the menu shows them, since channel_row copies entry i into menu.levels[i]; the count
// must stay equal to the size of that array. id_part goes only into element ids, while level is
// the value compared with the channel's setting.
constexpr std::array<LevelChoice, 3> kLevels{{
    {"all", "All", "all"},
    {"men", "Mentions", "mentions"},
    {"mut", "Muted", "muted"},
}};

// A missing count table and a channel absent from it both read as 0, so callers need not tell them
// apart.
std::uint32_t mentions_of(const ActiveServer& active, const std::string& channel_id) {
  if (active.mention_counts == nullptr) return 0;
  const auto it = active.mention_counts->find(channel_id);
  return it == active.mention_counts->end() ? 0 : it->second;
}

// With nothing selected the result is false for every channel, whatever its id.
bool is_selected(const ActiveServer& active, std::string_view channel_id) {
  return active.selected_channel_id && *active.selected_channel_id == channel_id;
}

}  // namespace

bool is_muted_level(std::string_view level) {
  return level == "muted";
}

bool level_marked(std::string_view level, std::string_view item_level) {
  return proto::equals_ignoring_ascii_case(level, item_level);
}

const core::CallState* live_call_of(const core::ServerSnapshot* snapshot,
                                    std::string_view channel_id) {
  if (snapshot == nullptr) return nullptr;
  for (const core::CallState& call : snapshot->calls) {
    // The emptiness test is part of the match, so an empty call listed first does not hide a later
    // call of the same channel that has people in it. The pointer refers into the snapshot and
    // lasts only as long as its calls list is left unchanged.
    if (call.channel_id == channel_id && !call.participants.empty()) return &call;
  }
  return nullptr;
}

std::vector<std::string> participant_lines(std::span<const core::CallParticipant> participants,
                                           std::size_t limit) {
  std::vector<std::string> lines;
  // Clamping keeps the loop in range when the limit exceeds the list: a limit of 5 with 2
  // participants gives 2 lines, and the default limit gives all of them.
  const std::size_t count = std::min(limit, participants.size());
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) lines.push_back(participants[i].display_name);
  return lines;
}

std::string uncategorised_row_key(std::size_t index) {
  return element_id("uncat", index);
}

std::string category_row_key(std::size_t category_index, std::size_t index) {
  return element_id("cat", category_index, index);
}

// Joins the two ids with a colon, so server "s1" and category "c1" give "s1:c1". Including the
// server id keeps equal category ids on different servers from sharing a collapsed state.
std::string category_collapse_key(std::string_view server_id, std::string_view category_id) {
  std::string key;
  key.reserve(server_id.size() + 1 + category_id.size());
  key.append(server_id).append(":").append(category_id);
  return key;
}

// Puts a fixed word where the category id would go, so the direct-message section can be looked up
// in the same collapsed set as the categories.
std::string dm_collapse_key(std::string_view server_id) {
  return category_collapse_key(server_id, "__dms");
}

std::string_view chevron_icon(bool collapsed) {
  return collapsed ? "icons/chevron-right.svg" : "icons/chevron-down.svg";
}

ChannelRowState channel_row_state(const core::Channel& channel, const ActiveServer& active,
                                  std::optional<std::string_view> channel_menu_for) {
  ChannelRowState state;
  state.selected = is_selected(active, channel.id);
  state.muted = is_muted_level(channel.notification_level);
  // Muting hides the unread count but not mentions: a muted channel with 5 unread and 2 mentions
  // yields unread_shown 0 and mentions 2.
  state.unread_shown = state.muted ? 0 : channel.unread_count;
  state.mentions = mentions_of(active, channel.id);
  state.menu_open = channel_menu_for && *channel_menu_for == channel.id;
  state.live_call = live_call_of(active.snapshot, channel.id);
  return state;
}

// The order of the tests decides the colour. Selection beats muting, and muting beats activity, so
// a muted channel with mentions stays dim even though its mention pill is shown.
PaletteSlot channel_text_slot(const ChannelRowState& state) {
  if (state.selected) return PaletteSlot::text;
  if (state.muted) return PaletteSlot::text_dim;
  if (state.mentions > 0 || state.unread_shown > 0) return PaletteSlot::text;
  return PaletteSlot::text_muted;
}

ChannelRowView channel_row(const core::Channel& channel, std::string row_key,
                           const ActiveServer& active, const NavUiState& ui, bool manage_channels) {
  const ChannelRowState state = channel_row_state(channel, active, ui.channel_menu_for);
  ChannelRowView row;
  row.channel_id = channel.id;
  row.channel_name = channel.name;
  row.element_id = element_id("ch", row_key);
  row.menu_button_id = element_id("ch-menu", row_key);
  row.icon = channel.is_private ? "icons/lock.svg" : "icons/hash.svg";
  row.selected = state.selected;
  row.muted = state.muted;
  row.text_slot = channel_text_slot(state);
  if (state.live_call != nullptr) {
    row.live_pill = std::to_string(state.live_call->participants.size()) + " live";
    row.call_participants = participant_lines(state.live_call->participants);
  }
  // At most one of the two pills is set, and mentions win: 2 mentions with 7 unread show "@2" and
  // no unread pill.
  if (state.mentions > 0) {
    row.mention_pill = "@" + std::to_string(state.mentions);
  } else if (state.unread_shown > 0) {
    row.unread_pill = std::to_string(state.unread_shown);
  }
  // The menu is built only for the row whose channel is named by channel_menu_for; every other row
  // leaves the optional empty. Edit and delete ids stay empty without the manage right.
  if (state.menu_open) {
    ChannelMenuView menu;
    for (std::size_t i = 0; i < kLevels.size(); ++i) {
      menu.levels[i] = NotificationLevelItemView{
          element_id("ch-np", row_key, kLevels[i].id_part), kLevels[i].label, kLevels[i].level,
          level_marked(channel.notification_level, kLevels[i].level)};
    }
    menu.join_call_id = element_id("ch-call", row_key);
    menu.show_edit_delete = manage_channels;
    if (manage_channels) {
      menu.edit_id = element_id("ch-ed", row_key);
      menu.delete_id = element_id("ch-dl", row_key);
    }
    row.menu = std::move(menu);
  }
  // Moved last because every element id above is built from row_key; moving it earlier would leave
  // them reading a moved-from string.
  row.row_key = std::move(row_key);
  return row;
}

CategorySectionView category_header(std::size_t index, const core::Category& category,
                                    std::string_view server_id, const NavUiState& ui,
                                    bool manage_channels) {
  CategorySectionView section;
  section.category_id = category.id;
  section.header_id = element_id("cat-hdr", index);
  section.title = unicode_upper(category.name);
  section.collapse_key = category_collapse_key(server_id, category.id);
  // The lookup needs collapse_key filled in just above. A null set means that nothing is
  // collapsed.
  section.collapsed =
      ui.collapsed_categories != nullptr && ui.collapsed_categories->contains(section.collapse_key);
  section.chevron_icon = chevron_icon(section.collapsed);
  section.show_add_button = manage_channels;
  if (manage_channels) section.add_button_id = element_id("cat-add-ch", index);
  return section;
}

// Every pointer in channels is dereferenced, so none may be null. A collapsed section returns with
// its header alone, before any row is built. The row's position within this section, not within
// the snapshot, goes into its key.
CategorySectionView category_section(std::size_t index, const core::Category& category,
                                     std::span<const core::Channel* const> channels,
                                     const ActiveServer& active, const NavUiState& ui,
                                     bool manage_channels) {
  CategorySectionView section =
      category_header(index, category, active.server_id, ui, manage_channels);
  if (section.collapsed) return section;
  section.channels.reserve(channels.size());
  for (std::size_t i = 0; i < channels.size(); ++i) {
    section.channels.push_back(
        channel_row(*channels[i], category_row_key(index, i), active, ui, manage_channels));
  }
  return section;
}

// Picks the category's channels itself by scanning the whole snapshot, then hands over to the
// overload above. That suits a single section; channel_sidebar groups the channels once and calls
// the other overload directly. Without a snapshot the section has a header and no rows.
CategorySectionView category_section(std::size_t index, const core::Category& category,
                                     const ActiveServer& active, const NavUiState& ui,
                                     bool manage_channels) {
  std::vector<const core::Channel*> channels;
  if (active.snapshot != nullptr) {
    for (const core::Channel& channel : active.snapshot->channels) {
      if (channel.category_id && *channel.category_id == category.id) channels.push_back(&channel);
    }
  }
  return category_section(index, category, channels, active, ui, manage_channels);
}

const core::Member* other_participant(const core::DmChannel& dm, std::string_view own_user_id) {
  for (const core::Member& member : dm.participants) {
    if (member.user_id != own_user_id) return &member;
  }
  return nullptr;
}

DmRowView dm_row(std::size_t index, const core::DmChannel& dm, const ActiveServer& active,
                 const NavHelpers& helpers) {
  // Both branches are views, so the id refers to the snapshot's own text and is valid while the
  // snapshot is.
  const std::string_view own_user_id =
      active.snapshot != nullptr ? std::string_view(active.snapshot->your_user_id) : "";
  DmRowView row;
  row.channel_id = dm.channel_id;
  row.element_id = element_id("dm-row", index);
  row.close_button_id = element_id("dm-close", index);
  // The title stays empty when no dm_title helper is set, because calling an empty std::function
  // would throw.
  if (helpers.dm_title) row.title = helpers.dm_title(dm.participants, own_user_id);
  row.selected = is_selected(active, dm.channel_id);
  const core::Member* other = other_participant(dm, own_user_id);
  // A conversation with nobody but the user has no other participant to read a status from, so it
  // shows as offline.
  row.presence_slot = other != nullptr ? presence_slot(other->status) : PaletteSlot::status_offline;
  // Selection and unread messages each brighten the text. The unread pill depends on the count
  // alone, so a selected row can still carry one.
  row.text_slot = row.selected || dm.unread_count > 0 ? PaletteSlot::text : PaletteSlot::text_muted;
  if (dm.unread_count > 0) row.unread_pill = std::to_string(dm.unread_count);
  return row;
}

}  // namespace korvel::desktop::views::nav
