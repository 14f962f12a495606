#include "core/engine/dispatcher.hpp"

#include <fmt/format.h>

#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/engine/channel_view.hpp"
#include "core/engine/diagnostics.hpp"
#include "core/engine/mutators.hpp"
#include "core/engine/reply_reading.hpp"
#include "core/engine/requests.hpp"
#include "core/engine/snapshot_saves.hpp"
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

// The local-store calls of a dispatch: straight on the store for one envelope, or inside the
// one transaction of a batch. Failures are kept and reported as warnings once the outcome of
// the calls is final (a batch whose transaction fails is made again call by call).
class StoreCalls {
 public:
  StoreCalls(const LocalStore& store, StoreBatch* batch, const std::string& server_id)
      : store_(store), batch_(batch), server_id_(server_id) {}

  CoreResult<void> upsert_cached_message(const Message& message) {
    return noted("upsert_cached_message", batch_
                                              ? batch_->upsert_cached_message(server_id_, message)
                                              : store_.upsert_cached_message(server_id_, message));
  }
  CoreResult<void> store_message_batch(std::span<const Message> messages) {
    return noted("store_message_batch", batch_ ? batch_->store_message_batch(server_id_, messages)
                                               : store_.store_message_batch(server_id_, messages));
  }
  CoreResult<std::optional<std::string>> delete_cached_message(std::string_view message_id) {
    return noted("delete_cached_message",
                 batch_ ? batch_->delete_cached_message(server_id_, message_id)
                        : store_.delete_cached_message(server_id_, message_id));
  }
  CoreResult<std::optional<Message>> set_cached_message_pinned(std::string_view message_id,
                                                               bool pinned) {
    return noted("set_cached_message_pinned",
                 batch_ ? batch_->set_cached_message_pinned(server_id_, message_id, pinned)
                        : store_.set_cached_message_pinned(server_id_, message_id, pinned));
  }
  CoreResult<std::optional<Message>> update_cached_reactions(std::string_view message_id,
                                                             std::string_view user_id,
                                                             std::string_view emoji, bool added) {
    return noted(
        "update_cached_reactions",
        batch_ ? batch_->update_cached_reactions(server_id_, message_id, user_id, emoji, added)
               : store_.update_cached_reactions(server_id_, message_id, user_id, emoji, added));
  }
  CoreResult<void> delete_channel_messages(std::string_view channel_id) {
    return noted("delete_channel_messages",
                 batch_ ? batch_->delete_channel_messages(server_id_, channel_id)
                        : store_.delete_channel_messages(server_id_, channel_id));
  }
  CoreResult<void> update_server_banner(std::optional<std::string_view> banner_url) {
    return noted("update_server_banner", batch_
                                             ? batch_->update_server_banner(server_id_, banner_url)
                                             : store_.update_server_banner(server_id_, banner_url));
  }
  CoreResult<void> update_saved_server_info(std::optional<std::string_view> name,
                                            std::optional<std::string_view> icon_url,
                                            std::optional<std::string_view> banner_url) {
    return noted("update_saved_server_info",
                 batch_ ? batch_->update_saved_server_info(server_id_, name, icon_url, banner_url)
                        : store_.update_saved_server_info(server_id_, name, icon_url, banner_url));
  }

  void report() const {
    for (const auto& failure : failures_) report_warning(kStoreDiagnosticTarget, failure);
  }

 private:
  template <class T>
  CoreResult<T> noted(std::string_view operation, CoreResult<T> result) {
    if (!result)
      failures_.push_back(fmt::format("{} failed: {}", operation, result.error().message()));
    return result;
  }

  const LocalStore& store_;
  StoreBatch* const batch_;
  const std::string& server_id_;
  std::vector<std::string> failures_;
};

// What one envelope produces; the common tail sends, reports and saves it after the row has
// run, with no engine lock held.
struct Dispatch {
  Engine& engine;
  const std::string& server_id;
  const std::uint64_t generation;

  std::vector<EngineEvent> events;
  std::vector<proto::Envelope> outgoing;
  // Set when the snapshot changed in a way that is saved; `save_exact`, the state to save
  // when it is not simply the latest.
  std::optional<SnapshotWriter::When> save;
  std::optional<SharedSnapshot> save_exact;
  // A snapshot replaced by this envelope, let go of once everything is reported: freeing a
  // large one takes a while, and none of it needs the lock or holds up the events.
  SnapshotCell retired;

