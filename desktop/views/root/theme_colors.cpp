// The light and dark palettes as HSLA fractions, and the slot names.
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views {
namespace {

using Table = std::array<Hsla, kPaletteSlotCount>;

// Light greys carry the blue-grey hue (240 degrees) with a small saturation.
constexpr Table kLight{{
    {0.0F, 0.0F, 1.0F, 1.0F},           // background #ffffff
    {0.6667F, 0.0667F, 0.9706F, 1.0F},  // panel #f7f7f8
    {0.6667F, 0.0556F, 0.9294F, 1.0F},  // control #ececee
    {0.6667F, 0.0714F, 0.9451F, 1.0F},  // hover #f0f0f2
    {0.6667F, 0.0638F, 0.9078F, 1.0F},  // selected #e6e6e9
    {0.0F, 0.0F, 1.0F, 1.0F},           // field #ffffff
    {0.6667F, 0.1F, 0.0392F, 1.0F},     // text #09090b
    {0.6667F, 0.0370F, 0.1588F, 1.0F},  // text_secondary #27272a
    {0.6667F, 0.0520F, 0.3392F, 1.0F},  // text_muted #52525b
    {0.6667F, 0.0383F, 0.4608F, 1.0F},  // text_dim #71717a
    {0.6667F, 0.0588F, 0.9F, 1.0F},     // border #e4e4e7
    {0.6667F, 0.0488F, 0.8392F, 1.0F},  // border_strong #d4d4d8
    {0.6631F, 0.8353F, 0.6667F, 1.0F},  // accent #6366f1
    {0.6761F, 0.7536F, 0.5863F, 1.0F},  // accent_hover #4f46e5
    {0.6639F, 0.84F, 0.67F, 0.14F},     // accent_tint
    {0.0F, 0.0F, 1.0F, 1.0F},           // on_accent #ffffff
    {0.0F, 0.7222F, 0.5059F, 1.0F},     // danger #dc2626
    {0.3948F, 0.7622F, 0.3627F, 1.0F},  // success #16a34a
    {0.0893F, 0.9462F, 0.4373F, 1.0F},  // warning #d97706
    {0.3947F, 0.7056F, 0.4529F, 1.0F},  // status_online #22c55e
    {0.1047F, 0.9213F, 0.5020F, 1.0F},  // status_idle #f59e0b
    {0.0F, 0.8424F, 0.6020F, 1.0F},     // status_dnd #ef4444
    {0.6667F, 0.0383F, 0.4608F, 1.0F},  // status_offline #71717a
}};

// Dark greys are neutral (hue 0, saturation 0); accent, text on accent and the presence
// colours are those of the light theme.
constexpr Table kDark{{
    {0.0F, 0.0F, 0.0902F, 1.0F},        // background #171717
    {0.0F, 0.0F, 0.1176F, 1.0F},        // panel #1e1e1e
    {0.0F, 0.0F, 0.1490F, 1.0F},        // control #262626
    {0.0F, 0.0F, 0.1373F, 1.0F},        // hover #232323
    {0.0F, 0.0F, 0.1804F, 1.0F},        // selected #2e2e2e
    {0.0F, 0.0F, 0.0392F, 1.0F},        // field #0a0a0a
    {0.0F, 0.0F, 0.9608F, 1.0F},        // text #f5f5f5
    {0.0F, 0.0F, 0.8627F, 1.0F},        // text_secondary #dcdcdc
    {0.0F, 0.0F, 0.6392F, 1.0F},        // text_muted #a3a3a3
    {0.0F, 0.0F, 0.4510F, 1.0F},        // text_dim #737373
    {0.0F, 0.0F, 0.1490F, 1.0F},        // border #262626
    {0.0F, 0.0F, 0.2118F, 1.0F},        // border_strong #363636
    {0.6631F, 0.8353F, 0.6667F, 1.0F},  // accent #6366f1
    {0.6513F, 0.8947F, 0.7392F, 1.0F},  // accent_hover #818cf8
    {0.6639F, 0.84F, 0.67F, 0.18F},     // accent_tint
    {0.0F, 0.0F, 1.0F, 1.0F},           // on_accent #ffffff
    {0.0F, 0.8424F, 0.6020F, 1.0F},     // danger #ef4444
    {0.3947F, 0.7056F, 0.4529F, 1.0F},  // success #22c55e
    {0.1047F, 0.9213F, 0.5020F, 1.0F},  // warning #f59e0b
    {0.3947F, 0.7056F, 0.4529F, 1.0F},  // status_online #22c55e
    {0.1047F, 0.9213F, 0.5020F, 1.0F},  // status_idle #f59e0b
    {0.0F, 0.8424F, 0.6020F, 1.0F},     // status_dnd #ef4444
    {0.6667F, 0.0383F, 0.4608F, 1.0F},  // status_offline #71717a
}};

constexpr std::array<std::string_view, kPaletteSlotCount> kSlotNames{
    "background", "panel",          "control",     "hover",      "selected",       "field",
    "text",       "text_secondary", "text_muted",  "text_dim",   "border",         "border_strong",
    "accent",     "accent_hover",   "accent_tint", "on_accent",  "danger",         "success",
    "warning",    "status_online",  "status_idle", "status_dnd", "status_offline",
};

}  // namespace

std::string_view slot_name(PaletteSlot slot) {
  const auto index = static_cast<std::size_t>(slot);
  return index < kSlotNames.size() ? kSlotNames[index] : std::string_view{};
}

ThemeColors theme_colors(bool dark_mode) {
  return ThemeColors{dark_mode ? kDark : kLight, dark_mode};
}

PaletteSlot presence_slot(core::UserStatus status) {
  switch (status) {
    case core::UserStatus::Online:
      return PaletteSlot::status_online;
    case core::UserStatus::Idle:
      return PaletteSlot::status_idle;
    case core::UserStatus::DoNotDisturb:
      return PaletteSlot::status_dnd;
    case core::UserStatus::Offline:
      break;
  }
  return PaletteSlot::status_offline;
}

}  // namespace korvel::desktop::views
