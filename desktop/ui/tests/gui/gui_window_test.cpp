// Needs a real X display with a notification area and a Secret Service: scripts/test runs
// these inside Xvfb, trayer, a D-Bus session and an unlocked gnome-keyring.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "desktop/shell/instance.hpp"
#include "desktop/shell/platform/linux/tray_qt.hpp"
#include "desktop/shell/platform/single_instance.hpp"
#include "desktop/shell/platform/tests/temp_env.hpp"
#include "desktop/ui/window/launch.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop {
namespace {

using platform::testing::TempDir;

// Launches the real main window through on_app_launched and checks it from outside: its geometry
// and pixels, a second process started beside it, the tray icon with its menu, and what a close
// does. Each test gets its window from launch(), which points the program at the fixture's
// temporary directory and hands back a state the test owns; window and tray are reached through
// that state. The quit callback only adds to quits_, so a Quit command can be counted while the
// test goes on. The window system answers later than the call, so visibility is mostly polled with
// qWaitFor.
class GuiWindowTest : public ::testing::Test {
 protected:
  // Gives null after a failed launch, with the failure already recorded, so callers assert on the
  // result before they use it.
  std::unique_ptr<MainWindowState> launch(bool dark_mode, std::string instance = {},
                                          std::shared_ptr<InstanceLock> lock = nullptr,
                                          bool close_to_tray = true) {
    LaunchInputs inputs;
    inputs.data_directory = data_.path();
    inputs.dark_mode = dark_mode;
    inputs.settings.dark_mode = dark_mode;
    inputs.settings.close_to_tray = close_to_tray;
    inputs.instance_name = std::move(instance);
    inputs.instance_lock = std::move(lock);
    // The callback holds the fixture's this pointer, so the state must not outlive the fixture;
    // the tests keep it in a local variable.
    auto launched = on_app_launched(std::move(inputs), [this] { ++quits_; });
    // The message is evaluated only when the expectation fails, so error() is not read from a
    // successful result.
    EXPECT_TRUE(launched.has_value()) << launched.error();
    if (!launched) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed((*launched)->window()));
    return std::move(*launched);
  }

  // Waits for a fresh frame and grabs what the window shows.
  static QImage screenshot(QQuickWindow* window) {
    // The spy is connected before update() asks for a frame, so the swap that follows is seen. A
    // window that draws nothing fails here after ten seconds.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    EXPECT_TRUE(swapped.wait(10000));
    return window->grabWindow();
  }

  TempDir data_;
  int quits_ = 0;
};

TEST_F(GuiWindowTest, OpensWithItsTitleAndSizeAndRenders) {
  // The expected geometry holds for this display size alone: the top of 82 is (1024 - 860) / 2.
  // Another screen size stops the test here.
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 1024));
  // The state is local to the loop body, so the dark window is gone before the light one is
  // launched.
  for (bool dark : {true, false}) {
    auto state = launch(dark);
    ASSERT_NE(state, nullptr);
    QQuickWindow* window = state->window();
    EXPECT_EQ(window->title(), "Vessamy");
    // 1360 wide does not fit the 1280-pixel display: full width, 860 high, centred.
    EXPECT_EQ(window->geometry(), QRect(0, 82, 1280, 860));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isActive(); }, 5000));

    const QImage shot = screenshot(window);
    const QString file = QStringLiteral(VESSAMY_TEST_OUTPUT_DIR) +
                         (dark ? "/vessamy-window.png" : "/vessamy-window-light.png");
    ASSERT_TRUE(shot.save(file)) << file.toStdString();
    // The grabbed image is measured in device pixels and the window in logical ones, hence the
    // ratio.
    EXPECT_EQ(shot.size(), window->size() * window->devicePixelRatio());
    const QColor background = ui::theme_palette(dark).color(QPalette::Window);
    const QColor rail = ui::qt_color(views::theme_colors(dark)[views::PaletteSlot::panel]);
    EXPECT_EQ(shot.pixelColor(10, 10).rgb(), rail.rgb()) << "the server rail";
    EXPECT_EQ(shot.pixelColor(shot.width() - 10, shot.height() - 10).rgb(), background.rgb());
    // The sign-in screen's text is drawn in the middle.
    int drawn = 0;
    // For a 1280 by 860 image this covers x 540 to 739 and y 400 to 459. QRect's right() and
    // bottom() are the last pixels inside, so the loops run up to and including them.
    const QRect middle(shot.width() / 2 - 100, shot.height() / 2 - 30, 200, 60);
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
      for (int x = middle.left(); x <= middle.right(); ++x) {
        if (shot.pixelColor(x, y).rgb() != background.rgb()) ++drawn;
      }
    }
    // Out of 12000 pixels more than 100 must differ, which shows that something is drawn without
    // tying the test to a font or wording.
    EXPECT_GT(drawn, 100);
  }
}