  template <class Event>
  void report(Event event) {
    events.push_back(EngineEvent{std::move(event)});
  }

  void queue(proto::ProtoResult<proto::Envelope> envelope) {
    if (envelope) outgoing.push_back(std::move(*envelope));
  }

  void saved(SnapshotWriter::When when = SnapshotWriter::When::Paced) {
    if (!save || when == SnapshotWriter::When::Now) save = when;
  }

  // A mutator's snapshot: reported in SnapshotUpdated (after ChannelListChanged when the
  // channel list is affected) and saved. None (no session of this generation, or no
  // snapshot yet) reports and saves nothing.
  void publish(SnapshotCopy copy, bool channel_list) {
    if (!copy) return;
    if (channel_list) report(ev::ChannelListChanged{server_id});
    saved();
    report(ev::SnapshotUpdated{server_id, std::move(*copy)});
  }
};

// The rest of a row once its payload is read and its store call made: the state change and
// what it reports. Empty when there is nothing more to do.
using Apply = std::move_only_function<void(Dispatch&)>;

// Reads the payload and makes the row's local-store call; a payload that does not read gives
// nothing to apply.
using Row = Apply (*)(StoreCalls&, const proto::Envelope&);

// --- rows that go through a snapshot mutator ---------------------------------------------

Apply on_server_update(StoreCalls& store, const proto::Envelope& envelope) {
  auto payload = proto::decode_server_update_payload(envelope);
  if (!payload) return {};
  (void)store.update_server_banner(payload->banner_url);
  return [banner = std::move(payload->banner_url)](Dispatch& d) mutable {
    d.publish(apply_server_banner(d.engine, d.server_id, d.generation, std::move(banner)), false);
  };
}

Apply on_blocked_users(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_blocked_users_payload(envelope);
  if (!payload) return {};
  return [ids = std::move(payload->blocked_user_ids)](Dispatch& d) mutable {
    d.publish(apply_blocked_users(d.engine, d.server_id, d.generation, std::move(ids)), false);
  };
}

Apply on_channel_create(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_channel_payload(envelope);
  if (!payload) return {};
  return [channel = channel_from_wire(std::move(*payload))](Dispatch& d) mutable {
    // Subscribed to even before the first server state: the server sends the channel's
    // messages only to subscribers.
    d.queue(proto::build_subscribe_envelope(channel.id));
    d.publish(apply_channel_created(d.engine, d.server_id, d.generation, std::move(channel)), true);
  };
}

Apply on_channel_update(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_channel_payload(envelope);
  if (!payload) return {};
  return [channel = channel_from_wire(std::move(*payload))](Dispatch& d) mutable {
    d.publish(apply_channel_updated(d.engine, d.server_id, d.generation, std::move(channel)), true);
  };
}

Apply on_channel_delete(StoreCalls& store, const proto::Envelope& envelope) {
  auto payload = proto::decode_channel_delete(envelope);
  if (!payload) return {};
  (void)store.delete_channel_messages(payload->channel_id);
  return [id = std::move(payload->channel_id)](Dispatch& d) {
    d.publish(apply_channel_deleted(d.engine, d.server_id, d.generation, id), true);
  };
}

Apply on_category_upsert(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_category_payload(envelope);
  if (!payload) return {};
  return [category = category_from_wire(std::move(*payload))](Dispatch& d) mutable {
    d.publish(apply_category_upsert(d.engine, d.server_id, d.generation, std::move(category)),
              true);
  };
}

Apply on_category_delete(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_category_delete(envelope);
  if (!payload) return {};
  return [id = std::move(payload->category_id)](Dispatch& d) {
    d.publish(apply_category_deleted(d.engine, d.server_id, d.generation, id), true);
  };
}

Apply on_dm_created(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_dm_created_payload(envelope);
  if (!payload) return {};
  return [dm = dm_channel_from_created(std::move(*payload))](Dispatch& d) mutable {
    d.publish(apply_dm_created(d.engine, d.server_id, d.generation, std::move(dm)), true);
  };
}

