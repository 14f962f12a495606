#pragma once

// A saved server bound to a stand-in session task, with a small but complete server state:
// three channels (levels "all", "mentions", "muted"), two conversations, four members (the
// own user "u-me" named alice, carol blocked), two roles and a call. Tests feed envelopes
// through the stand-in exactly as a connection task would and look at the session state,
// the store rows, the envelopes queued for the server and the listener events together.

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/engine/tests/engine_fixture.hpp"
#include "core/model/convert.hpp"
#include "proto/envelope.hpp"
#include "proto/events.hpp"

namespace korvel::core {

// Short descriptions of events in failure messages.
inline void PrintTo(const EngineEvent& event, std::ostream* os) {
  *os << "event#" << event.index();
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (requires { e.message.id; }) *os << " message " << e.message.id;
        if constexpr (requires { e.channel_id; })
          *os << " channel " << ::testing::PrintToString(e.channel_id);
        if constexpr (std::is_same_v<E, engine_event::UnreadChanged>) {
          *os << " count " << e.unread_count << " total " << e.server_unread_total;
        }
        if constexpr (std::is_same_v<E, engine_event::Notification>) {
          *os << " title " << e.title << " dm " << e.is_dm << " mentioned " << e.mentioned;
        }
        if constexpr (std::is_same_v<E, engine_event::ServerError>) {
          *os << " " << e.code << ": " << e.message;
        }
        if constexpr (std::is_same_v<E, engine_event::TypingChanged>) {
          for (const auto& entry : e.typing)
            *os << " " << entry.user_id << "@" << entry.expires_at_ms;
        }
      },
      event.value);
}

}  // namespace korvel::core

namespace korvel::core::testing_support {

inline constexpr const char* kServerStateJson = R"({
  "serverName": "Home", "serverDescription": "Our place", "iconUrl": "/files/icon.png",
  "bannerUrl": "/files/banner.png",
  "categories": [{"id": "cat-a", "name": "Text", "position": 0},
                 {"id": "cat-b", "name": "Other", "position": 1}],
  "channels": [
    {"id": "general", "name": "general", "categoryId": "cat-a", "topic": "Hello",
     "unreadCount": 0, "lastMessageId": "m-0", "notificationLevel": "all"},
    {"id": "random", "name": "random", "categoryId": "cat-a", "unreadCount": 1,
     "notificationLevel": "mentions"},
    {"id": "quiet", "name": "quiet", "categoryId": "cat-b", "unreadCount": 2,
     "notificationLevel": "muted"}],
  "dms": [
    {"channelId": "dm-bob", "unreadCount": 0, "notificationLevel": "all", "participants": [
      {"userId": "u-me", "username": "alice", "displayName": "Alice", "status": 0},
      {"userId": "u-bob", "username": "bob", "displayName": "Bob", "status": 0}]},
    {"channelId": "dm-dave", "unreadCount": 0, "notificationLevel": "mentions", "participants": [
      {"userId": "u-dave", "username": "dave", "displayName": "Dave", "status": 1}]}],
  "members": [
    {"userId": "u-me", "username": "alice", "displayName": "Alice", "status": 0,
     "roleIds": ["r-member"]},
    {"userId": "u-bob", "username": "bob", "displayName": "Bob", "status": 0,
     "roleIds": ["r-member", "r-mod"]},
    {"userId": "u-carol", "username": "carol", "displayName": "Carol", "status": 3},
    {"userId": "u-dave", "username": "dave", "displayName": "Dave", "status": 1}],
  "roles": [
    {"id": "r-member", "name": "Member", "color": "#888888", "position": 0,
     "permissions": {"sendMessages": true, "readMessages": true, "attachFiles": false,
                     "addReactions": false, "createInvites": false}},
    {"id": "r-mod", "name": "Moderator", "color": "#ff0000", "position": 1,
     "permissions": {"manageMessages": true, "kickMembers": true}}],
  "yourUserId": "u-me", "yourRoles": ["r-member"], "blockedUserIds": ["u-carol"],
  "calls": [{"channelId": "general", "participants": [{"userId": "u-bob", "displayName": "Bob"}]}]
})";

inline proto::Envelope envelope(std::string op, std::optional<std::string> d = std::nullopt,
                                std::optional<std::string> nonce = std::nullopt) {
  proto::Envelope made = proto::envelope_new(op, nonce);
  if (d) made.d = boost::json::parse(*d);
  return made;
}

// The d of a MESSAGE_CREATE or MESSAGE_UPDATE.
inline std::string message_json(const std::string& id, const std::string& channel_id,
                                const std::string& author_id, const std::string& content,
                                const std::string& timestamp = "2025-01-01T10:00:00Z") {
  boost::json::object d;
  d["id"] = id;
  d["channelId"] = channel_id;
  d["authorId"] = author_id;
  d["authorName"] = "Name of " + author_id;
  d["content"] = content;
  d["timestamp"] = timestamp;
  return boost::json::serialize(d);
}

