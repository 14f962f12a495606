/*
 * Edits one server's snapshot in memory, with one function per kind of change. Each apply function
 * wraps its edit in a lambda over the ServerSnapshot, hands it to change_snapshot with the server
 * id and generation, and returns the resulting SnapshotCopy. The lambdas capture arguments by
 * reference and many move out of them, so an edit must run at most once and before the apply
 * function returns. The remaining functions work on lists or a snapshot passed in, and take no
 * lock themselves.
 */
#include "core/engine/mutators.hpp"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

#include "core/engine/channel_view.hpp"
#include "core/model/convert.hpp"

namespace korvel::core {

namespace {

// The pointer refers to an element inside `list`, so it is good only until the list grows or loses
// elements. Null means no match; with duplicates the first wins.
template <class T, class Key>
T* first_with(std::vector<T>& list, Key T::*key, std::string_view value) {
  const auto it = std::find_if(list.begin(), list.end(),
                               [&](const T& element) { return same_id(element.*key, value); });
  return it == list.end() ? nullptr : &*it;
}

// Removes each match, not just the first. `value` must not be a view into an element of `list`:
// erase_if moves elements while it is still comparing.
template <class T, class Key>
void remove_all_with(std::vector<T>& list, Key T::*key, std::string_view value) {
  std::erase_if(list, [&](const T& element) { return same_id(element.*key, value); });
}

// A replaced element keeps its place, so an update does not reorder the list; a new one goes to
// the end.
template <class T, class Key>
void replace_or_append(std::vector<T>& list, Key T::*key, T value) {
  // The search reads the key out of `value`, so the move may only come after it.
  if (T* found = first_with(list, key, value.*key)) {
    *found = std::move(value);
  } else {
    list.push_back(std::move(value));
  }
}

// effective_permissions is derived from `roles` and `your_roles`, so this must run after an edit
// to either, or the snapshot shows permissions of the old roles.
void recompute_permissions(ServerSnapshot& snapshot) {
  snapshot.effective_permissions =
      compute_effective_permissions(snapshot.roles, snapshot.your_roles);
}

// Compares with the room left instead of adding first, as unsigned addition would wrap. With total
// 4294967290 and count 10, the room is 5, so the result is 4294967295 rather than 4.
std::uint32_t add_saturating(std::uint32_t total, std::uint32_t count) {
  const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - total;
  return count > room ? std::numeric_limits<std::uint32_t>::max() : total + count;
}

// Works without the locale and leaves bytes outside A to Z alone, so the bytes of a multi-byte
// UTF-8 character are never altered.
char fold_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

SnapshotCopy apply_server_banner(Engine& engine, std::string_view server_id,
                                 std::uint64_t generation, std::optional<std::string> banner_url) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    snapshot.banner_url = std::move(banner_url);
  });
}

SnapshotCopy apply_blocked_users(Engine& engine, std::string_view server_id,
                                 std::uint64_t generation, std::vector<std::string> user_ids) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    snapshot.blocked_user_ids = std::move(user_ids);
  });
}

SnapshotCopy apply_member_upsert(Engine& engine, std::string_view server_id,
                                 std::uint64_t generation, Member member) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    // DM conversations hold their own copies of a member. They are refreshed first, because the
    // last step moves `member` away.
    for (DmChannel& dm : snapshot.dms) {
      if (Member* participant = first_with(dm.participants, &Member::user_id, member.user_id)) {
        *participant = member;
      }
    }
    replace_or_append(snapshot.members, &Member::user_id, std::move(member));
  });
}

SnapshotCopy apply_member_removed(Engine& engine, std::string_view server_id,
                                  std::uint64_t generation, std::string_view user_id) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    remove_all_with(snapshot.members, &Member::user_id, user_id);
  });
}

