// The navigation views drawn for real (Xvfb, OpenGL through Mesa) over a busy server on the
// fakes, in both themes: the sidebar with its sections, marks, the open channel menu, the
// live call and the status menu; the member list; the search results and the pinned
// messages. Each screenshot is written to screens/nav-<view>-<theme>.png for a look.
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "desktop/app/media.hpp"
#include "desktop/app/search_pins.hpp"
#include "desktop/ui/tests/gui/window_shots.hpp"
#include "desktop/ui/tests/nav_view_fixture.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using views::PaletteSlot;
using US = core::UserStatus;

// Fills one made-up server, opens it in the window and compares single pixels of each shot with
// the theme's palette. Every test starts with open_busy_server(), which completes the fixture's
// snapshot before the server opens and adds counts and pictures after it. The tests then click,
// type or send the app events that would bring results, and move the pointer to its last place
// before the shot. Ids such as ch-cat-1-0 count from zero in the order of the data, so reordering
// the channels or members changes which item a check reads.
core::Role role(std::string id, std::string name, std::string color, std::int32_t position) {
  core::Role r;
  r.id = std::move(id);
  r.name = std::move(name);
  r.color = std::move(color);
  r.position = position;
  return r;
}

// The parameter is true for dark. It reaches the window through the settings in open_busy_server()
// and the expected colours through themed(), so both sides of a check follow the same theme.
class GuiNavTest : public NavViewFixture, public ::testing::WithParamInterface<bool> {
 protected:
  bool dark() const { return GetParam(); }
  // Gives rgba() because at() does: alpha is compared along with the colour.
  static QRgb themed(bool dark, PaletteSlot slot) {
    return qt_color(views::theme_colors(dark)[slot]).rgba();
  }

  // Lantern Bay on a busy evening.
  void open_busy_server() {
    // Settings and snapshot are filled before open_server(); a later change has to go through
    // live_snapshot() or entry(), as further down.
    world.init.settings.dark_mode = dark();
    world.init.settings.show_member_sidebar = true;
    snapshot.server_name = "Lantern Bay";
    snapshot.banner_url = "/media/banner.png";
    snapshot.effective_permissions.administrator = true;
    snapshot.categories = {category("k-info", "Information", 0),
                           category("k-text", "Text Channels", 1), category("k-staff", "Staff", 2)};
    // The order within a category gives the row ids: general, random and dev in k-text, the
    // category at index 1, are ch-cat-1-0, ch-cat-1-1 and ch-cat-1-2. The channel welcome names no
    // category and so stands outside this count.
    snapshot.channels = {channel("c-welcome", "welcome"),
                         channel("c-ann", "announcements", "k-info", 3),
                         channel("c-rules", "rules", "k-info", 0, "muted"),
                         channel("c-general", "general", "k-text"),
                         channel("c-random", "random", "k-text", 12),
                         channel("c-dev", "dev", "k-text", 4),
                         channel("c-mod", "mod-lounge", "k-staff")};
    // Index 6 is mod-lounge, the last of the list above; a channel inserted before it would shift
    // the mark to another one.
    snapshot.channels[6].is_private = true;
    snapshot.members = {member("me", "Alice"),
                        member("u-bob", "Bob"),
                        member("u-carol", "Carol", US::Idle),
                        member("u-dave", "Dave", US::DoNotDisturb),
                        member("u-erin", "Erin"),
                        member("u-frank", "Frank", US::Offline),
                        member("u-grace", "Grace", US::Offline),
                        member("u-hal", "Helper Bot")};
    snapshot.members[0].username = "alice";
    snapshot.members[0].avatar_url = "/media/alice.png";
    snapshot.members[1].role_ids = {"r-admin"};
    snapshot.members[2].role_ids = {"r-mod"};
    snapshot.members[2].status_text = "brb, tea";
    snapshot.members[7].is_bot = true;
    snapshot.members[7].role_ids = {"r-bots"};
    // These ids have to match the role_ids given to the members above.
    snapshot.roles = {role("r-admin", "Admin", "#e11d48", 3),
                      role("r-mod", "Moderator", "#0ea5e9", 2),
                      role("r-bots", "Bots", "#a855f7", 1)};
    // Alice, the signed-in member, is not among the participants, so the call bar has a join
    // button for the sidebar test to check.
    core::CallState call;
    call.channel_id = "c-general";
    call.participants = {{"u-dave", "Dave"}, {"u-erin", "Erin"}};
    snapshot.calls = {call};
    // The braces copy the members as they are at this point, so the direct messages come after the
    // lines that set Alice's avatar and Carol's status text.
    snapshot.dms = {app::fakes::sample_dm("d-bob", {snapshot.members[0], snapshot.members[1]}),
                    app::fakes::sample_dm("d-carol", {snapshot.members[0], snapshot.members[2]})};
    snapshot.dms[0].unread_count = 2;
    open_server();
    ASSERT_TRUE(pictures_.isValid());
    // entry() is the app's own record of the server, so this comes after open_server().
    entry().mention_counts["c-dev"] = 1;
    load_picture("/media/banner.png", QSize(488, 152), QColor("#f59e0b"), QColor("#6366f1"));
    load_picture("/media/alice.png", QSize(64, 64), QColor("#22c55e"), QColor("#0f766e"));
    world.engine->emit(
        core::EngineEvent{ev::ConnectionStateChanged{"srv-1", core::ConnectionState::Connected}});
    tick();
  }

