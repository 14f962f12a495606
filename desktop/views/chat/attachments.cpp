// Attachment, reaction-chip and quick-reaction views.

#include "desktop/views/chat/attachments.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "desktop/shell/mime.hpp"
#include "desktop/views/chat/display.hpp"
#include "desktop/views/root/element_ids.hpp"

namespace korvel::desktop::views::chat {

namespace {

bool has_user(const core::ReactionGroup& group, std::string_view user_id) {
  return std::find(group.user_ids.begin(), group.user_ids.end(), user_id) != group.user_ids.end();
}

}  // namespace

// Fills the fields that every look shares, then picks the look: the content type separates files
// from images, and the lookup separates fetched images from waiting ones. Attachment 1 of row 4
// gets "file-att-4-1", "img-att-4-1" or "img-load-4-1".
AttachmentView attachment_view(const core::Attachment& attachment, std::size_t index,
                               std::size_t row_index, std::string_view server_id,
                               const MediaLookup& loaded_media) {
  AttachmentView view;
  view.filename = attachment.filename;
  view.size_text = format_file_size(attachment.size_bytes);
  view.url = attachment.url;
  view.media_key = media_key(server_id, attachment.url);
  // Files return before the lookup, so they keep the File look even when already fetched.
  if (!is_inline_image_type(attachment.content_type)) {
    view.look = AttachmentLook::File;
    view.id = element_id("file-att", row_index, index);
    view.open_when_loaded = true;
    return view;
  }
  std::optional<LoadedMedia> loaded;
  // Calling an empty std::function throws, so a missing lookup is treated as nothing fetched.
  if (loaded_media) loaded = loaded_media(view.media_key);
  if (loaded) {
    view.look = AttachmentLook::Image;
    view.id = element_id("img-att", row_index, index);
    // The lookup hands out a string_view; the copy frees the view from the lifetime of the storage
    // behind it.
    view.image_path = std::string(loaded->path);
    view.media_kind = loaded->kind;
  } else {
    view.look = AttachmentLook::ImageLoading;
    view.id = element_id("img-load", row_index, index);
    view.loading_text = fmt::format("Loading image: {} ({})", attachment.filename, view.size_text);
  }
  return view;
}

// The count and the reacted flag come from separate fields of the group, and neither is checked
// against the other.
ReactionChipView reaction_chip_view(const core::ReactionGroup& group, std::size_t index,
                                    std::string_view own_user_id, std::size_t row_index,
                                    bool may_react) {
  ReactionChipView view;
  view.id = element_id("rxn", row_index, index);
  view.emoji = group.emoji;
  view.count_text = std::to_string(group.count);
  view.reacted = has_user(group, own_user_id);
  view.clickable = may_react;
  // A reacted chip overrides all three colours and leaves hover_border empty; any other chip keeps
  // the struct's default colours.
  if (view.reacted) {
    view.background = PaletteSlot::accent_tint;
    view.border = PaletteSlot::accent;
    view.text_color = PaletteSlot::text;
  } else {
    view.hover_border = PaletteSlot::text_dim;
  }
  return view;
}

// Returns one entry per picker emoji even when there are no groups; groups of other emoji have no
// effect. The heart, at index 2, gets "ep-7-2" in row 7.
std::vector<QuickReactionView> quick_reaction_views(std::span<const core::ReactionGroup> groups,
                                                    std::string_view own_user_id,
                                                    std::size_t row_index) {
  std::vector<QuickReactionView> views;
  views.reserve(QUICK_REACTIONS.size());
  for (std::size_t i = 0; i < QUICK_REACTIONS.size(); ++i) {
    const std::string_view emoji = QUICK_REACTIONS[i];
    const bool reacted = std::any_of(groups.begin(), groups.end(), [&](const auto& group) {
      // The emoji are compared byte for byte, so a group stored with the bare U+2764 does not mark
      // the picker's heart.
      return group.emoji == emoji && has_user(group, own_user_id);
    });
    // The emoji view points into the constant table, so it stays valid after the groups are gone.
    views.push_back(QuickReactionView{element_id("ep", row_index, i), emoji, reacted});
  }
  return views;
}

}  // namespace korvel::desktop::views::chat