Apply on_member_upsert(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_member_payload(envelope);
  if (!payload) return {};
  return [member = member_from_wire(std::move(*payload))](Dispatch& d) mutable {
    d.publish(apply_member_upsert(d.engine, d.server_id, d.generation, std::move(member)), false);
  };
}

Apply on_member_leave(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_member_leave_payload(envelope);
  if (!payload) return {};
  return [id = std::move(payload->user_id)](Dispatch& d) {
    d.publish(apply_member_removed(d.engine, d.server_id, d.generation, id), false);
  };
}

Apply on_user_banned(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_user_banned_payload(envelope);
  if (!payload) return {};
  return [id = std::move(payload->user_id)](Dispatch& d) {
    d.publish(apply_member_removed(d.engine, d.server_id, d.generation, id), false);
  };
}

Apply on_user_kicked(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_user_kicked_payload(envelope);
  if (!payload) return {};
  return [id = std::move(payload->user_id)](Dispatch& d) {
    d.publish(apply_member_offline(d.engine, d.server_id, d.generation, id), false);
  };
}

Apply on_member_role_update(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_member_role_update_payload(envelope);
  if (!payload) return {};
  return [payload = std::move(*payload)](Dispatch& d) mutable {
    d.publish(apply_member_roles(d.engine, d.server_id, d.generation, payload.user_id,
                                 std::move(payload.role_ids)),
              false);
  };
}

Apply on_role_upsert(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_role_payload(envelope);
  if (!payload) return {};
  return [role = role_from_wire(std::move(*payload))](Dispatch& d) mutable {
    d.publish(apply_role_upsert(d.engine, d.server_id, d.generation, std::move(role)), false);
  };
}

Apply on_role_delete(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_role_delete(envelope);
  if (!payload) return {};
  return [id = std::move(payload->role_id)](Dispatch& d) {
    d.publish(apply_role_deleted(d.engine, d.server_id, d.generation, id), false);
  };
}

// Presence and calls are reported even before the first server state; only a change that
// found a snapshot is saved.
Apply on_presence_update(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_presence_update_payload(envelope);
  if (!payload) return {};
  return [payload = std::move(*payload)](Dispatch& d) mutable {
    if (apply_presence(d.engine, d.server_id, d.generation, payload.user_id, payload.status,
                       payload.status_text)) {
      d.saved();
    }
    d.report(ev::PresenceChanged{d.server_id, std::move(payload.user_id), payload.status,
                                 std::move(payload.status_text)});
  };
}

Apply on_call_state(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_call_state_payload(envelope);
  if (!payload) return {};
  return [call = call_state_from_wire(std::move(*payload))](Dispatch& d) mutable {
    if (apply_call_state(d.engine, d.server_id, d.generation, call)) d.saved();
    d.report(ev::CallStateChanged{d.server_id, std::move(call)});
  };
}

// --- the whole server state ----------------------------------------------------------------

void apply_server_state(Dispatch& d, proto::ServerStatePayload payload) {
  std::vector<std::string> channel_ids;
  channel_ids.reserve(payload.channels.size());
  for (const auto& channel : payload.channels) channel_ids.push_back(channel.id);

  // One snapshot for the session, the event and the save alike.
  const SharedSnapshot snapshot(
      snapshot_from_server_state(d.server_id, std::move(payload), ConnectionState::Connected));

  bool applied = false;
  {
    std::unique_lock lock(d.engine.sessions.lock);
    const auto it = d.engine.sessions.map.find(d.server_id);
    if (it != d.engine.sessions.map.end() && it->second.generation == d.generation) {
      d.retired = std::move(it->second.snapshot);
      it->second.snapshot = snapshot;
      it->second.typing.clear();
      // Its event says connected: a request made on it must not be refused meanwhile.
      it->second.state = ConnectionState::Connected;
      applied = true;
    }
  }

  for (const auto& id : channel_ids) d.queue(proto::build_subscribe_envelope(id));

  // A session replaced or disconnected meanwhile must not overwrite the newer state, in
  // memory or in the store.
  if (!applied) return;
  // The whole state is saved at once, not paced behind other changes, and as it came.
  d.saved(SnapshotWriter::When::Now);
  d.save_exact = snapshot;
  d.report(ev::SnapshotUpdated{d.server_id, snapshot});
}

