// Member grouping, order, keys, name colours, rows and the right panel's content choice.
#include "desktop/views/nav/member_list.hpp"

#include <gtest/gtest.h>

#include "desktop/views/nav/tests/nav_fixtures.hpp"

namespace korvel::desktop::views::nav {
namespace {

using core::UserStatus;
using testing::member;
using testing::role;

// Follows members from the snapshot's list to the finished view. group_members splits them by
// presence and sorts them by name, NameColourRoles picks the role that colours a name, member_row
// makes one row from both, and member_list joins the parts with title and headers. The tests take
// these steps one by one and check the whole near the end. This first one fixes that an unknown
// panel mode, such as 3 or 255, shows the members.
TEST(MemberList, RightPanelContentByMode) {
  const struct {
    std::uint8_t mode;
    RightPanelContent want;
  } cases[] = {{0, RightPanelContent::members},
               {1, RightPanelContent::search},
               {2, RightPanelContent::pins},
               {3, RightPanelContent::members},
               {255, RightPanelContent::members}};
  for (const auto& c : cases) EXPECT_EQ(right_panel_content(c.mode), c.want);
}

// The comparison is strict: "Alice" and "alice" are false in both directions, which makes them a
// tie, and the differing user ids do not break it. Letters fold to lower case, not upper: '[' is
// 0x5B and would sort after 'A' (0x41). Bytes compare as unsigned values, so C3 comes after 'z';
// as signed values they would come first.
TEST(MemberList, NamesCompareWithOnlyAsciiLettersFolded) {
  const struct {
    std::string_view a, b;
    bool before;
  } cases[] = {
      {"alice", "Bob", true},
      {"Bob", "alice", false},
      {"Alice", "alice", false},
      {"alice", "Alice", false},
      {"al", "Alice", true},  // a prefix first
      {"Alice", "al", false},
      {"", "a", true},
      {"", "", false},
      {"zed", "\xC3\x89mile", true},  // bytes above ASCII are not folded
      {"\xC3\x89mile", "zed", false},
      {"\xC3\xA9", "\xC3\x89", false},  // é after É by byte
      {"[x]", "a", true},               // '[' (0x5B) sorts before 'a' (0x61)
      {"_x", "a", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::cmp_names_case_insensitive(member("a", std::string(c.a)),
                                              member("b", std::string(c.b))),
              c.before)
        << c.a << " < " << c.b;
  }
}

// Reduces groups to their user ids, keeping the group borders. The ids are copied into strings
// because an entry points at a member in the caller's list and does not own it.
std::vector<std::vector<std::string>> ids_of(const std::vector<MemberGroup>& groups) {
  std::vector<std::vector<std::string>> out;
  for (const MemberGroup& group : groups) {
    auto& ids = out.emplace_back();
    for (const MemberListEntry& entry : group.members) ids.emplace_back(entry.user_id());
  }
  return out;
}

// Groups without members are left out, so the label list varies in length while the order online,
// idle, do not disturb, offline stays fixed. Within a group ties keep input order: Alice (2) and
// alice (3) tie and both precede bob (1). Presence goes before name, so "d" offline comes after
// "c" on do not disturb.
TEST(MemberList, GroupsByPresenceInFixedOrderAndSortsStably) {
  using Ids = std::vector<std::vector<std::string>>;
  const struct {
    const char* name;
    std::vector<core::Member> members;
    std::vector<std::string_view> labels;
    Ids ids;
  } cases[] = {
      {"empty", {}, {}, {}},
      {"bob Alice alice",
       {member("1", "bob"), member("2", "Alice"), member("3", "alice")},
       {"ONLINE"},
       {{"2", "3", "1"}}},
      {"nobody online",
       {member("1", "z", UserStatus::Offline), member("2", "y", UserStatus::Idle)},
       {"IDLE", "OFFLINE"},
       {{"2"}, {"1"}}},
      {"all four",
       {member("1", "d", UserStatus::Offline), member("2", "c", UserStatus::DoNotDisturb),
        member("3", "b", UserStatus::Idle), member("4", "a", UserStatus::Online),
        member("5", "A", UserStatus::Offline)},
       {"ONLINE", "IDLE", "DO NOT DISTURB", "OFFLINE"},
       {{"4"}, {"3"}, {"2"}, {"5", "1"}}},
      {"non-ASCII after ASCII",
       {member("1", "\xC3\x89mile"), member("2", "zoe"), member("3", "Adam")},
       {"ONLINE"},
       {{"3", "2", "1"}}},
  };
  for (const auto& c : cases) {
    const std::vector<MemberGroup> groups = group_members(c.members);
    std::vector<std::string_view> labels;
    for (const MemberGroup& g : groups) labels.push_back(g.label);
    EXPECT_EQ(labels, c.labels) << c.name;
    EXPECT_EQ(ids_of(groups), c.ids) << c.name;
  }
}

// The flag matters for the look: member_list gives the rows of the offline group an opacity of
// 0.6.
TEST(MemberList, OnlyTheOfflineGroupIsFlaggedOffline) {
  const std::vector<core::Member> members = {
      member("1", "a", UserStatus::Online), member("2", "b", UserStatus::Idle),
      member("3", "c", UserStatus::DoNotDisturb), member("4", "d", UserStatus::Offline)};
  const std::vector<MemberGroup> groups = group_members(members);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_FALSE(groups[0].offline);
  EXPECT_FALSE(groups[1].offline);
  EXPECT_FALSE(groups[2].offline);
  EXPECT_TRUE(groups[3].offline);
  EXPECT_EQ(groups[3].status, UserStatus::Offline);
}

// The occurrence number is counted across groups, not within one. u1 is online with number 0 and
// offline with number 1, so user id and occurrence together identify a row in the whole list.
TEST(MemberList, RepeatedUserIdsGetDistinctKeys) {
  const std::vector<core::Member> members = {member("u1", "b"), member("u2", "a"),
                                             member("u1", "c", UserStatus::Offline)};
  const std::vector<MemberGroup> groups = group_members(members);
  ASSERT_EQ(groups.size(), 2u);
  ASSERT_EQ(groups[0].members.size(), 2u);
  EXPECT_EQ(groups[0].members[0].user_id(), "u2");
  EXPECT_EQ(groups[0].members[0].occurrence, 0u);
  EXPECT_EQ(groups[0].members[1].user_id(), "u1");
  EXPECT_EQ(groups[0].members[1].occurrence, 0u);
  EXPECT_EQ(groups[1].members[0].user_id(), "u1");
  EXPECT_EQ(groups[1].members[0].occurrence, 1u);
}

// Ignores names and puts the highest id first. For 1 "a", 3 "b", 2 "c" this gives 3, 2, 1, where
// name order would give 1, 3, 2, so a comparator that was not used would be noticed. It has to
// stay a strict order, as sorting requires.
bool by_user_id_descending(const core::Member& a, const core::Member& b) {
  return a.user_id > b.user_id;
}

TEST(MemberList, TheComparatorIsAParameter) {
  const std::vector<core::Member> members = {member("1", "a"), member("3", "b"), member("2", "c")};
  EXPECT_EQ(ids_of(group_members(members, &by_user_id_descending)),
            (std::vector<std::vector<std::string>>{{"3", "2", "1"}}));
}

// Calling group_members without a comparator must give the same result as passing the name rule
// explicitly, here over 2000 members spread over four statuses. A change to the default sort has
// to keep this agreement, ties included.
TEST(MemberList, TheKeyedSortOrdersExactlyAsTheRule) {
  // Names built from a few pieces so that long shared prefixes, case variants, zero bytes,
  // non-ASCII bytes and exact ties all occur.
  static constexpr std::string_view kPieces[] = {
      "a",        "A", "ab", "AB", "abcdefgh", "ABCDEFGH", std::string_view("\0", 1),
      "\xC3\x89", "z", " "};
  // A fixed start value and wrapping 64-bit arithmetic produce the same names on each run, so a
  // failure can be repeated.
  std::uint64_t state = 12345;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Keeps the upper 31 bits. The low bits of such a generator repeat quickly, the lowest one
    // simply alternating, and the small remainders taken below would inherit that pattern.
    return static_cast<std::size_t>(state >> 33);
  };
  std::vector<core::Member> members;
  for (int i = 0; i < 2000; ++i) {
    std::string name;
    // The first draw sets the number of pieces, 0 to 4, so empty names occur as well.
    for (std::size_t k = next() % 5; k > 0; --k) name += kPieces[next() % std::size(kPieces)];
    members.push_back(member("u" + std::to_string(i), name, static_cast<UserStatus>(next() % 4)));
  }
  // The ids are unique, so even two tied members in swapped order make the lists differ. Both
  // sorts must therefore be stable.
  EXPECT_EQ(ids_of(group_members(members)),
            ids_of(group_members(members, &app::cmp_names_case_insensitive)));
}

// Among the roles a member holds, the one with the highest position wins, once those with a blank
// colour or exactly "#000000" are set aside; " #000000" with its space counts as visible. On a tie
// the later entry of the server's role list wins, not the later one held: with {"b", "a"} held, b
// decides because it stands second in the roles. The colour text is not parsed here, so "red" is
// chosen too.
TEST(MemberList, NameColourComesFromTheHighestVisibleRole) {
  const struct {
    const char* name;
    std::vector<core::Role> roles;
    std::vector<std::string> held;
    std::optional<std::string> colour;
  } cases[] = {
      {"no roles", {}, {}, {}},
      {"holds none", {role("r1", "#ff0000", 1)}, {}, {}},
      {"holds another", {role("r1", "#ff0000", 1)}, {"r2"}, {}},
      {"one coloured", {role("r1", "#ff0000", 1)}, {"r1"}, "#ff0000"},
      {"black is invisible", {role("r1", "#000000", 1)}, {"r1"}, {}},
      {"blank is invisible", {role("r1", "  ", 1)}, {"r1"}, {}},
      {"black with a space is visible", {role("r1", " #000000", 1)}, {"r1"}, " #000000"},
      {"higher position wins",
       {role("hi", "#00ff00", 5), role("lo", "#ff0000", 1)},
       {"lo", "hi"},
       "#00ff00"},
      {"equal positions: later in the role list wins",
       {role("a", "#111111", 3), role("b", "#222222", 3)},
       {"b", "a"},
       "#222222"},
      {"invisible higher role is passed over",
       {role("hi", "", 9), role("lo", "#ff0000", 1)},
       {"hi", "lo"},
       "#ff0000"},
      {"negative positions",
       {role("a", "#111111", -1), role("b", "#222222", -7)},
       {"a", "b"},
       "#111111"},
      {"a role id listed twice: the later entry on a tie",
       {role("a", "#111111", 3), role("a", "#222222", 3)},
       {"a"},
       "#222222"},
      {"a role id listed twice: the higher entry",
       {role("a", "#111111", 4), role("a", "#222222", 3)},
       {"a", "a"},
       "#111111"},
      {"unparsable colour is still chosen (the parser falls back)",
       {role("a", "red", 4), role("b", "#222222", 3)},
       {"a", "b"},
       "red"},
  };
  for (const auto& c : cases) {
    core::Member m = member("u", "U");
    m.role_ids = c.held;
    const NameColourRoles colours(c.roles);
    const core::Role* r = colours.deciding_role(m);
    // deciding_role returns null when no held role is visible; that becomes an empty optional so
    // it compares with the cases that expect no colour.
    const std::optional<std::string> got = r ? std::optional(r->color) : std::nullopt;
    EXPECT_EQ(got, c.colour) << c.name;
    const MemberRowView row = member_row({&m, 0}, 0, 0, false, colours, {});
    EXPECT_EQ(row.name_color, c.colour) << c.name;
    // The fallback slot is set whether or not a role colour was found.
    EXPECT_EQ(row.name_fallback_slot, PaletteSlot::text_secondary);
  }
}

// A status text of nothing but white space gives no line, and that includes Unicode space: E2 80
// 83 is the em space. The blank test does not alter the text, so " out to lunch " keeps both its
// spaces.
TEST(MemberList, RowStatusLineBadgeOpacityAndAvatar) {
  core::Member m = member("u7", "Ada", UserStatus::DoNotDisturb);
  m.is_bot = true;
  m.avatar_url = "https://x/a.png";
  const NameColourRoles colours({});
  NavHelpers helpers;
  helpers.loaded_media_path = [](std::string_view url) -> std::optional<std::string> {
    if (url == "https://x/a.png") return "/cache/a.png";
    return std::nullopt;
  };
  const struct {
    std::optional<std::string> status_text;
    std::optional<std::string> line;
  } lines[] = {{{}, {}},
               {"", {}},
               {"   ", {}},
               {"\xE2\x80\x83\t", {}},
               {" out to lunch ", " out to lunch "}};
  for (const auto& c : lines) {
    m.status_text = c.status_text;
    EXPECT_EQ(member_row({&m, 0}, 0, 0, false, colours, helpers).status_line, c.line);
  }
  // The numbers are the group index 1 and the row index 4, giving "mem-1-4"; the 2 is the
  // occurrence and stays out of the element id. The opacity follows the flag passed in, not the
  // member's status: this member is on do not disturb, yet true dims the row to 0.6.
  const MemberRowView row = member_row({&m, 2}, 1, 4, true, colours, helpers);
  EXPECT_EQ(row.element_id, "mem-1-4");
  EXPECT_EQ(row.user_id, "u7");
  EXPECT_EQ(row.key_occurrence, 2u);
  EXPECT_TRUE(row.is_bot);
  EXPECT_EQ(row.presence_slot, PaletteSlot::status_dnd);
  EXPECT_FLOAT_EQ(row.opacity, 0.6F);
  EXPECT_EQ(row.avatar_image, "/cache/a.png");
  EXPECT_EQ(row.display_name, "Ada");
  EXPECT_FLOAT_EQ(member_row({&m, 0}, 0, 0, false, colours, helpers).opacity, 1.0F);
  // An avatar image needs both a URL and a helper that has the file loaded. Taking away either one
  // leaves the image unset.
  EXPECT_FALSE(member_row({&m, 0}, 0, 0, false, colours, {}).avatar_image.has_value());
  m.avatar_url.reset();
  EXPECT_FALSE(member_row({&m, 0}, 0, 0, false, colours, helpers).avatar_image.has_value());
}

// A missing server or snapshot cannot be drawn, but a snapshot without members can: it has the
// title with 0 and no groups. The title counts everyone, offline members included. Row ids use the
// index among the groups shown, so with nobody online the idle group is 0 and its row "mem-0-0".
// The bytes E2 80 94 are the long dash in both texts.
TEST(MemberList, WholeListTitlesHeadersAndIds) {
  EXPECT_FALSE(member_list(nullptr, {}).drawable);
  ActiveServer active;
  EXPECT_FALSE(member_list(&active, {}).drawable);

  core::ServerSnapshot snapshot;
  active.snapshot = &snapshot;
  const MemberListView empty = member_list(&active, {});
  EXPECT_TRUE(empty.drawable);
  EXPECT_EQ(empty.title, "Members \xE2\x80\x94 0");
  EXPECT_TRUE(empty.groups.empty());

  snapshot.members = {member("1", "b", UserStatus::Offline), member("2", "a", UserStatus::Idle),
                      member("3", "c", UserStatus::Offline)};
  const MemberListView view = member_list(&active, {});
  EXPECT_EQ(view.title, "Members \xE2\x80\x94 3");
  ASSERT_EQ(view.groups.size(), 2u);
  EXPECT_EQ(view.groups[0].header, "IDLE \xE2\x80\x94 1");
  EXPECT_EQ(view.groups[0].rows[0].element_id, "mem-0-0");
  EXPECT_EQ(view.groups[1].header, "OFFLINE \xE2\x80\x94 2");
  EXPECT_TRUE(view.groups[1].offline);
  EXPECT_EQ(view.groups[1].rows[0].user_id, "1");
  EXPECT_EQ(view.groups[1].rows[1].element_id, "mem-1-1");
  EXPECT_FLOAT_EQ(view.groups[1].rows[1].opacity, 0.6F);
}

// The texts a list model builds its header rows from, without the whole list.
TEST(MemberList, TitleAndGroupHeaderTexts) {
  const struct {
    std::size_t count;
    std::string_view title;
  } titles[] = {{0, "Members \xE2\x80\x94 0"},
                {1, "Members \xE2\x80\x94 1"},
                {10000, "Members \xE2\x80\x94 10000"}};
  // The number is written as plain digits, without a thousands separator even at 10000.
  for (const auto& c : titles) EXPECT_EQ(member_list_title(c.count), c.title);

  const std::vector<core::Member> members = {member("1", "a", UserStatus::DoNotDisturb),
                                             member("2", "b", UserStatus::DoNotDisturb),
                                             member("3", "c", UserStatus::Online)};
  const std::vector<MemberGroup> groups = group_members(members);
  ASSERT_EQ(groups.size(), 2u);
  // A header needs just its group and counts that group's members, not the whole list: three
  // members give 1 and 2.
  EXPECT_EQ(member_group_header(groups[0]), "ONLINE \xE2\x80\x94 1");
  EXPECT_EQ(member_group_header(groups[1]), "DO NOT DISTURB \xE2\x80\x94 2");
}

}  // namespace
}  // namespace korvel::desktop::views::nav
