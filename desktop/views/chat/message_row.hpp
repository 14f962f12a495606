#pragma once

// What one message row of the timeline shows: reply quote, avatar or hover time, header,
// body or inline editor, attachments, reactions, the quick-reaction picker and the hover
// actions, all decided from plain values and the root view's state.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/message.hpp"
#include "core/model/records.hpp"
#include "desktop/views/chat/attachments.hpp"
#include "desktop/views/chat/body_view.hpp"
#include "desktop/views/chat/display.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views::chat {

// What every row of one frame shares: the server's values and the root view's state. All
// views point into the snapshot and the root view state of the frame.
struct RowFrame {
  std::string_view server_id;
  std::string_view session_token;  // empty when the server has none
  std::string_view own_user_id;    // the snapshot's your_user_id
  std::optional<std::string_view> own_username;
  std::span<const core::Member> members;
  std::span<const core::Role> roles;
  bool may_react = false;
  bool may_manage = false;
  // KorvelApp: highlighted_message, editing_message_id, reaction_picker_for, loaded_media.
  std::optional<std::string_view> highlighted_message;
  std::optional<std::string_view> editing_message_id;
  std::optional<std::string_view> reaction_picker_for;
  MediaLookup loaded_media;
  LocalClock clock;
};

// What the timeline hands to one row.
struct RowContext {
  const RowFrame* frame = nullptr;
  const core::Message* message = nullptr;
  const core::Message* replied_to = nullptr;  // none when not among the loaded messages
  bool continuation = false;
  std::size_t row_index = 0;
};

enum class RowAction : std::uint8_t {
  Reply = 0,   // start_reply_action(message)
  React = 1,   // toggle_reaction_picker(message id)
  Edit = 2,    // start_message_edit(message)
  Pin = 3,     // set_message_pinned(message id, pinned)
  Copy = 4,    // copy_message_text_action(content)
  Report = 5,  // open_report_message(message id, author name)
  Delete = 6,  // confirm_delete_message(message id)
};

struct RowActionView {
  RowAction action = RowAction::Reply;
  std::string_view name;  // the id without its row: "act-reply", "act-react", ...
  std::string id;         // "act-reply-{row}", "act-react-{row}", ...
  std::string_view icon;
  PaletteSlot icon_color = PaletteSlot::text_muted;
};

// The hover actions in bar order: reply; react when allowed; edit on an own message; pin
// when managing; copy; report on another's message; delete on an own message or when
// managing.
std::vector<RowActionView> row_actions(bool own, bool may_react, bool may_manage, bool pinned,
                                       std::size_t row_index);

struct ReplyQuoteView {
  std::string id;               // "reply-quote-{row}"
  std::string author_name;      // or "original message" when the target is not loaded
  std::string text;             // its first 72 characters, or "Click to jump to message"
  std::string jump_channel_id;  // jump_to_message(channel id, replied-to id)
  std::string jump_message_id;
};

struct MessageRowView {
  std::string id;           // "msg-row-{row}"
  std::string hover_group;  // "msg-grp-{row}"
  bool continuation = false;
  bool own = false;
  bool highlighted = false;  // accent-tint background, no hover background
  bool editing = false;      // the inline editor replaces the body
  bool picker_open = false;

  std::optional<ReplyQuoteView> reply_quote;

  // A continuation shows only its time of day, while the pointer is over the row.
  std::string hover_time;

  // Other rows: the avatar and the header.
  Hsla avatar_color;
  std::optional<std::string> avatar_image;  // the cached file, when fetched
  std::string initials;
  std::string author_name;
  std::optional<Hsla> name_color;  // none: the palette's text colour
  bool bot_badge = false;
  std::string time_text;
  bool pin_mark = false;

  std::vector<BodyBlockView> body;  // empty while editing or for a body without blocks
  std::string save_edit_id;         // while editing: "save-edit-{row}"
  std::string cancel_edit_id;       // while editing: "cancel-edit-{row}"

  std::vector<AttachmentView> attachments;
  std::vector<ReactionChipView> reactions;
  std::vector<QuickReactionView> quick_reactions;  // only while the picker is open
  std::vector<RowActionView> actions;
};

// The colour of an author's name: of the author's roles with a visible colour, the one of
// greatest position (the later one in the list on a tie); none without such a role, or when
// its colour does not parse.
std::optional<Hsla> author_name_color(const core::Member* author,
                                      std::span<const core::Role> roles);

MessageRowView message_row_view(const RowContext& context);

}  // namespace korvel::desktop::views::chat
