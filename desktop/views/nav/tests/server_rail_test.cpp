// Rail totals, badge texts, the connection dot and the rail item's badge choice.
#include "desktop/views/nav/server_rail.hpp"

#include <gtest/gtest.h>

#include "desktop/views/nav/tests/nav_fixtures.hpp"

namespace korvel::desktop::views::nav {
namespace {

using testing::channel;
using testing::dm;

// Checks how counts and connection state become what the server rail shows. Sums must stop at the
// top of the 32-bit range instead of wrapping, and badge texts must stop at "99+". The sums, the
// badge text and the dot colour are tested alone first; the last two tests pass a RailEntry
// through server_rail_item, where they come together. An entry is given pointers to its snapshot
// and mention counts, so those objects are declared before it.
constexpr std::uint32_t kMax = UINT32_MAX;

// kMax - 1 plus 1 reaches the limit exactly, while kMax - 1 plus 2 would wrap to 0 in plain
// unsigned arithmetic.
TEST(ServerRail, AdditionSaturatesAtTheTopOfTheRange) {
  const struct {
    std::uint32_t a, b, want;
  } cases[] = {
      {0, 0, 0}, {1, 2, 3}, {kMax - 1, 1, kMax}, {kMax - 1, 2, kMax}, {kMax, kMax, kMax},
  };
  for (const auto& c : cases) EXPECT_EQ(add_saturating(c.a, c.b), c.want) << c.a << "+" << c.b;
}

// The last case keeps adding after the limit is reached: a plain sum of kMax and 5 would wrap to
// 4, so every step has to saturate. Null counts give 0.
TEST(ServerRail, MentionTotalSumsEveryChannelAndSaturates) {
  const struct {
    MentionCounts counts;
    std::uint32_t want;
  } cases[] = {
      {{}, 0},
      {{{"a", 3}}, 3},
      {{{"a", 3}, {"b", 0}, {"c", 4}}, 7},
      {{{"a", kMax - 2}, {"b", 2}}, kMax},
      {{{"a", kMax}, {"b", kMax}, {"c", 5}}, kMax},
  };
  for (const auto& c : cases) EXPECT_EQ(mention_total(&c.counts), c.want);
  EXPECT_EQ(mention_total(nullptr), 0u);
}

// Just the exact text "muted" takes an entry out of the total; "Muted" and "mentions" still count.
// Two channels with 3,000,000,000 each would wrap to 1,705,032,704 if their sum did not saturate.
// The join of the two lists needs the same care, since kMax from channels plus 1 from a direct
// message would wrap to 0.
TEST(ServerRail, UnreadTotalSkipsMutedAndSaturatesEachSumAndTheirJoin) {
  const struct {
    const char* name;
    std::vector<core::Channel> channels;
    std::vector<core::DmChannel> dms;
    std::uint32_t want;
  } cases[] = {
      {"plain", {channel("a", "a", {}, 150)}, {}, 150},
      {"muted channel", {channel("a", "a", {}, 5, "muted")}, {}, 0},
      {"capital Muted counts", {channel("a", "a", {}, 5, "Muted")}, {}, 5},
      {"mentions level counts", {channel("a", "a", {}, 5, "mentions")}, {}, 5},
      {"muted dm", {}, {dm("d", {}, 4, "muted")}, 0},
      {"channels and dms", {channel("a", "a", {}, 2)}, {dm("d", {}, 3)}, 5},
      {"channels at the limit plus a dm", {channel("a", "a", {}, kMax)}, {dm("d", {}, 1)}, kMax},
      {"channels overflow among themselves",
       {channel("a", "a", {}, 3'000'000'000u), channel("b", "b", {}, 3'000'000'000u)},
       {},
       kMax},
      {"dms overflow among themselves", {}, {dm("d", {}, kMax), dm("e", {}, 1)}, kMax},
      {"both lists saturated", {channel("a", "a", {}, kMax)}, {dm("d", {}, kMax)}, kMax},
  };
  for (const auto& c : cases) {
    core::ServerSnapshot snapshot;
    snapshot.channels = c.channels;
    snapshot.dms = c.dms;
    EXPECT_EQ(unread_total(&snapshot), c.want) << c.name;
  }
  EXPECT_EQ(unread_total(nullptr), 0u);
}

// 99 is the last number written out, and 100 is the first to become "99+".
TEST(ServerRail, BadgeTextCapsAtNinetyNinePlus) {
  const struct {
    std::uint32_t n;
    std::string_view want;
  } cases[] = {{0, "0"}, {7, "7"}, {99, "99"}, {100, "99+"}, {150, "99+"}, {kMax, "99+"}};
  for (const auto& c : cases) EXPECT_EQ(badge_text(c.n), c.want);
}

// Connecting and Reconnecting share the idle colour, so the dot does not tell a first attempt from
// a later one.
TEST(ServerRail, ConnectionDotColour) {
  const struct {
    core::ConnectionState state;
    PaletteSlot want;
  } cases[] = {
      {core::ConnectionState::Disconnected, PaletteSlot::status_offline},
      {core::ConnectionState::Connecting, PaletteSlot::status_idle},
      {core::ConnectionState::Connected, PaletteSlot::status_online},
      {core::ConnectionState::Reconnecting, PaletteSlot::status_idle},
  };
  for (const auto& c : cases) EXPECT_EQ(connection_dot_slot(c.state), c.want);
}

// Mentions win even over a larger unread count: 3 is shown, not 150. A stored count of 0 is the
// same as no mentions and lets the unread badge through.
TEST(ServerRail, ItemShowsTheMentionBadgeBeforeTheUnreadBadge) {
  core::ServerSnapshot busy;
  busy.channels = {channel("a", "a", {}, 150)};
  const MentionCounts none;
  const MentionCounts three{{"a", 3}};
  const MentionCounts zero{{"a", 0}};
  const struct {
    const char* name;
    const core::ServerSnapshot* snapshot;
    const MentionCounts* mentions;
    RailBadge badge;
    std::string_view text;
  } cases[] = {
      {"unread only", &busy, &none, RailBadge::unread, "99+"},
      {"mentions win", &busy, &three, RailBadge::mention, "3"},
      {"zero mentions", &busy, &zero, RailBadge::unread, "99+"},
      {"mentions need no snapshot", nullptr, &three, RailBadge::mention, "3"},
      {"nothing", nullptr, &none, RailBadge::none, ""},
  };
  for (const auto& c : cases) {
    const RailEntry entry{"s1", "Home Lab", c.snapshot, c.mentions,
                          core::ConnectionState::Reconnecting};
    // The position, the connection state and the missing selection stay the same in each case, so
    // the badge depends on the snapshot and mentions alone.
    const RailItemView item = server_rail_item(2, entry, std::nullopt);
    EXPECT_EQ(item.badge, c.badge) << c.name;
    EXPECT_EQ(item.badge_text, c.text) << c.name;
  }
}

// The element id uses the position in the rail, while selection compares server ids. Position 2
// gives "rail-srv-2", and an entry "s1" is not selected when the active id is "s2" or absent.
TEST(ServerRail, ItemIdSelectionAndDot) {
  const MentionCounts none;
  const RailEntry entry{"s1", "Home Lab", nullptr, &none, core::ConnectionState::Reconnecting};
  const RailItemView active = server_rail_item(2, entry, std::string_view("s1"));
  EXPECT_EQ(active.element_id, "rail-srv-2");
  EXPECT_EQ(active.server_id, "s1");
  EXPECT_EQ(active.initials_of, "Home Lab");
  EXPECT_TRUE(active.selected);
  EXPECT_EQ(active.dot_slot, PaletteSlot::status_idle);
  EXPECT_FALSE(server_rail_item(0, entry, std::string_view("s2")).selected);
  EXPECT_FALSE(server_rail_item(0, entry, std::nullopt).selected);
}

}  // namespace
}  // namespace korvel::desktop::views::nav
