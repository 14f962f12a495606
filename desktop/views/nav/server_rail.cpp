// Badge sums and the rail item's look.
#include "desktop/views/nav/server_rail.hpp"

#include "desktop/views/nav/channel_rows.hpp"
#include "desktop/views/root/element_ids.hpp"

namespace korvel::desktop::views::nav {

// Turns one saved server into the view of its rail item: server_rail_item is the entry point and
// calls the other functions for the dot colour, the two sums and the badge text. Both sums
// saturate, so a total past 32 bits cannot wrap to a small number or to 0 and drop the badge. Both
// are kept in the view, but mentions outrank unread messages when the badge is picked.
std::uint32_t mention_total(const MentionCounts* mention_counts) {
  std::uint32_t total = 0;
  if (mention_counts == nullptr) return total;
  for (const auto& [channel_id, count] : *mention_counts) total = add_saturating(total, count);
  return total;
}

std::uint32_t unread_total(const core::ServerSnapshot* snapshot) {
  if (snapshot == nullptr) return 0;
  std::uint32_t channels = 0;
  for (const core::Channel& channel : snapshot->channels) {
    // The match is exact, so a channel at level "Muted" still counts here.
    if (!is_muted_level(channel.notification_level)) {
      channels = add_saturating(channels, channel.unread_count);
    }
  }
  std::uint32_t dms = 0;
  for (const core::DmChannel& dm : snapshot->dms) {
    if (!is_muted_level(dm.notification_level)) dms = add_saturating(dms, dm.unread_count);
  }
  return add_saturating(channels, dms);
}

std::string badge_text(std::uint32_t n) {
  return n < 100 ? std::to_string(n) : "99+";
}

PaletteSlot connection_dot_slot(core::ConnectionState state) {
  switch (state) {
    case core::ConnectionState::Connected:
      return PaletteSlot::status_online;
    case core::ConnectionState::Connecting:
    case core::ConnectionState::Reconnecting:
      return PaletteSlot::status_idle;
    case core::ConnectionState::Disconnected:
      break;
  }
  // Reached by Disconnected and by a value outside the enumerators alike.
  return PaletteSlot::status_offline;
}

RailItemView server_rail_item(std::size_t index, const RailEntry& entry,
                              std::optional<std::string_view> active_server_id) {
  RailItemView view;
  view.element_id = element_id("rail-srv", index);
  view.server_id = entry.server_id;
  view.initials_of = entry.name;
  view.selected = active_server_id && *active_server_id == entry.server_id;
  view.dot_slot = connection_dot_slot(entry.connection_state);
  view.mention_total = mention_total(entry.mention_counts);
  view.unread_total = unread_total(entry.snapshot);
  // With 2 mentions and 150 unread messages the badge is mention with "2"; with 0 and 150 it is
  // unread with "99+".
  if (view.mention_total > 0) {
    view.badge = RailBadge::mention;
    view.badge_text = badge_text(view.mention_total);
  } else if (view.unread_total > 0) {
    view.badge = RailBadge::unread;
    view.badge_text = badge_text(view.unread_total);
  }
  return view;
}

}  // namespace korvel::desktop::views::nav
