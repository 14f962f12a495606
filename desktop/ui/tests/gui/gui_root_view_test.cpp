// The root view drawn for real (Xvfb, OpenGL through Mesa) in each main state and both
// themes; each screenshot is written to screens/ in the build directory for a look.
#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include "desktop/app/notices.hpp"
#include "desktop/ui/tests/gui/window_shots.hpp"
#include "desktop/ui/tests/root_view_fixture.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using views::PaletteSlot;

class GuiRootViewTest : public RootViewFixture, public ::testing::WithParamInterface<bool> {
 protected:
  bool dark() const { return GetParam(); }
  QColor colour(PaletteSlot slot) const { return qt_color(views::theme_colors(dark())[slot]); }

  void open_themed() {
    world.init.settings.dark_mode = dark();
    open();
  }

  // Waits for a fresh frame, grabs it and writes it as screens/<name>-<theme>.png.
  QImage shoot(const QString& name) {
    frame();
    return gui_testing::save_fresh_frame(window(), name + gui_testing::theme_suffix(dark()));
  }

  static QRgb at(const QImage& shot, int x, int y) { return shot.pixelColor(x, y).rgb(); }

  // Pixels in the rectangle that differ from the background colour.
  static int drawn(const QImage& shot, QRect area, QColor background) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (shot.pixelColor(x, y).rgb() != background.rgb()) ++count;
      }
    }
    return count;
  }

  // The middle of the main area, right of the rail.
  static QRect main_middle(const QImage& shot) {
    const int centre = 72 + (shot.width() - 72) / 2;
    return QRect(centre - 150, shot.height() / 2 - 40, 300, 80);
  }
};

TEST_P(GuiRootViewTest, SignIn) {
  open_themed();
  const QImage shot = shoot("sign-in");
  // The rail in the panel colour with its right border, the main area in the background.
  EXPECT_EQ(at(shot, 10, shot.height() / 2), colour(PaletteSlot::panel).rgb());
  EXPECT_EQ(at(shot, 71, shot.height() / 2), colour(PaletteSlot::border).rgb());
  EXPECT_EQ(at(shot, shot.width() - 10, 10), colour(PaletteSlot::background).rgb());
  EXPECT_GT(drawn(shot, main_middle(shot), colour(PaletteSlot::background)), 100);
  // The add-server button sits at the top of the empty rail: its round face in the control
  // colour.
  QQuickItem* add = item("rail-add-server");
  ASSERT_NE(add, nullptr);
  const QPointF face = add->mapToScene(QPointF(4, 24));
  EXPECT_EQ(at(shot, static_cast<int>(face.x()) + 2, static_cast<int>(face.y())),
            colour(PaletteSlot::control).rgb());
}

TEST_P(GuiRootViewTest, Connecting) {
  save_server("srv-1", "Harbour", true, false);
  open_themed();
  const QImage shot = shoot("connecting");
  EXPECT_EQ(item("connection-text")->property("text").toString(), "Connecting to Harbour...");
  EXPECT_GT(drawn(shot, main_middle(shot), colour(PaletteSlot::background)), 100);
  // The active server's item: a rounded square in the accent colour.
  QQuickItem* rail_item = item("rail-srv-0");
  ASSERT_NE(rail_item, nullptr);
  const QPointF centre = rail_item->mapToScene(QPointF(24, 8));
  EXPECT_EQ(at(shot, static_cast<int>(centre.x()), static_cast<int>(centre.y())),
            colour(PaletteSlot::accent).rgb());
}

TEST_P(GuiRootViewTest, DisconnectedWithItsReconnectButton) {
  save_server("srv-1", "Harbour", true, false);
  open_themed();
  world.send(app::app_event::SessionCheck{"srv-1", "tok-srv-1",
                                          std::unexpected(std::string("no route to host")),
                                          core::ErrorKind::Network});
  tick();
  const QImage shot = shoot("disconnected");
  QQuickItem* button = item("reconnect-main-btn");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible());
  const QPointF corner = button->mapToScene(QPointF(6, button->height() / 2));
  EXPECT_EQ(at(shot, static_cast<int>(corner.x()), static_cast<int>(corner.y())),
            colour(PaletteSlot::accent).rgb());
}

TEST_P(GuiRootViewTest, ChatWithTheServerMenuAndAToast) {
  save_server("srv-1", "Harbour", true, true);
  save_server("srv-2", "Lighthouse Keepers", false, false);
  open_themed();
  world.engine->emit(
      core::EngineEvent{ev::ConnectionStateChanged{"srv-1", core::ConnectionState::Connected}});
  tick();
  EXPECT_TRUE(shown("chat-pane"));
  shoot("chat");

  click("rail-srv-0", Qt::RightButton);
  app::set_status_notice(app(), "Could not reach the server: connection refused",
                         app::NoticeKind::Error);
  app().mark_changed();
  tick();
  const QImage shot = shoot("chat-menu-toast");
  QQuickItem* card = item("server-ctx-card");
  ASSERT_NE(card, nullptr);
  const QPointF inside = card->mapToScene(QPointF(card->width() - 4, card->height() - 4));
  EXPECT_EQ(at(shot, static_cast<int>(inside.x()), static_cast<int>(inside.y())),
            colour(PaletteSlot::panel).rgb());
  QQuickItem* toast = item("toast-banner");
  ASSERT_NE(toast, nullptr);
  const QPointF edge = toast->mapToScene(QPointF(toast->width() / 2, 0.4));
  EXPECT_EQ(at(shot, static_cast<int>(edge.x()), static_cast<int>(edge.y())),
            colour(PaletteSlot::danger).rgb());
}

INSTANTIATE_TEST_SUITE_P(Themes, GuiRootViewTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& theme) {
                           return theme.param ? "Dark" : "Light";
                         });

}  // namespace
}  // namespace korvel::desktop::ui::testing
