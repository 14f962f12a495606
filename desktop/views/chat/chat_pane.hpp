#pragma once

// What the chat pane shows for the active server's selected channel: its state, the header
// with its call button and panel toggles, the older-messages banner, the load-older button,
// the welcome block, the timeline rows, the typing line and the composer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/engine.hpp"
#include "core/model/message.hpp"
#include "core/model/snapshot.hpp"
#include "desktop/views/chat/attachments.hpp"
#include "desktop/views/chat/composer.hpp"
#include "desktop/views/chat/display.hpp"
#include "desktop/views/chat/message_row.hpp"
#include "desktop/views/chat/timeline.hpp"

namespace korvel::desktop::views::chat {

// The selected channel's ChannelTimeline.
struct TimelineState {
  std::span<const core::Message> messages;  // oldest first
  bool has_more = false;
  bool detached = false;
  bool loading_older = false;
};

// What the root view's channel_title gives for the selected channel.
struct ChannelTitle {
  std::string title;
  bool is_dm = false;
};

// The root view state the pane reads, taken from KorvelApp and the active ServerEntry.
struct ChatPaneInput {
  // The active entry's snapshot; null when no server is active, its id matches no entry,
  // or the entry has no snapshot yet.
  const core::ServerSnapshot* snapshot = nullptr;
  std::string_view server_id;      // the entry's saved id
  std::string_view session_token;  // empty when the entry has none
  std::optional<std::string_view> selected_channel_id;
  std::optional<ChannelTitle> channel_title;  // none when channel_title finds nothing
  std::optional<TimelineState> timeline;      // none when the channel has no timeline
  std::span<const core::TypingEntry> typing;  // the channel's typing list, empty when none
  bool show_member_sidebar = false;
  std::uint8_t right_panel_mode = 0;  // 0 members, 1 search, 2 pinned messages
  std::optional<std::string_view> highlighted_message;
  std::optional<std::string_view> editing_message_id;
  std::optional<std::string_view> reaction_picker_for;
  MediaLookup loaded_media;
  ComposerState composer;
  LocalClock clock = system_local_clock();  // tests inject their own
};

enum class PaneState : std::uint8_t {
  Empty = 0,      // no active snapshot: an empty pane
  NoChannel = 1,  // "Select a channel to start chatting"
  Channel = 2,    // the header, timeline, typing line and composer
};

inline constexpr std::string_view kSelectChannelText = "Select a channel to start chatting";
inline constexpr std::string_view kWelcomeHint =
    "Send a message below to get the conversation started.";
inline constexpr std::string_view kOlderBannerText = "Viewing older messages";
inline constexpr std::string_view kJumpToPresentLabel = "Jump to Present";

struct HeaderView {
  std::string title;  // "channel" when the selected id names nothing
  bool is_dm = false;
  std::string_view icon;             // "icons/message-circle.svg" or "icons/hash.svg"
  std::optional<std::string> topic;  // with its separator; never for a direct message
  std::string call_label;            // "Call", or "Call ({})" during a live call
  bool call_live = false;            // success background while a call has participants
  bool pins_on = false;              // the toggles look active only while the panel shows
  bool search_on = false;
  bool members_on = false;
};

struct ChatPaneView {
  PaneState state = PaneState::Empty;
  HeaderView header;
  bool may_send = false;
  bool may_attach = false;
  bool may_react = false;
  bool may_manage = false;
  bool banner_visible = false;  // while the timeline is detached
  bool load_older_visible = false;
  std::string_view load_older_label;  // "Load Older Messages" or "Loading older messages..."
  bool welcome_visible = false;
  std::string welcome_title;  // "Conversation with {}" or "Welcome to #{}"
  std::vector<TimelineRow> rows;
  std::optional<std::string> typing_text;  // the typing row keeps its height without one
  ComposerView composer;
  // Shared by every row; `row_context` points at it, so the view must stay where it is
  // while rows are built.
  RowFrame row_frame;

  RowContext row_context(const TimelineRow& row) const {
    return RowContext{&row_frame, row.message, row.replied_to, row.continuation, row.row_index};
  }
};

// Permission tests pass with administrator or the named flag.
struct ChannelPermissions {
  bool may_send = false;
  bool may_attach = false;
  bool may_react = false;
  bool may_manage = false;
};
ChannelPermissions channel_permissions(const core::RolePermissions& permissions);

ChatPaneView chat_pane_view(ChatPaneInput input);

}  // namespace korvel::desktop::views::chat
