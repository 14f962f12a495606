#pragma once

// The engine: the one shared object of the core. It owns the local store, the REST clients,
// the state of every server it knows (one ServerSession per server id), the engine-wide
// generation counter and the listeners that every change is reported to as an EngineEvent.
//
// Locks: `sessions.lock` (reader-writer) may be held while a record's pending-request mutex
// is taken, never the other way round; the listeners' lock is taken only to add a listener
// and to copy the list, never while `sessions.lock` is held. Listeners are called with no
// engine lock held, on whichever thread emits the event. The store's snapshot writer takes
// `sessions.lock` while it writes a save, so a snapshot save is flushed (or a stored
// snapshot read) only with `sessions.lock` released.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/engine/rest.hpp"
#include "core/engine/session.hpp"
#include "core/engine/shared_snapshot.hpp"
#include "core/model/error.hpp"
#include "core/model/message.hpp"
#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"
#include "core/store/local_store.hpp"
#include "proto/events.hpp"

namespace korvel::core {

inline constexpr std::chrono::milliseconds kReconnectInitialDelay = std::chrono::seconds(1);
inline constexpr std::chrono::milliseconds kReconnectMaxDelay = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds kRequestTimeout = std::chrono::seconds(15);
inline constexpr std::int64_t kMediaCacheLimit = 262144000;  // 250 MiB

// Fixed at construction and kept unchanged inside the engine.
struct EngineConfig {
  std::filesystem::path database_path;  // the data directory joined with "korvel-desktop.db"
  std::filesystem::path media_dir;      // the data directory joined with "media-cache"
  std::chrono::milliseconds reconnect_initial_delay = kReconnectInitialDelay;
  std::chrono::milliseconds reconnect_max_delay = kReconnectMaxDelay;
  std::chrono::milliseconds request_timeout = kRequestTimeout;
  std::int64_t media_cache_limit = kMediaCacheLimit;
  bool allow_insecure_local = true;
  // The certificates that TLS connections (REST and WebSocket) trust, as a PEM file; none
  // means the system trust store. Tests point it at their own CA.
  std::optional<std::filesystem::path> ca_bundle;
  // How server snapshots are written behind their changes (at most once per 500 ms each).
  SnapshotWriterSettings snapshot_writes;
};

// One typing user of a channel.
struct TypingEntry {
  std::string user_id;
  std::string display_name;
  std::int64_t expires_at_ms = 0;  // Unix milliseconds

  bool operator==(const TypingEntry&) const = default;
};

// What the engine reports to its listeners. Every variant carries the server id; the
// variant index is the declaration order.
namespace engine_event {

struct ConnectionStateChanged {
  std::string server_id;
  ConnectionState state = ConnectionState::Disconnected;
  bool operator==(const ConnectionStateChanged&) const = default;
};
struct SnapshotUpdated {
  std::string server_id;
  SharedSnapshot snapshot;  // immutable, shared with the session's save and every listener
  bool operator==(const SnapshotUpdated&) const = default;
};
struct MessageCreated {
  std::string server_id;
  Message message;
  bool operator==(const MessageCreated&) const = default;
};
struct MessageUpdated {
  std::string server_id;
  Message message;
  bool operator==(const MessageUpdated&) const = default;
};
struct MessageDeleted {
  std::string server_id;
  std::string message_id;
  std::optional<std::string> channel_id;  // of the cached copy; none when it was not cached
  bool operator==(const MessageDeleted&) const = default;
};
struct ChannelListChanged {
  std::string server_id;
  bool operator==(const ChannelListChanged&) const = default;
};
struct PresenceChanged {
  std::string server_id;
  std::string user_id;
  UserStatus status = UserStatus::Online;
  std::optional<std::string> status_text;
  bool operator==(const PresenceChanged&) const = default;
};
struct TypingChanged {
  std::string server_id;
  std::string channel_id;
  std::vector<TypingEntry> typing;  // the channel's whole current list
  bool operator==(const TypingChanged&) const = default;
};
struct CallStateChanged {
  std::string server_id;
  CallState call;  // no participants: the call ended
  bool operator==(const CallStateChanged&) const = default;
};
struct SessionError {
  std::string server_id;
  std::string message;  // why the session ended for good
  bool operator==(const SessionError&) const = default;
};
struct ServerError {
  std::string server_id;
  std::string code;
  std::string message;
  bool operator==(const ServerError&) const = default;
};
struct UnreadChanged {
  std::string server_id;
  std::string channel_id;
  std::uint32_t unread_count = 0;
  std::uint32_t server_unread_total = 0;
  bool operator==(const UnreadChanged&) const = default;
};
struct Notification {
  std::string server_id;
  std::string channel_id;
  std::string title;
  Message message;
  bool is_dm = false;
  bool mentioned = false;
  bool operator==(const Notification&) const = default;
};

}  // namespace engine_event

struct EngineEvent {
  using Variant = std::variant<
      engine_event::ConnectionStateChanged, engine_event::SnapshotUpdated,
      engine_event::MessageCreated, engine_event::MessageUpdated, engine_event::MessageDeleted,
      engine_event::ChannelListChanged, engine_event::PresenceChanged, engine_event::TypingChanged,
      engine_event::CallStateChanged, engine_event::SessionError, engine_event::ServerError,
      engine_event::UnreadChanged, engine_event::Notification>;

