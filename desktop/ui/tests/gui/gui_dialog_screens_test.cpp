// The sign-in screen and the dialogs drawn for real (Xvfb, OpenGL through Mesa) over the app
// on fakes, in both themes; each screenshot is written to screens/dialog-<name>-<theme>.png.
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <cmath>
#include <tuple>
#include <utility>

#include "desktop/app/modals.hpp"
#include "desktop/app/servers.hpp"
#include "desktop/shell/platform/tests/temp_env.hpp"
#include "desktop/ui/tests/gui/window_shots.hpp"
#include "desktop/ui/tests/root_view_fixture.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop::ui::testing {
namespace {

namespace modal = app::modal;
using views::PaletteSlot;

// Puts the app into a state by writing its fields or calling its actions, draws the window and
// compares single pixels of the saved shot with the theme's palette. A test that needs server data
// fills the fake engine's snapshot first, then calls open_themed(), then sets what the dialog
// shows; mark_changed() and tick() carry each change to the views before shoot() draws them.
// Points lie a few pixels inside an edge, to hit an item's fill and not its text. The test
// parameter picks the theme for both the window and the expected colours.
class GuiDialogScreensTest : public RootViewFixture, public ::testing::WithParamInterface<bool> {
 protected:
  bool dark() const { return GetParam(); }
  QColor colour(PaletteSlot slot) const { return qt_color(views::theme_colors(dark())[slot]); }

  void open_themed() {
    // Set before open(), so that the window comes up in the theme colour() reads from.
    world.init.settings.dark_mode = dark();
    open();
  }
  void show(app::ModalState state) {
    app().modal = std::move(state);
    app().mark_changed();
    tick();
  }

  QImage shoot(const QString& name) {
    frame();
    return gui_testing::save_fresh_frame(window(),
                                         "dialog-" + name + gui_testing::theme_suffix(dark()));
  }
  // The item must exist, since its pointer is used at once. Scene coordinates serve as pixel
  // indices, which fits a shot with one pixel per unit; fractions are cut, so 100.5 reads row 100.
  QRgb at(const QImage& shot, const QString& name, QPointF inside) const {
    const QPointF p = item(name)->mapToScene(inside);
    return shot.pixelColor(static_cast<int>(p.x()), static_cast<int>(p.y())).rgb();
  }
  // The colour over `base` after a black layer of that opacity.
  static QRgb dimmed(QColor base, double alpha) {
    // Black adds nothing, so each channel is just scaled: 200 under an alpha of 0.6 gives 200 *
    // 0.4 = 80.
    const auto mix = [&](int c) { return static_cast<int>(std::lround(c * (1.0 - alpha))); };
    return QColor(mix(base.red()), mix(base.green()), mix(base.blue())).rgb();
  }
  // Blending may round a channel differently from dimmed(), so a difference of 2 in a channel
  // passes and 3 fails.
  static bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
  }
};

TEST_P(GuiDialogScreensTest, SignInWithoutAServer) {
  open_themed();
  app().auth_tab = app::AuthTab::Register;
  app().auth_server_url_input = "https://chat.example.test";
  app().auth_username_input = "alice";
  app().auth_password_input = "secret";
  app().mark_changed();
  tick();
  const QImage shot = shoot("signin");
  EXPECT_EQ(at(shot, "auth-card", QPointF(6, 6)), colour(PaletteSlot::panel).rgb());
  EXPECT_EQ(at(shot, "auth-submit-btn", QPointF(4, 20)), colour(PaletteSlot::accent).rgb());
  EXPECT_EQ(at(shot, "auth-tab-register", QPointF(4, 4)), colour(PaletteSlot::selected).rgb());
}

TEST_P(GuiDialogScreensTest, SignInToAServerWithItsError) {
  // With both flags false the window still shows the sign-in screen for this server; the tests
  // further down that save a server pass true for both.
  save_server("srv-1", "Harbour", false, false);
  open_themed();
  app().servers[0].status_text = "Invalid username or password";
  app().auth_in_flight = false;
  app().mark_changed();
  tick();
  const QImage shot = shoot("signin-error");
  // Half a pixel down is still the first pixel row of the box, so this reads its top edge and not
  // its inside.
  EXPECT_EQ(at(shot, "auth-error", QPointF(item("auth-error")->width() / 2, 0.5)),
            colour(PaletteSlot::danger).rgb());
  // Only the running request differs from the shot before; the error text stays set, and the
  // submit button must now have the control colour.
  app().auth_in_flight = true;
  app().mark_changed();
  tick();
  const QImage busy = shoot("signin-busy");
  EXPECT_EQ(at(busy, "auth-submit-btn", QPointF(4, 20)), colour(PaletteSlot::control).rgb());
}

