// Tests of the composer view: send readiness, chip status and the composer's states.

#include "desktop/views/chat/composer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel::desktop::views::chat {
namespace {

// Checks when a message may be sent, what an attachment chip says, and how composer_view combines
// both with the reply bar and the permissions. Three small builders supply an attachment that is
// uploading, uploaded or failed, and the tests mix them into lists. A failed one is neither
// uploading nor uploaded and carries an error text.
PendingAttachmentInput uploading() {
  return PendingAttachmentInput{"l1", "a.png", "image/png", false, std::nullopt, 10, true};
}
// The size can be chosen so that the chip tests can sit on either side of a unit boundary.
PendingAttachmentInput ready(std::uint64_t size = 1024) {
  return PendingAttachmentInput{"l2", "b.txt", "text/plain", true, std::nullopt, size, false};
}
PendingAttachmentInput failed() {
  return PendingAttachmentInput{"l3", "c.pdf", "application/pdf", false, "Upload failed: 413",
                                5,    false};
}

// A running upload blocks sending even when there is text or another ready attachment, while a
// failed one blocks nothing but does not count as content. U+3000 is a wide space, so blank text
// is judged by Unicode white space and not just ASCII.
TEST(SendReady, NeedsPermissionNoUploadAndTextOrAReadyAttachment) {
  struct Case {
    std::string name;
    bool may_send;
    std::vector<PendingAttachmentInput> attachments;
    std::string text;
    bool expected;
  };
  PendingAttachmentInput ready_with_error = ready();
  // The uploaded flag stays true here, which shows that an error alone stops an attachment from
  // counting as ready.
  ready_with_error.error = "late failure";
  const std::vector<Case> cases = {
      {"text", true, {}, "hi", true},
      {"spaces only", true, {}, " \t\n\u3000", false},
      {"nothing", true, {}, "", false},
      {"no permission", false, {}, "hi", false},
      {"ready attachment and no text", true, {ready()}, "", true},
      {"failed and ready", true, {failed(), ready()}, "", true},
      {"failed only", true, {failed()}, "", false},
      {"uploaded but with an error", true, {ready_with_error}, "", false},
      {"uploading blocks text", true, {uploading()}, "hi", false},
      {"uploading blocks ready", true, {ready(), uploading()}, "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send_ready(c.may_send, c.attachments, c.text), c.expected) << c.name;
  }
}

// Text and colour are decided separately: an upload in progress that has an error still reads
// "Uploading..." but in the danger colour. Sizes switch unit exactly at 1024 and 1048576 bytes.
TEST(ChipStatus, FirstRuleThatApplies) {
  PendingAttachmentInput uploading_with_error = uploading();
  uploading_with_error.error = "boom";
  struct Case {
    PendingAttachmentInput attachment;
    ChipStatus expected;
  };
  const std::vector<Case> cases = {
      {uploading(), {"Uploading...", PaletteSlot::text_dim}},
      {uploading_with_error, {"Uploading...", PaletteSlot::danger}},
      {ready(1023), {"1023 B", PaletteSlot::text_dim}},
      {ready(1024), {"1.0 KB", PaletteSlot::text_dim}},
      {ready(1048576), {"1.0 MB", PaletteSlot::text_dim}},
      {failed(), {"Upload failed: 413", PaletteSlot::danger}},
  };
  for (const Case& c : cases) EXPECT_EQ(chip_status(c.attachment), c.expected);
}

TEST(ComposerView, ReplyBarStripAndButtons) {
  const std::vector<PendingAttachmentInput> attachments = {uploading(), failed()};
  ComposerState state;
  state.reply_target = ReplyTargetInput{"m1", "Ann", "the preview"};
  state.attachments = attachments;
  state.text = "hi";
  // The two flags allow sending and attaching. The second view below swaps them, so a mix-up
  // between the two would fail.
  const ComposerView view = composer_view(state, true, false);
  EXPECT_TRUE(view.reply_bar_visible);
  EXPECT_EQ(view.replying_to, "Replying to Ann");
  EXPECT_EQ(view.reply_preview, "the preview");
  EXPECT_TRUE(view.strip_visible);
  ASSERT_EQ(view.chips.size(), 2u);
  EXPECT_EQ(view.chips[0].id, "pend-att-0");
  EXPECT_EQ(view.chips[0].remove_id, "rm-att-0");
  EXPECT_EQ(view.chips[0].local_id, "l1");
  EXPECT_EQ(view.chips[0].icon, "icons/image.svg");
  EXPECT_EQ(view.chips[0].border, PaletteSlot::border_strong);
  EXPECT_EQ(view.chips[1].icon, "icons/file-text.svg");
  // The failed chip is told apart by its border; the uploading one keeps the ordinary border.
  EXPECT_EQ(view.chips[1].border, PaletteSlot::danger);
  EXPECT_FALSE(view.attach_enabled);
  EXPECT_TRUE(view.input_enabled);
  EXPECT_FALSE(view.send_ready);  // an upload is running
  EXPECT_EQ(view.row_border, PaletteSlot::border_strong);

  ComposerState empty;
  // A file dragged over the composer turns its border to the accent colour, even with no
  // permission to send.
  empty.file_drag_hover = true;
  const ComposerView bare = composer_view(empty, false, true);
  EXPECT_FALSE(bare.reply_bar_visible);
  EXPECT_FALSE(bare.strip_visible);
  EXPECT_TRUE(bare.attach_enabled);
  EXPECT_FALSE(bare.input_enabled);
  EXPECT_EQ(bare.row_border, PaletteSlot::accent);
}

}  // namespace
}  // namespace korvel::desktop::views::chat
