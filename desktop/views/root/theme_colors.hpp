// The window's colour palette: 23 HSLA colours by slot and the dark flag, light and dark.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/model/records.hpp"

namespace korvel::desktop::views {

// One colour as the front end draws it: hue as a fraction of a full turn, saturation,
// lightness and alpha, each 0 to 1 (the front end builds it with QColor::fromHslF).
struct Hsla {
  float h = 0.0F;
  float s = 0.0F;
  float l = 0.0F;
  float a = 1.0F;

  bool operator==(const Hsla&) const = default;
};

// The slots of the palette. Views name a colour by its slot; the comment gives its role
// and, where the root layout calls it otherwise, the root layout's name.
enum class PaletteSlot : std::uint8_t {
  background = 0,       // app background (root layout: app_background)
  panel = 1,            // panel background (panel_background)
  control = 2,          // secondary buttons, chips (element_background)
  hover = 3,            // hover background (hover_background)
  selected = 4,         // selected background (active_background)
  field = 5,            // field background (field_background)
  text = 6,             // text, the strongest (text_strong)
  text_secondary = 7,   // secondary text (root layout: text)
  text_muted = 8,       // muted text
  text_dim = 9,         // dim text (text_faint)
  border = 10,          //
  border_strong = 11,   //
  accent = 12,          //
  accent_hover = 13,    // accent hover, also accent-coloured text
  accent_tint = 14,     // translucent accent (accent_soft)
  on_accent = 15,       // text on accent
  danger = 16,          //
  success = 17,         //
  warning = 18,         //
  status_online = 19,   // presence colours: slot 19 + UserStatus
  status_idle = 20,     //
  status_dnd = 21,      //
  status_offline = 22,  //
};

inline constexpr std::size_t kPaletteSlotCount = 23;

// The slot's name, as the front end's palette object calls its property ("text_dim").
std::string_view slot_name(PaletteSlot slot);

// The palette of one theme, rebuilt from the dark-mode setting whenever it changes.
struct ThemeColors {
  std::array<Hsla, kPaletteSlotCount> colors{};
  bool is_dark = false;

  const Hsla& operator[](PaletteSlot slot) const { return colors[static_cast<std::size_t>(slot)]; }

  bool operator==(const ThemeColors&) const = default;
};

// The light palette when dark_mode is off, the dark one when it is on.
ThemeColors theme_colors(bool dark_mode);

// The presence colour of a user status: online, idle, do not disturb, offline.
PaletteSlot presence_slot(core::UserStatus status);

}  // namespace korvel::desktop::views