  // A generated picture of two colour bands, as if fetched into the media cache.
  void load_picture(const std::string& url, QSize size, QColor top, QColor bottom) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(top);
    // The lower band starts at half the height: the banner of 152 rows has its top colour in rows
    // 0 to 75 and the other in 76 to 151.
    for (int y = size.height() / 2; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) image.setPixelColor(x, y, bottom);
    }
    // Named after the number of cached pictures, which grows by one with each new address, so the
    // banner and the avatar get different files.
    const QString file = pictures_.filePath(QString::number(app().loaded_media.size()) + ".png");
    ASSERT_TRUE(image.save(file));
    app().loaded_media[app::media_key("srv-1", url)] = file.toStdString();
    changed();
  }

  // Waits for a fresh frame, grabs it and writes it as screens/<name>-<theme>.png.
  QImage shoot(const QString& name) {
    frame();
    return gui_testing::save_fresh_frame(window(), name + gui_testing::theme_suffix(dark()));
  }

  // The colour drawn at a point of the item, in window coordinates of the shot.
  QRgb at(const QImage& shot, const QString& name, QPointF point) {
    QQuickItem* found = item(name);
    // A missing item gives 0, which is fully transparent and so never equals an opaque palette
    // colour: an EXPECT_EQ fails instead of crashing.
    if (found == nullptr) return 0;
    const QPointF scene = found->mapToScene(point);
    // Item positions are in logical units and the shot in device pixels: at a ratio of 2 the scene
    // point (120, 10) is read at pixel (240, 20).
    const qreal ratio = shot.devicePixelRatio();
    return shot.pixelColor(static_cast<int>(scene.x() * ratio), static_cast<int>(scene.y() * ratio))
        .rgba();
  }

  // A member, and not a local of load_picture(), because the files must outlast that call: the
  // cache holds only their paths.
  QTemporaryDir pictures_;
};

TEST_P(GuiNavTest, Sidebar) {
  open_busy_server();
  click("ch-cat-1-0");       // general
  click("ch-menu-cat-1-1");  // random's menu
  click("user-card-status-btn");
  ASSERT_TRUE(shown("ch-menu-block"));
  ASSERT_TRUE(shown("status-menu"));
  // The pointer goes to dev last, after the clicks elsewhere, so that its row is the one drawn in
  // the hover colour.
  hover("ch-cat-1-2", QPointF(20, 8));
  const QImage shot = shoot("nav-sidebar");

  const bool d = dark();
  // The sidebar's panel, the selected channel, the hovered row, the live call bar's button.
  EXPECT_EQ(at(shot, "channel-sidebar", {240, 300}), themed(d, PaletteSlot::panel));
  EXPECT_EQ(at(shot, "ch-cat-1-0", {4, 4}), themed(d, PaletteSlot::selected));
  EXPECT_EQ(at(shot, "ch-cat-1-2", {4, 4}), themed(d, PaletteSlot::hover));
  EXPECT_EQ(at(shot, "call-bar-join-web", {4, 4}), themed(d, PaletteSlot::accent));
  EXPECT_EQ(at(shot, "status-menu", {3, 30}), themed(d, PaletteSlot::background));
  // The banner strip holds the picture: its upper band.
  EXPECT_EQ(at(shot, "sidebar-banner", {120, 10}), QColor("#f59e0b").rgba());
  // The avatar is cut round: its corner shows the card behind, its middle the picture.
  QQuickItem* avatar = item("user-card-status-btn");
  // Needed for the last check of this test: for a missing item at() returns 0, which differs from
  // the picture's colour and would let EXPECT_NE pass.
  ASSERT_NE(avatar, nullptr);
  // The point is in the upper half of the avatar, so it shows the picture's top band.
  EXPECT_EQ(at(shot, "user-card-status-btn", {16, 8}), QColor("#22c55e").rgba());
  EXPECT_NE(at(shot, "user-card-status-btn", {1, 1}), QColor("#22c55e").rgba());
}

