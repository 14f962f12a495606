// The message row view: header or hover time, reply quote, body, attachments, reactions,
// picker and hover actions of one message.

#include "desktop/views/chat/message_row.hpp"

#include <algorithm>

#include "desktop/views/chat/markdown.hpp"
#include "desktop/views/root/element_ids.hpp"

namespace korvel::desktop::views::chat {

namespace {

// Turns one message and the values shared by its frame into a plain MessageRowView for drawing.
// message_row_view first compares the message with the frame's user, highlight, edit and picker
// state, and the later steps branch on those flags. It then fills either the hover time or the
// avatar and header, and either the editor ids or the parsed body. row_actions and
// author_name_color hold the permission and role rules. Element ids are built from the row index,
// so they name a position in the timeline, not a message.
constexpr std::size_t kReplyQuoteCharacters = 72;

// A colour no parse gives (every parsed component lies in 0..1): tells a fallback apart.
constexpr Hsla kNoColor{-1, -1, -1, -1};

// An unset state matches no row, not even one whose message id is empty.
bool holds(const std::optional<std::string_view>& state, std::string_view id) {
  return state && *state == id;
}

}  // namespace

// The order of the `add` calls is the order of the bar. With no permissions, an own message gets
// reply, edit, copy and delete, and another's gets reply, copy and report.
std::vector<RowActionView> row_actions(bool own, bool may_react, bool may_manage, bool pinned,
                                       std::size_t row_index) {
  std::vector<RowActionView> actions;
  // `prefix` is stored as a view in the result as well as being built into the id, so pass string
  // literals here, not temporary strings.
  const auto add = [&](RowAction action, std::string_view prefix, std::string_view icon,
                       PaletteSlot color) {
    actions.push_back(RowActionView{action, prefix, element_id(prefix, row_index), icon, color});
  };
  add(RowAction::Reply, "act-reply", "icons/reply.svg", PaletteSlot::text_muted);
  if (may_react) add(RowAction::React, "act-react", "icons/sparkles.svg", PaletteSlot::text_muted);
  if (own) add(RowAction::Edit, "act-edit", "icons/pencil.svg", PaletteSlot::text_muted);
  if (may_manage) {
    add(RowAction::Pin, "act-pin", pinned ? "icons/pin-off.svg" : "icons/pin.svg",
        pinned ? PaletteSlot::warning : PaletteSlot::text_muted);
  }
  add(RowAction::Copy, "act-copy", "icons/copy.svg", PaletteSlot::text_muted);
  if (!own) add(RowAction::Report, "act-report", "icons/flag.svg", PaletteSlot::text_muted);
  // A manager looking at another's message gets both report and delete.
  if (own || may_manage) add(RowAction::Delete, "act-del", "icons/trash.svg", PaletteSlot::danger);
  return actions;
}

std::optional<Hsla> author_name_color(const core::Member* author,
                                      std::span<const core::Role> roles) {
  if (author == nullptr) return std::nullopt;
  const core::Role* best = nullptr;
  for (const core::Role& role : roles) {
    if (!role_has_visible_color(author->role_ids, role)) continue;
    // `>=` lets a later role win a tie: with positions 2, 5 and 5 the third role is chosen.
    if (best == nullptr || role.position >= best->position) best = &role;
  }
  if (best == nullptr) return std::nullopt;
  const Hsla color = parse_color_hsla(best->color, kNoColor);
  // A chosen role whose colour does not parse ends the search with no colour; roles of lower
  // position are not tried instead.
  if (color == kNoColor) return std::nullopt;
  return color;
}

MessageRowView message_row_view(const RowContext& context) {
  // The frame and message pointers must be set; only `replied_to` may be null.
  const RowFrame& frame = *context.frame;
  const core::Message& message = *context.message;
  const std::size_t row = context.row_index;

  MessageRowView view;
  view.id = element_id("msg-row", row);
  view.hover_group = element_id("msg-grp", row);
  view.continuation = context.continuation;
  view.own = message.author_id == frame.own_user_id;
  view.highlighted = holds(frame.highlighted_message, message.id);
  view.editing = holds(frame.editing_message_id, message.id);
  view.picker_open = holds(frame.reaction_picker_for, message.id);

  if (message.reply_to_id) {
    ReplyQuoteView quote;
    quote.id = element_id("reply-quote", row);
    // The jump ids are filled whether or not the target is loaded, so a placeholder quote can
    // still lead to it.
    quote.jump_channel_id = message.channel_id;
    quote.jump_message_id = *message.reply_to_id;
    if (context.replied_to != nullptr) {
      quote.author_name = context.replied_to->author_name;
      quote.text = first_characters(context.replied_to->content, kReplyQuoteCharacters);
    } else {
      quote.author_name = "original message";
      quote.text = "Click to jump to message";
    }
    view.reply_quote = std::move(quote);
  }

  // A continuation leaves the avatar and header fields at their defaults.
  if (context.continuation) {
    view.hover_time = format_clock_time(message.timestamp, frame.clock);
  } else {
    const auto author = std::find_if(frame.members.begin(), frame.members.end(),
                                     [&](const auto& m) { return m.user_id == message.author_id; });
    // An author missing from the member list still gets a name, initials and avatar colour, which
    // come from the message; only the image and the role colour need the member.
    const core::Member* member = author == frame.members.end() ? nullptr : &*author;
    view.avatar_color = avatar_color(message.author_id);
    // The lookup itself is tested before it is called, because a frame may carry none.
    if (member != nullptr && member->avatar_url && frame.loaded_media) {
      if (const auto loaded = frame.loaded_media(media_key(frame.server_id, *member->avatar_url))) {
        view.avatar_image = std::string(loaded->path);
      }
    }
    view.initials = name_initials(message.author_name);
    view.author_name = message.author_name;
    view.name_color = author_name_color(member, frame.roles);
    view.bot_badge = message.author_is_bot;
    view.time_text = format_message_time(message.timestamp, frame.clock);
    view.pin_mark = message.pinned;
  }

  // While editing, the content is not parsed at all and `body` stays empty.
  if (view.editing) {
    view.save_edit_id = element_id("save-edit", row);
    view.cancel_edit_id = element_id("cancel-edit", row);
  } else {
    view.body =
        body_views(parse_message_blocks(message.content, frame.own_username), message.edited, row);
  }

  view.attachments.reserve(message.attachments.size());
  for (std::size_t i = 0; i < message.attachments.size(); ++i) {
    view.attachments.push_back(
        attachment_view(message.attachments[i], i, row, frame.server_id, frame.loaded_media));
  }
  view.reactions.reserve(message.reactions.size());
  for (std::size_t i = 0; i < message.reactions.size(); ++i) {
    view.reactions.push_back(
        reaction_chip_view(message.reactions[i], i, frame.own_user_id, row, frame.may_react));
  }
  if (view.picker_open) {
    view.quick_reactions = quick_reaction_views(message.reactions, frame.own_user_id, row);
  }
  view.actions = row_actions(view.own, frame.may_react, frame.may_manage, message.pinned, row);
  return view;
}

}  // namespace korvel::desktop::views::chat
