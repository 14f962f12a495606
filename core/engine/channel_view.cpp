/*
 * Carries out the engine calls that concern one channel or DM: viewing it, marking it read,
 * setting its notification level and closing a DM. Each one changes the session's snapshot, then
 * queues a save and broadcasts events after its own lock is released. mark_channel_read,
 * set_notification_pref and close_dm hand their request over first and leave the snapshot alone if
 * that fails. set_active_channel works the other way round: local state changes first, and the
 * read mark goes out last, with its result ignored.
 */
#include "core/engine/channel_view.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/engine/engine.hpp"
#include "core/engine/mutators.hpp"
#include "core/engine/requests.hpp"
#include "core/engine/snapshot_saves.hpp"
#include "proto/ops.hpp"
#include "proto/requests.hpp"

namespace korvel::core {

namespace {

namespace ev = engine_event;

// Null when no channel has the id; DMs are not searched. The pointer leads into the snapshot's own
// list and is valid only as long as that list is unchanged.
const Channel* find_channel(const ServerSnapshot& snapshot, std::string_view channel_id) {
  for (const Channel& channel : snapshot.channels) {
    if (channel.id == channel_id) return &channel;
  }
  return nullptr;
}

Channel* find_channel(ServerSnapshot& snapshot, std::string_view channel_id) {
  // as_const selects the overload above; without it this function would call itself forever.
  // Casting the const away is allowed because the snapshot passed in is not const.
  return const_cast<Channel*>(find_channel(std::as_const(snapshot), channel_id));
}

// Clears the unread count of the channel and, when `dm_too` or there is no such channel,
// of the DM of that id, changing the snapshot only when a count is not zero (a shared
// snapshot is not copied for nothing); true when a count changed.
bool clear_unread(SnapshotCell& cell, std::string_view channel_id, bool dm_too) {
  const ServerSnapshot& view = *cell.get();
  const Channel* channel = find_channel(view, channel_id);
  const DmChannel* dm = channel == nullptr || dm_too ? find_by_id(view.dms, channel_id) : nullptr;
  const bool channel_counts = channel != nullptr && channel->unread_count != 0;
  const bool dm_counts = dm != nullptr && dm->unread_count != 0;
  if (!channel_counts && !dm_counts) return false;
  // edit() may copy a shared snapshot, so `channel` and `dm` can still point into the old one.
  // That is why both are looked up again below before anything is written.
  ServerSnapshot& snapshot = cell.edit();
  if (channel_counts) find_channel(snapshot, channel_id)->unread_count = 0;
  if (dm_counts) find_by_id(snapshot.dms, channel_id)->unread_count = 0;
  return true;
}

}  // namespace

// Gathers all it needs under the lock into the locals above it, then saves, broadcasts and sends
// without it. Being offline is no error: the view is still recorded and the count cleared.
CoreResult<void> Engine::set_active_channel(std::string_view server_id,
                                            std::optional<std::string_view> channel_id) {
  bool to_save = false;
  std::optional<ev::UnreadChanged> unread;
  std::optional<std::string> mark;
  bool connected = false;
  {
    std::unique_lock lock(sessions.lock);
    // Creates the session if there is none yet, so the viewed channel is remembered even before a
    // connection exists.
    ServerSession& session = sessions.map.try_emplace(std::string(server_id)).first->second;
    // No channel means that nothing is viewed any more: no count is cleared and no read mark is
    // sent.
    if (!channel_id) {
      session.active_channel_id.reset();
      return {};
    }
    session.active_channel_id = std::string(*channel_id);
    if (session.snapshot) {
      if (const Channel* channel = find_channel(*session.snapshot.get(), *channel_id)) {
        // Stays empty for a DM, for an unknown channel and for one without a last message; the
        // cache is asked in those cases.
        mark = channel->last_message_id;
      }
      if (clear_unread(session.snapshot, *channel_id, false)) {
        to_save = true;
        // The total is taken after the clearing and under the same lock, so it already leaves this
        // channel out.
        unread = ev::UnreadChanged{std::string(server_id), std::string(*channel_id), 0,
                                   server_unread_total(*session.snapshot.get())};
      }
    }
    connected = session.state == ConnectionState::Connected;
  }

  if (!mark) {
    // The newest cached message is read without the sessions lock: a slow disk must not hold
    // up every session's dispatch (and so its heartbeat) while it waits for SQLite.
    auto latest = storage.latest_cached_message_id(server_id, *channel_id);
    // Two separate checks: the read succeeded, and the channel has a cached message.
    if (latest && *latest) {
      // The view or the connection may have changed during the read: mark only the channel
      // that is still being viewed, and only on a session that is still Connected.
      std::shared_lock lock(sessions.lock);
      const auto it = sessions.map.find(server_id);
      if (it != sessions.map.end() && it->second.active_channel_id == *channel_id) {
        mark = std::move(**latest);
        connected = it->second.state == ConnectionState::Connected;
      }
    }
  }

  if (to_save) save_snapshot_behind(*this, server_id);
  if (unread) broadcast_engine_event(*this, EngineEvent{std::move(*unread)});
  // The result is dropped on purpose: the local change stands whether or not the mark could be
  // sent.
  if (mark && connected) (void)send_mark_read(server_id, *channel_id, *mark);
  return {};
}

CoreResult<void> Engine::mark_channel_read(std::string_view server_id, std::string_view channel_id,
                                           std::string_view message_id) {
  // Sent first, so a failure leaves the unread count as it was and the caller gets the error.
  if (auto sent = send_mark_read(server_id, channel_id, message_id); !sent) return sent;

  std::uint32_t total = 0;
  {
    std::unique_lock lock(sessions.lock);
    const auto it = sessions.map.find(server_id);
    if (it == sessions.map.end() || !it->second.snapshot) return {};
    // `true` clears a DM of this id even when a channel has it too. If nothing was unread, there
    // is nothing to save or to announce.
    if (!clear_unread(it->second.snapshot, channel_id, true)) return {};
    total = server_unread_total(*it->second.snapshot.get());
  }
  save_snapshot_behind(*this, server_id);
  broadcast_engine_event(*this, EngineEvent{ev::UnreadChanged{std::string(server_id),
                                                              std::string(channel_id), 0, total}});
  return {};
}

CoreResult<void> Engine::set_notification_pref(std::string_view server_id,
                                               std::string_view channel_id,
                                               std::string_view level) {
  if (auto sent = queue_notice(*this, server_id, proto::op::kSetNotificationPref,
                               proto::notification_pref_payload(channel_id, level));
      !sent) {
    return sent;
  }

  // Channels and DMs are both searched, since the id may belong to either; an id found in neither
  // changes no level.
  SnapshotCopy copy =
      change_snapshot(*this, server_id, std::nullopt, [&](ServerSnapshot& snapshot) {
        if (Channel* channel = find_channel(snapshot, channel_id)) {
          channel->notification_level = std::string(level);
        }
        if (DmChannel* dm = find_by_id(snapshot.dms, channel_id)) {
          dm->notification_level = std::string(level);
        }
      });
  // Without a copy there is nothing to save or broadcast. The call still succeeds, because the
  // notice has already been queued.
  if (!copy) return {};
  save_snapshot_behind(*this, server_id);
  broadcast_engine_event(
      *this, EngineEvent{ev::SnapshotUpdated{std::string(server_id), std::move(*copy)}});
  return {};
}

CoreResult<void> Engine::close_dm(std::string_view server_id, std::string_view channel_id) {
  if (auto sent =
          queue_notice(*this, server_id, proto::op::kDmClose, proto::dm_close_payload(channel_id));
      !sent) {
    return sent;
  }

  SnapshotCopy copy =
      change_snapshot(*this, server_id, std::nullopt, [&](ServerSnapshot& snapshot) {
        // An id that matches no DM removes nothing, so closing the same DM twice does no harm to
        // the list.
        std::erase_if(snapshot.dms,
                      [&](const DmChannel& dm) { return dm.channel_id == channel_id; });
      });
  if (!copy) return {};
  save_snapshot_behind(*this, server_id);
  broadcast_engine_event(*this, EngineEvent{ev::ChannelListChanged{std::string(server_id)}});
  // The copy is moved into this event, so it must be the last use of it.
  broadcast_engine_event(
      *this, EngineEvent{ev::SnapshotUpdated{std::string(server_id), std::move(*copy)}});
  return {};
}

}  // namespace korvel::core