TEST_P(GuiNavTest, Members) {
  open_busy_server();
  hover("mem-0-1", QPointF(60, 10));
  const QImage shot = shoot("nav-members");
  const bool d = dark();
  EXPECT_EQ(item("right-panel")->width(), 244);
  EXPECT_EQ(at(shot, "member-list", {120, 600}), themed(d, PaletteSlot::panel));
  // Column 0 is the line along the list's left edge, hence the border colour and not the panel's.
  EXPECT_EQ(at(shot, "member-list", {0, 300}), themed(d, PaletteSlot::border));
  EXPECT_EQ(at(shot, "mem-0-1", {3, 16}), themed(d, PaletteSlot::hover));
}

TEST_P(GuiNavTest, Search) {
  open_busy_server();
  click("ch-cat-1-0");  // general, whose pinned messages are shown below
  app::toggle_search_panel_action(app());
  changed();
  type_into("search-input", "release");
  // Results are made up here and sent as an event, so no search has to run. The query repeats the
  // typed text, and the total of 42 is larger than the three messages given, as with a first page
  // of results.
  core::SearchResultSet results;
  results.query = "release";
  results.total_count = 42;
  results.messages = {
      app::fakes::sample_message("m-1", "c-dev", "u-bob",
                                 "The release branch is cut, tests green."),
      app::fakes::sample_message("m-2", "d-bob", "u-bob", "Can you review the release notes?"),
      app::fakes::sample_message("m-3", "c-ann", "u-carol", "Release party on Friday!")};
  world.send(app::app_event::SearchResults{"srv-1", results});
  tick();
  // The second result is hovered, which leaves sr-item-0 in its plain background for the check
  // below.
  hover("sr-item-1", QPointF(40, 20));
  const QImage shot = shoot("nav-search");
  const bool d = dark();
  // The same right panel is 244 wide with the member list and 300 with the search.
  EXPECT_EQ(item("right-panel")->width(), 300);
  EXPECT_EQ(at(shot, "scope-all", {4, 4}), themed(d, PaletteSlot::selected));
  EXPECT_EQ(at(shot, "run-search-btn", {4, 4}), themed(d, PaletteSlot::accent));
  EXPECT_EQ(at(shot, "sr-item-0", {150, 4}), themed(d, PaletteSlot::background));

  app::toggle_pins_panel_action(app());
  changed();
  // Changed in the live snapshot since the server is already open, and before the tick() that
  // draws the pins with their unpin buttons.
  live_snapshot().effective_permissions.manage_messages = true;
  // Names c-general, the channel opened by the click at the start of this test.
  world.send(app::app_event::PinnedMessages{
      "srv-1", "c-general",
      std::vector<core::Message>{
          app::fakes::sample_message("m-4", "c-general", "u-carol", "Welcome! Read #rules first."),
          app::fakes::sample_message("m-5", "c-general", "u-bob", "Standup is at 10:00.")}});
  tick();
  const QImage pins = shoot("nav-pins");
  EXPECT_EQ(at(pins, "pin-item-0", {150, 4}), themed(d, PaletteSlot::background));
  // Index 1 is the second pin, m-5.
  EXPECT_TRUE(shown("pin-unpin-1"));
}

INSTANTIATE_TEST_SUITE_P(Themes, GuiNavTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           // Both branches build a std::string, the type googletest expects for
                           // the name.
                           return param.param ? std::string("Dark") : std::string("Light");
                         });

}  // namespace
}  // namespace korvel::desktop::ui::testing
