// Row state, level marks, pills, menus, category sections and direct-message rows.
#include "desktop/views/nav/channel_rows.hpp"

#include <gtest/gtest.h>

#include "desktop/views/nav/tests/nav_fixtures.hpp"

namespace korvel::desktop::views::nav {
namespace {

using testing::call;
using testing::channel;
using testing::dm;
using testing::member;

// Pins how channels, categories and direct messages become plain row views, which can be compared
// without drawing anything. Most tests are tables: a case fills a small snapshot, points an
// ActiveServer at it and compares the row built from the two. The notification level is read in
// two ways throughout, exactly when deciding whether a channel is muted and without regard to
// ASCII case when marking the menu item, so the two must not be merged.
TEST(ChannelRows, MutedIsExactlyTheLowerCaseWord) {
  const struct {
    std::string_view level;
    bool muted;
  } cases[] = {{"muted", true}, {"Muted", false}, {"MUTED", false}, {"muted ", false},
               {"mute", false}, {"all", false},   {"", false}};
  for (const auto& c : cases) EXPECT_EQ(is_muted_level(c.level), c.muted) << c.level;
}

// Case is ignored but length is not: "mention" and "muted " fail, so the level is neither trimmed
// nor matched as a prefix. An empty level marks nothing; it does not stand for "all".
TEST(ChannelRows, LevelItemIsMarkedByAsciiCaseInsensitiveEquality) {
  const struct {
    std::string_view level, item;
    bool marked;
  } cases[] = {
      {"muted", "muted", true},
      {"Muted", "muted", true},
      {"ALL", "all", true},
      {"mentions", "mentions", true},
      {"mention", "mentions", false},
      {"muted ", "muted", false},
      {"", "all", false},
      {"all", "muted", false},
  };
  for (const auto& c : cases) EXPECT_EQ(level_marked(c.level, c.item), c.marked) << c.level;
}

// One channel with its selection, and the state and pills expected of it. unread is what the
// snapshot holds and unread_shown what is left after muting, so 9 unread messages on a muted
// channel become 0.
struct StateCase {
  const char* name;
  std::string level;
  std::uint32_t unread;
  std::uint32_t mentions;  // 0: no entry
  bool selected;
  // expected
  bool muted;
  std::uint32_t unread_shown;
  PaletteSlot text;
  std::optional<std::string> mention_pill;
  std::optional<std::string> unread_pill;
};

// The text colour is decided in order: a selected row takes text even when muted, a muted one
// text_dim, one with unread messages text, and the rest text_muted. Muting hides the unread pill
// but not the mention pill, and a mention pill replaces the unread one. Unlike the rail's badge
// the pill has no cap, so 12345 stays "12345".
TEST(ChannelRows, StateTextColourAndPills) {
  const StateCase cases[] = {
      {"quiet", "all", 0, 0, false, false, 0, PaletteSlot::text_muted, {}, {}},
      {"unread", "all", 12345, 0, false, false, 12345, PaletteSlot::text, {}, "12345"},
      {"mentions hide unread", "all", 7, 2, false, false, 7, PaletteSlot::text, "@2", {}},
      {"muted with mentions", "muted", 9, 3, false, true, 0, PaletteSlot::text_dim, "@3", {}},
      {"muted quiet", "muted", 9, 0, false, true, 0, PaletteSlot::text_dim, {}, {}},
      {"capital Muted is not muted", "Muted", 4, 0, false, false, 4, PaletteSlot::text, {}, "4"},
      {"selected muted", "muted", 0, 0, true, true, 0, PaletteSlot::text, {}, {}},
      {"selected quiet", "all", 0, 0, true, false, 0, PaletteSlot::text, {}, {}},
  };
  for (const StateCase& c : cases) {
    core::ServerSnapshot snapshot;
    snapshot.channels = {channel("c1", "general", {}, c.unread, c.level)};
    MentionCounts mentions;
    // A count of 0 is left out of the map, so the quiet cases also check that a missing key reads
    // as 0 mentions.
    if (c.mentions > 0) mentions["c1"] = c.mentions;
    ActiveServer active;
    active.server_id = "s1";
    active.snapshot = &snapshot;
    active.mention_counts = &mentions;
    if (c.selected) active.selected_channel_id = "c1";
    const ChannelRowState state = channel_row_state(snapshot.channels[0], active, std::nullopt);
    EXPECT_EQ(state.muted, c.muted) << c.name;
    EXPECT_EQ(state.unread_shown, c.unread_shown) << c.name;
    EXPECT_EQ(state.mentions, c.mentions) << c.name;
    EXPECT_EQ(channel_text_slot(state), c.text) << c.name;
    // Builds the whole row from the same channel and server, so its muting and pills have to agree
    // with the state checked above.
    const ChannelRowView row =
        channel_row(snapshot.channels[0], uncategorised_row_key(0), active, {}, false);
    EXPECT_EQ(row.muted, c.muted) << c.name;
    EXPECT_EQ(row.selected, c.selected) << c.name;
    EXPECT_EQ(row.mention_pill, c.mention_pill) << c.name;
    EXPECT_EQ(row.unread_pill, c.unread_pill) << c.name;
  }
}

// A snapshot can hold several call entries for one channel, and those without participants are
// passed over. In "empty then full" the first c1 entry is skipped and the second gives "2 live";
// when the entries are all empty there is no pill at all, not "0 live". The row lists all eight
// names of the longest case.
TEST(ChannelRows, LiveCallIsTheFirstEntryWithParticipants) {
  const struct {
    const char* name;
    std::vector<core::CallState> calls;
    std::optional<std::string> pill;
    std::vector<std::string> lines;
  } cases[] = {
      {"no calls", {}, {}, {}},
      {"empty then full", {call("c1", {}), call("c1", {"Ann", "Bo"})}, "2 live", {"Ann", "Bo"}},
      {"all empty", {call("c1", {}), call("c1", {})}, {}, {}},
      {"other channel", {call("c2", {"Ann"})}, {}, {}},
      {"no limit",
       {call("c1", {"a", "b", "c", "d", "e", "f", "g", "h"})},
       "8 live",
       {"a", "b", "c", "d", "e", "f", "g", "h"}},
  };
  for (const auto& c : cases) {
    core::ServerSnapshot snapshot;
    snapshot.channels = {channel("c1", "voice")};
    snapshot.calls = c.calls;
    ActiveServer active;
    active.snapshot = &snapshot;
    const ChannelRowView row = channel_row(snapshot.channels[0], "uncat-0", active, {}, false);
    EXPECT_EQ(row.live_pill, c.pill) << c.name;
    EXPECT_EQ(row.call_participants, c.lines) << c.name;
  }
  // A null first argument is accepted and finds no call.
  EXPECT_EQ(live_call_of(nullptr, "c1"), nullptr);
}

// Left out, the limit does not shorten these three names. A limit of 0 means no lines, not
// unlimited ones.
TEST(ChannelRows, ParticipantLinesStopAtTheLimit) {
  const core::CallState c = call("c1", {"a", "b", "c"});
  EXPECT_EQ(participant_lines(c.participants), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(participant_lines(c.participants, 2), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(participant_lines(c.participants, 0).empty());
}

// Element ids are built from the row key, not from the channel id: the row at category 1, position
// 0 is "ch-cat-1-0" and its menu items end in or contain the same key. A channel that is listed
// under two categories therefore still gets distinct ids.
TEST(ChannelRows, ElementIdsEmbedTheRowKeyAndTheMenuFollowsTheRight) {
  core::ServerSnapshot snapshot;
  core::Channel ch = channel("c1", "general", "k1", 0, "Muted");
  ch.is_private = true;
  snapshot.channels = {ch};
  ActiveServer active;
  active.snapshot = &snapshot;
  NavUiState ui;
  // The open menu is remembered by channel id, so both rows built for c1 below carry a menu
  // although their row keys differ.
  ui.channel_menu_for = "c1";

  const ChannelRowView managed = channel_row(ch, category_row_key(1, 0), active, ui, true);
  EXPECT_EQ(managed.row_key, "cat-1-0");
  EXPECT_EQ(managed.element_id, "ch-cat-1-0");
  EXPECT_EQ(managed.menu_button_id, "ch-menu-cat-1-0");
  EXPECT_EQ(managed.icon, "icons/lock.svg");
  EXPECT_EQ(managed.channel_id, "c1");
  // ASSERT leaves the test here when there is no menu; the dereference on the next line would
  // otherwise be undefined.
  ASSERT_TRUE(managed.menu.has_value());
  const ChannelMenuView& menu = *managed.menu;
  EXPECT_EQ(menu.caption, "Notifications");
  const struct {
    std::string_view id, label, level;
    bool marked;
  } levels[] = {
      {"ch-np-cat-1-0-all", "All", "all", false},
      {"ch-np-cat-1-0-men", "Mentions", "mentions", false},
      {"ch-np-cat-1-0-mut", "Muted", "muted", true},  // "Muted" is marked, yet not muted
  };
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(menu.levels[i].element_id, levels[i].id);
    EXPECT_EQ(menu.levels[i].label, levels[i].label);
    EXPECT_EQ(menu.levels[i].level, levels[i].level);
    EXPECT_EQ(menu.levels[i].marked, levels[i].marked);
  }
  EXPECT_EQ(menu.join_call_id, "ch-call-cat-1-0");
  EXPECT_TRUE(menu.show_edit_delete);
  EXPECT_EQ(menu.edit_id, "ch-ed-cat-1-0");
  EXPECT_EQ(menu.delete_id, "ch-dl-cat-1-0");

  // Without the right to manage, the menu still opens with its join item, but the edit and delete
  // part is off and its ids stay empty.
  const ChannelRowView plain = channel_row(ch, uncategorised_row_key(4), active, ui, false);
  ASSERT_TRUE(plain.menu.has_value());
  EXPECT_EQ(plain.menu->join_call_id, "ch-call-uncat-4");
  EXPECT_FALSE(plain.menu->show_edit_delete);
  EXPECT_TRUE(plain.menu->edit_id.empty());

  ui.channel_menu_for = "c2";
  EXPECT_FALSE(channel_row(ch, "uncat-0", active, ui, true).menu.has_value());
  ch.is_private = false;
  EXPECT_EQ(channel_row(ch, "uncat-0", active, {}, true).icon, "icons/hash.svg");
}

// A section takes the channels whose category id matches, in snapshot order, and numbers them
// within itself: c3 is third in the snapshot but second in k1, hence "ch-cat-3-1". Collapsing
// drops the rows and keeps the header.
TEST(ChannelRows, CategorySectionCollapsesToItsHeader) {
  core::ServerSnapshot snapshot;
  snapshot.channels = {channel("c1", "one", "k1"), channel("c2", "other", "k2"),
                       channel("c3", "two", "k1")};
  // The literal is split because a hex escape swallows the hex digits after it, so the "e" would
  // join \x9F. The bytes C3 9F are ß, which becomes SS in upper case, giving "STRASSE TALK".
  const core::Category category{"k1",
                                "stra\xC3\x9F"
                                "e talk",
                                0};
  ActiveServer active;
  active.server_id = "s1";
  active.snapshot = &snapshot;
  CollapsedSections collapsed;
  NavUiState ui;
  // ui holds a pointer to the set, so the insert further down is seen by the next call without
  // touching ui again.
  ui.collapsed_categories = &collapsed;

  const CategorySectionView open = category_section(3, category, active, ui, true);
  EXPECT_EQ(open.header_id, "cat-hdr-3");
  EXPECT_EQ(open.title, "STRASSE TALK");
  EXPECT_EQ(open.collapse_key, "s1:k1");
  EXPECT_FALSE(open.collapsed);
  EXPECT_EQ(open.chevron_icon, "icons/chevron-down.svg");
  EXPECT_TRUE(open.show_add_button);
  EXPECT_EQ(open.add_button_id, "cat-add-ch-3");
  ASSERT_EQ(open.channels.size(), 2u);
  EXPECT_EQ(open.channels[0].channel_id, "c1");
  EXPECT_EQ(open.channels[0].element_id, "ch-cat-3-0");
  EXPECT_EQ(open.channels[1].channel_id, "c3");
  EXPECT_EQ(open.channels[1].element_id, "ch-cat-3-1");

  // The key joins server id and category id, which keeps the same category id on another server
  // unfolded.
  collapsed.insert("s1:k1");
  const CategorySectionView folded = category_section(3, category, active, ui, false);
  EXPECT_TRUE(folded.collapsed);
  EXPECT_EQ(folded.chevron_icon, "icons/chevron-right.svg");
  EXPECT_TRUE(folded.channels.empty());
  EXPECT_FALSE(folded.show_add_button);
  EXPECT_TRUE(folded.add_button_id.empty());
}

// Presence comes from the participant who is not the user, wherever that one stands: {me, ann} and
// {ann, me} both give Ann's status_dnd. With nobody else left the dot is offline and the title
// empty. A muted level does not hide the pill here, whereas the rail's unread_total leaves muted
// direct messages out.
TEST(ChannelRows, DirectMessageRowPresenceTitleAndPill) {
  core::ServerSnapshot snapshot;
  snapshot.your_user_id = "me";
  const core::Member me = member("me", "Me");
  const core::Member ann = member("ann", "Ann", core::UserStatus::DoNotDisturb);
  const NavHelpers helpers = testing::helpers_for(snapshot);
  const struct {
    const char* name;
    core::DmChannel dm;
    bool selected;
    PaletteSlot presence, text;
    std::optional<std::string> pill;
    std::string title;
  } cases[] = {
      {"other participant",
       dm("d1", {me, ann}, 0),
       false,
       PaletteSlot::status_dnd,
       PaletteSlot::text_muted,
       {},
       "Ann"},
      {"only the user",
       dm("d1", {me}, 0),
       false,
       PaletteSlot::status_offline,
       PaletteSlot::text_muted,
       {},
       ""},
      {"nobody",
       dm("d1", {}, 0),
       false,
       PaletteSlot::status_offline,
       PaletteSlot::text_muted,
       {},
       ""},
      {"unread, muted level ignored", dm("d1", {ann}, 12, "muted"), false, PaletteSlot::status_dnd,
       PaletteSlot::text, "12", "Ann"},
      {"selected",
       dm("d1", {ann, me}, 0),
       true,
       PaletteSlot::status_dnd,
       PaletteSlot::text,
       {},
       "Ann"},
  };
  for (const auto& c : cases) {
    ActiveServer active;
    active.snapshot = &snapshot;
    if (c.selected) active.selected_channel_id = "d1";
    const DmRowView row = dm_row(5, c.dm, active, helpers);
    EXPECT_EQ(row.element_id, "dm-row-5") << c.name;
    EXPECT_EQ(row.close_button_id, "dm-close-5") << c.name;
    EXPECT_EQ(row.channel_id, "d1") << c.name;
    EXPECT_EQ(row.selected, c.selected) << c.name;
    EXPECT_EQ(row.presence_slot, c.presence) << c.name;
    EXPECT_EQ(row.text_slot, c.text) << c.name;
    EXPECT_EQ(row.unread_pill, c.pill) << c.name;
    EXPECT_EQ(row.title, c.title) << c.name;
  }
}

// "__dms" takes the category id's place in the key, so one set can hold the folded state of
// categories and of the direct messages.
TEST(ChannelRows, CollapseKeysAndRowKeys) {
  EXPECT_EQ(category_collapse_key("s1", "k9"), "s1:k9");
  EXPECT_EQ(dm_collapse_key("s1"), "s1:__dms");
  EXPECT_EQ(uncategorised_row_key(0), "uncat-0");
  EXPECT_EQ(category_row_key(2, 11), "cat-2-11");
}

}  // namespace
}  // namespace korvel::desktop::views::nav
