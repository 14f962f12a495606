// The composer view: reply bar, attachment chips, and the state of its buttons.

#include "desktop/views/chat/composer.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "desktop/shell/mime.hpp"
#include "desktop/views/chat/display.hpp"
#include "desktop/views/root/element_ids.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::views::chat {

// Derives the composer's display state from the reply target, the pending attachments and the
// input text. composer_view builds the reply bar, one chip per attachment through
// attachment_chip_view, and the button flags; send_ready looks at all attachments together,
// chip_status at one. For a chip, uploading outranks an error and an error outranks the size, so
// an upload in progress with an error set still reads "Uploading..." but in the danger colour.
ChipStatus chip_status(const PendingAttachmentInput& attachment) {
  if (attachment.uploading) {
    return ChipStatus{"Uploading...",
                      attachment.error ? PaletteSlot::danger : PaletteSlot::text_dim};
  }
  if (!attachment.error) {
    return ChipStatus{format_file_size(attachment.size_bytes), PaletteSlot::text_dim};
  }
  return ChipStatus{std::string(*attachment.error), PaletteSlot::danger};
}

// One running upload blocks sending even when there is text. A failed attachment does not block
// it, but cannot make the message ready by itself: blank text with one failed and one uploaded
// file gives true.
bool send_ready(bool may_send, std::span<const PendingAttachmentInput> attachments,
                std::string_view text) {
  const bool any_uploading = std::any_of(attachments.begin(), attachments.end(),
                                         [](const auto& a) { return a.uploading; });
  const bool any_ready = std::any_of(attachments.begin(), attachments.end(),
                                     [](const auto& a) { return a.uploaded && !a.error; });
  const bool has_text = !proto::trim_white_space(text).empty();
  return may_send && !any_uploading && (has_text || any_ready);
}

AttachmentChipView attachment_chip_view(const PendingAttachmentInput& attachment,
                                        std::size_t index) {
  AttachmentChipView view;
  // Both ids follow the position in the list, so they shift when an earlier attachment goes away;
  // local_id is copied from the attachment and does not depend on the position.
  view.id = element_id("pend-att", index);
  view.remove_id = element_id("rm-att", index);
  view.local_id = attachment.local_id;
  view.file_name = attachment.file_name;
  view.icon =
      is_inline_image_type(attachment.content_type) ? "icons/image.svg" : "icons/file-text.svg";
  view.status = chip_status(attachment);
  view.border = attachment.error ? PaletteSlot::danger : PaletteSlot::border_strong;
  return view;
}

ComposerView composer_view(const ComposerState& state, bool may_send, bool may_attach) {
  ComposerView view;
  if (state.reply_target) {
    view.reply_bar_visible = true;
    view.replying_to = fmt::format("Replying to {}", state.reply_target->author_name);
    view.reply_preview = state.reply_target->preview;
  }
  view.strip_visible = !state.attachments.empty();
  view.chips.reserve(state.attachments.size());
  for (std::size_t i = 0; i < state.attachments.size(); ++i) {
    view.chips.push_back(attachment_chip_view(state.attachments[i], i));
  }
  view.attach_enabled = may_attach;
  view.input_enabled = may_send;
  view.send_ready = send_ready(may_send, state.attachments, state.text);
  view.row_border = state.file_drag_hover ? PaletteSlot::accent : PaletteSlot::border_strong;
  return view;
}

}  // namespace korvel::desktop::views::chat