SnapshotCopy apply_member_offline(Engine& engine, std::string_view server_id,
                                  std::uint64_t generation, std::string_view user_id) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    // The status text stays as it was, and an unknown user adds no member.
    if (Member* member = first_with(snapshot.members, &Member::user_id, user_id)) {
      member->status = UserStatus::Offline;
    }
  });
}

SnapshotCopy apply_presence(Engine& engine, std::string_view server_id, std::uint64_t generation,
                            std::string_view user_id, UserStatus status,
                            std::optional<std::string> status_text) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    if (Member* member = first_with(snapshot.members, &Member::user_id, user_id)) {
      member->status = status;
      // An absent text clears the previous one.
      member->status_text = std::move(status_text);
    }
  });
}

SnapshotCopy apply_member_roles(Engine& engine, std::string_view server_id,
                                std::uint64_t generation, std::string_view user_id,
                                std::vector<std::string> role_ids) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    if (Member* member = first_with(snapshot.members, &Member::user_id, user_id)) {
      // Copied, not moved: the own user's branch below still needs the list.
      member->role_ids = role_ids;
    }
    if (user_id == snapshot.your_user_id) {
      snapshot.your_roles = std::move(role_ids);
      recompute_permissions(snapshot);
    }
  });
}

SnapshotCopy apply_role_upsert(Engine& engine, std::string_view server_id, std::uint64_t generation,
                               Role role) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    replace_or_append(snapshot.roles, &Role::id, std::move(role));
    recompute_permissions(snapshot);
  });
}

SnapshotCopy apply_role_deleted(Engine& engine, std::string_view server_id,
                                std::uint64_t generation, std::string_view role_id) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    remove_all_with(snapshot.roles, &Role::id, role_id);
    // The role id is also taken out of the own roles and each member's list, so that none refers
    // to a role that is gone. Permissions are recomputed last, from both trimmed lists.
    std::erase(snapshot.your_roles, role_id);
    for (Member& member : snapshot.members) std::erase(member.role_ids, role_id);
    recompute_permissions(snapshot);
  });
}

SnapshotCopy apply_channel_created(Engine& engine, std::string_view server_id,
                                   std::uint64_t generation, Channel channel) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    replace_or_append(snapshot.channels, &Channel::id, std::move(channel));
  });
}

SnapshotCopy apply_channel_updated(Engine& engine, std::string_view server_id,
                                   std::uint64_t generation, Channel channel) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    // If the known channel has 3 unread and the broadcast says 0, the stored channel ends up with
    // the new name or topic and still 3 unread.
    if (Channel* known = first_with(snapshot.channels, &Channel::id, channel.id)) {
      // The unread count and the level are the user's, not the server's broadcast.
      channel.unread_count = known->unread_count;
      channel.notification_level = std::move(known->notification_level);
      *known = std::move(channel);
    } else {
      snapshot.channels.push_back(std::move(channel));
    }
  });
}

SnapshotCopy apply_channel_deleted(Engine& engine, std::string_view server_id,
                                   std::uint64_t generation, std::string_view channel_id) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    remove_all_with(snapshot.channels, &Channel::id, channel_id);
    // A call belongs to its channel and must not outlive it in the snapshot.
    remove_all_with(snapshot.calls, &CallState::channel_id, channel_id);
  });
}

SnapshotCopy apply_category_upsert(Engine& engine, std::string_view server_id,
                                   std::uint64_t generation, Category category) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    replace_or_append(snapshot.categories, &Category::id, std::move(category));
    // An upsert can change a position as well as add a category, so both cases sort. The sort is
    // stable: categories with equal positions keep their order in the list.
    if (snapshot.categories.size() >= 2) {
      std::stable_sort(
          snapshot.categories.begin(), snapshot.categories.end(),
          [](const Category& a, const Category& b) { return a.position < b.position; });
    }
  });
}

SnapshotCopy apply_category_deleted(Engine& engine, std::string_view server_id,
                                    std::uint64_t generation, std::string_view category_id) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    remove_all_with(snapshot.categories, &Category::id, category_id);
    // Channels outlive their category and become uncategorised. A channel without a category never
    // matches, since an empty optional equals no value.
    for (Channel& channel : snapshot.channels) {
      if (channel.category_id == category_id) channel.category_id.reset();
    }
  });
}

