// The sidebar's rows over the real app: unread, mention and muted marks, the selected look,
// the inline channel menu with its levels and management items, and direct-message rows.
#include "desktop/app/modals.hpp"
#include "desktop/ui/tests/nav_view_fixture.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using views::PaletteSlot;

// The tests fill the snapshot before open_server() and then read the drawn rows back by element
// id. In "ch-uncat-N", N counts the channels without a category from zero, in the order they stand
// in the snapshot. Where a test edits the entry after opening, changed() has to follow before the
// rows are read again.
class NavChannelRowsTest : public NavViewFixture {
 protected:
};

TEST_F(NavChannelRowsTest, RowsShowTheirMarks) {
  // One case per row: nothing unread, a large count, muted, a level spelled with a capital, and
  // unread together with mentions. Reordering the list shifts every "ch-uncat-N" below.
  snapshot.channels = {channel("c-general", "general"), channel("c-busy", "busy", {}, 12345),
                       channel("c-muted", "quiet", {}, 9, "muted"),
                       channel("c-cap", "loud", {}, 4, "Muted"), channel("c-both", "both", {}, 7)};
  snapshot.channels[1].is_private = true;
  open_server();
  // This channel has 9 unread and 3 mentions, so its row must drop the first number and keep the
  // second.
  entry().mention_counts["c-muted"] = 3;
  entry().mention_counts["c-both"] = 2;
  changed();

  // A row writes its count in full, unlike the rail badge, which turns 150 into "99+".
  EXPECT_EQ(texts_under("ch-uncat-1"), (std::vector<std::string>{"busy", "12345"}));
  EXPECT_EQ(icons_under("ch-uncat-1").front(), "lock");
  EXPECT_EQ(text_colour("ch-uncat-1"), colour(PaletteSlot::text));
  // Muted: the bell, the mention pill and no unread pill, the name dim.
  EXPECT_EQ(texts_under("ch-uncat-2"), (std::vector<std::string>{"quiet", "@3"}));
  const auto muted_icons = icons_under("ch-uncat-2");
  EXPECT_NE(std::find(muted_icons.begin(), muted_icons.end(), "bell-off"), muted_icons.end());
  EXPECT_EQ(text_colour("ch-uncat-2"), colour(PaletteSlot::text_dim));
  // "Muted" is not muted.
  EXPECT_EQ(texts_under("ch-uncat-3"), (std::vector<std::string>{"loud", "4"}));
  const auto loud_icons = icons_under("ch-uncat-3");
  EXPECT_EQ(std::find(loud_icons.begin(), loud_icons.end(), "bell-off"), loud_icons.end());
  // Mentions hide the unread count.
  EXPECT_EQ(texts_under("ch-uncat-4"), (std::vector<std::string>{"both", "@2"}));

  // The selected row in the selected colour; nothing to read is in muted text.
  ASSERT_EQ(entry().selected_channel_id, "c-general");
  // Nothing was clicked yet: opening the server selected the first channel.
  EXPECT_EQ(colour_of("ch-uncat-0"), colour(PaletteSlot::selected));
  EXPECT_EQ(text_colour("ch-uncat-0"), colour(PaletteSlot::text));
  hover("ch-uncat-1");
  EXPECT_EQ(colour_of("ch-uncat-1"), colour(PaletteSlot::hover));

  // Selecting c-both moves three things at once: its mentions and its 7 unread leave the row, it
  // takes the selected colour, and c-general, which has nothing unread, falls back to muted text.
  click("ch-uncat-4");
  EXPECT_EQ(entry().selected_channel_id, "c-both");
  // The key itself must be gone; a count left at 0 would fail here.
  EXPECT_FALSE(entry().mention_counts.contains("c-both"));
  EXPECT_EQ(texts_under("ch-uncat-4"), (std::vector<std::string>{"both"}));
  EXPECT_EQ(colour_of("ch-uncat-4"), colour(PaletteSlot::selected));
  EXPECT_EQ(text_colour("ch-uncat-0"), colour(PaletteSlot::text_muted));
}

