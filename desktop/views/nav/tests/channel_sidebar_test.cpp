// The sidebar's rights, category order, uncategorised channels, the shown call, the location
// text, and the assembled view model.
#include "desktop/views/nav/channel_sidebar.hpp"

#include <gtest/gtest.h>

#include "desktop/views/nav/tests/nav_fixtures.hpp"

namespace korvel::desktop::views::nav {
namespace {

using testing::call;
using testing::channel;
using testing::dm;
using testing::member;

// Checks the parts the sidebar is put together from, then the assembled view. The first tests call
// the helpers for rights, category order, uncategorised channels, the shown call and its location
// with small tables. The later ones share SidebarFixture, whose active and ui point at its own
// snapshot and sets: a test changes that data and calls channel_sidebar again, and the new view
// reflects the change.
TEST(ChannelSidebar, HeaderButtonsFollowThePermissions) {
  // Starts from default permissions and lets the passed lambda switch on a right, so a case names
  // just the right it grants.
  const auto with = [](auto set) {
    core::RolePermissions p;
    set(p);
    return p;
  };
  const struct {
    const char* name;
    core::RolePermissions permissions;
    bool manage, settings;
  } cases[] = {
      {"nothing", {}, false, false},
      {"administrator", with([](auto& p) { p.administrator = true; }), true, true},
      {"manage channels", with([](auto& p) { p.manage_channels = true; }), true, false},
      {"create invites", with([](auto& p) { p.create_invites = true; }), false, true},
      {"manage roles", with([](auto& p) { p.manage_roles = true; }), false, true},
      {"ban members", with([](auto& p) { p.ban_members = true; }), false, true},
      {"kick members", with([](auto& p) { p.kick_members = true; }), false, false},
      {"manage messages", with([](auto& p) { p.manage_messages = true; }), false, false},
  };
  for (const auto& c : cases) {
    // The two answers are checked directly and again through the buttons. Manage channels gives
    // true and false while create invites gives false and true, so a button tied to the wrong one
    // of the two would show up.
    EXPECT_EQ(can_manage_channels(c.permissions), c.manage) << c.name;
    EXPECT_EQ(can_open_server_settings(c.permissions), c.settings) << c.name;
    core::ServerSnapshot snapshot;
    snapshot.effective_permissions = c.permissions;
    ActiveServer active;
    active.snapshot = &snapshot;
    const SidebarView view = channel_sidebar(&active, {}, {});
    EXPECT_EQ(view.show_new_category_button, c.manage) << c.name;
    EXPECT_EQ(view.show_new_channel_button, c.manage) << c.name;
    EXPECT_EQ(view.show_management_button, c.settings) << c.name;
  }
}

// Equal positions keep their input order: B and C both stand at 1 and stay B, C ahead of A at 2.
// The INT32_MIN and INT32_MAX case needs a real comparison, since ordering by the difference of
// two positions would overflow there.
TEST(ChannelSidebar, CategoriesSortStablyByPosition) {
  const struct {
    std::vector<core::Category> categories;
    std::vector<std::string> want;
  } cases[] = {
      {{}, {}},
      {{{"A", "A", 2}, {"B", "B", 1}, {"C", "C", 1}}, {"B", "C", "A"}},
      {{{"A", "A", 0}, {"B", "B", -5}, {"C", "C", INT32_MAX}, {"D", "D", INT32_MIN}},
       {"D", "B", "A", "C"}},
      {{{"A", "A", 3}, {"B", "B", 3}, {"C", "C", 3}}, {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const core::Category* category : sorted_categories(c.categories)) {
      got.push_back(category->id);
    }
    EXPECT_EQ(got, c.want);
  }
}

// A channel counts as uncategorised when its category id is unknown ("gone"), left out or empty.
// Without the first of these, a channel whose category no longer exists would appear in no
// section. The snapshot order is kept.
TEST(ChannelSidebar, UncategorisedChannelsLackAKnownCategory) {
  core::ServerSnapshot snapshot;
  snapshot.categories = {{"k1", "Text", 0}};
  snapshot.channels = {channel("c1", "a", "k1"), channel("c2", "b", "gone"), channel("c3", "c"),
                       channel("c4", "d", "")};
  std::vector<std::string> got;
  for (const core::Channel* ch : uncategorised_channels(snapshot)) got.push_back(ch->id);
  EXPECT_EQ(got, (std::vector<std::string>{"c2", "c3", "c4"}));
}

// The selected channel's entry with participants wins wherever it stands in the list; failing
// that, the first entry with participants is taken. In "selected, later entry full" index 2 beats
// the filled c3 at index 1, while in "selected empty, other full" the choice falls to c2. Empty
// calls alone give no call.
TEST(ChannelSidebar, ShownCallPrefersTheSelectedChannelsCallWithParticipants) {
  const struct {
    const char* name;
    std::vector<core::CallState> calls;
    std::optional<std::string_view> selected;
    std::optional<std::size_t> want;  // index into calls
  } cases[] = {
      {"none", {}, "c1", {}},
      {"only empty calls", {call("c1", {}), call("c2", {})}, "c1", {}},
      {"selected empty, other full", {call("c1", {}), call("c2", {"Ann"})}, "c1", 1},
      {"selected full wins", {call("c2", {"Ann"}), call("c1", {"Bo"})}, "c1", 1},
      {"selected, later entry full",
       {call("c1", {}), call("c3", {"x"}), call("c1", {"Bo"})},
       "c1",
       2},
      {"nothing selected", {call("c1", {}), call("c2", {"Ann"}), call("c3", {"Bo"})}, {}, 1},
  };
  for (const auto& c : cases) {
    const core::CallState* got = shown_call(c.calls, c.selected);
    if (!c.want) {
      EXPECT_EQ(got, nullptr) << c.name;
    } else {
      // Compares addresses, because two entries can share a channel id: in one case indexes 0 and
      // 2 are both c1, and just the second is right. It also shows that the result points into the
      // list passed in, so that list has to outlive it.
      EXPECT_EQ(got, &c.calls[*c.want]) << c.name;
    }
  }
}

// The flag in ChannelTitle selects "@" for a direct message over "#" for a channel. Without a
// title the text is the bare word, with no sign in front.
TEST(ChannelSidebar, LocationTextOfTheCall) {
  EXPECT_EQ(call_location_text(ChannelTitle{"general", false}), "#general");
  EXPECT_EQ(call_location_text(ChannelTitle{"Ann, Bo", true}), "@Ann, Bo");
  EXPECT_EQ(call_location_text(std::nullopt), "Voice");
}

// A missing server and a server without a snapshot are both accepted and give the same answer, so
// callers need not test for either before the call.
TEST(ChannelSidebar, NotDrawableWithoutAnActiveSnapshot) {
  EXPECT_FALSE(channel_sidebar(nullptr, {}, {}).drawable);
  ActiveServer no_snapshot;
  no_snapshot.server_id = "s1";
  EXPECT_FALSE(channel_sidebar(&no_snapshot, {}, {}).drawable);
}

// One server whose lists are out of order on purpose for the tests: the categories stand against
// their positions, c2 names a missing category, c4 has none, and the user's own member comes
// second. GoogleTest constructs a fresh fixture for each test, so edits made in one do not reach
// the next.
class SidebarFixture : public ::testing::Test {
 protected:
  SidebarFixture() {
    snapshot.server_name = "Home Lab";
    snapshot.your_user_id = "me";
    snapshot.categories = {{"k1", "Text", 2}, {"k2", "Voice", 1}};
    snapshot.channels = {channel("c1", "general", "k1", 4), channel("c2", "lost", "gone"),
                         channel("c3", "talk", "k2"), channel("c4", "free")};
    snapshot.members = {member("ann", "Ann"), member("me", "Me Myself", core::UserStatus::Idle)};
    snapshot.members[1].username = "myself";
    snapshot.members[1].avatar_url = "https://x/me.png";
    // Comes after the members, because d1 is made from entries 0 and 1 of that list; indexing it
    // while still empty would be undefined.
    snapshot.dms = {dm("d1", {snapshot.members[0], snapshot.members[1]}, 2)};
    active.server_id = "s1";
    // active and ui point at sibling members of the fixture. That holds because a GoogleTest
    // fixture cannot be copied, so the pointers do not end up referring to another object.
    active.snapshot = &snapshot;
    active.selected_channel_id = "c3";
    active.mention_counts = &mentions;
    ui.collapsed_categories = &collapsed;
    helpers = testing::helpers_for(snapshot);
  }

  core::ServerSnapshot snapshot;
  MentionCounts mentions;
  CollapsedSections collapsed;
  ActiveServer active;
  NavUiState ui;
  NavHelpers helpers;
};

// Ids follow the shown order, not the stored one: k2 at position 1 sorts ahead of k1 at position 2
// and so gets "cat-hdr-0", although it is second in the snapshot. The uncategorised rows count
// separately, c2 as 0 and c4 as 1.
TEST_F(SidebarFixture, ListsUncategorisedChannelsThenSortedCategoriesThenDirectMessages) {
  const SidebarView view = channel_sidebar(&active, ui, helpers);
  ASSERT_TRUE(view.drawable);
  EXPECT_EQ(view.server_name, "Home Lab");
  // Sizes are asserted before indexing, so a short list ends the test and is not read past its
  // end.
  ASSERT_EQ(view.uncategorised.size(), 2u);
  EXPECT_EQ(view.uncategorised[0].channel_id, "c2");
  EXPECT_EQ(view.uncategorised[0].element_id, "ch-uncat-0");
  EXPECT_EQ(view.uncategorised[1].channel_id, "c4");
  EXPECT_EQ(view.uncategorised[1].element_id, "ch-uncat-1");
  ASSERT_EQ(view.categories.size(), 2u);
  EXPECT_EQ(view.categories[0].category_id, "k2");
  EXPECT_EQ(view.categories[0].title, "VOICE");
  EXPECT_EQ(view.categories[0].header_id, "cat-hdr-0");
  ASSERT_EQ(view.categories[0].channels.size(), 1u);
  EXPECT_EQ(view.categories[0].channels[0].element_id, "ch-cat-0-0");
  EXPECT_TRUE(view.categories[0].channels[0].selected);
  EXPECT_EQ(view.categories[1].category_id, "k1");
  EXPECT_EQ(view.categories[1].channels[0].unread_pill, "4");
  EXPECT_EQ(view.dm_section.collapse_key, "s1:__dms");
  EXPECT_FALSE(view.dm_section.collapsed);
  ASSERT_EQ(view.dm_section.rows.size(), 1u);
  EXPECT_EQ(view.dm_section.rows[0].title, "Ann");
  EXPECT_EQ(view.dm_section.rows[0].unread_pill, "2");
  // With no calls in the snapshot and the menu not opened, both optional parts stay unset.
  EXPECT_FALSE(view.call_bar.has_value());
  EXPECT_FALSE(view.status_menu.has_value());
}

// One set folds both kinds of section. The direct messages lose their rows but keep header and
// start button, and categories[1] is the folded k1, since k2 sorts ahead of it and stays open.
TEST_F(SidebarFixture, CollapsedDirectMessagesKeepTheirHeader) {
  collapsed.insert("s1:__dms");
  collapsed.insert("s1:k1");
  const SidebarView view = channel_sidebar(&active, ui, helpers);
  EXPECT_TRUE(view.dm_section.collapsed);
  EXPECT_EQ(view.dm_section.chevron_icon, "icons/chevron-right.svg");
  EXPECT_EQ(view.dm_section.header_id, "dm-section-header");
  EXPECT_EQ(view.dm_section.start_button_id, "start-dm-btn");
  EXPECT_TRUE(view.dm_section.rows.empty());
  EXPECT_TRUE(view.categories[1].collapsed);
  EXPECT_TRUE(view.categories[1].channels.empty());
  EXPECT_FALSE(view.categories[0].collapsed);
}

TEST_F(SidebarFixture, CallBarCountsEveryoneAndListsSix) {
  // c3 is the selected channel, but its call is empty, so the bar falls back to c1. The nine names
  // there show that the count covers everyone while the list stops after "f", the sixth.
  snapshot.calls = {call("c3", {}), call("c1", {"a", "b", "c", "d", "e", "f", "g", "h", "i"})};
  const SidebarView view = channel_sidebar(&active, ui, helpers);
  ASSERT_TRUE(view.call_bar.has_value());
  EXPECT_EQ(view.call_bar->channel_id, "c1");
  EXPECT_EQ(view.call_bar->location, "#general");
  EXPECT_EQ(view.call_bar->live_text, "Live in #general");
  EXPECT_EQ(view.call_bar->count_text, "9 in call");
  EXPECT_EQ(view.call_bar->participants, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(view.call_bar->join_button_id, "call-bar-join-web");
}

// The call's channel id may belong to a direct message or to nothing known. d1 resolves to the
// title "Ann" and gets "@"; "nowhere" has no title and gives "Voice".
TEST_F(SidebarFixture, CallBarLocationOfADirectMessageAndOfAnUnknownChannel) {
  snapshot.calls = {call("d1", {"Ann"})};
  EXPECT_EQ(channel_sidebar(&active, ui, helpers).call_bar->live_text, "Live in @Ann");
  snapshot.calls = {call("nowhere", {"Ann"})};
  EXPECT_EQ(channel_sidebar(&active, ui, helpers).call_bar->live_text, "Live in Voice");
  // Default-made helpers are accepted too and lead to the same fallback.
  EXPECT_EQ(channel_sidebar(&active, ui, {}).call_bar->location, "Voice");
}

// The menu exists only while status_menu_open is set. The last choice reads "Invisible" but sets
// UserStatus::Offline and keeps the id "st-offline", so label and id must not be derived from each
// other.
TEST_F(SidebarFixture, StatusMenuHoldsTheCustomStatusFieldAboveTheChoices) {
  ui.status_menu_open = true;
  const SidebarView view = channel_sidebar(&active, ui, helpers);
  ASSERT_TRUE(view.status_menu.has_value());
  EXPECT_EQ(view.status_menu->custom_status.element_id, "custom-status-input");
  EXPECT_EQ(view.status_menu->custom_status.placeholder, "Custom status (optional)");
  const struct {
    std::string_view id, label;
    core::UserStatus status;
    PaletteSlot dot;
  } items[] = {
      {"st-online", "Online", core::UserStatus::Online, PaletteSlot::status_online},
      {"st-idle", "Idle", core::UserStatus::Idle, PaletteSlot::status_idle},
      {"st-dnd", "Do Not Disturb", core::UserStatus::DoNotDisturb, PaletteSlot::status_dnd},
      {"st-offline", "Invisible", core::UserStatus::Offline, PaletteSlot::status_offline},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(view.status_menu->items[i].element_id, items[i].id);
    EXPECT_EQ(view.status_menu->items[i].label, items[i].label);
    EXPECT_EQ(view.status_menu->items[i].status, items[i].status);
    EXPECT_EQ(view.status_menu->items[i].dot_slot, items[i].dot);
  }
}

// The card looks the user up by your_user_id, here the second member, so taking the first entry
// would fail. The handle comes from the username and the avatar colour from the user id. The
// avatar URL alone gives no image; a path appears once the helper returns one.
TEST_F(SidebarFixture, UserCardShowsTheOwnMemberOrAccount) {
  const SidebarView with_member = channel_sidebar(&active, ui, helpers);
  EXPECT_EQ(with_member.user_card.shown_name, "Me Myself");
  EXPECT_EQ(with_member.user_card.handle, "@myself");
  EXPECT_EQ(with_member.user_card.presence_slot, PaletteSlot::status_idle);
  EXPECT_EQ(with_member.user_card.avatar.initials_of, "Me Myself");
  EXPECT_EQ(with_member.user_card.avatar.color_id, "me");
  EXPECT_FALSE(with_member.user_card.avatar.image_path.has_value());

  helpers.loaded_media_path = [](std::string_view url) -> std::optional<std::string> {
    if (url == "https://x/me.png") return "/cache/me.png";
    return std::nullopt;
  };
  EXPECT_EQ(channel_sidebar(&active, ui, helpers).user_card.avatar.image_path, "/cache/me.png");

  // Only the id changes, so no member matches it any more. Name and initials fall back to
  // "Account", the handle to empty text and the dot to online, yet the avatar colour still follows
  // the id.
  snapshot.your_user_id = "stranger";
  const SidebarView without = channel_sidebar(&active, ui, helpers);
  EXPECT_EQ(without.user_card.shown_name, "Account");
  EXPECT_EQ(without.user_card.handle, "");
  EXPECT_EQ(without.user_card.presence_slot, PaletteSlot::status_online);
  EXPECT_EQ(without.user_card.avatar.initials_of, "Account");
  EXPECT_EQ(without.user_card.avatar.color_id, "stranger");
  EXPECT_FALSE(without.user_card.avatar.image_path.has_value());
}

// The saved banner is used while the snapshot has none. Once the snapshot names one, that URL
// decides alone: live.png is not loaded, so no banner is shown, even though saved.png could be.
TEST_F(SidebarFixture, BannerPrefersTheSnapshotsAndShowsOnlyOnceLoaded) {
  std::vector<std::string> asked;
  helpers.loaded_media_path = [&asked](std::string_view url) -> std::optional<std::string> {
    asked.emplace_back(url);
    if (url == "https://x/saved.png") return "/cache/saved.png";
    return std::nullopt;
  };
  active.saved_banner_url = "https://x/saved.png";
  EXPECT_EQ(channel_sidebar(&active, ui, helpers).banner_path, "/cache/saved.png");
  snapshot.banner_url = "https://x/live.png";
  EXPECT_FALSE(channel_sidebar(&active, ui, helpers).banner_path.has_value());
  // The avatar lookup uses the same helper, so this also requires the banner to be asked for
  // before the avatar. The live URL is searched for anywhere in the list, since it comes from a
  // later call.
  EXPECT_EQ(asked.front(), "https://x/saved.png");
  EXPECT_EQ(std::find(asked.begin(), asked.end(), "https://x/live.png") != asked.end(), true);
}

// Both categories claim k1, so c1 is listed twice. The ids stay distinct because they carry the
// section's index: the second listing is "ch-cat-1-0".
TEST_F(SidebarFixture, ACategoryIdNamingTwoCategoriesListsTheChannelInBoth) {
  snapshot.categories = {{"k1", "First", 0}, {"k1", "Again", 1}};
  const SidebarView view = channel_sidebar(&active, ui, helpers);
  ASSERT_EQ(view.categories.size(), 2u);
  ASSERT_EQ(view.categories[0].channels.size(), 1u);
  ASSERT_EQ(view.categories[1].channels.size(), 1u);
  EXPECT_EQ(view.categories[1].channels[0].element_id, "ch-cat-1-0");
}

}  // namespace
}  // namespace korvel::desktop::views::nav
