// The palette's slots against their sRGB colours, in both themes.
#include "desktop/views/root/theme_colors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

namespace korvel::desktop::views {
namespace {

// The sRGB bytes of an HSL colour, rounded.
std::uint32_t rgb_of(const Hsla& c) {
  // The offsets 0, 8 and 4 give red, green and blue, with k the channel's place on a hue circle of
  // twelve steps. For the light danger colour (0, 0.7222, 0.5059) amount is about 0.3568: red is
  // 0.5059 + 0.3568, or 220, and green and blue are 0.5059 - 0.3568, or 38, which packs to
  // 0xdc2626. Alpha is not read.
  const auto channel = [&](float n) {
    const float k = std::fmod(n + c.h * 12.0F, 12.0F);
    const float amount = c.s * std::min(c.l, 1.0F - c.l);
    const float v = c.l - amount * std::max(-1.0F, std::min({k - 3.0F, 9.0F - k, 1.0F}));
    return static_cast<std::uint32_t>(std::lround(v * 255.0F));
  };
  return (channel(0) << 16) | (channel(8) << 8) | channel(4);
}

// Allows each channel to be off by one, because fractions stored with four decimals can round to a
// neighbouring byte. Channels are compared singly, as a difference of the packed numbers would mix
// them: 0x181717 is near 0x171717, 0x191717 is not.
bool near_rgb(std::uint32_t got, std::uint32_t want) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((got >> shift) & 0xFF);
    const int b = static_cast<int>((want >> shift) & 0xFF);
    if (std::abs(a - b) > 1) return false;
  }
  return true;
}

// Both colours are packed as 0xRRGGBB, the form rgb_of returns.
struct SlotCase {
  PaletteSlot slot;
  std::uint32_t light;
  std::uint32_t dark;
};

// The accent_tint row has the same value for both themes because alpha is left out of this
// comparison; the spot checks below cover its alpha.
TEST(ThemeColors, EverySlotEncodesItsColourInBothThemes) {
  const SlotCase cases[] = {
      {PaletteSlot::background, 0xffffff, 0x171717},
      {PaletteSlot::panel, 0xf7f7f8, 0x1e1e1e},
      {PaletteSlot::control, 0xececee, 0x262626},
      {PaletteSlot::hover, 0xf0f0f2, 0x232323},
      {PaletteSlot::selected, 0xe6e6e9, 0x2e2e2e},
      {PaletteSlot::field, 0xffffff, 0x0a0a0a},
      {PaletteSlot::text, 0x09090b, 0xf5f5f5},
      {PaletteSlot::text_secondary, 0x27272a, 0xdcdcdc},
      {PaletteSlot::text_muted, 0x52525b, 0xa3a3a3},
      {PaletteSlot::text_dim, 0x71717a, 0x737373},
      {PaletteSlot::border, 0xe4e4e7, 0x262626},
      {PaletteSlot::border_strong, 0xd4d4d8, 0x363636},
      {PaletteSlot::accent, 0x6366f1, 0x6366f1},
      {PaletteSlot::accent_hover, 0x4f46e5, 0x818cf8},
      {PaletteSlot::accent_tint, 0x6467f2, 0x6467f2},
      {PaletteSlot::on_accent, 0xffffff, 0xffffff},
      {PaletteSlot::danger, 0xdc2626, 0xef4444},
      {PaletteSlot::success, 0x16a34a, 0x22c55e},
      {PaletteSlot::warning, 0xd97706, 0xf59e0b},
      {PaletteSlot::status_online, 0x22c55e, 0x22c55e},
      {PaletteSlot::status_idle, 0xf59e0b, 0xf59e0b},
      {PaletteSlot::status_dnd, 0xef4444, 0xef4444},
      {PaletteSlot::status_offline, 0x71717a, 0x71717a},
  };
  // Ties the number of rows to the palette, so adding a slot without adding a row here stops the
  // build.
  static_assert(std::size(cases) == kPaletteSlotCount);
  const ThemeColors light = theme_colors(false);
  const ThemeColors dark = theme_colors(true);
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(std::string(slot_name(c.slot)));
    EXPECT_TRUE(near_rgb(rgb_of(light[c.slot]), c.light)) << std::hex << rgb_of(light[c.slot]);
    EXPECT_TRUE(near_rgb(rgb_of(dark[c.slot]), c.dark)) << std::hex << rgb_of(dark[c.slot]);
  }
}