TEST_F(GuiWindowTest, ASecondStartRaisesTheFirstAndExits) {
  const std::filesystem::path dir = data_.path() / "data";
  std::filesystem::create_directories(dir);
  // The name is derived from the directory, so the second process, given the same directory, meets
  // the claim taken here.
  const std::string name = instance_name(dir);
  platform::InstanceClaim claim = platform::claim_single_instance(name);
  ASSERT_EQ(claim.outcome, platform::InstanceClaim::Outcome::Only);
  // Shared ownership lets the lambda below hold the guard too. Its body is empty; the capture
  // alone keeps the claim for as long as the lambda lives.
  std::shared_ptr<platform::InstanceGuard> guard(std::move(claim.guard));
  auto state = launch(true, name, std::make_shared<InstanceLock>([guard] {}));
  ASSERT_NE(state, nullptr);
  QQuickWindow* window = state->window();
  // Hidden first, so that a visible window later on is the work of the second start.
  window->hide();
  ASSERT_FALSE(window->isVisible());

  QProcess second;
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(VESSAMY_PROGRAM_PATH, {"--data-dir", QString::fromStdString(dir.string())});
  ASSERT_TRUE(second.waitForStarted(10000));
  // qWaitFor keeps this process's events running, so the first window can react while the second
  // program is still alive; a blocking waitForFinished would hold them up.
  EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible() && window->isActive(); }, 10000))
      << "the hidden window is shown again and made the active one";
  // The first window uses the parent directory for its data, so a settings file here would point
  // to the second process.
  EXPECT_FALSE(std::filesystem::exists(dir / "desktop-settings.json"));
}

// Qt's own widget behind the tray icon has a private class, so it is found by class name among the
// top-level widgets. Null when none is visible.
QWidget* tray_icon_widget() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->inherits("QSystemTrayIconSys") && widget->isVisible()) return widget;
  }
  return nullptr;
}

TEST_F(GuiWindowTest, TheTrayIconExistsAndItsCommandsArrive) {
  // trayer may still be starting up.
  ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000))
      << "no notification area: is trayer running?";
  auto state = launch(true);
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->tray_available());
  // The icon and its menu belong to the Qt tray class, not to the general tray interface, so the
  // cast also checks which kind was made.
  const auto* tray = dynamic_cast<const platform::linux_desktop::QtTray*>(state->tray());
  ASSERT_NE(tray, nullptr);
  ASSERT_NE(tray->icon(), nullptr);
  EXPECT_TRUE(tray->icon()->isVisible());
  EXPECT_EQ(tray->icon()->toolTip(), "Vessamy");
  // Embedded in the notification area: it has a place there.
  EXPECT_TRUE(QTest::qWaitFor([&] { return tray->icon()->geometry().isValid(); }, 10000));

  QStringList items;
  for (QAction* action : tray->menu()->actions()) {
    items << (action->isSeparator() ? "-" : action->text());
    EXPECT_TRUE(action->isEnabled());
  }
  EXPECT_EQ(items, (QStringList{"Show Vessamy", "Hide Window", "-", "Quit Vessamy"}));
  // Positions follow the list just compared: 2 is the separator, which puts Quit at 3.
  QAction* show = tray->menu()->actions()[0];
  QAction* hide = tray->menu()->actions()[1];
  QAction* quit = tray->menu()->actions()[3];

  QQuickWindow* window = state->window();
  hide->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
  show->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));

  // A left click on the icon itself shows the window; a double click does nothing more.
  hide->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
  // The signal is emitted by hand. That nothing happens cannot be polled for, so a fixed wait
  // gives a wrong reaction time to show.
  Q_EMIT tray->icon()->activated(QSystemTrayIcon::DoubleClick);
  QTest::qWait(200);
  EXPECT_FALSE(window->isVisible());
  QWidget* icon_widget = tray_icon_widget();
  ASSERT_NE(icon_widget, nullptr);
  // A real mouse event on the widget, so Qt itself has to turn the click into an activation.
  QTest::mouseClick(icon_widget, Qt::LeftButton, {}, icon_widget->rect().center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));

  EXPECT_EQ(quits_, 0);
  quit->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return quits_ == 1; }, 5000));
}

TEST_F(GuiWindowTest, ClosingHidesTheWindowToTheTrayOnlyWhenCloseToTrayIsOn) {
  ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000))
      << "no notification area: is trayer running?";
  for (bool close_to_tray : {true, false}) {
    SCOPED_TRACE(close_to_tray ? "close_to_tray on" : "close_to_tray off");
    auto state = launch(true, {}, nullptr, close_to_tray);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->tray_available());
    QQuickWindow* window = state->window();
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    if (!close_to_tray) {
      // A closed window loses its platform window, while a hidden one keeps it; the null handle
      // tells the two apart.
      EXPECT_EQ(window->handle(), nullptr) << "closed, so the program ends";
      EXPECT_TRUE(state->quitting());
      continue;
    }
    EXPECT_NE(window->handle(), nullptr) << "only hidden";
    EXPECT_FALSE(state->quitting());
    // Posting only queues the command; the tick() called by hand carries it out without waiting
    // for a timer.
    state->tray_commands()->post(platform::TrayCommand::Show);
    state->tick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
    // Once the tray's Quit has begun to end the program, a close goes through.
    state->tray_commands()->post(platform::TrayCommand::Quit);
    state->tick();
    EXPECT_EQ(quits_, 1);
    EXPECT_TRUE(state->quitting());
    // close_to_tray is still on in this pass, so it is the quitting state that lets the close
    // through.
    window->close();
    EXPECT_EQ(window->handle(), nullptr);
  }
}

}  // namespace
}  // namespace korvel::desktop