template <class Event>
const Event* event_as(const EngineEvent& event) {
  return std::get_if<Event>(&event.value);
}

inline std::vector<std::size_t> kinds(const std::vector<EngineEvent>& events) {
  std::vector<std::size_t> out;
  for (const auto& event : events) out.push_back(event.index());
  return out;
}

// Variant indices, for comparing event sequences.
namespace kind {
inline constexpr std::size_t kSnapshotUpdated = 1;
inline constexpr std::size_t kMessageCreated = 2;
inline constexpr std::size_t kMessageUpdated = 3;
inline constexpr std::size_t kMessageDeleted = 4;
inline constexpr std::size_t kChannelListChanged = 5;
inline constexpr std::size_t kPresenceChanged = 6;
inline constexpr std::size_t kTypingChanged = 7;
inline constexpr std::size_t kCallStateChanged = 8;
inline constexpr std::size_t kServerError = 10;
inline constexpr std::size_t kUnreadChanged = 11;
inline constexpr std::size_t kNotification = 12;
}  // namespace kind

class ServerFixture : public EngineFixture {
 protected:
  ServerFixture() : server_id(add_server(*engine)), session(connect(engine, server_id)) {
    clear_events();
  }

  static std::string add_server(const Engine& on) {
    auto saved = on.storage.insert_saved_server("https://chat.example.com", "Example");
    if (!saved) throw std::runtime_error(saved.error().debug_text());
    return saved->id;
  }

  // Delivers the server state and forgets what it produced.
  void receive_state(const std::string& d = kServerStateJson) {
    session.deliver(envelope("SERVER_STATE", d));
    drain_sent();
    clear_events();
  }

  // The snapshot a server state makes, as the session holds it.
  ServerSnapshot snapshot_of(const std::string& d = kServerStateJson) const {
    auto payload = proto::decode_server_state_payload(envelope("SERVER_STATE", d));
    if (!payload) throw std::runtime_error(payload.error().display());
    return snapshot_from_server_state(server_id, std::move(*payload), ConnectionState::Connected);
  }

  // Every envelope queued for the server so far (dispatch is synchronous, so all of them
  // are there when `deliver` returns).
  std::vector<proto::Envelope> drain_sent() {
    std::vector<proto::Envelope> sent;
    while (auto command = session.commands.try_receive()) {
      if (auto* send = std::get_if<SessionCommand::Send>(&command->value)) {
        sent.push_back(std::move(send->envelope));
      }
    }
    return sent;
  }

  // The ops and written d of queued envelopes, one text each, for short comparisons.
  std::vector<std::string> drain_frames() {
    std::vector<std::string> frames;
    for (const auto& sent : drain_sent()) frames.push_back(*proto::write_envelope(sent));
    return frames;
  }

  std::optional<ServerSnapshot> snapshot() const {
    std::shared_lock lock(engine->sessions.lock);
    return engine->sessions.map.at(server_id).snapshot;
  }

  template <class Change>
  void change_session(Change&& change) {
    std::unique_lock lock(engine->sessions.lock);
    change(engine->sessions.map.at(server_id));
  }

  // The stored snapshot, none when there is no row.
  std::optional<ServerSnapshot> stored() const {
    auto loaded = engine->storage.load_snapshot(server_id);
    if (!loaded || loaded->status != SnapshotLoad::Status::Found) return std::nullopt;
    return loaded->snapshot;
  }

  // What the store holds after saving `snapshot`.
  static ServerSnapshot as_stored(ServerSnapshot snapshot) {
    snapshot.connection_state = ConnectionState::Disconnected;
    return snapshot;
  }

  std::optional<Message> cached(const std::string& message_id) const {
    auto found = engine->storage.get_cached_message(server_id, message_id);
    return found ? *found : std::nullopt;
  }

  // A request waiting for `nonce`, as request_reply registers one.
  OneshotReceiver<CoreResult<proto::Envelope>> wait_for(const std::string& nonce) {
    std::shared_ptr<PendingRequests> pending;
    {
      std::shared_lock lock(engine->sessions.lock);
      pending = engine->sessions.map.at(server_id).pending;
    }
    auto [slot, reply] = oneshot_channel<CoreResult<proto::Envelope>>();
    std::lock_guard lock(pending->mutex);
    pending->waiting.insert_or_assign(
        nonce, PendingRequests::Waiter{pending->next_serial++, std::move(slot)});
    return std::move(reply);
  }

  std::string server_id;
  StandIn session;
};

}  // namespace korvel::core::testing_support
