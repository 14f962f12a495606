// The dialog frame, its header and the checkbox indicator.
#include "desktop/views/dialogs/modal_frame.hpp"

#include <utility>

namespace korvel::desktop::views::dialogs {

// Fills the small view structs that the dialogs share and answers their permission test; members
// not set here keep the defaults of their struct.
ModalFrameView modal_frame(float width) {
  ModalFrameView view;
  view.width = width;
  return view;
}

ModalHeaderView modal_header(std::string title) {
  ModalHeaderView view;
  view.title = std::move(title);
  return view;
}

CheckboxView checkbox_indicator(bool checked) {
  CheckboxView view;
  view.checked = checked;
  view.shows_check = checked;
  view.background = checked ? PaletteSlot::accent : PaletteSlot::field;
  view.border = checked ? PaletteSlot::accent : PaletteSlot::border_strong;
  return view;
}

// The flag is a pointer to member, so one function tests any permission. It must not be null, as
// it is dereferenced unless administrator is set.
bool has_permission(const core::RolePermissions& permissions, bool core::RolePermissions::*flag) {
  return permissions.administrator || permissions.*flag;
}

}  // namespace korvel::desktop::views::dialogs
