// The chat pane view: state, header, banner, timeline rows, typing line and composer.

#include "desktop/views/chat/chat_pane.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "proto/utf8.hpp"

namespace korvel::desktop::views::chat {

// Builds what the chat pane shows from a server snapshot and the selected channel. chat_pane_view
// returns early without a snapshot or a selection, then fills the header, permissions, rows,
// typing line and composer, and ends with the frame shared by the rows. Later steps read earlier
// results: icon, topic and welcome title depend on header.is_dm, while the composer and the frame
// reuse the flags from channel_permissions, where administrator turns on all four.
ChannelPermissions channel_permissions(const core::RolePermissions& permissions) {
  const bool admin = permissions.administrator;
  return ChannelPermissions{
      admin || permissions.send_messages,
      admin || permissions.attach_files,
      admin || permissions.add_reactions,
      admin || permissions.manage_messages,
  };
}

ChatPaneView chat_pane_view(ChatPaneInput input) {
  ChatPaneView view;
  if (input.snapshot == nullptr) return view;
  if (!input.selected_channel_id) {
    view.state = PaneState::NoChannel;
    return view;
  }
  view.state = PaneState::Channel;
  const core::ServerSnapshot& snapshot = *input.snapshot;
  const std::string_view channel_id = *input.selected_channel_id;

  HeaderView& header = view.header;
  if (input.channel_title) {
    header.title = std::move(input.channel_title->title);
    header.is_dm = input.channel_title->is_dm;
  } else {
    header.title = "channel";
  }
  header.icon = header.is_dm ? "icons/message-circle.svg" : "icons/hash.svg";
  // header.is_dm must be settled before this point. A topic of white space alone counts as none,
  // but one with text is kept untrimmed.
  if (!header.is_dm) {
    const auto channel = std::find_if(snapshot.channels.begin(), snapshot.channels.end(),
                                      [&](const auto& c) { return c.id == channel_id; });
    if (channel != snapshot.channels.end() && channel->topic &&
        !proto::trim_white_space(*channel->topic).empty()) {
      header.topic = *channel->topic;
    }
  }

  const ChannelPermissions permissions = channel_permissions(snapshot.effective_permissions);
  view.may_send = permissions.may_send;
  view.may_attach = permissions.may_attach;
  view.may_react = permissions.may_react;
  view.may_manage = permissions.may_manage;

  std::optional<std::string_view> own_username;
  const auto own = std::find_if(snapshot.members.begin(), snapshot.members.end(),
                                [&](const auto& m) { return m.user_id == snapshot.your_user_id; });
  // Stays unset when the snapshot's member list lacks the current user.
  if (own != snapshot.members.end()) own_username = own->username;

  // A call that is listed but has no participants is skipped, so the button reads "Call"; with
  // three people it reads "Call (3)". The iterator may be the end, so it is read only when
  // call_live is true.
  const auto call = std::find_if(snapshot.calls.begin(), snapshot.calls.end(), [&](const auto& c) {
    return c.channel_id == channel_id && !c.participants.empty();
  });
  header.call_live = call != snapshot.calls.end();
  header.call_label =
      header.call_live ? fmt::format("Call ({})", call->participants.size()) : std::string("Call");

  if (input.show_member_sidebar) {
    header.members_on = input.right_panel_mode == 0;
    header.search_on = input.right_panel_mode == 1;
    header.pins_on = input.right_panel_mode == 2;
  }

  // Without a timeline the default state stands in: no messages, no banner and no load-older
  // button.
  const TimelineState timeline = input.timeline.value_or(TimelineState{});
  view.rows = build_timeline_rows(timeline.messages, snapshot.blocked_user_ids);
  view.banner_visible = timeline.detached;
  view.load_older_visible = timeline.has_more;
  view.load_older_label =
      timeline.loading_older ? "Loading older messages..." : "Load Older Messages";
  // An empty list may be about to fill while older messages load, so the welcome block waits until
  // loading has ended.
  view.welcome_visible = view.rows.empty() && !timeline.loading_older;
  view.welcome_title = header.is_dm ? fmt::format("Conversation with {}", header.title)
                                    : fmt::format("Welcome to #{}", header.title);

  view.typing_text = typing_text(input.typing);
  view.composer = composer_view(input.composer, view.may_send, view.may_attach);

  RowFrame& frame = view.row_frame;
  frame.server_id = input.server_id;
  frame.session_token = input.session_token;
  frame.own_user_id = snapshot.your_user_id;
  frame.own_username = own_username;
  frame.members = snapshot.members;
  frame.roles = snapshot.roles;
  frame.may_react = view.may_react;
  frame.may_manage = view.may_manage;
  frame.highlighted_message = input.highlighted_message;
  frame.editing_message_id = input.editing_message_id;
  frame.reaction_picker_for = input.reaction_picker_for;
  // input is this function's own copy, so the media lookup and the clock can be moved out; code
  // added below must not read them from input.
  frame.loaded_media = std::move(input.loaded_media);
  frame.clock = std::move(input.clock);
  return view;
}

}  // namespace korvel::desktop::views::chat
