// The channel sidebar over the real app: the header's buttons by permission, categories in
// order, collapsed and open, the direct-message section, the banner, the live call bar, the
// status menu with its custom status, and the user card.
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>

#include "desktop/app/media.hpp"
#include "desktop/app/modals.hpp"
#include "desktop/ui/tests/nav_view_fixture.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using views::PaletteSlot;

// The tests set the snapshot up before open_server() and afterwards change it through
// live_snapshot(), followed by changed(). Clicks are checked twice where it matters: in the app's
// state, such as the modal or the collapsed set, and in what the sidebar then draws.
class NavSidebarTest : public NavViewFixture {
 protected:
  // The dialog a button opened lies over the window; it goes before the next click.
  void close_dialog() {
    app::close_modal(app());
    changed();
  }
};

TEST_F(NavSidebarTest, HeaderButtonsFollowThePermissions) {
  snapshot.server_name = "Harbour Town";
  open_server();
  EXPECT_EQ(text_of("sb-server-name"), "Harbour Town");
  // Three permissions first, then the two results expected from them.
  struct Case {
    bool manage_channels;
    bool create_invites;
    bool ban_members;
    bool cat_and_channel;
    bool management;
  };
  // Managing channels alone brings both "new" buttons but not the management one. Creating invites
  // or banning members brings management, each without the other, and with no permission all three
  // buttons are gone.
  for (const Case c :
       {Case{false, true, false, false, true}, Case{true, false, false, true, false},
        Case{false, false, true, false, true}, Case{false, false, false, false, false}}) {
    // All three flags are written in each round, so nothing carries over from the case before.
    core::RolePermissions& p = live_snapshot().effective_permissions;
    p.manage_channels = c.manage_channels;
    p.create_invites = c.create_invites;
    p.ban_members = c.ban_members;
    changed();
    EXPECT_EQ(shown("sb-new-cat-btn"), c.cat_and_channel) << c.manage_channels;
    EXPECT_EQ(shown("sb-new-ch-btn"), c.cat_and_channel);
    EXPECT_EQ(shown("sb-mgmt-btn"), c.management);
  }
  // The last case left the three flags off, so administrator alone has to bring all the buttons
  // back.
  live_snapshot().effective_permissions.administrator = true;
  changed();
  click("sb-new-cat-btn");
  EXPECT_TRUE(std::holds_alternative<app::modal::CreateCategory>(app().modal));
  close_dialog();
  click("sb-new-ch-btn");
  // From the header the form starts without a category; the button on a category passes that
  // category's id instead.
  EXPECT_EQ(app().modal, app::ModalState(app::modal::CreateChannel{std::nullopt}));
  close_dialog();
  click("sb-mgmt-btn");
  EXPECT_EQ(app().modal,
            app::ModalState(app::modal::ServerManagement{app::ManagementTab::Overview}));
}

TEST_F(NavSidebarTest, CategoriesInPositionOrderCollapseAndOpen) {
  snapshot.effective_permissions.manage_channels = true;
  // Alpha is listed first but has position 2, so it is drawn last. Bravo and Ölfeld share position
  // 1, which pins down the order of a tie.
  snapshot.categories = {category("k-a", "Alpha", 2), category("k-b", "Bravo", 1),
                         category("k-c", "Ölfeld", 1)};
  // c-3 names a category that is not in the snapshot. It must not vanish: it is drawn above the
  // categories as "lost".
  snapshot.channels = {channel("c-1", "one", "k-a"), channel("c-2", "two", "k-b"),
                       channel("c-3", "lost", "k-gone"), channel("c-4", "four", "k-b")};
  open_server();
  EXPECT_EQ(names_under("channel-sidebar-scroll", "cat-hdr-"),
            (std::vector<std::string>{"cat-hdr-0", "cat-hdr-1", "cat-hdr-2"}));
  const std::vector<std::string> texts = texts_under("channel-sidebar-scroll");
  // The headers are in capitals, and the two-byte Ö has to come through that unharmed.
  EXPECT_EQ(texts, (std::vector<std::string>{"lost", "BRAVO", "two", "four", "ÖLFELD", "ALPHA",
                                             "one", "DIRECT MESSAGES"}));
  // The first number is the category's place among the headers. Ölfeld is number 1 and has no
  // channels, so the ids go from 0 to 2.
  EXPECT_EQ(names_under("channel-sidebar-scroll", "ch-cat-"),
            (std::vector<std::string>{"ch-cat-0-0", "ch-cat-0-1", "ch-cat-2-0"}));
  EXPECT_EQ(icons_under("cat-hdr-0").front(), "chevron-down");

  // Collapsing keeps the header, folds its rows away and is saved.
  click("cat-hdr-0");
  // The key joins server and category, so the same category id on another server would be a
  // separate entry.
  EXPECT_TRUE(app().settings.collapsed_categories.contains("srv-1:k-b"));
  // Alpha's row keeps the id "ch-cat-2-0" while Bravo is folded: a collapsed category still holds
  // its number.
  EXPECT_EQ(names_under("channel-sidebar-scroll", "ch-cat-"),
            (std::vector<std::string>{"ch-cat-2-0"}));
  EXPECT_EQ(icons_under("cat-hdr-0").front(), "chevron-right");
  EXPECT_FALSE(world.settings_writer->saved.empty());

  // The add button opens the form for its category and leaves the section as it is.
  click("cat-add-ch-0");
  EXPECT_EQ(app().modal, app::ModalState(app::modal::CreateChannel{std::string("k-b")}));
  // The add button belongs to the header that toggles on a click, so a click passed on to the
  // header would have opened the section.
  EXPECT_TRUE(app().settings.collapsed_categories.contains("srv-1:k-b"));
  close_dialog();

  click("cat-hdr-0");
  EXPECT_FALSE(app().settings.collapsed_categories.contains("srv-1:k-b"));
  EXPECT_EQ(names_under("channel-sidebar-scroll", "ch-cat-"),
            (std::vector<std::string>{"ch-cat-0-0", "ch-cat-0-1", "ch-cat-2-0"}));
}

