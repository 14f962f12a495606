// Applying the engine's events to the app state.
#include "desktop/app/engine_events.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/engine/channel_view.hpp"
#include "desktop/app/channels.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/media.hpp"
#include "desktop/app/notices.hpp"
#include "desktop/app/text_helpers.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::app {
namespace {

namespace ev = core::engine_event;

// Erases every message with this id, not just the first, and does nothing when there is none, so
// callers need not check. `id` must not view a string inside `messages`, because erasing shifts
// the elements it would point into.
void remove_by_id(std::vector<core::Message>& messages, std::string_view id) {
  std::erase_if(messages, [&](const core::Message& m) { return m.id == id; });
}

// Searches the server's channels first and the direct conversations only when no channel has the
// id. An id found in neither leaves the answer Open, which counts as not muted here.
bool channel_muted(const core::ServerSnapshot& snapshot, std::string_view channel_id) {
  for (const auto& channel : snapshot.channels) {
    if (channel.id == channel_id) return channel.notification_level == core::kNotifyMuted;
  }
  return is_channel_muted(MuteAnswer::Open, snapshot.dms, channel_id) == MuteAnswer::Muted;
}

// The mention rule: the counter goes up only for a message not in view, from someone else
// who is not blocked, in a channel that is not muted, that mentions the user.
bool raises_mention_count(const ServerEntry& entry, const core::Message& message, bool in_view) {
  // Without a snapshot there is no own user id, block list or member name to test against, so
  // nothing is counted.
  if (!entry.snapshot || in_view) return false;
  const auto& snapshot = *entry.snapshot;
  if (message.author_id == snapshot.your_user_id) return false;
  if (std::ranges::find(snapshot.blocked_user_ids, message.author_id) !=
      snapshot.blocked_user_ids.end()) {
    return false;
  }
  if (channel_muted(snapshot, message.channel_id)) return false;
  // A member list that lacks the user gives no name, and then no message counts as a mention.
  const auto name = own_member_name(entry);
  return name && mentions_me(message.content, *name);
}

void set_presence(core::Member& member, const ev::PresenceChanged& event) {
  member.status = event.status;
  member.status_text = event.status_text;
}

// The change each variant makes to the server's entry.
struct EntryChange {
  // Being a reference, the entry can be changed by the const call operators below. It must outlive
  // the visitor.
  ServerEntry& entry;
  // Read only for a created message; apply_engine_event works it out before the visit.
  bool in_view;

