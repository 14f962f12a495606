// Grouping, ordering and colouring the member list.
#include "desktop/views/nav/member_list.hpp"

#include <algorithm>
#include <array>
#include <functional>

#include "desktop/views/root/element_ids.hpp"
#include "proto/ascii.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::views::nav {
namespace {

// Turns a server snapshot into the drawable member list. Members are dropped into four presence
// buckets in snapshot order, each bucket is sorted by name, empty buckets are left out, and each
// remaining entry becomes a row with its colour, status text and avatar. member_list drives these
// steps and shares one NameColourRoles between all rows. Entries, groups and the colour index only
// point into the snapshot, so it must stay alive and unchanged while they are used; the finished
// rows hold their own copies of the texts.
struct GroupInfo {
  core::UserStatus status;
  std::string_view label;
  bool offline;
};

// This order is the display order and must agree with the numbers presence_group returns, because
// groups_of pairs bucket g with kGroups[g].
constexpr std::array<GroupInfo, 4> kGroups{{
    {core::UserStatus::Online, "ONLINE", false},
    {core::UserStatus::Idle, "IDLE", false},
    {core::UserStatus::DoNotDisturb, "DO NOT DISTURB", false},
    {core::UserStatus::Offline, "OFFLINE", true},
}};

constexpr std::string_view kEmDash = "\xE2\x80\x94";

}  // namespace

std::size_t presence_group(core::UserStatus status) {
  switch (status) {
    case core::UserStatus::Online:
      return 0;
    case core::UserStatus::Idle:
      return 1;
    case core::UserStatus::DoNotDisturb:
      return 2;
    case core::UserStatus::Offline:
      break;
  }
  // A value outside the four enumerators also ends up here, so the result is always a valid bucket
  // index.
  return 3;
}

RightPanelContent right_panel_content(std::uint8_t right_panel_mode) {
  switch (right_panel_mode) {
    case 1:
      return RightPanelContent::search;
    case 2:
      return RightPanelContent::pins;
    default:
      return RightPanelContent::members;
  }
}

namespace {

// For each member, how many earlier members hold the same user id: one open-addressing
// table of member indices, so a large list costs no allocation per member.
std::vector<std::uint32_t> occurrences_of(std::span<const core::Member> members) {
  struct Slot {
    std::size_t index_plus_one = 0;  // 0: empty
    std::uint32_t count = 0;
  };
  // A power of two lets `& (capacity - 1)` stand in for a modulo, and at least twice the member
  // count keeps half the slots empty, so a probe always ends. 20 members need 40 slots and get 64.
  std::size_t capacity = 16;
  while (capacity < members.size() * 2) capacity *= 2;
  std::vector<Slot> table(capacity);
  std::vector<std::uint32_t> occurrences(members.size());
  const std::hash<std::string_view> hash;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string_view id = members[i].user_id;
    for (std::size_t at = hash(id) & (capacity - 1);; at = (at + 1) & (capacity - 1)) {
      Slot& slot = table[at];
      if (slot.index_plus_one == 0) {
        // The first holder of an id claims the slot and keeps its zero-initialised occurrence; the
        // count starts at 1 to include it.
        slot = Slot{i + 1, 1};
        break;
      }
      if (members[slot.index_plus_one - 1].user_id == id) {
        // The post-increment yields the number of earlier holders: ids a, b, a, a give 0, 0, 1, 2.
        occurrences[i] = slot.count++;
        break;
      }
    }
  }
  return occurrences;
}

// The entries of each presence group, in snapshot order.
std::array<std::vector<MemberListEntry>, kGroups.size()> bucket_members(
    std::span<const core::Member> members) {
  const std::vector<std::uint32_t> occurrences = occurrences_of(members);
  std::array<std::vector<MemberListEntry>, kGroups.size()> buckets;
  for (std::size_t i = 0; i < members.size(); ++i) {
    buckets[presence_group(members[i].status)].push_back(
        MemberListEntry{&members[i], occurrences[i]});
  }
  return buckets;
}

std::vector<MemberGroup> groups_of(
    std::array<std::vector<MemberListEntry>, kGroups.size()>& buckets) {
  std::vector<MemberGroup> groups;
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    if (buckets[g].empty()) continue;
    // Moves the entries out, so the caller's buckets are spent after this call.
    groups.push_back(MemberGroup{kGroups[g].status, kGroups[g].label, kGroups[g].offline,
                                 std::move(buckets[g])});
  }
  return groups;
}

// The first eight bytes of the name with A-Z folded, big-endian, padded with zero bytes.
// Two keys that differ order their names as display_name_sorts_before does (a shorter
// name pads with bytes below any it is compared with, or ties and is compared in full).
std::uint64_t folded_prefix_key(std::string_view name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    // The unsigned cast stops UTF-8 bytes from 0x80 up being sign-extended and spoiling the key.
    const unsigned char c =
        i < name.size() ? static_cast<unsigned char>(proto::ascii_lower(name[i])) : 0;
    // The first byte ends up highest, so comparing integers compares names from the left: "Al"
    // becomes 0x616C000000000000.
    key = (key << 8) | c;
  }
  return key;
}

}  // namespace