TEST_F(NavChannelRowsTest, TheChannelMenuOpensInlineWithoutSelecting) {
  snapshot.channels = {channel("c-general", "general"), channel("c-cap", "loud", {}, 0, "Muted")};
  open_server();
  click("ch-menu-uncat-1");
  ASSERT_EQ(app().channel_menu_for, "c-cap");
  EXPECT_EQ(entry().selected_channel_id, "c-general") << "the row was not selected";
  // Inline, right under its row and above the next rows.
  EXPECT_EQ(texts_under("ch-menu-block"),
            (std::vector<std::string>{"Notifications", "All", "Mentions", "Muted", "Join Call"}));
  // Ids do not tell where an item is drawn, so scene positions are compared. With two channels,
  // the direct-message header is the next thing below the menu.
  EXPECT_GT(item("ch-np-uncat-1-all")->mapToScene({0, 0}).y(),
            item("ch-uncat-1")->mapToScene({0, 0}).y());
  EXPECT_LT(item("ch-np-uncat-1-all")->mapToScene({0, 0}).y(),
            item("dm-section-header")->mapToScene({0, 0}).y());
  EXPECT_FALSE(shown("ch-ed-uncat-1"));
  EXPECT_FALSE(shown("ch-dl-uncat-1"));
  // "Muted" is the level, ignoring case.
  EXPECT_EQ(colour_of("ch-np-uncat-1-mut"), colour(PaletteSlot::accent));
  EXPECT_EQ(colour_of("ch-np-uncat-1-all"), colour(PaletteSlot::control));

  click("ch-np-uncat-1-men");
  // The size is asserted before levels[0] is read, so a missing call ends the test instead of
  // indexing an empty list.
  const auto levels = world.engine->calls_named("set_notification_pref");
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].args, (std::vector<std::string>{"srv-1", "c-cap", "mentions"}));
  EXPECT_FALSE(app().channel_menu_for.has_value());
  EXPECT_FALSE(shown("ch-menu-block"));

  // Choosing a level closed the menu, so it has to be opened again before its call item can be
  // clicked.
  click("ch-menu-uncat-1");
  click("ch-call-uncat-1");
  EXPECT_EQ(world.opener->opened.size(), 1u);
  EXPECT_FALSE(app().channel_menu_for.has_value());

  // The button toggles.
  click("ch-menu-uncat-0");
  EXPECT_EQ(app().channel_menu_for, "c-general");
  click("ch-menu-uncat-0");
  EXPECT_FALSE(app().channel_menu_for.has_value());
}

TEST_F(NavChannelRowsTest, ManagersEditAndDeleteFromTheMenu) {
  snapshot.effective_permissions.manage_channels = true;
  snapshot.channels = {channel("c-general", "general"), channel("c-old", "old stuff")};
  open_server();
  click("ch-menu-uncat-1");
  EXPECT_EQ(texts_under("ch-menu-block"),
            (std::vector<std::string>{"Notifications", "All", "Mentions", "Muted", "Join Call",
                                      "Edit", "Delete"}));
  // c-old was given no level, and All is the lit choice.
  EXPECT_EQ(colour_of("ch-np-uncat-1-all"), colour(PaletteSlot::accent));
  click("ch-ed-uncat-1");
  EXPECT_EQ(app().modal, app::ModalState(app::modal::EditChannel{"c-old"}));
  app::close_modal(app());
  changed();
  // This click also proves that Edit closed the menu: had it stayed open, the button would toggle
  // it shut and the Delete item would be gone.
  click("ch-menu-uncat-1");
  click("ch-dl-uncat-1");
  // Delete only opens the question, which carries the name as well as the id.
  EXPECT_EQ(app().modal, app::ModalState(app::modal::ConfirmDeleteChannel{"c-old", "old stuff"}));
}

TEST_F(NavChannelRowsTest, DirectMessageRowsShowPresenceUnreadAndClose) {
  core::DmChannel ann = app::fakes::sample_dm(
      "d-ann", {member("me", "Me"), member("u-ann", "Ann", core::UserStatus::DoNotDisturb)});
  ann.unread_count = 5;
  // A conversation with nobody but the user has no other member to be named after, so its row
  // shows the user's own name.
  core::DmChannel self = app::fakes::sample_dm("d-self", {member("me", "Me")});
  snapshot.dms = {ann, self};
  open_server();
  EXPECT_EQ(texts_under("dm-row-0"), (std::vector<std::string>{"Ann", "5"}));
  EXPECT_EQ(texts_under("dm-row-1"), (std::vector<std::string>{"Me"}));
  EXPECT_EQ(text_colour("dm-row-0"), colour(PaletteSlot::text));
  EXPECT_EQ(text_colour("dm-row-1"), colour(PaletteSlot::text_muted));
  // The presence slot is read from the model's rows. The cast is unchecked, so the row type must
  // match the one the sidebar's model was made with.
  const auto& rows =
      static_cast<KeyedListModel<SidebarRow>*>(controller().sidebar()->rows())->rows();
  // Looks a row up by channel id and returns a copy of its dm part. The id must be in the list, as
  // the result of the search is dereferenced directly.
  const auto dm_row = [&rows](std::string_view id) {
    return std::find_if(rows.begin(), rows.end(),
                        [id](const SidebarRow& r) { return r.dm.channel_id == id; })
        ->dm;
  };
  EXPECT_EQ(dm_row("d-ann").presence_slot, PaletteSlot::status_dnd);
  EXPECT_EQ(dm_row("d-self").presence_slot, PaletteSlot::status_offline);

  click("dm-row-0");
  EXPECT_EQ(entry().selected_channel_id, "d-ann");
  EXPECT_EQ(colour_of("dm-row-0"), colour(PaletteSlot::selected));

  // Row 1 is closed while row 0 is selected, so a click that also reached the row would show as a
  // changed selection.
  click("dm-close-1");
  const auto closed = world.engine->calls_named("close_dm");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].args, (std::vector<std::string>{"srv-1", "d-self"}));
  EXPECT_EQ(entry().selected_channel_id, "d-ann") << "the close does not select";
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