  void operator()(ev::ConnectionStateChanged& e) const {
    entry.connection_state = e.state;
    // The snapshot holds its own copy of the state, which would disagree with the entry's if only
    // one were set.
    if (entry.snapshot) entry.snapshot->connection_state = e.state;
  }
  void operator()(ev::SnapshotUpdated& e) const {
    // The event's snapshot is shared and immutable; the entry keeps a copy it can change.
    const core::ServerSnapshot& snapshot = e.snapshot;
    entry.connection_state = snapshot.connection_state;
    entry.saved.name = snapshot.server_name;
    entry.saved.icon_url = snapshot.icon_url;
    entry.saved.banner_url = snapshot.banner_url;
    // Replaces the whole snapshot, so in-place changes by the presence, call and unread handlers
    // survive only if the new one has them too. Timelines, pinned lists, typing and mention counts
    // lie outside it and stay.
    entry.snapshot = snapshot;
  }
  void operator()(ev::MessageCreated& e) const {
    // operator[] starts a timeline for a channel that has none yet.
    auto& timeline = entry.timelines[e.message.channel_id];
    // This answer and the copied channel id must be taken before the message is moved into the
    // timeline, since both are needed afterwards.
    const bool raise = raises_mention_count(entry, e.message, in_view);
    const std::string channel_id = e.message.channel_id;
    // A detached timeline takes no new message, though the mention counter below still applies.
    // Elsewhere the upsert makes a repeated event replace the held message instead of adding it
    // twice.
    if (!timeline.detached) upsert_message(timeline.messages, std::move(e.message));
    if (raise) {
      auto& count = entry.mention_counts[channel_id];
      // Stops at the largest value, since one more step would wrap the unsigned counter to 0 and
      // lose the mentions.
      if (count < std::numeric_limits<std::uint32_t>::max()) ++count;
    }
  }
  // An update changes a timeline only where the message is already held and never adds it there,
  // while a pinned list can gain or lose the message.
  void operator()(ev::MessageUpdated& e) const {
    const std::string& channel_id = e.message.channel_id;
    if (const auto timeline = entry.timelines.find(channel_id); timeline != entry.timelines.end()) {
      for (auto& held : timeline->second.messages) {
        if (held.id == e.message.id) {
          // Copied, not moved, because the pinned list below still needs the message.
          held = e.message;
          break;
        }
      }
    }
    if (const auto pinned = entry.pinned.find(channel_id); pinned != entry.pinned.end()) {
      // The flag decides membership: a pinned message is added or refreshed, an unpinned one
      // removed. A channel without a pinned list in the entry gets none here.
      if (e.message.pinned) {
        upsert_message(pinned->second, std::move(e.message));
      } else {
        remove_by_id(pinned->second, e.message.id);
      }
    }
  }
  void operator()(ev::MessageDeleted& e) const {
    if (e.channel_id) {
      if (const auto t = entry.timelines.find(*e.channel_id); t != entry.timelines.end()) {
        remove_by_id(t->second.messages, e.message_id);
      }
      if (const auto p = entry.pinned.find(*e.channel_id); p != entry.pinned.end()) {
        remove_by_id(p->second, e.message_id);
      }
      return;
    }
    // Without a channel id the message could be anywhere, so every timeline and pinned list is
    // searched.
    for (auto& [id, timeline] : entry.timelines) remove_by_id(timeline.messages, e.message_id);
    for (auto& [id, list] : entry.pinned) remove_by_id(list, e.message_id);
  }
  // Changes nothing in the entry, but std::visit needs an overload for each alternative of the
  // variant.
  void operator()(ev::ChannelListChanged&) const {}
  void operator()(ev::PresenceChanged& e) const {
    if (!entry.snapshot) return;
    auto& snapshot = *entry.snapshot;
    for (auto& member : snapshot.members) {
      if (member.user_id == e.user_id) {
        set_presence(member, e);
        break;
      }
    }
    // One user can take part in several conversations, each with its own record. The break leaves
    // only the participant loop, so the remaining conversations are still updated.
    for (auto& dm : snapshot.dms) {
      for (auto& participant : dm.participants) {
        if (participant.user_id == e.user_id) {
          set_presence(participant, e);
          break;
        }
      }
    }
  }
  void operator()(ev::TypingChanged& e) const {
    // An empty list removes the key, so this handler never leaves a channel in the map with nobody
    // typing.
    if (e.typing.empty()) {
      entry.typing.erase(e.channel_id);
    } else {
      entry.typing[e.channel_id] = std::move(e.typing);
    }
  }
  void operator()(ev::CallStateChanged& e) const {
    if (!entry.snapshot) return;
    auto& calls = entry.snapshot->calls;
    // A call without participants is removed rather than stored empty. Any other replaces the call
    // of its channel or is appended, which keeps one call per channel.
    if (e.call.participants.empty()) {
      std::erase_if(calls,
                    [&](const core::CallState& c) { return c.channel_id == e.call.channel_id; });
      return;
    }
    for (auto& call : calls) {
      if (call.channel_id == e.call.channel_id) {
        call = std::move(e.call);
        return;
      }
    }
    calls.push_back(std::move(e.call));
  }
  // Clears the token held in memory; apply_engine_event removes the stored one, and does so even
  // for a server without an entry.
  void operator()(ev::SessionError& e) const {
    entry.token.reset();
    entry.connection_state = core::ConnectionState::Disconnected;
    entry.status_text = e.message;
  }
  void operator()(ev::ServerError&) const {}
  void operator()(ev::UnreadChanged& e) const {
    if (entry.snapshot) {
      for (auto& channel : entry.snapshot->channels) {
        if (channel.id == e.channel_id) {
          channel.unread_count = e.unread_count;
          break;
        }
      }
      for (auto& dm : entry.snapshot->dms) {
        if (dm.channel_id == e.channel_id) {
          dm.unread_count = e.unread_count;
          break;
        }
      }
    }
    // Outside the snapshot check, so an unread count of zero clears the mentions even before a
    // snapshot has arrived.
    if (e.unread_count == 0) entry.mention_counts.erase(e.channel_id);
  }
  void operator()(ev::Notification&) const {}
};

void show_notification(KorvelApp& app, const ev::Notification& event, bool window_active) {
  // A focused window suppresses the notification whichever channel it shows.
  if (!app.settings.notifications_enabled || window_active) return;
  const auto content = notification_content(event);
  app.ports.notifier->notify(content.title, content.body);
}

}  // namespace

