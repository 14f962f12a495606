// The frame every form dialog shares: the dimming backdrop and the card, the header with its
// close button, the checkbox of option rows, and the permission test of the dialogs.
#pragma once

#include <string>
#include <string_view>

#include "core/model/records.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views::dialogs {

inline constexpr std::string_view kModalBackdropId = "modal-backdrop";
inline constexpr std::string_view kModalCardId = "modal-card";
inline constexpr std::string_view kModalCloseButtonId = "modal-close-btn";
inline constexpr float kModalCardMaxHeight = 680.0F;

// The backdrop covers the window (black at 60 %, card 56 px from the top); a click on it
// runs close_modal, a click inside the card stops there.
struct ModalFrameView {
  float width = 0.0F;  // the card's exact width in px, whatever its content
  float max_height = kModalCardMaxHeight;
  // Content taller than max_height is clipped to the card and scrolls inside it, so that a
  // long dialog never runs past the bottom of the window out of reach.
  bool scrolls_overflow = true;
  std::string_view backdrop_id = kModalBackdropId;
  std::string_view card_id = kModalCardId;

  bool operator==(const ModalFrameView&) const = default;
};

ModalFrameView modal_frame(float width);

// The title row; its close button always runs close_modal.
struct ModalHeaderView {
  std::string title;
  std::string_view close_button_id = kModalCloseButtonId;
  std::string_view close_icon = "icons/x.svg";

  bool operator==(const ModalHeaderView&) const = default;
};

ModalHeaderView modal_header(std::string title);

// The 16 px box of an option row; the row around it takes the click.
struct CheckboxView {
  bool checked = false;
  PaletteSlot background = PaletteSlot::field;
  PaletteSlot border = PaletteSlot::border_strong;
  bool shows_check = false;  // "icons/check.svg" in on_accent
  std::string_view check_icon = "icons/check.svg";

  bool operator==(const CheckboxView&) const = default;
};

CheckboxView checkbox_indicator(bool checked);

// The dialogs' permission test: administrator, or the named flag.
bool has_permission(const core::RolePermissions& permissions, bool core::RolePermissions::*flag);

}  // namespace korvel::desktop::views::dialogs
