#pragma once

// What a message shows below its body: each attachment as an image, an image placeholder or
// a file box; each reaction group as a chip; and the emoji of the quick-reaction picker.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/message.hpp"
#include "desktop/app/media.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views::chat {

// The thirty emoji of the quick-reaction picker, in picker order. The heart is the
// two-code-point form U+2764 U+FE0F, a different emoji from the bare U+2764.
inline constexpr std::array<std::string_view, 30> QUICK_REACTIONS = {
    "\U0001F44D", "\U0001F44E", "\u2764\uFE0F", "\U0001F602", "\U0001F62E", "\U0001F622",
    "\U0001F621", "\U0001F389", "\U0001F525",   "\U0001F440", "\U0001F4AF", "\u2705",
    "\u274C",     "\U0001F64F", "\U0001F4AA",   "\U0001F914", "\U0001F60D", "\U0001F973",
    "\U0001F44F", "\U0001F480", "\U0001F62D",   "\U0001F923", "\U0001F60A", "\U0001FAE1",
    "\U0001F4A9", "\U0001F680", "\u2B50",       "\U0001F3AF", "\U0001F4A1", "\U0001F91D",
};

// One entry of the root view's fetched media: the cached file and its kind byte.
struct LoadedMedia {
  std::string_view path;
  std::uint8_t kind = 0;
};

// Finds a media key in the root view's `loaded_media`; none while the file is not fetched.
using MediaLookup = std::function<std::optional<LoadedMedia>(std::string_view media_key)>;

using app::media_key;

enum class AttachmentLook : std::uint8_t {
  Image = 0,         // a fetched inline image; a click opens the lightbox
  ImageLoading = 1,  // an inline image not fetched yet; a click asks for it
  File = 2,          // any other type; a click fetches the file and opens it
};

struct AttachmentView {
  AttachmentLook look = AttachmentLook::File;
  std::string id;            // "img-att-{row}-{i}", "img-load-{row}-{i}" or "file-att-{row}-{i}"
  std::string filename;      // as sent, drawn as plain text; never names a file on disk
  std::string size_text;     // `format_file_size` of the size
  std::string loading_text;  // ImageLoading: "Loading image: {} ({})"
  std::string url;           // what `request_auth_file` fetches
  std::string media_key;     // "{server id}::{url}", what the lightbox shows
  bool open_when_loaded = false;  // File: true; ImageLoading: false
  std::string image_path;         // Image: the cached file, also handed to the lightbox
  std::uint8_t media_kind = 0;    // Image: the kind byte `loaded_media` holds
};

// Whether an attachment is an image is decided by its content type alone.
AttachmentView attachment_view(const core::Attachment& attachment, std::size_t index,
                               std::size_t row_index, std::string_view server_id,
                               const MediaLookup& loaded_media);

struct ReactionChipView {
  std::string id;  // "rxn-{row}-{i}"
  std::string emoji;
  std::string count_text;  // the group's count as stored, in decimal
  bool reacted = false;    // the current user is among the group's users
  bool clickable = false;  // only while the user may react
  PaletteSlot background = PaletteSlot::control;
  PaletteSlot border = PaletteSlot::border_strong;
  PaletteSlot text_color = PaletteSlot::text_muted;
  std::optional<PaletteSlot> hover_border;  // not reacted: dim text under the pointer
};

ReactionChipView reaction_chip_view(const core::ReactionGroup& group, std::size_t index,
                                    std::string_view own_user_id, std::size_t row_index,
                                    bool may_react);

struct QuickReactionView {
  std::string id;  // "ep-{row}-{i}"
  std::string_view emoji;
  bool reacted = false;  // a group of this exact emoji lists the current user
};

// The thirty picker buttons of one message, in `QUICK_REACTIONS` order.
std::vector<QuickReactionView> quick_reaction_views(std::span<const core::ReactionGroup> groups,
                                                    std::string_view own_user_id,
                                                    std::size_t row_index);

}  // namespace korvel::desktop::views::chat