SnapshotCopy apply_dm_created(Engine& engine, std::string_view server_id, std::uint64_t generation,
                              DmChannel dm) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    if (DmChannel* known = find_by_id(snapshot.dms, dm.channel_id)) {
      // Only the participants are taken over, so the conversation keeps its unread count and
      // notification level.
      known->participants = std::move(dm.participants);
    } else {
      snapshot.dms.push_back(std::move(dm));
    }
  });
}

SnapshotCopy apply_call_state(Engine& engine, std::string_view server_id, std::uint64_t generation,
                              CallState call) {
  return change_snapshot(engine, server_id, generation, [&](ServerSnapshot& snapshot) {
    // No participants means the call ended; otherwise the whole record is replaced, leaving the
    // list with one entry for the channel.
    if (call.participants.empty()) {
      remove_all_with(snapshot.calls, &CallState::channel_id, call.channel_id);
    } else {
      replace_or_append(snapshot.calls, &CallState::channel_id, std::move(call));
    }
  });
}

void prune_typing_by_user(std::vector<TypingEntry>& list, std::string_view user_id) {
  std::erase_if(list, [&](const TypingEntry& entry) { return entry.user_id == user_id; });
}

void prune_typing_expired(std::vector<TypingEntry>& list, std::int64_t now_ms,
                          std::string_view user_id) {
  std::erase_if(list, [&](const TypingEntry& entry) {
    // The expiry moment itself counts as expired: at now_ms 5000 an entry expiring at 5000 goes
    // and one at 5001 stays. The entry of `user_id` goes whatever its expiry.
    return entry.expires_at_ms <= now_ms || entry.user_id == user_id;
  });
}

// Muted channels and DMs do not count. Channels with 3 unread and 5 muted unread plus a DM with 2
// give 5.
std::uint32_t server_unread_total(const ServerSnapshot& snapshot) {
  std::uint32_t total = 0;
  for (const Channel& channel : snapshot.channels) {
    if (channel.notification_level != kNotifyMuted) {
      total = add_saturating(total, channel.unread_count);
    }
  }
  for (const DmChannel& dm : snapshot.dms) {
    if (dm.notification_level != kNotifyMuted) total = add_saturating(total, dm.unread_count);
  }
  return total;
}

bool contains_str(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool contains_str_ignore_ascii_case(const std::vector<std::string>& list, std::string_view text) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& element) {
    // The four-iterator form of std::equal yields false for different lengths, so neither text is
    // read past its end. "Alice" matches "aLICE", but "É" does not match "é".
    return std::equal(element.begin(), element.end(), text.begin(), text.end(),
                      [](char a, char b) { return fold_ascii(a) == fold_ascii(b); });
  });
}

const DmChannel* find_by_id(const std::vector<DmChannel>& dms, std::string_view channel_id) {
  const auto it = std::find_if(dms.begin(), dms.end(), [&](const DmChannel& dm) {
    return same_id(dm.channel_id, channel_id);
  });
  return it == dms.end() ? nullptr : &*it;
}

DmChannel* find_by_id(std::vector<DmChannel>& dms, std::string_view channel_id) {
  // as_const selects the const overload; without it this function would call itself forever.
  // Casting const away is valid because the caller's vector is not const.
  return const_cast<DmChannel*>(find_by_id(std::as_const(dms), channel_id));
}

// Null when no member matches; otherwise the pointer lasts only until `members` is changed.
const Member* find_member_by_id(const std::vector<Member>& members, std::string_view user_id) {
  const auto it = std::find_if(members.begin(), members.end(), [&](const Member& member) {
    return same_id(member.user_id, user_id);
  });
  return it == members.end() ? nullptr : &*it;
}

}  // namespace korvel::core
