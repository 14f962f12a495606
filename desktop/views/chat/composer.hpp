#pragma once

// What the composer shows: the reply bar, the chips of pending attachments with their
// status, and whether the attach and send buttons can be used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views::chat {

// The composer's empty-input text, and how many lines it grows to before it scrolls.
inline constexpr std::string_view kComposerPlaceholder = "Message...";
inline constexpr int kComposerMaxLines = 6;

// KorvelApp's reply_target.
struct ReplyTargetInput {
  std::string_view message_id;
  std::string_view author_name;
  std::string_view preview;  // already cut to 80 characters by the reply action
};

// One of KorvelApp's composer_attachments.
struct PendingAttachmentInput {
  std::string_view local_id;
  std::string_view file_name;
  std::string_view content_type;
  bool uploaded = false;  // the upload's file record is there
  std::optional<std::string_view> error;
  std::uint64_t size_bytes = 0;
  bool uploading = false;
};

// The composer's part of KorvelApp: reply_target, composer_attachments, the text of
// composer_input and file_drag_hover.
struct ComposerState {
  std::optional<ReplyTargetInput> reply_target;
  std::span<const PendingAttachmentInput> attachments;
  std::string_view text;
  bool file_drag_hover = false;
};

struct ChipStatus {
  std::string text;  // "Uploading...", the size, or the error text as stored
  PaletteSlot color = PaletteSlot::text_dim;

  bool operator==(const ChipStatus&) const = default;
};

ChipStatus chip_status(const PendingAttachmentInput& attachment);

// The user may send, no attachment is uploading, and there is text (after trimming) or an
// uploaded attachment without an error.
bool send_ready(bool may_send, std::span<const PendingAttachmentInput> attachments,
                std::string_view text);

struct AttachmentChipView {
  std::string id;         // "pend-att-{i}"
  std::string remove_id;  // "rm-att-{i}": remove_pending_attachment_action(local id)
  std::string local_id;
  std::string file_name;
  std::string_view icon;  // "icons/image.svg" for an inline image type, else "icons/file-text.svg"
  ChipStatus status;
  PaletteSlot border = PaletteSlot::border_strong;  // danger when the upload failed
};

AttachmentChipView attachment_chip_view(const PendingAttachmentInput& attachment,
                                        std::size_t index);

struct ComposerView {
  bool reply_bar_visible = false;
  std::string replying_to;  // "Replying to {}"
  std::string reply_preview;
  bool strip_visible = false;
  std::vector<AttachmentChipView> chips;
  bool attach_enabled = false;  // without it the button is faded and has no click handler
  bool input_enabled = false;   // the text area is disabled without the send permission
  bool send_ready = false;      // without it the button is neutral and has no click handler
  PaletteSlot row_border = PaletteSlot::border_strong;  // accent while files are dragged over
};

ComposerView composer_view(const ComposerState& state, bool may_send, bool may_attach);

}  // namespace korvel::desktop::views::chat