Apply on_server_state(StoreCalls& store, const proto::Envelope& envelope) {
  auto payload = proto::decode_server_state_payload(envelope);
  if (!payload) {
    // Without a readable state the server shows nothing; say why instead of staying silent.
    return [message = fmt::format("Could not read the server state: {}",
                                  proto_error_to_core(payload.error()).message())](Dispatch& d) {
      d.report(ev::ServerError{d.server_id, "INVALID_SERVER_STATE", message});
    };
  }
  // An absent icon or banner clears the stored one; the name is always sent.
  (void)store.update_saved_server_info(payload->server_name, payload->icon_url,
                                       payload->banner_url);
  return [payload = std::move(*payload)](Dispatch& d) mutable {
    apply_server_state(d, std::move(payload));
  };
}

// --- typing ----------------------------------------------------------------------------------

void apply_typing_start(Dispatch& d, proto::TypingPayload& payload) {
  const std::int64_t now = now_unix_ms();

  std::vector<TypingEntry> typing;
  {
    std::unique_lock lock(d.engine.sessions.lock);
    const auto it = d.engine.sessions.map.find(d.server_id);
    if (it == d.engine.sessions.map.end() || it->second.generation != d.generation) return;
    ServerSession& session = it->second;
    if (payload.user_id.empty()) return;
    const ServerSnapshot* snapshot = session.snapshot.get();
    if (snapshot != nullptr && payload.user_id == snapshot->your_user_id) return;

    std::string display_name = payload.user_id;
    if (snapshot != nullptr) {
      if (const Member* member = find_member_by_id(snapshot->members, payload.user_id)) {
        display_name = member->display_name;
      }
    }
    auto& list = session.typing[payload.channel_id];
    prune_typing_expired(list, now, payload.user_id);
    list.push_back(
        TypingEntry{std::move(payload.user_id), std::move(display_name), now + kTypingLifetimeMs});
    typing = list;
  }
  d.report(ev::TypingChanged{d.server_id, std::move(payload.channel_id), std::move(typing)});
}

Apply on_typing_start(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_typing_payload(envelope);
  if (!payload) return {};
  return [payload = std::move(*payload)](Dispatch& d) mutable { apply_typing_start(d, payload); };
}

void apply_typing_stop(Dispatch& d, proto::TypingPayload& payload) {
  const std::int64_t now = now_unix_ms();

  std::vector<TypingEntry> typing;
  {
    std::unique_lock lock(d.engine.sessions.lock);
    const auto it = d.engine.sessions.map.find(d.server_id);
    if (it == d.engine.sessions.map.end() || it->second.generation != d.generation) return;
    const auto list = it->second.typing.find(payload.channel_id);
    if (list == it->second.typing.end()) return;
    prune_typing_expired(list->second, now, payload.user_id);
    typing = list->second;
  }
  d.report(ev::TypingChanged{d.server_id, std::move(payload.channel_id), std::move(typing)});
}