TEST_F(NavSidebarTest, WithoutManagingChannelsCategoriesHaveNoAddButton) {
  snapshot.categories = {category("k-a", "Alpha", 0)};
  // Neither managing channels nor administrator is set here, unlike in the tests above.
  open_server();
  EXPECT_TRUE(shown("cat-hdr-0"));
  EXPECT_FALSE(shown("cat-add-ch-0"));
}

TEST_F(NavSidebarTest, TheDirectMessageSectionCollapsesButKeepsItsHeaderAndButton) {
  // The second conversation does not list the user at all and still gets a row.
  snapshot.dms = {app::fakes::sample_dm("d-1", {member("me", "Me"), member("u-ann", "Ann")}),
                  app::fakes::sample_dm("d-2", {member("u-bo", "Bo", core::UserStatus::Idle)})};
  open_server();
  EXPECT_EQ(names_under("channel-sidebar-scroll", "dm-row-"),
            (std::vector<std::string>{"dm-row-0", "dm-row-1"}));
  click("dm-section-header");
  // The section is stored in the same set as the categories, under the fixed name "__dms" in place
  // of a category id.
  EXPECT_TRUE(app().settings.collapsed_categories.contains("srv-1:__dms"));
  EXPECT_TRUE(names_under("channel-sidebar-scroll", "dm-row-").empty());
  EXPECT_TRUE(shown("dm-section-header"));
  EXPECT_TRUE(shown("start-dm-btn"));
  EXPECT_EQ(icons_under("dm-section-header").front(), "chevron-right");

  click("start-dm-btn");
  EXPECT_TRUE(std::holds_alternative<app::modal::StartDm>(app().modal));
  EXPECT_TRUE(app().settings.collapsed_categories.contains("srv-1:__dms")) << "not toggled";
}

TEST_F(NavSidebarTest, TheCallBarShowsTheCallAndJoinsItInTheBrowser) {
  snapshot.channels = {channel("c-general", "general"), channel("c-voice", "lounge")};
  // The first call has no participants, and it belongs to the selected channel. The bar must pass
  // over it and show the one with people in it, even though that channel is not selected.
  core::CallState empty;
  empty.channel_id = "c-general";
  core::CallState live;
  live.channel_id = "c-voice";
  // Nine people are more than the bar draws, so the full count and the shortened row of faces can
  // be told apart: "9 in call", but six person items.
  for (int i = 0; i < 9; ++i) {
    live.participants.push_back({"p" + std::to_string(i), "Person " + std::to_string(i)});
  }
  snapshot.calls = {empty, live};
  open_server();
  ASSERT_EQ(entry().selected_channel_id, "c-general");
  ASSERT_TRUE(shown("call-bar"));
  EXPECT_EQ(text_of("call-bar-live"), "Live in #lounge");
  EXPECT_EQ(text_of("call-bar-count"), "9 in call");
  EXPECT_EQ(names_under("call-bar", "call-bar-person-").size(), 6u);
  // The lounge's row shows its live pill and everyone in the call.
  const std::vector<std::string> row = texts_under("ch-uncat-1");
  EXPECT_EQ(row, (std::vector<std::string>{"lounge", "9 live"}));

  click("call-bar-join-web");
  // Asserted first, because the address is then read from entry 0.
  ASSERT_EQ(world.opener->opened.size(), 1u);
  // Only the channel parameter is compared, so the rest of the address may change.
  EXPECT_NE(world.opener->opened[0].find("channel=c-voice"), std::string::npos);

  // The bar depends on the snapshot's calls alone; no channel is left or selected to make it go.
  live_snapshot().calls.clear();
  changed();
  EXPECT_FALSE(shown("call-bar"));
}