std::optional<std::string> own_member_name(const ServerEntry& entry) {
  if (!entry.snapshot) return std::nullopt;
  for (const auto& member : entry.snapshot->members) {
    if (member.user_id == entry.snapshot->your_user_id) return member.username;
  }
  return std::nullopt;
}

MuteAnswer is_channel_muted(MuteAnswer so_far, const std::vector<core::DmChannel>& dms,
                            std::string_view channel_id) {
  if (so_far != MuteAnswer::Open) return so_far;
  for (const auto& dm : dms) {
    if (dm.channel_id == channel_id) {
      return dm.notification_level == core::kNotifyMuted ? MuteAnswer::Muted : MuteAnswer::NotMuted;
    }
  }
  return MuteAnswer::Open;
}

void upsert_message(std::vector<core::Message>& messages, core::Message message) {
  for (auto& held : messages) {
    if (held.id == message.id) {
      // The replaced message keeps its position; nothing here sorts the list.
      held = std::move(message);
      return;
    }
  }
  messages.push_back(std::move(message));
}

NotificationContent notification_content(const ev::Notification& event) {
  const auto& message = event.message;
  NotificationContent content;
  // Tested first, so a direct message that also mentions the user is still titled as a DM.
  if (event.is_dm) {
    content.title = fmt::format("DM from {}", message.author_name);
  } else if (event.mentioned) {
    content.title = fmt::format("{} mentioned you in #{}", message.author_name, event.title);
  } else {
    content.title = fmt::format("{} in #{}", message.author_name, event.title);
  }
  // Content of two spaces with 2 attachments gives "Sent 2 attachment(s)"; with no attachments the
  // two spaces stay as the body.
  if (!proto::trim_white_space(message.content).empty() || message.attachments.empty()) {
    content.body = message.content;
  } else {
    content.body = fmt::format("Sent {} attachment(s)", message.attachments.size());
  }
  return content;
}

void apply_engine_event(KorvelApp& app, core::EngineEvent event, bool window_active) {
  const std::string server_id = event.server_id();
  const bool active = is_active_server(app, server_id);

  if (std::holds_alternative<ev::SessionError>(event.value)) {
    // A failed removal is ignored, and the entry is still signed out below.
    static_cast<void>(app.ports.tokens->remove(server_id));
  } else if (const auto* error = std::get_if<ev::ServerError>(&event.value)) {
    set_status_notice(app, error->message, NoticeKind::Error);
  } else if (const auto* notification = std::get_if<ev::Notification>(&event.value)) {
    show_notification(app, *notification, window_active);
  }

  ServerEntry* entry = find_server_entry(app.servers, server_id);
  bool in_view = false;
  std::optional<std::pair<std::string, std::string>> viewed_message;  // channel id, message id
  // Must come before the visit, which moves the created message away; the two ids needed for
  // marking it read are copied here.
  if (const auto* created = std::get_if<ev::MessageCreated>(&event.value)) {
    in_view = active && entry != nullptr && entry->selected_channel_id &&
              *entry->selected_channel_id == created->message.channel_id;
    if (in_view) viewed_message.emplace(created->message.channel_id, created->message.id);
  }

  if (entry != nullptr) std::visit(EntryChange{*entry, in_view}, event.value);

  if (std::holds_alternative<ev::SnapshotUpdated>(event.value)) {
    // Runs after the visit, when the entry already holds the new snapshot.
    restore_last_channel(app, server_id);
    if (active) request_visible_media(app);
  }

  // A message arriving in the selected channel of the active server is reported as read at once,
  // up to its own id. A failure to report it is ignored.
  if (viewed_message) {
    app.scroll_to_bottom_pending = true;
    static_cast<void>(app.ports.engine->mark_channel_read(server_id, viewed_message->first,
                                                          viewed_message->second));
    request_visible_media(app);
  }
}

}  // namespace korvel::desktop::app
