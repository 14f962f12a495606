#pragma once

// Channel selection and timelines: opening a channel or conversation, choosing one without
// user input, putting cached messages in place, merging fetched pages, the older-page and
// present buttons, jumps to a message with their highlight, collapsed sidebar sections,
// notification levels and closing a conversation.

#include <chrono>
#include <cstdint>
#include <string_view>

#include "core/model/message.hpp"
#include "desktop/app/app_event.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// The number of messages of a page request and of a cache read.
inline constexpr std::uint32_t kPageSize = 50;

// How long a jumped-to message stays highlighted.
inline constexpr std::chrono::seconds kHighlightDuration{3};

// Opens a channel or conversation of the active server: clears its mention count and
// unread count, remembers it in the settings, clears the per-channel composing state,
// loads its messages, marks it read, follows it with the pinned list when that is shown,
// asks for its media, a scroll to the bottom and the composer's focus. Re-renders.
void select_channel(KorvelApp& app, std::string_view channel_id);

// Keeps the entry's selected channel when the snapshot still has it, else opens the
// remembered one, else the first channel, else the first conversation, else none. Writes no
// settings and changes nothing of the composing state. No re-render of its own.
void restore_last_channel(KorvelApp& app, std::string_view server_id);

// Tells the engine which channel is viewed (active server only), puts the cached messages
// into an empty timeline and, while no page is loaded or loading and the server is
// Connected, starts the request for the newest page. A timeline that already holds
// messages keeps them and the cache is not read. No re-render of its own.
void load_cached_messages(KorvelApp& app, std::string_view server_id, std::string_view channel_id);

// Merges a fetched page into the timeline of the page's channel. An Older page puts its
// messages not yet held before the held ones. A Latest or Around page replaces the held
// messages; when it reaches the present (not detached), held messages newer than the
// page's newest that the page lacks (they arrived while the reply was on its way) follow it.
void merge_messages_page(ServerEntry& entry, core::MessagePage page, MessagePageKind kind);

// Shows a message: highlighted and scrolled to when the selected channel holds it, else
// selects its channel (without remembering it) and fetches the page around it. Moving to
// another channel drops the reply target, which names a message of the old one. Re-renders.
void jump_to_message(KorvelApp& app, std::string_view channel_id, std::string_view message_id);

// The Reports tab's "Jump": closes the server settings, then jumps to the reported message.
void jump_to_reported_message_action(KorvelApp& app, std::string_view channel_id,
                                     std::string_view message_id);

// Highlights the message for three seconds; the tick ends the highlight. No re-render.
void highlight_message(KorvelApp& app, std::string_view message_id);

// "Jump to Present": fetches the newest page of the selected channel. Re-renders.
void jump_to_present_action(KorvelApp& app);

// "Load Older Messages": fetches the page before the oldest held message, unless a page is
// loading, the server has no older ones or nothing is held. Re-renders.
void load_older_messages_action(KorvelApp& app);

// Collapses or expands a sidebar section and saves the settings. Re-renders.
void toggle_category_collapsed(KorvelApp& app, std::string_view collapse_key);

// Sets a channel's notification level ("all", "mentions" or "muted") on the server, and
// locally once the engine took it; a refusal becomes an Error notice. Closes the channel
// menu. Re-renders (not without an active server).
void set_notification_level_action(KorvelApp& app, std::string_view channel_id,
                                   std::string_view level);

// Closes a direct-message conversation; it leaves the list with the next snapshot.
// Re-renders.
void close_dm_action(KorvelApp& app, std::string_view channel_id);

// Marks the channel read up to the message; the outcome is ignored.
void app_mark_channel_read(EnginePort& engine, std::string_view server_id,
                           std::string_view channel_id, std::string_view message_id);

// Closes the channel menu and the reaction picker and drops the reply target, the message
// being edited and the composer attachments: what belongs to one channel of one server.
void clear_channel_composing_state(KorvelApp& app);

}  // namespace korvel::desktop::app
