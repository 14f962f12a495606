#pragma once

// Applying the engine's events to the app's copy of each server: connection state,
// snapshot, timelines, pinned lists, presence, typing, calls, unread counts and the app's
// own mention counters; a session error signs the server out, a server error becomes a
// notice and a notification event a desktop notification.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/engine.hpp"
#include "core/model/message.hpp"
#include "core/model/records.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// `window_active`: whether the main window is the focused one right now.
void apply_engine_event(KorvelApp& app, core::EngineEvent event, bool window_active);

// The username of the snapshot's own member, when there is a snapshot and such a member.
std::optional<std::string> own_member_name(const ServerEntry& entry);

enum class MuteAnswer : std::uint8_t { Muted, NotMuted, Open };

// A decided answer stays; an open one is decided by the first conversation of that channel
// id (muted exactly when its level is "muted"), and stays open when there is none.
MuteAnswer is_channel_muted(MuteAnswer so_far, const std::vector<core::DmChannel>& dms,
                            std::string_view channel_id);

// Replaces the first message with the same id, or appends the message.
void upsert_message(std::vector<core::Message>& messages, core::Message message);

struct NotificationContent {
  std::string title;
  std::string body;

  bool operator==(const NotificationContent&) const = default;
};

// "DM from {}", "{} mentioned you in #{}" or "{} in #{}"; the content when it is not blank,
// else "Sent {} attachment(s)" when there are attachments, else the blank content.
NotificationContent notification_content(const core::engine_event::Notification& event);

}  // namespace korvel::desktop::app
