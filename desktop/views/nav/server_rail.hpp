// The server rail's items: selection, connection dot and the mention or unread badge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"
#include "desktop/views/nav/nav_state.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views::nav {

// a + b, or 4294967295 when the sum does not fit.
constexpr std::uint32_t add_saturating(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t sum = a + b;
  return sum < a ? UINT32_MAX : sum;
}

// The sum of all mention counts of a server; it needs no snapshot. Saturates.
std::uint32_t mention_total(const MentionCounts* mention_counts);

// The unread messages of the channels and of the direct messages whose notification level
// is not exactly "muted", each list summed and the two joined with saturating additions;
// 0 without a snapshot.
std::uint32_t unread_total(const core::ServerSnapshot* snapshot);

// The digits of n below 100, "99+" from 100 on.
std::string badge_text(std::uint32_t n);

// The dot's colour: offline while disconnected, idle while (re)connecting, online when
// connected.
PaletteSlot connection_dot_slot(core::ConnectionState state);

enum class RailBadge : std::uint8_t { none, mention, unread };

// What the rail reads of one saved server.
struct RailEntry {
  std::string_view server_id;
  std::string_view name;  // the saved (local) label
  const core::ServerSnapshot* snapshot = nullptr;
  const MentionCounts* mention_counts = nullptr;
  core::ConnectionState connection_state = core::ConnectionState::Disconnected;
};

struct RailItemView {
  std::string element_id;   // "rail-srv-{index}"
  std::string server_id;    // select_server_action / open_server_menu_action
  std::string initials_of;  // the text whose name_initials the item shows
  bool selected = false;    // 14 px square in accent; others take that look on hover
  PaletteSlot dot_slot = PaletteSlot::status_offline;
  RailBadge badge = RailBadge::none;
  std::string badge_text;  // empty without a badge
  std::uint32_t mention_total = 0;
  std::uint32_t unread_total = 0;

  bool operator==(const RailItemView&) const = default;
};

RailItemView server_rail_item(std::size_t index, const RailEntry& entry,
                              std::optional<std::string_view> active_server_id);

}  // namespace korvel::desktop::views::nav