// These comparisons are exact, without the tolerance used above, so changing even the last decimal
// of one of these table entries means changing it here too. The two accent_tint lines differ only
// in alpha, 0.14 in light and 0.18 in dark.
TEST(ThemeColors, SpotChecksOfTheStoredFractions) {
  const ThemeColors light = theme_colors(false);
  const ThemeColors dark = theme_colors(true);
  EXPECT_FALSE(light.is_dark);
  EXPECT_TRUE(dark.is_dark);
  EXPECT_EQ(light[PaletteSlot::background], (Hsla{0.0F, 0.0F, 1.0F, 1.0F}));
  EXPECT_EQ(dark[PaletteSlot::background], (Hsla{0.0F, 0.0F, 0.0902F, 1.0F}));
  EXPECT_EQ(light[PaletteSlot::text], (Hsla{0.6667F, 0.1F, 0.0392F, 1.0F}));
  EXPECT_EQ(dark[PaletteSlot::text_dim], (Hsla{0.0F, 0.0F, 0.4510F, 1.0F}));
  EXPECT_EQ(dark[PaletteSlot::accent_hover], (Hsla{0.6513F, 0.8947F, 0.7392F, 1.0F}));
  EXPECT_EQ(light[PaletteSlot::accent_tint], (Hsla{0.6639F, 0.84F, 0.67F, 0.14F}));
  EXPECT_EQ(dark[PaletteSlot::accent_tint], (Hsla{0.6639F, 0.84F, 0.67F, 0.18F}));
  EXPECT_EQ(light[PaletteSlot::status_idle], (Hsla{0.1047F, 0.9213F, 0.5020F, 1.0F}));
}

// Compares whole Hsla values, alpha included. That is why accent_tint is not in the list: its
// alpha depends on the theme.
TEST(ThemeColors, AccentTextOnAccentAndPresenceDoNotChangeWithTheTheme) {
  const ThemeColors light = theme_colors(false);
  const ThemeColors dark = theme_colors(true);
  for (PaletteSlot slot :
       {PaletteSlot::accent, PaletteSlot::on_accent, PaletteSlot::status_online,
        PaletteSlot::status_idle, PaletteSlot::status_dnd, PaletteSlot::status_offline}) {
    EXPECT_EQ(light[slot], dark[slot]) << slot_name(slot);
  }
}

// A set drops repeats, so two slots sharing a name would leave fewer than 23 entries.
TEST(ThemeColors, SlotNamesAreDistinctAndFollowTheSlots) {
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < kPaletteSlotCount; ++i) {
    names.insert(slot_name(static_cast<PaletteSlot>(i)));
  }
  EXPECT_EQ(names.size(), kPaletteSlotCount);
  EXPECT_EQ(slot_name(PaletteSlot::background), "background");
  EXPECT_EQ(slot_name(PaletteSlot::text_secondary), "text_secondary");
  EXPECT_EQ(slot_name(PaletteSlot::status_offline), "status_offline");
  // 23 is one past the last slot. The enum has a fixed underlying type, so the cast is valid, and
  // slot_name answers an index outside its table with an empty view.
  EXPECT_EQ(slot_name(static_cast<PaletteSlot>(23)), "");
}

// Pins the numeric order of UserStatus to that of the four presence slots. presence_slot itself
// uses a switch, so reordering either enum would leave it working but break the 19 + status
// relation checked here.
TEST(ThemeColors, PresenceSlotIsNineteenPlusTheStatus) {
  const struct {
    core::UserStatus status;
    PaletteSlot slot;
  } cases[] = {
      {core::UserStatus::Online, PaletteSlot::status_online},
      {core::UserStatus::Idle, PaletteSlot::status_idle},
      {core::UserStatus::DoNotDisturb, PaletteSlot::status_dnd},
      {core::UserStatus::Offline, PaletteSlot::status_offline},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(presence_slot(c.status), c.slot);
    EXPECT_EQ(static_cast<int>(presence_slot(c.status)), 19 + static_cast<int>(c.status));
  }
}

}  // namespace
}  // namespace korvel::desktop::views
