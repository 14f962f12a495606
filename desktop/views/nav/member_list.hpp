// The right-hand panel's choice of content, and the member list: presence groups, their
// order, name colours and rows keyed by user id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/views/nav/nav_state.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views::nav {

inline constexpr std::string_view kMembersScrollId = "members-scroll";
// The badge after a bot's name.
inline constexpr std::string_view kBotBadgeText = "BOT";

enum class RightPanelContent : std::uint8_t { members, search, pins };

// 1 search, 2 pinned messages, anything else the member list.
RightPanelContent right_panel_content(std::uint8_t right_panel_mode);

using MemberNameLess = bool (*)(const core::Member&, const core::Member&);

// One row of the member list. Its key is the member's user id with the number of earlier
// members of the snapshot holding the same id (0 unless the server sent a duplicate), so
// keys stay unique and stable when presence, roles or names move a row.
struct MemberListEntry {
  const core::Member* member = nullptr;
  std::uint32_t occurrence = 0;

  std::string_view user_id() const { return member->user_id; }
  bool operator==(const MemberListEntry&) const = default;
};

// One presence group, in display order; only groups with members are built.
struct MemberGroup {
  core::UserStatus status = core::UserStatus::Online;
  std::string_view label;                // "ONLINE", "IDLE", "DO NOT DISTURB", "OFFLINE"
  bool offline = false;                  // rows drawn at opacity 0.6
  std::vector<MemberListEntry> members;  // sorted; ties keep the snapshot's order
};

// The members by presence (online, idle, do not disturb, offline), each group sorted
// stably by app::cmp_names_case_insensitive. The entries point into `members`. Names are ordered
// by a precomputed key of their first eight folded bytes, so the rule's byte comparison
// runs only for names that share that prefix.
std::vector<MemberGroup> group_members(std::span<const core::Member> members);

// The same grouping, each group sorted stably with `less`.
std::vector<MemberGroup> group_members(std::span<const core::Member> members, MemberNameLess less);

// Picks the role whose colour a member's name takes: of the roles the member holds whose
// colour is neither blank nor exactly "#000000", the one of greatest position, the later
// one in the role list on equal positions. Built once per frame from the snapshot's roles,
// so the member-independent half of the test runs once per role, not once per member.
class NameColourRoles {
 public:
  explicit NameColourRoles(std::span<const core::Role> roles);
  const core::Role* deciding_role(const core::Member& member) const;

 private:
  struct ColouredRole {
    std::string_view id;
    std::size_t index;  // in the snapshot's role list
    const core::Role* role;
  };
  std::vector<ColouredRole> by_id_;  // roles with a visible colour, sorted by id then index
};

struct MemberRowView {
  std::string user_id;  // open_member_card
  std::uint32_t key_occurrence = 0;
  std::string element_id;  // "mem-{group index}-{row index}"
  std::string display_name;
  // The deciding role's colour text, which parse_color_hsla turns into the name colour
  // with text_secondary as its fallback; none: text_secondary.
  std::optional<std::string> name_color;
  PaletteSlot name_fallback_slot = PaletteSlot::text_secondary;
  PaletteSlot presence_slot = PaletteSlot::status_online;
  bool is_bot = false;                     // the "BOT" badge after the name
  std::optional<std::string> status_line;  // status_text as stored, unless blank
  float opacity = 1.0F;                    // 0.6 in the offline group
  // The fetched avatar; none: name_initials of display_name on avatar_color of user_id.
  std::optional<std::string> avatar_image;

  bool operator==(const MemberRowView&) const = default;
};

MemberRowView member_row(const MemberListEntry& entry, std::size_t group_index,
                         std::size_t row_index, bool offline, const NameColourRoles& colours,
                         const NavHelpers& helpers);

struct MemberSectionView {
  std::string header;  // "{label} — {count}"
  core::UserStatus status = core::UserStatus::Online;
  bool offline = false;
  std::vector<MemberRowView> rows;

  bool operator==(const MemberSectionView&) const = default;
};

struct MemberListView {
  // False without an active server or snapshot: an empty 244 px column, no header.
  bool drawable = false;
  std::string title;  // "Members — {count of all members}"
  std::vector<MemberSectionView> groups;

  bool operator==(const MemberListView&) const = default;
};

// The presence group a status falls in: 0 online, 1 idle, 2 do not disturb, 3 offline.
std::size_t presence_group(core::UserStatus status);

// "Members — {count}", the count of every member whatever their presence.
std::string member_list_title(std::size_t member_count);

// "{label} — {count}", the group's label and the number of its members.
std::string member_group_header(const MemberGroup& group);

// The whole list at once; a large list's model can instead keep `group_members` and build
// each visible row with `member_row`.
// `less` orders each group; none: app::cmp_names_case_insensitive through the keyed sort.
MemberListView member_list(const ActiveServer* active, const NavHelpers& helpers,
                           MemberNameLess less = nullptr);

}  // namespace korvel::desktop::views::nav