TEST_F(NavSidebarTest, TheStatusMenuSendsTheChosenPresenceWithTheCustomStatus) {
  open_server();
  EXPECT_FALSE(shown("status-menu"));
  click("user-card-status-btn");
  ASSERT_TRUE(app().status_menu_open);
  ASSERT_TRUE(shown("status-menu"));
  // Found by the prefix "st-", which the custom status field does not have, so it is looked up
  // separately.
  EXPECT_EQ(names_under("status-menu", "st-"),
            (std::vector<std::string>{"st-online", "st-idle", "st-dnd", "st-offline"}));
  // The custom status field stands above the choices.
  QQuickItem* field = item("custom-status-input");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->property("placeholderText").toString(), "Custom status (optional)");
  EXPECT_LT(field->mapToScene({0, 0}).y(), item("st-online")->mapToScene({0, 0}).y());
  // The last choice has the id "st-offline" but is labelled "Invisible".
  EXPECT_EQ(texts_under("status-menu"),
            (std::vector<std::string>{"Custom status (optional)", "Online", "Idle",
                                      "Do Not Disturb", "Invisible"}));

  type_into("custom-status-input", "  lunch  ");
  // The state keeps the text exactly as typed; the spaces are cut when it is sent, so "  lunch  "
  // goes out as "lunch".
  EXPECT_EQ(app().custom_status_input, "  lunch  ");
  click("st-dnd");
  EXPECT_FALSE(app().status_menu_open);
  EXPECT_FALSE(shown("status-menu"));
  const auto sent = world.engine->calls_named("send_presence_update");
  ASSERT_EQ(sent.size(), 1u);
  // The presence travels as a number in text form, here "2" for Do Not Disturb. The field has no
  // send button: clicking a choice is what sends both.
  EXPECT_EQ(sent[0].args, (std::vector<std::string>{"srv-1", "2", "lunch"}));
}

TEST_F(NavSidebarTest, TheUserCardShowsTheOwnMemberOrAccount) {
  // Member 0 is the user's own record, and the card takes its name, handle and presence from it.
  snapshot.members[0].status = core::UserStatus::Idle;
  open_server();
  EXPECT_EQ(text_of("user-card-name"), "Me");
  EXPECT_EQ(text_of("user-card-handle"), "@me_user");
  // Initials and presence slot are read from the binding. The slot is a plain int there, hence the
  // cast of the enum.
  EXPECT_EQ(controller().sidebar()->initials(), "M");
  EXPECT_EQ(controller().sidebar()->presence_slot(), static_cast<int>(PaletteSlot::status_idle));
  click("user-card-settings");
  EXPECT_TRUE(std::holds_alternative<app::modal::Settings>(app().modal));

  // Without an own member the card falls back to "Account" with an empty handle. The dot then
  // shows online, not offline.
  live_snapshot().members.clear();
  changed();
  EXPECT_EQ(text_of("user-card-name"), "Account");
  EXPECT_EQ(text_of("user-card-handle"), "");
  EXPECT_EQ(controller().sidebar()->presence_slot(), static_cast<int>(PaletteSlot::status_online));
}

TEST_F(NavSidebarTest, TheBannerAndTheAvatarShowOnceLoaded) {
  // The directory and the picture in it are deleted when this object goes out of scope, so it has
  // to live until the last check.
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path picture =
      std::filesystem::path(dir.path().toStdString()) / "picture.png";
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The format follows from the ".png" suffix. A failed save stops the test here instead of
  // showing up later as a missing avatar.
  ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
  snapshot.banner_url = "/media/banner.png";
  snapshot.members[0].avatar_url = "/media/me.png";
  open_server();
  // The addresses are known but nothing is loaded under them yet, so there is no banner and the
  // avatar path is empty.
  EXPECT_FALSE(shown("sidebar-banner"));
  EXPECT_EQ(controller().sidebar()->avatar_path(), "");

  // Loaded media is found by server and address together, and the value is a local file path. Both
  // entries point to the one picture.
  app().loaded_media[app::media_key("srv-1", "/media/banner.png")] = picture.string();
  app().loaded_media[app::media_key("srv-1", "/media/me.png")] = picture.string();
  changed();
  EXPECT_TRUE(shown("sidebar-banner"));
  EXPECT_EQ(controller().sidebar()->avatar_path().toStdString(), picture.string());
  frame();
  std::vector<QQuickItem*> under;
  // Collects the items below the button, since the avatar is searched for by type and not by id.
  all_items(item("user-card-status-btn"), under);
  const bool drawn = std::any_of(under.begin(), under.end(), [](QQuickItem* i) {
    // The class is matched by its full name with namespaces, so renaming either makes this find
    // nothing. It must also have loaded its picture and be visible; a path set on the binding is
    // not enough.
    return i->inherits("korvel::desktop::ui::RoundImage") && i->property("loaded").toBool() &&
           i->isVisible();
  });
  EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
