#include "core/engine/dispatcher.hpp"

#include <fmt/format.h>

#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/engine/channel_view.hpp"
#include "core/engine/mutators.hpp"
#include "core/engine/reply_reading.hpp"
#include "core/engine/requests.hpp"
#include "core/model/convert.hpp"
#include "core/store/clock.hpp"
#include "proto/events.hpp"
#include "proto/mentions.hpp"
#include "proto/ops.hpp"
#include "proto/requests.hpp"

namespace korvel::core {

namespace {

namespace op = proto::op;
namespace ev = engine_event;

// What one envelope produces; the common tail saves, sends and reports it after the row
// has run, with no engine lock held.
struct Dispatch {
  Engine& engine;
  const std::string server_id;
  const std::uint64_t generation;

  std::vector<EngineEvent> events;
  std::vector<proto::Envelope> outgoing;
  std::optional<ServerSnapshot> to_save;

  template <class Event>
  void report(Event event) {
    events.push_back(EngineEvent{std::move(event)});
  }

  void queue(proto::ProtoResult<proto::Envelope> envelope) {
    if (envelope) outgoing.push_back(std::move(*envelope));
  }

  // A mutator's copy: reported in SnapshotUpdated (after ChannelListChanged when the
  // channel list is affected) and saved. No copy (no session of this generation, or no
  // snapshot yet) reports and saves nothing.
  void publish(SnapshotCopy copy, bool channel_list) {
    if (!copy) return;
    if (channel_list) report(ev::ChannelListChanged{server_id});
    to_save = clone_server_snapshot(*copy);
    report(ev::SnapshotUpdated{server_id, std::move(*copy)});
  }
};

using Row = void (*)(Dispatch&, const proto::Envelope&);

// --- rows that go through a snapshot mutator ---------------------------------------------

void on_server_update(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_server_update_payload(envelope);
  if (!payload) return;
  (void)d.engine.storage.update_server_banner(d.server_id, payload->banner_url);
  d.publish(
      apply_server_banner(d.engine, d.server_id, d.generation, std::move(payload->banner_url)),
      false);
}

void on_blocked_users(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_blocked_users_payload(envelope);
  if (!payload) return;
  d.publish(apply_blocked_users(d.engine, d.server_id, d.generation,
                                std::move(payload->blocked_user_ids)),
            false);
}

void on_channel_create(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_channel_payload(envelope);
  if (!payload) return;
  Channel channel = channel_from_wire(std::move(*payload));
  // Subscribed to even before the first server state: the server sends the channel's
  // messages only to subscribers.
  d.queue(proto::build_subscribe_envelope(channel.id));
  d.publish(apply_channel_created(d.engine, d.server_id, d.generation, std::move(channel)), true);
}

void on_channel_update(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_channel_payload(envelope);
  if (!payload) return;
  d.publish(apply_channel_updated(d.engine, d.server_id, d.generation,
                                  channel_from_wire(std::move(*payload))),
            true);
}

void on_channel_delete(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_channel_delete(envelope);
  if (!payload) return;
  (void)d.engine.storage.delete_channel_messages(d.server_id, payload->channel_id);
  d.publish(apply_channel_deleted(d.engine, d.server_id, d.generation, payload->channel_id), true);
}

void on_category_upsert(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_category_payload(envelope);
  if (!payload) return;
  d.publish(apply_category_upsert(d.engine, d.server_id, d.generation,
                                  category_from_wire(std::move(*payload))),
            true);
}

void on_category_delete(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_category_delete(envelope);
  if (!payload) return;
  d.publish(apply_category_deleted(d.engine, d.server_id, d.generation, payload->category_id),
            true);
}

void on_dm_created(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_dm_created_payload(envelope);
  if (!payload) return;
  d.publish(apply_dm_created(d.engine, d.server_id, d.generation,
                             dm_channel_from_created(std::move(*payload))),
            true);
}

void on_member_upsert(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_member_payload(envelope);
  if (!payload) return;
  d.publish(apply_member_upsert(d.engine, d.server_id, d.generation,
                                member_from_wire(std::move(*payload))),
            false);
}

void on_member_leave(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_member_leave_payload(envelope);
  if (!payload) return;
  d.publish(apply_member_removed(d.engine, d.server_id, d.generation, payload->user_id), false);
}

void on_user_banned(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_user_banned_payload(envelope);
  if (!payload) return;
  d.publish(apply_member_removed(d.engine, d.server_id, d.generation, payload->user_id), false);
}

void on_user_kicked(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_user_kicked_payload(envelope);
  if (!payload) return;
  d.publish(apply_member_offline(d.engine, d.server_id, d.generation, payload->user_id), false);
}

void on_member_role_update(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_member_role_update_payload(envelope);
  if (!payload) return;
  d.publish(apply_member_roles(d.engine, d.server_id, d.generation, payload->user_id,
                               std::move(payload->role_ids)),
            false);
}

void on_role_upsert(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_role_payload(envelope);
  if (!payload) return;
  d.publish(
      apply_role_upsert(d.engine, d.server_id, d.generation, role_from_wire(std::move(*payload))),
      false);
}

void on_role_delete(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_role_delete(envelope);
  if (!payload) return;
  d.publish(apply_role_deleted(d.engine, d.server_id, d.generation, payload->role_id), false);
}

// Presence and calls are reported even before the first server state; only a copy is saved.
void on_presence_update(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_presence_update_payload(envelope);
  if (!payload) return;
  d.to_save = apply_presence(d.engine, d.server_id, d.generation, payload->user_id, payload->status,
                             payload->status_text);
  d.report(ev::PresenceChanged{d.server_id, std::move(payload->user_id), payload->status,
                               std::move(payload->status_text)});
}

void on_call_state(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_call_state_payload(envelope);
  if (!payload) return;
  CallState call = call_state_from_wire(std::move(*payload));
  d.to_save = apply_call_state(d.engine, d.server_id, d.generation, call);
  d.report(ev::CallStateChanged{d.server_id, std::move(call)});
}

// --- the whole server state ----------------------------------------------------------------

void on_server_state(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_server_state_payload(envelope);
  if (!payload) {
    // Without a readable state the server shows nothing; say why instead of staying silent.
    d.report(ev::ServerError{d.server_id, "INVALID_SERVER_STATE",
                             fmt::format("Could not read the server state: {}",
                                         proto_error_to_core(payload.error()).message())});
    return;
  }
  std::vector<std::string> channel_ids;
  channel_ids.reserve(payload->channels.size());
  for (const auto& channel : payload->channels) channel_ids.push_back(channel.id);

  // An absent icon or banner clears the stored one; the name is always sent.
  (void)d.engine.storage.update_saved_server_info(d.server_id, payload->server_name,
                                                  payload->icon_url, payload->banner_url);

  ServerSnapshot snapshot =
      snapshot_from_server_state(d.server_id, std::move(*payload), ConnectionState::Connected);

  bool applied = false;
  {
    std::unique_lock lock(d.engine.sessions.lock);
    const auto it = d.engine.sessions.map.find(d.server_id);
    if (it != d.engine.sessions.map.end() && it->second.generation == d.generation) {
      it->second.snapshot = clone_server_snapshot(snapshot);
      it->second.typing.clear();
      applied = true;
    }
  }

  for (const auto& id : channel_ids) d.queue(proto::build_subscribe_envelope(id));

  // A session replaced or disconnected meanwhile must not overwrite the newer state, in
  // memory or in the store.
  if (!applied) return;
  d.to_save = clone_server_snapshot(snapshot);
  d.report(ev::SnapshotUpdated{d.server_id, std::move(snapshot)});
}

// --- typing ----------------------------------------------------------------------------------

void on_typing_start(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_typing_payload(envelope);
  if (!payload) return;
  const std::int64_t now = now_unix_ms();

  std::vector<TypingEntry> typing;
  {
    std::unique_lock lock(d.engine.sessions.lock);
    const auto it = d.engine.sessions.map.find(d.server_id);
    if (it == d.engine.sessions.map.end() || it->second.generation != d.generation) return;
    ServerSession& session = it->second;
    if (payload->user_id.empty()) return;
    if (session.snapshot && payload->user_id == session.snapshot->your_user_id) return;

    std::string display_name = payload->user_id;
    if (session.snapshot) {
      if (const Member* member = find_member_by_id(session.snapshot->members, payload->user_id)) {
        display_name = member->display_name;
      }
    }
    auto& list = session.typing[payload->channel_id];
    prune_typing_expired(list, now, payload->user_id);
    list.push_back(
        TypingEntry{std::move(payload->user_id), std::move(display_name), now + kTypingLifetimeMs});
    typing = list;
  }
  d.report(ev::TypingChanged{d.server_id, std::move(payload->channel_id), std::move(typing)});
}

void on_typing_stop(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_typing_payload(envelope);
  if (!payload) return;
  const std::int64_t now = now_unix_ms();

  std::vector<TypingEntry> typing;
  {
    std::unique_lock lock(d.engine.sessions.lock);
    const auto it = d.engine.sessions.map.find(d.server_id);
    if (it == d.engine.sessions.map.end() || it->second.generation != d.generation) return;
    const auto list = it->second.typing.find(payload->channel_id);
    if (list == it->second.typing.end()) return;
    prune_typing_expired(list->second, now, payload->user_id);
    typing = list->second;
  }
  d.report(ev::TypingChanged{d.server_id, std::move(payload->channel_id), std::move(typing)});
}

// --- messages --------------------------------------------------------------------------------

std::uint32_t raised(std::uint32_t count) {
  return count == std::numeric_limits<std::uint32_t>::max() ? count : count + 1;
}

bool mentions_user(const ServerSnapshot& snapshot, const Message& message) {
  const proto::MentionScan scan = proto::parse_mentions(message.content);
  if (scan.everyone || scan.here) return true;
  const Member* self = find_member_by_id(snapshot.members, snapshot.your_user_id);
  // Folded as the desktop's highlight folds, so that a notification and a highlight agree.
  return self != nullptr && !self->username.empty() && proto::mentions_name(scan, self->username);
}

void on_message_create(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_message_payload(envelope);
  if (!payload) return;
  Message message = message_from_wire(std::move(*payload));
  (void)d.engine.storage.upsert_cached_message(d.server_id, message);

  std::optional<std::vector<TypingEntry>> typing;
  std::optional<ev::UnreadChanged> unread;
  std::optional<ev::Notification> notification;
  {
    std::unique_lock lock(d.engine.sessions.lock);
    const auto it = d.engine.sessions.map.find(d.server_id);
    if (it != d.engine.sessions.map.end() && it->second.generation == d.generation) {
      ServerSession& session = it->second;
      if (const auto list = session.typing.find(message.channel_id); list != session.typing.end()) {
        const std::size_t before = list->second.size();
        prune_typing_by_user(list->second, message.author_id);
        if (list->second.size() < before) typing = list->second;
      }
      const bool viewed = session.active_channel_id == message.channel_id;

      if (session.snapshot) {
        ServerSnapshot& snapshot = *session.snapshot;
        Channel* channel = nullptr;
        for (Channel& candidate : snapshot.channels) {
          if (candidate.id == message.channel_id) {
            channel = &candidate;
            break;
          }
        }
        if (channel != nullptr) channel->last_message_id = message.id;

        const bool own = message.author_id == snapshot.your_user_id;
        const bool blocked = contains_str(snapshot.blocked_user_ids, message.author_id);
        DmChannel* dm = channel == nullptr ? find_by_id(snapshot.dms, message.channel_id) : nullptr;
        if (own || blocked) {
          // Neither counted, nor marked read, nor notified.
        } else if (viewed) {
          d.queue(proto::build_mark_read_envelope(message.channel_id, message.id));
        } else if (channel != nullptr || dm != nullptr) {
          const bool mentioned = mentions_user(snapshot, message);
          std::uint32_t count = 0;
          std::string title;
          std::string level;
          if (channel != nullptr) {
            count = channel->unread_count = raised(channel->unread_count);
            title = channel->name;
            level = channel->notification_level;
          } else {
            count = dm->unread_count = raised(dm->unread_count);
            title = message.author_name;
            for (const Member& participant : dm->participants) {
              if (participant.user_id != snapshot.your_user_id) {
                title = participant.display_name;
                break;
              }
            }
            level = dm->notification_level;
          }
          d.to_save = clone_server_snapshot(snapshot);
          unread = ev::UnreadChanged{d.server_id, message.channel_id, count,
                                     server_unread_total(snapshot)};
          if (level != kNotifyMuted && (dm != nullptr || level == kNotifyAll || mentioned)) {
            notification = ev::Notification{d.server_id,      message.channel_id,
                                            std::move(title), clone_message(message),
                                            dm != nullptr,    mentioned};
          }
        }
      }
    }
  }

  if (typing) d.report(ev::TypingChanged{d.server_id, message.channel_id, std::move(*typing)});
  d.report(ev::MessageCreated{d.server_id, std::move(message)});
  if (unread) d.report(std::move(*unread));
  if (notification) d.report(std::move(*notification));
}

void on_message_update(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_message_payload(envelope);
  if (!payload) return;
  Message message = message_from_wire(std::move(*payload));
  (void)d.engine.storage.upsert_cached_message(d.server_id, message);
  d.report(ev::MessageUpdated{d.server_id, std::move(message)});
}

// The event carries the cached message after the change; nothing when it was not cached.
void report_cached(Dispatch& d, CoreResult<std::optional<Message>> changed) {
  if (changed && *changed) d.report(ev::MessageUpdated{d.server_id, std::move(**changed)});
}

void on_message_unpin(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_message_unpin(envelope);
  if (!payload) return;
  report_cached(
      d, d.engine.storage.set_cached_message_pinned(d.server_id, payload->message_id, false));
}

void on_reaction_update(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_reaction_update_payload(envelope);
  if (!payload) return;
  report_cached(
      d, d.engine.storage.update_cached_reactions(
             d.server_id, payload->message_id, payload->user_id, payload->emoji, payload->added));
}

void on_message_delete(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_message_delete(envelope);
  if (!payload) return;
  auto channel = d.engine.storage.delete_cached_message(d.server_id, payload->message_id);
  d.report(ev::MessageDeleted{d.server_id, std::move(payload->message_id),
                              channel ? std::move(*channel) : std::nullopt});
}

void on_messages(Dispatch& d, const proto::Envelope& envelope) {
  auto payload = proto::decode_messages_response(envelope);
  if (!payload) return;
  const std::vector<Message> page = messages_from_payloads(std::move(payload->messages));
  (void)d.engine.storage.store_message_batch(d.server_id, page);
}

const std::unordered_map<std::string_view, Row>& rows() {
  static const std::unordered_map<std::string_view, Row> table = {
      {op::kServerState, &on_server_state},       {op::kServerUpdate, &on_server_update},
      {op::kBlockedUsers, &on_blocked_users},     {op::kChannelCreate, &on_channel_create},
      {op::kChannelUpdate, &on_channel_update},   {op::kChannelDelete, &on_channel_delete},
      {op::kCategoryCreate, &on_category_upsert}, {op::kCategoryUpdate, &on_category_upsert},
      {op::kCategoryDelete, &on_category_delete}, {op::kDmCreated, &on_dm_created},
      {op::kMemberJoin, &on_member_upsert},       {op::kMemberUpdate, &on_member_upsert},
      {op::kMemberLeave, &on_member_leave},       {op::kUserBanned, &on_user_banned},
      {op::kUserKicked, &on_user_kicked},         {op::kMemberRoleUpdate, &on_member_role_update},
      {op::kRoleCreate, &on_role_upsert},         {op::kRoleUpdate, &on_role_upsert},
      {op::kRoleDelete, &on_role_delete},         {op::kPresenceUpdate, &on_presence_update},
      {op::kCallState, &on_call_state},           {op::kTypingStart, &on_typing_start},
      {op::kTypingStop, &on_typing_stop},         {op::kMessageCreate, &on_message_create},
      {op::kMessageUpdate, &on_message_update},   {op::kMessagePin, &on_message_update},
      {op::kMessageUnpin, &on_message_unpin},     {op::kMessageReactionUpdate, &on_reaction_update},
      {op::kMessageDelete, &on_message_delete},   {op::kMessages, &on_messages},
      {op::kPinnedMessages, &on_messages},
  };
  return table;
}

void dispatch_error(Engine& engine, std::string_view server_id, PendingRequests& pending,
                    const proto::Envelope& envelope) {
  proto::ErrorPayload error = proto::error_payload_or_default(envelope);
  if (envelope.nonce) {
    std::lock_guard lock(pending.mutex);
    const auto it = pending.waiting.find(*envelope.nonce);
    if (it != pending.waiting.end()) {
      auto waiter = std::move(it->second);
      pending.waiting.erase(it);
      (void)waiter.slot.send(
          std::unexpected(map_server_error_code(error.code, std::move(error.message))));
      return;
    }
  }
  broadcast_engine_event(engine,
                         EngineEvent{ev::ServerError{std::string(server_id), std::move(error.code),
                                                     std::move(error.message)}});
}

}  // namespace

void dispatch_server_envelope(Engine& engine, std::string_view server_id, std::uint64_t generation,
                              proto::Envelope envelope) {
  std::shared_ptr<PendingRequests> pending;
  std::shared_ptr<SessionHandle> handle;
  {
    std::shared_lock lock(engine.sessions.lock);
    const auto it = engine.sessions.map.find(server_id);
    if (it == engine.sessions.map.end() || it->second.generation != generation) return;
    pending = it->second.pending;
    handle = it->second.handle;
  }

  if (envelope.op == op::kError) {
    dispatch_error(engine, server_id, *pending, envelope);
    return;
  }

  Dispatch d{engine, std::string(server_id), generation, {}, {}, {}};
  const auto& table = rows();
  if (const auto row = table.find(envelope.op); row != table.end()) row->second(d, envelope);

  if (d.to_save) (void)engine.storage.save_snapshot(*d.to_save);
  if (handle) {
    for (auto& outgoing : d.outgoing) {
      // A closed session is ignored; the next envelope is still tried.
      (void)send_session_command(*handle,
                                 SessionCommand{SessionCommand::Send{std::move(outgoing)}});
    }
  }
  for (auto& event : d.events) broadcast_engine_event(engine, std::move(event));

  // A reply is applied like any server event first and only then handed to its waiter.
  if (envelope.nonce) {
    const std::string nonce = *envelope.nonce;
    complete_pending_request(*pending, nonce, std::move(envelope));
  }
}

}  // namespace korvel::core
