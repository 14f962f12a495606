#pragma once

// The changes that server events make to the snapshot a session holds, the per-channel
// typing lists, the server's unread total and a few lookups over snapshot lists.
//
// Every snapshot mutator takes the engine, the server id and the generation of the session
// whose event it applies, then the change's own arguments. Under the sessions write lock it
// finds the record; when there is none, when its generation differs or when it has no
// snapshot yet, it changes nothing and gives none. Otherwise it makes the change and gives
// the whole snapshot as it stands right after the change, also when nothing matched and
// nothing changed: an immutable handle that later changes never reach (the session copies
// its snapshot before a change only while such a handle is still held). Mutators never
// touch the store, the network or the listeners: reporting and saving the change is the
// caller's work.
//
// Lists keep their order: an upsert replaces the first element with the same key in place
// or appends; a removal drops every matching element. Ids are compared as exact texts.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/engine.hpp"
#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"

namespace korvel::core {

// How long a typing indicator lasts after the TYPING_START that made it.
inline constexpr std::int64_t kTypingLifetimeMs = 8000;

using SnapshotCopy = std::optional<SharedSnapshot>;

// The common frame of every snapshot change: under the sessions write lock, `change` is made
// to the server's snapshot and a handle of it is taken, so the handle shows exactly the
// state this change produced. None, and no change, without a session, without a snapshot
// yet, or when a generation is given and the session's differs.
template <class Change>
SnapshotCopy change_snapshot(Engine& engine, std::string_view server_id,
                             std::optional<std::uint64_t> generation, Change&& change) {
  std::unique_lock lock(engine.sessions.lock);
  const auto it = engine.sessions.map.find(server_id);
  if (it == engine.sessions.map.end() || !it->second.snapshot ||
      (generation && it->second.generation != *generation)) {
    return std::nullopt;
  }
  std::forward<Change>(change)(it->second.snapshot.edit());
  return it->second.snapshot.share();
}

// banner_url := the given value; none clears it.
SnapshotCopy apply_server_banner(Engine& engine, std::string_view server_id,
                                 std::uint64_t generation, std::optional<std::string> banner_url);
// blocked_user_ids := the given list, whole.
SnapshotCopy apply_blocked_users(Engine& engine, std::string_view server_id,
                                 std::uint64_t generation, std::vector<std::string> user_ids);
// Replaces or appends the member, then the first participant of that user id in every DM.
SnapshotCopy apply_member_upsert(Engine& engine, std::string_view server_id,
                                 std::uint64_t generation, Member member);
// Removes every member of that user id; DMs and calls stay as they are.
SnapshotCopy apply_member_removed(Engine& engine, std::string_view server_id,
                                  std::uint64_t generation, std::string_view user_id);
// The first member of that user id becomes Offline and stays in the list.
SnapshotCopy apply_member_offline(Engine& engine, std::string_view server_id,
                                  std::uint64_t generation, std::string_view user_id);
// The first member of that user id takes the status and the status text (none clears it);
// DM participants are left alone.
SnapshotCopy apply_presence(Engine& engine, std::string_view server_id, std::uint64_t generation,
                            std::string_view user_id, UserStatus status,
                            std::optional<std::string> status_text);
// The first member of that user id takes the role list; for the own user (also when the
// own user is not among the members) your_roles takes it too and the effective permissions
// are recomputed.
SnapshotCopy apply_member_roles(Engine& engine, std::string_view server_id,
                                std::uint64_t generation, std::string_view user_id,
                                std::vector<std::string> role_ids);
// Replaces or appends the role, then recomputes the effective permissions.
SnapshotCopy apply_role_upsert(Engine& engine, std::string_view server_id, std::uint64_t generation,
                               Role role);
// Removes the role, and its id from your_roles and from every member's role ids, then
// recomputes the effective permissions.
SnapshotCopy apply_role_deleted(Engine& engine, std::string_view server_id,
                                std::uint64_t generation, std::string_view role_id);
// Replaces the channel whole (unread count and level included) or appends it.
SnapshotCopy apply_channel_created(Engine& engine, std::string_view server_id,
                                   std::uint64_t generation, Channel channel);
// Replaces the channel but keeps its own unread count and notification level; a channel
// not yet known is appended as it came.
SnapshotCopy apply_channel_updated(Engine& engine, std::string_view server_id,
                                   std::uint64_t generation, Channel channel);
// Removes the channel and its calls; DMs, typing lists and the viewed channel stay.
SnapshotCopy apply_channel_deleted(Engine& engine, std::string_view server_id,
                                   std::uint64_t generation, std::string_view channel_id);
// Replaces or appends the category, then sorts the categories by position (stable).
SnapshotCopy apply_category_upsert(Engine& engine, std::string_view server_id,
                                   std::uint64_t generation, Category category);
// Removes the category; its channels stay, without a category.
SnapshotCopy apply_category_deleted(Engine& engine, std::string_view server_id,
                                    std::uint64_t generation, std::string_view category_id);
// A known conversation takes the new participants and keeps its unread count and level;
// a new one is appended.
SnapshotCopy apply_dm_created(Engine& engine, std::string_view server_id, std::uint64_t generation,
                              DmChannel dm);
// No participants: the channel's calls are removed (the call ended). Otherwise the first
// call of the channel is replaced, or the call is appended.
SnapshotCopy apply_call_state(Engine& engine, std::string_view server_id, std::uint64_t generation,
                              CallState call);

// --- typing lists: the caller holds the sessions write lock -----------------------------

// Drops every entry of the user (whose message just arrived).
void prune_typing_by_user(std::vector<TypingEntry>& list, std::string_view user_id);
// Drops every entry that has expired by `now_ms` (expires_at_ms <= now_ms) and every entry
// of the user.
void prune_typing_expired(std::vector<TypingEntry>& list, std::int64_t now_ms,
                          std::string_view user_id);

// --- the unread total and lookups --------------------------------------------------------

// The unread counts of the channels and DMs whose level is not exactly "muted", summed
// with every addition saturating at 4294967295.
std::uint32_t server_unread_total(const ServerSnapshot& snapshot);

// Exact equality of two ids. Most unequal ids of one shape ("user-1234", UUIDs) differ in
// their last byte: comparing the length and that byte first keeps a scan over ten thousand
// members from calling into memcmp for each of them.
inline bool same_id(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || a.back() == b.back()) && a == b;
}

bool contains_str(const std::vector<std::string>& list, std::string_view text);
// Equal byte length and equal bytes once ASCII A-Z are folded to a-z on both sides; no
// other character is folded.
bool contains_str_ignore_ascii_case(const std::vector<std::string>& list, std::string_view text);

// The first match in list order, or null.
const DmChannel* find_by_id(const std::vector<DmChannel>& dms, std::string_view channel_id);
DmChannel* find_by_id(std::vector<DmChannel>& dms, std::string_view channel_id);
const Member* find_member_by_id(const std::vector<Member>& members, std::string_view user_id);

}  // namespace korvel::core