TEST_P(GuiDialogScreensTest, AddServer) {
  open_themed();
  app::open_add_server_modal(app());
  app().add_server_url_input = "https://chat.example.test";
  app().mark_changed();
  tick();
  const QImage shot = shoot("add-server");
  EXPECT_EQ(at(shot, "modal-card", QPointF(item("modal-card")->width() - 4, 4)),
            colour(PaletteSlot::panel).rgb());
  // The backdrop: the window's background under black at 60 %.
  EXPECT_TRUE(near(shot.pixelColor(shot.width() - 10, shot.height() - 10).rgb(),
                   dimmed(colour(PaletteSlot::background), 0.6)));
}

TEST_P(GuiDialogScreensTest, MemberCardWithRoles) {
  save_server("srv-1", "Harbour", true, true);
  // A reference into the engine's own map, filled before open_themed(), so the app opens with
  // these rights, members and roles.
  core::ServerSnapshot& snapshot = world.engine->snapshots["srv-1"];
  snapshot.effective_permissions.administrator = true;
  core::Member ann = app::fakes::sample_member("u-ann", "ann", "Ann Lee");
  // Ann holds one of the three roles below, so the card is drawn with a role she has and with two
  // she lacks.
  ann.role_ids = {"r-mod"};
  snapshot.members.push_back(ann);
  // std::tuple turns each literal into a const char*, which gives the entries one type despite
  // their different lengths, as the braced list requires. The last colour is a word and not a hex
  // value, so a role with an unreadable colour is drawn too.
  for (auto [id, name, color] :
       {std::tuple{"r-mod", "Moderators", "#22c55e"}, std::tuple{"r-ops", "Operations", "#f59e0b"},
        std::tuple{"r-odd", "Unreadable colour", "greenish"}}) {
    core::Role role;
    role.id = id;
    role.name = name;
    role.color = color;
    snapshot.roles.push_back(role);
  }
  open_themed();
  show(modal::MemberActions{"u-ann"});
  const QImage shot = shoot("member-card");
  EXPECT_EQ(at(shot, "ma-send-dm", QPointF(3, item("ma-send-dm")->height() / 2)),
            colour(PaletteSlot::accent).rgb());
  EXPECT_EQ(at(shot, "ma-ban-btn", QPointF(3, item("ma-ban-btn")->height() / 2)),
            colour(PaletteSlot::danger).rgb());
}

TEST_P(GuiDialogScreensTest, ConfirmationAndItsShadow) {
  save_server("srv-1", "Harbour", true, true);
  open_themed();
  show(modal::ConfirmLogout{"srv-1", true});
  const QImage shot = shoot("confirm");
  EXPECT_EQ(at(shot, "confirm-card", QPointF(6, 6)), colour(PaletteSlot::panel).rgb());
  EXPECT_EQ(at(shot, "confirm-ok-btn", QPointF(3, item("confirm-ok-btn")->height() / 2)),
            colour(PaletteSlot::danger).rgb());
}

TEST_P(GuiDialogScreensTest, ChannelFormReportAndDmPicker) {
  save_server("srv-1", "Harbour", true, true);
  auto& members = world.engine->snapshots["srv-1"].members;
  for (auto [id, name] :
       {std::pair{"u-al", "Alice"}, std::pair{"u-bo", "Bob Stone"}, std::pair{"u-ca", "Callie"}}) {
    members.push_back(app::fakes::sample_member(id, QString(name).toLower().toStdString(), name));
  }
  open_themed();
  app::open_create_channel_form(app(), std::nullopt);
  app().channel_form_private = true;
  app().channel_name_input = "design";
  app().mark_changed();
  tick();
  // The three shots of this test are written to disk for a look; none of their pixels is compared.
  shoot("channel-form");
  show(modal::ReportMessage{"m-1", "Bob Stone"});
  shoot("report");
  app::open_start_dm_modal(app());
  app().mark_changed();
  tick();
  shoot("dm-picker");
}

TEST_P(GuiDialogScreensTest, ImageViewer) {
  save_server("srv-1", "Harbour", true, true);
  // Lives until the test body ends, so the file is there while the window draws it.
  platform::testing::TempDir dir;
  const std::string path = (dir.path() / "sunset.png").string();
  QImage image(640, 400, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Integer division spreads the hue over 0 to 59 from left to right (x = 639 gives 38340 /
      // 640 = 59), so % 360 changes nothing at this width. Lightness runs from 80 in the top row
      // to 80 + 399 / 4 = 179 in the bottom one.
      image.setPixelColor(x, y, QColor::fromHsl((x * 60 / image.width()) % 360, 200, 80 + y / 4));
    }
  }
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
  open_themed();
  app().loaded_media["srv-1::/api/files/f1"] = path;
  show(modal::ImageLightbox{path, 0, "sunset.png"});
  const QImage shot = shoot("lightbox");
  EXPECT_EQ(at(shot, "lb-close", QPointF(3, item("lb-close")->height() / 2)),
            colour(PaletteSlot::accent).rgb());
}

INSTANTIATE_TEST_SUITE_P(Themes, GuiDialogScreensTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& theme) {
                           // Becomes the end of the test's name, as in AddServer/Dark; googletest
                           // wants these names unique and free of spaces.
                           return theme.param ? "Dark" : "Light";
                         });

}  // namespace
}  // namespace korvel::desktop::ui::testing