  Variant value;

  const std::string& server_id() const;
  std::size_t index() const { return value.index(); }
  bool operator==(const EngineEvent&) const = default;
};

// A copy that shares nothing changeable with its source: every field is copied, except the
// snapshot of a SnapshotUpdated, which is immutable and shared.
EngineEvent clone_engine_event(const EngineEvent& event);

// Called on whichever thread emits an event, with its own copy of the event; it must be
// safe to call from any thread and must not call back into the engine's locks.
using EngineListener = std::function<void(EngineEvent)>;

// What the write-behind of a session's snapshot still has to save (see snapshot_saves.hpp).
struct PendingSave {
  enum class State : std::uint8_t {
    None,    // nothing: the store has, or is writing, the last snapshot to save
    Latest,  // the snapshot as it stands: the last change of it is one that is saved
    Kept,    // `kept`: changes that are not saved (a message's last id) came after it
  };
  State state = State::None;
  std::optional<SharedSnapshot> kept;
};

// The engine's state of one server.
struct ServerSession {
  SnapshotCell snapshot;
  std::optional<std::string> active_channel_id;
  std::unordered_map<std::string, std::vector<TypingEntry>> typing;
  std::shared_ptr<PendingRequests> pending = std::make_shared<PendingRequests>();
  std::uint64_t generation = 0;  // 0 matches no task: the counter starts at 1
  std::shared_ptr<SessionHandle> handle;
  // What requests go by. A session that has applied its whole server state takes requests at
  // once, before the connection's report that it is connected reaches the listeners (who may
  // already act on the connected snapshot); `announced` is what they were last told, so that
  // the report still goes out, once, after the snapshot.
  ConnectionState state = ConnectionState::Disconnected;
  ConnectionState announced = ConnectionState::Disconnected;
  PendingSave pending_save;

  // Sets the state, the snapshot's copy of it and what counts as announced.
  void set_state(ConnectionState next) {
    state = next;
    announced = next;
    // Written only when it differs, so that an unchanged snapshot is not copied away from
    // the events that still hold it.
    if (snapshot && snapshot.get()->connection_state != next) {
      snapshot.edit().connection_state = next;
    }
  }
};

struct TransparentStringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

using SessionMap =
    std::unordered_map<std::string, ServerSession, TransparentStringHash, std::equal_to<>>;

class Engine {
 public:
  Engine(EngineConfig config_in, LocalStore storage_in, RestClient rest_in);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  // Writes every snapshot save still pending: the last state is never lost on a clean exit.
  ~Engine();

  const EngineConfig config;
  LocalStore storage;
  RestClient rest;

  struct Sessions {
    mutable std::shared_mutex lock;
    SessionMap map;
  } sessions;

  // The engine-wide generation counter: fetch_add(1) gives the new generation.
  std::atomic<std::uint64_t> next_generation{1};

  struct Listeners {
    mutable std::shared_mutex lock;
    std::vector<std::shared_ptr<const EngineListener>> list;  // in the order added
  } listeners;

  // --- client operations ---------------------------------------------------------------
  // Each queues one envelope (op and d, no nonce, no seq) on the server's session and
  // returns; none waits for the server. They fail with Disconnected "Server is not
  // connected" (no session, or not Connected), "Server has no active WebSocket" (Connected
  // without a session task) or "WebSocket session is closed" (the task has ended); nothing
  // is queued then. Texts go out unchanged; absent optional values leave their keys out.