std::vector<MemberGroup> group_members(std::span<const core::Member> members) {
  auto buckets = bucket_members(members);
  struct Keyed {
    std::uint64_t key;
    MemberListEntry entry;
  };
  // Declared outside the loop so that its storage is reused from bucket to bucket.
  std::vector<Keyed> keyed;
  for (std::vector<MemberListEntry>& bucket : buckets) {
    if (bucket.size() < 2) continue;
    keyed.clear();
    keyed.reserve(bucket.size());
    for (const MemberListEntry& entry : bucket) {
      keyed.push_back(Keyed{folded_prefix_key(entry.member->display_name), entry});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
      if (a.key != b.key) return a.key < b.key;
      // Reached only on equal keys: "Christina" and "Christine" both give "christin" and need the
      // full comparison. Names that tie here too keep their snapshot order through the stable
      // sort.
      return app::cmp_names_case_insensitive(*a.entry.member, *b.entry.member);
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) bucket[i] = keyed[i].entry;
  }
  return groups_of(buckets);
}

// No prefix key is used here, since `less` may order by something other than the folded name. It
// must be a strict weak ordering, as std::stable_sort requires.
std::vector<MemberGroup> group_members(std::span<const core::Member> members, MemberNameLess less) {
  auto buckets = bucket_members(members);
  for (std::vector<MemberListEntry>& bucket : buckets) {
    if (bucket.size() < 2) continue;
    std::stable_sort(bucket.begin(), bucket.end(),
                     [less](const MemberListEntry& a, const MemberListEntry& b) {
                       return less(*a.member, *b.member);
                     });
  }
  return groups_of(buckets);
}

NameColourRoles::NameColourRoles(std::span<const core::Role> roles) {
  for (std::size_t i = 0; i < roles.size(); ++i) {
    const core::Role& role = roles[i];
    if (!proto::trim_white_space(role.color).empty() && role.color != "#000000") {
      by_id_.push_back(ColouredRole{role.id, i, &role});
    }
  }
  // The binary search in deciding_role relies on the order by id; the index makes the order of
  // roles sharing an id definite.
  std::sort(by_id_.begin(), by_id_.end(), [](const ColouredRole& a, const ColouredRole& b) {
    return a.id != b.id ? a.id < b.id : a.index < b.index;
  });
}

const core::Role* NameColourRoles::deciding_role(const core::Member& member) const {
  const ColouredRole* best = nullptr;
  for (const std::string& held : member.role_ids) {
    // Finds the first entry with the held id. A role that was filtered out by its colour has no
    // entry, so the loop below does not run for it.
    auto it = std::lower_bound(
        by_id_.begin(), by_id_.end(), std::string_view(held),
        [](const ColouredRole& role, std::string_view id) { return role.id < id; });
    for (; it != by_id_.end() && it->id == held; ++it) {
      // Greater position wins, then the later place in the role list, whatever the order of the
      // member's role_ids. Positions 3, 5, 5 at indices 0, 1, 2 pick index 2.
      if (best == nullptr || it->role->position > best->role->position ||
          (it->role->position == best->role->position && it->index > best->index)) {
        best = &*it;
      }
    }
  }
  return best != nullptr ? best->role : nullptr;
}

MemberRowView member_row(const MemberListEntry& entry, std::size_t group_index,
                         std::size_t row_index, bool offline, const NameColourRoles& colours,
                         const NavHelpers& helpers) {
  const core::Member& member = *entry.member;
  MemberRowView row;
  row.user_id = member.user_id;
  row.key_occurrence = entry.occurrence;
  row.element_id = element_id("mem", group_index, row_index);
  row.display_name = member.display_name;
  // Without a deciding role name_color stays unset, and the row falls back to name_fallback_slot.
  if (const core::Role* role = colours.deciding_role(member)) row.name_color = role->color;
  row.presence_slot = presence_slot(member.status);
  row.is_bot = member.is_bot;
  // Trimming only decides whether the line is shown; the text is copied with its surrounding white
  // space.
  if (member.status_text && !proto::trim_white_space(*member.status_text).empty()) {
    row.status_line = *member.status_text;
  }
  row.opacity = offline ? 0.6F : 1.0F;
  // The helper may be left empty, and calling an empty std::function throws, so it is tested
  // first.
  if (member.avatar_url && helpers.loaded_media_path) {
    row.avatar_image = helpers.loaded_media_path(*member.avatar_url);
  }
  return row;
}

std::string member_list_title(std::size_t member_count) {
  std::string title = "Members ";
  title.append(kEmDash).append(" ").append(std::to_string(member_count));
  return title;
}

std::string member_group_header(const MemberGroup& group) {
  std::string header(group.label);
  header.append(" ").append(kEmDash).append(" ").append(std::to_string(group.members.size()));
  return header;
}

MemberListView member_list(const ActiveServer* active, const NavHelpers& helpers,
                           MemberNameLess less) {
  MemberListView view;
  if (active == nullptr || active->snapshot == nullptr) return view;
  const core::ServerSnapshot& snapshot = *active->snapshot;
  view.drawable = true;
  view.title = member_list_title(snapshot.members.size());
  // Built once before the loops; it borrows the snapshot's roles and serves every row below.
  const NameColourRoles colours(snapshot.roles);
  const std::vector<MemberGroup> groups =
      less != nullptr ? group_members(snapshot.members, less) : group_members(snapshot.members);
  view.groups.reserve(groups.size());
  // g counts the groups that are present, not the presence numbers: with nobody online, the idle
  // rows get "mem-0-0", "mem-0-1" and so on. Element ids therefore shift as members move, while
  // user_id with key_occurrence stays with the member.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const MemberGroup& group = groups[g];
    MemberSectionView section;
    section.header = member_group_header(group);
    section.status = group.status;
    section.offline = group.offline;
    section.rows.reserve(group.members.size());
    for (std::size_t r = 0; r < group.members.size(); ++r) {
      section.rows.push_back(member_row(group.members[r], g, r, group.offline, colours, helpers));
    }
    view.groups.push_back(std::move(section));
  }
  return view;
}

}  // namespace korvel::desktop::views::nav
