// The dialog frame's size and overflow, the checkbox states and the permission test.
#include "desktop/views/dialogs/modal_frame.hpp"

#include <gtest/gtest.h>

namespace korvel::desktop::views::dialogs {
namespace {

TEST(ModalFrame, CardTakesTheWidthAndScrollsContentTallerThanItsMaximum) {
  // The width is the caller's choice, while the maximum height, the overflow setting and the
  // element ids are the same for each dialog.
  for (const float width : {380.0F, 420.0F, 680.0F}) {
    const ModalFrameView frame = modal_frame(width);
    EXPECT_EQ(frame.width, width);
    EXPECT_EQ(frame.max_height, 680.0F);
    EXPECT_TRUE(frame.scrolls_overflow);
    EXPECT_EQ(frame.backdrop_id, "modal-backdrop");
    EXPECT_EQ(frame.card_id, "modal-card");
  }
  // The header keeps the full title; nothing is cut off at this level, however long the text is.
  const ModalHeaderView header = modal_header("A title far too long for the row of the card");
  EXPECT_EQ(header.title, "A title far too long for the row of the card");
  EXPECT_EQ(header.close_button_id, "modal-close-btn");
}

TEST(ModalFrame, CheckboxIndicatorStates) {
  // The checked box uses the accent colour for background and border alike, and the tick shows
  // only then.
  const struct {
    bool checked;
    PaletteSlot background, border;
    bool shows_check;
  } cases[] = {
      {false, PaletteSlot::field, PaletteSlot::border_strong, false},
      {true, PaletteSlot::accent, PaletteSlot::accent, true},
  };
  for (const auto& c : cases) {
    const CheckboxView box = checkbox_indicator(c.checked);
    EXPECT_EQ(box.checked, c.checked);
    EXPECT_EQ(box.background, c.background);
    EXPECT_EQ(box.border, c.border);
    EXPECT_EQ(box.shows_check, c.shows_check);
  }
}

TEST(ModalFrame, PermissionTestPassesWithAdministratorOrTheFlag) {
  // Administrator stands in for a flag that is off, as in the third row, where kick is false and
  // the answer is still true. Only both off gives false.
  const struct {
    bool administrator, kick, want;
  } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
  for (const auto& c : cases) {
    core::RolePermissions permissions = core::no_permissions();
    permissions.administrator = c.administrator;
    permissions.kick_members = c.kick;
    // The flag to test is named by a pointer to member, so the same function serves every boolean
    // permission of the record.
    EXPECT_EQ(has_permission(permissions, &core::RolePermissions::kick_members), c.want)
        << c.administrator << c.kick;
  }
}

}  // namespace
}  // namespace korvel::desktop::views::dialogs