  CoreResult<void> send_ban_user(std::string_view server_id, std::string_view user_id,
                                 std::optional<std::string_view> reason);
  CoreResult<void> send_kick_user(std::string_view server_id, std::string_view user_id,
                                  std::optional<std::string_view> reason);
  CoreResult<void> send_unban_user(std::string_view server_id, std::string_view user_id);
  CoreResult<void> send_report_user(std::string_view server_id, std::string_view user_id,
                                    std::string_view reason);
  CoreResult<void> send_report_message(std::string_view server_id, std::string_view message_id,
                                       std::string_view reason);
  CoreResult<void> send_create_role(std::string_view server_id, std::string_view name,
                                    std::string_view color,
                                    const std::optional<RolePermissions>& permissions);
  CoreResult<void> send_edit_role(std::string_view server_id, std::string_view role_id,
                                  std::optional<std::string_view> name,
                                  std::optional<std::string_view> color,
                                  const std::optional<RolePermissions>& permissions);
  CoreResult<void> send_delete_role(std::string_view server_id, std::string_view role_id);
  CoreResult<void> send_assign_role(std::string_view server_id, std::string_view user_id,
                                    std::string_view role_id);
  CoreResult<void> send_revoke_role(std::string_view server_id, std::string_view user_id,
                                    std::string_view role_id);
  CoreResult<void> send_create_channel(std::string_view server_id, std::string_view name,
                                       std::optional<std::string_view> category_id,
                                       std::optional<std::string_view> topic, bool is_private);
  CoreResult<void> send_edit_channel(std::string_view server_id, std::string_view channel_id,
                                     std::optional<std::string_view> name,
                                     std::optional<std::string_view> topic);
  CoreResult<void> send_delete_channel(std::string_view server_id, std::string_view channel_id);
  CoreResult<void> send_create_category(std::string_view server_id, std::string_view name);
  CoreResult<void> send_edit_message(std::string_view server_id, std::string_view message_id,
                                     std::string_view content);
  CoreResult<void> send_delete_message(std::string_view server_id, std::string_view message_id);
  CoreResult<void> send_reaction_add(std::string_view server_id, std::string_view message_id,
                                     std::string_view emoji);
  CoreResult<void> send_reaction_remove(std::string_view server_id, std::string_view message_id,
                                        std::string_view emoji);
  // `op` is "PIN_MESSAGE" or "UNPIN_MESSAGE".
  CoreResult<void> send_pin(std::string_view server_id, std::string_view op,
                            std::string_view message_id);
  // The own user id comes from the server's snapshot (in memory, else stored; empty when
  // there is none); a failure to read the stored one is returned before anything else.
  CoreResult<void> send_presence_update(std::string_view server_id, UserStatus status,
                                        std::optional<std::string_view> status_text);
  // The user id is always sent empty: the server knows who types.
  CoreResult<void> send_typing_start(std::string_view server_id, std::string_view channel_id);
  CoreResult<void> send_typing_stop(std::string_view server_id, std::string_view channel_id);
  CoreResult<void> send_mark_read(std::string_view server_id, std::string_view channel_id,
                                  std::string_view message_id);

  // The generic sending steps behind the operations above.
  CoreResult<void> send_typing(std::string_view server_id, std::string_view op,
                               const proto::TypingPayload& payload);
  CoreResult<void> send_role_change(std::string_view server_id, std::string_view op,
                                    std::string_view user_id, std::string_view role_id);

  // --- channel view state (channel_view.cpp) -------------------------------------------
  // The channel (or DM conversation) the user views on each server, its unread count and
  // the notification levels. Called on the UI thread; listeners run on the calling thread
  // once the sessions lock is released, after the changed snapshot has been saved.

  // Records the viewed channel (none: nothing viewed; a server without a record gets one),
  // clears its unread count (saved, UnreadChanged) and, when Connected, sends MARK_READ for
  // the channel's last message or else the newest cached one. Never fails.
  CoreResult<void> set_active_channel(std::string_view server_id,
                                      std::optional<std::string_view> channel_id);
  // Sends MARK_READ, then clears the unread count of the channel and of the DM of that id.
  CoreResult<void> mark_channel_read(std::string_view server_id, std::string_view channel_id,
                                     std::string_view message_id);
  // Sends SET_NOTIFICATION_PREF, then stores the level (any text) on the channel and the DM
  // of that id and reports SnapshotUpdated.
  CoreResult<void> set_notification_pref(std::string_view server_id, std::string_view channel_id,
                                         std::string_view level);
  // Sends DM_CLOSE, then removes the conversation and reports ChannelListChanged and
  // SnapshotUpdated.
  CoreResult<void> close_dm(std::string_view server_id, std::string_view channel_id);
  // --- end of channel view state --------------------------------------------------------
};

// Opens the local store and builds the REST clients; their errors are returned unchanged.
CoreResult<std::shared_ptr<Engine>> engine_new(EngineConfig config);

void add_engine_listener(Engine& engine, EngineListener listener);

// Delivers `event` to every listener registered before the call, in the order they were
// added, each with its own copy.
void broadcast_engine_event(Engine& engine, EngineEvent event);

// The record's state, or Disconnected when the server has no record.
ConnectionState connection_state_of(const Engine& engine, std::string_view server_id);

// The in-memory snapshot, else the stored one, with connection_state set to the record's
// state; none when there is neither. A storage error is returned unchanged.
// A stored snapshot that cannot be read counts as none.
CoreResult<std::optional<ServerSnapshot>> get_server_snapshot(const Engine& engine,
                                                              std::string_view server_id);

}  // namespace korvel::core