Apply on_typing_stop(StoreCalls&, const proto::Envelope& envelope) {
  auto payload = proto::decode_typing_payload(envelope);
  if (!payload) return {};
  return [payload = std::move(*payload)](Dispatch& d) mutable { apply_typing_stop(d, payload); };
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

// The position of the channel of that id, if there is one.
std::optional<std::size_t> channel_index(const ServerSnapshot& snapshot,
                                         std::string_view channel_id) {
  for (std::size_t i = 0; i < snapshot.channels.size(); ++i) {
    if (same_id(snapshot.channels[i].id, channel_id)) return i;
  }
  return std::nullopt;
}

void apply_message_create(Dispatch& d, Message message) {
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

      if (const ServerSnapshot* view = session.snapshot.get()) {
        const auto channel = channel_index(*view, message.channel_id);
        const bool own = message.author_id == view->your_user_id;
        const bool blocked = contains_str(view->blocked_user_ids, message.author_id);
        const bool in_dm = !channel && find_by_id(view->dms, message.channel_id) != nullptr;
        const bool counted = !own && !blocked && !viewed && (channel || in_dm);
        const bool new_last = channel && view->channels[*channel].last_message_id != message.id;

        if (counted) {
          ServerSnapshot& snapshot = session.snapshot.edit();
          const bool mentioned = mentions_user(snapshot, message);
          std::uint32_t count = 0;
          std::string title;
          std::string level;
          DmChannel* dm = nullptr;
          if (channel) {
            Channel& target = snapshot.channels[*channel];
            target.last_message_id = message.id;
            count = target.unread_count = raised(target.unread_count);
            title = target.name;
            level = target.notification_level;
          } else {
            dm = find_by_id(snapshot.dms, message.channel_id);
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
          d.saved();
          unread = ev::UnreadChanged{d.server_id, message.channel_id, count,
                                     server_unread_total(snapshot)};
          if (level != kNotifyMuted && (dm != nullptr || level == kNotifyAll || mentioned)) {
            notification = ev::Notification{d.server_id,      message.channel_id,
                                            std::move(title), clone_message(message),
                                            dm != nullptr,    mentioned};
          }
        } else {
          if (new_last) {
            // The last message id alone is not saved: a save still pending writes the state
            // of the change before.
            keep_pending_save(session);
            session.snapshot.edit().channels[*channel].last_message_id = message.id;
          }
          // An own message, or one of a blocked user, is neither counted, nor marked read,
          // nor notified; one in the channel being viewed is marked read.
          if (!own && !blocked && viewed) {
            d.queue(proto::build_mark_read_envelope(message.channel_id, message.id));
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

Apply on_message_create(StoreCalls& store, const proto::Envelope& envelope) {
  auto payload = proto::decode_message_payload(envelope);
  if (!payload) return {};
  Message message = message_from_wire(std::move(*payload));
  (void)store.upsert_cached_message(message);
  return [message = std::move(message)](Dispatch& d) mutable {
    apply_message_create(d, std::move(message));
  };
}

Apply on_message_update(StoreCalls& store, const proto::Envelope& envelope) {
  auto payload = proto::decode_message_payload(envelope);
  if (!payload) return {};
  Message message = message_from_wire(std::move(*payload));
  (void)store.upsert_cached_message(message);
  return [message = std::move(message)](Dispatch& d) mutable {
    d.report(ev::MessageUpdated{d.server_id, std::move(message)});
  };
}

// The event carries the cached message after the change; nothing when it was not cached or
// the change failed.
Apply report_cached(CoreResult<std::optional<Message>> changed) {
  if (!changed || !*changed) return {};
  return [message = std::move(**changed)](Dispatch& d) mutable {
    d.report(ev::MessageUpdated{d.server_id, std::move(message)});
  };
}

Apply on_message_unpin(StoreCalls& store, const proto::Envelope& envelope) {
  auto payload = proto::decode_message_unpin(envelope);
  if (!payload) return {};
  return report_cached(store.set_cached_message_pinned(payload->message_id, false));
}

Apply on_reaction_update(StoreCalls& store, const proto::Envelope& envelope) {
  auto payload = proto::decode_reaction_update_payload(envelope);
  if (!payload) return {};
  return report_cached(store.update_cached_reactions(payload->message_id, payload->user_id,
                                                     payload->emoji, payload->added));
}

Apply on_message_delete(StoreCalls& store, const proto::Envelope& envelope) {
  auto payload = proto::decode_message_delete(envelope);
  if (!payload) return {};
  auto channel = store.delete_cached_message(payload->message_id);
  return [id = std::move(payload->message_id),
          channel = channel ? std::move(*channel) : std::nullopt](Dispatch& d) mutable {
    d.report(ev::MessageDeleted{d.server_id, std::move(id), std::move(channel)});
  };
}

Apply on_messages(StoreCalls& store, const proto::Envelope& envelope) {
  auto payload = proto::decode_messages_response(envelope);
  if (!payload) return {};
  const std::vector<Message> page = messages_from_payloads(std::move(payload->messages));
  (void)store.store_message_batch(page);
  return {};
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

// The first half of a row: the payload read and the store call made. An ERROR and an op in
// no row have nothing to apply.
Apply prepare(StoreCalls& store, const proto::Envelope& envelope) {
  if (envelope.op == op::kError) return {};
  const auto& table = rows();
  const auto row = table.find(envelope.op);
  return row == table.end() ? Apply{} : row->second(store, envelope);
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

// What a dispatch needs of the session, found at entry; none drops the envelope.
struct Entry {
  std::shared_ptr<PendingRequests> pending;
  std::shared_ptr<SessionHandle> handle;
};

std::optional<Entry> enter(const Engine& engine, std::string_view server_id,
                           std::uint64_t generation) {
  std::shared_lock lock(engine.sessions.lock);
  const auto it = engine.sessions.map.find(server_id);
  if (it == engine.sessions.map.end() || it->second.generation != generation) return std::nullopt;
  return Entry{it->second.pending, it->second.handle};
}

// The second half of a row, then the common tail: the envelopes sent, the events reported,
// the save asked for, and last the reply handed to its waiter.
void finish(Engine& engine, const std::string& server_id, std::uint64_t generation,
            const Entry& entry, proto::Envelope envelope, Apply apply) {
  if (envelope.op == op::kError) {
    dispatch_error(engine, server_id, *entry.pending, envelope);
    return;
  }

  Dispatch d{engine, server_id, generation, {}, {}, {}, {}, {}};
  d.events.reserve(4);
  if (apply) apply(d);

  if (entry.handle) {
    for (auto& outgoing : d.outgoing) {
      // A closed session is ignored; the next envelope is still tried.
      (void)send_session_command(*entry.handle,
                                 SessionCommand{SessionCommand::Send{std::move(outgoing)}});
    }
  }
  for (auto& event : d.events) broadcast_engine_event(engine, std::move(event));
  // Asked for once the events are out: the writer's thread must not hold them up.
  if (d.save) save_snapshot_behind(engine, server_id, *d.save, std::move(d.save_exact));

  // A reply is applied like any server event first and only then handed to its waiter.
  if (envelope.nonce) {
    const std::string nonce = *envelope.nonce;
    complete_pending_request(*entry.pending, nonce, std::move(envelope));
  }
}

// The first halves of the rows of a batch, their store calls in one transaction. When the
// transaction cannot begin, is rolled back by SQLite or cannot commit, nothing of it remains
// and the calls are made again one by one, as they would have been without the batch.
std::vector<Apply> prepare_batch(const Engine& engine, const std::string& server_id,
                                 const std::vector<proto::Envelope>& envelopes) {
  std::vector<Apply> applies;
  applies.reserve(envelopes.size());
  {
    auto batch = engine.storage.begin_batch();
    if (batch) {
      StoreCalls calls(engine.storage, &*batch, server_id);
      bool intact = true;
      for (const auto& envelope : envelopes) {
        applies.push_back(prepare(calls, envelope));
        if (!batch->intact()) {
          intact = false;
          break;
        }
      }
      if (intact && batch->commit()) {
        calls.report();
        return applies;
      }
    }
  }
  applies.clear();
  StoreCalls calls(engine.storage, nullptr, server_id);
  for (const auto& envelope : envelopes) applies.push_back(prepare(calls, envelope));
  calls.report();
  return applies;
}

}  // namespace

void dispatch_server_envelope(Engine& engine, std::string_view server_id, std::uint64_t generation,
                              proto::Envelope envelope) {
  const auto entry = enter(engine, server_id, generation);
  if (!entry) return;
  const std::string id(server_id);
  StoreCalls calls(engine.storage, nullptr, id);
  Apply apply = prepare(calls, envelope);
  calls.report();
  finish(engine, id, generation, *entry, std::move(envelope), std::move(apply));
}

void dispatch_server_envelopes(Engine& engine, std::string_view server_id, std::uint64_t generation,
                               std::vector<proto::Envelope> envelopes) {
  if (envelopes.size() == 1) {
    dispatch_server_envelope(engine, server_id, generation, std::move(envelopes.front()));
    return;
  }
  if (envelopes.empty() || !enter(engine, server_id, generation)) return;
  const std::string id(server_id);
  std::vector<Apply> applies = prepare_batch(engine, id, envelopes);
  for (std::size_t i = 0; i < envelopes.size(); ++i) {
    // Each envelope is entered on its own, as it would be alone: one that arrives after a
    // disconnect changes nothing.
    const auto entry = enter(engine, id, generation);
    if (!entry) continue;
    finish(engine, id, generation, *entry, std::move(envelopes[i]), std::move(applies[i]));
  }
}

}  // namespace korvel::core
