// The window launch: the window's place, the root view it opens, the theme, the tray's
// commands through the app's tick, the close and the instance hold.
#include "desktop/ui/window/launch.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "desktop/shell/platform/tests/temp_env.hpp"
#include "desktop/shell/platform/window.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop {
namespace {

struct BoundsCase {
  QRect display;
  QRect window;
};

// The wanted size is 1360 by 860, cut to the display on each axis, and the space left over is
// halved. 1920x1080 leaves 560 and 220, so the window starts at 280,110. On 1280x1024 only the
// width is cut, giving x 0 and y (1024 - 860) / 2 = 82. A display that does not start at zero adds
// its own origin: 1920 + (2560 - 1360) / 2.
const BoundsCase kBoundsCases[] = {
    {QRect(0, 0, 1920, 1080), QRect(280, 110, 1360, 860)},
    {QRect(0, 0, 1360, 860), QRect(0, 0, 1360, 860)},
    {QRect(0, 0, 1280, 1024), QRect(0, 82, 1280, 860)},
    {QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)},
    {QRect(1920, 0, 2560, 1440), QRect(1920 + 600, 290, 1360, 860)},
    {QRect(), QRect(0, 0, 1360, 860)},  // no display
};

// The parameter is an index into the table, so a new row is picked up through std::size with no
// other edit.
class MainWindowBoundsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MainWindowBoundsTest, ReducedToTheDisplayAndCentred) {
  const BoundsCase& c = kBoundsCases[GetParam()];
  EXPECT_EQ(main_window_bounds(c.display), c.window);
}

INSTANTIATE_TEST_SUITE_P(Displays, MainWindowBoundsTest,
                         ::testing::Range<std::size_t>(0, std::size(kBoundsCases)));

class LaunchTest : public ::testing::Test {
 protected:
  // Launches over the temporary data directory. A failed launch is reported here but does not stop
  // the calling test: it gets null, so callers must assert on the result before using it.
  std::unique_ptr<MainWindowState> launch(bool dark_mode) {
    LaunchInputs inputs;
    inputs.data_directory = data_.path();
    inputs.dark_mode = dark_mode;
    inputs.settings.dark_mode = dark_mode;
    // Both callbacks count into the fixture through this, so the returned state must not outlive
    // the fixture. A local in the test body is destroyed first.
    inputs.instance_lock = std::make_shared<InstanceLock>([this] { ++released_; });
    auto launched = on_app_launched(std::move(inputs), [this] { ++quits_; });
    EXPECT_TRUE(launched.has_value()) << launched.error();
    return launched ? std::move(*launched) : nullptr;
  }

  platform::testing::TempDir data_;
  int released_ = 0;
  int quits_ = 0;
};

TEST_F(LaunchTest, OpensTheMainWindowWithTheRootView) {
  auto state = launch(true);
  ASSERT_NE(state, nullptr);
  QQuickWindow* window = state->window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->title(), "Vessamy");
  const QRect bounds = main_window_bounds(QGuiApplication::primaryScreen()->geometry());
  EXPECT_EQ(window->size(), bounds.size());
  // The offscreen platform draws a pretend frame around the content.
  EXPECT_TRUE(window->framePosition() == bounds.topLeft() || window->position() == bounds.topLeft())
      << window->framePosition().x() << "," << window->framePosition().y();
  EXPECT_EQ(platform::find_app_window("Vessamy"), window);

  // findChild matches the object name and searches the whole QObject tree, so these names are a
  // contract between the views and the tests.
  auto* root = window->findChild<QQuickItem*>("korvel-root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->size(), window->contentItem()->size());
  // The core opened the store in the data directory; with no saved server the main area is
  // the sign-in screen beside the rail.
  EXPECT_TRUE(std::filesystem::exists(data_.path() / "korvel-desktop.db"));
  EXPECT_NE(window->findChild<QQuickItem*>("auth-screen"), nullptr);
  EXPECT_NE(window->findChild<QQuickItem*>("rail-add-server"), nullptr);
  EXPECT_NE(window->findChild<QQuickItem*>("rail-settings-btn"), nullptr);

  // Texts that may come from users or servers must never be read as markup.
  int texts = 0;
  for (QQuickItem* item : window->findChildren<QQuickItem*>()) {
    // QQuickText is private to Qt, so the type is recognised by its class name instead of a cast.
    if (!item->inherits("QQuickText")) continue;
    ++texts;
    // Qt's own default is to detect markup automatically, so a Text that leaves the format unset
    // fails here too.
    EXPECT_EQ(item->property("textFormat").toInt(), 0) << "Text.PlainText";
  }
  // Guards the loop above: if no text item were found, it would pass without checking anything.
  EXPECT_GT(texts, 0);

  EXPECT_FALSE(state->tray_available()) << "the offscreen platform has no notification area";
}

TEST_F(LaunchTest, ACoreThatCannotStartStopsTheLaunch) {
  // The data directory is a file, so the store cannot be opened in it.
  const std::filesystem::path file = data_.path() / "not-a-directory";
  { std::ofstream(file) << "x"; }
  LaunchInputs inputs;
  inputs.data_directory = file;
  inputs.instance_lock = std::make_shared<InstanceLock>([this] { ++released_; });
  auto launched = on_app_launched(std::move(inputs), [] {});
  ASSERT_FALSE(launched.has_value());
  // Only the prefix is compared, because the rest carries the underlying failure's own text.
  EXPECT_TRUE(launched.error().starts_with("Failed to initialize korvel-core: "))
      << launched.error();
  EXPECT_TRUE(QGuiApplication::topLevelWindows().isEmpty() ||
              platform::find_app_window("Vessamy") == nullptr)
      << "no window content is shown";
}

TEST_F(LaunchTest, TheThemeFollowsDarkModeFromTheFirstFrame) {
  // Each round's state is destroyed at the end of the loop body, so two launched windows never
  // overlap.
  for (bool dark : {false, true}) {
    auto state = launch(dark);
    ASSERT_NE(state, nullptr);
    const QColor ours = ui::theme_palette(dark).color(QPalette::Window);
    const QColor other = ui::theme_palette(!dark).color(QPalette::Window);
    // If both palettes had the same window colour, the checks below could not tell a theme switch
    // from no change.
    ASSERT_NE(ours, other);
    EXPECT_EQ(state->window()->color(), ours);
    EXPECT_EQ(ours, ui::qt_color(views::theme_colors(dark)[views::PaletteSlot::background]));
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), ours) << "widgets too";
    // A later switch reaches the open window.
    ui::apply_theme(!dark);
    EXPECT_EQ(state->window()->color(), other);
  }
}

struct TickCase {
  std::vector<platform::TrayCommand> commands;
  bool visible_after;
  int quits;
};

using C = platform::TrayCommand;
// In the last row Hide is applied, Quit calls the quit callback once, and the Show behind it is
// dropped, so the window stays hidden.
const TickCase kTickCases[] = {
    {{C::Hide}, false, 0},
    {{C::Hide, C::Show}, true, 0},
    {{C::Show, C::Hide}, false, 0},  // all pending commands apply, in order
    {{C::Show, C::Show}, true, 0},
    {{C::Hide, C::Hide}, false, 0},
    {{C::Hide, C::Quit, C::Show}, false, 1},  // quit ends the tick at once
};

// LaunchTest already is a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class TrayTickTest : public LaunchTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(TrayTickTest, AppliesPendingTrayCommands) {
  const TickCase& c = kTickCases[GetParam()];
  auto state = launch(true);
  ASSERT_NE(state, nullptr);
  QQuickWindow* window = state->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

  // The commands are posted back to back and taken by one direct tick, with no events processed in
  // between.
  for (C command : c.commands) state->tray_commands()->post(command);
  state->tick();
  EXPECT_EQ(window->isVisible(), c.visible_after);
  EXPECT_EQ(quits_, c.quits);
}

INSTANTIATE_TEST_SUITE_P(Commands, TrayTickTest,
                         ::testing::Range<std::size_t>(0, std::size(kTickCases)));

TEST_F(LaunchTest, WithoutANotificationAreaClosingTheWindowEndsTheProgram) {
  auto state = launch(true);
  ASSERT_NE(state, nullptr);
  QQuickWindow* window = state->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // The setting asks for closing to the tray, but with no tray to come back from it must not
  // apply. Both preconditions are asserted so that the test cannot pass for another reason.
  ASSERT_TRUE(state->inputs().settings.close_to_tray);
  ASSERT_FALSE(state->tray_available());
  EXPECT_FALSE(state->quitting());
  window->close();
  EXPECT_FALSE(window->isVisible());
  // QWindow::close destroys the platform window, while hiding keeps it, so a null handle tells the
  // two apart.
  EXPECT_EQ(window->handle(), nullptr) << "closed, not merely hidden";
  EXPECT_TRUE(state->quitting());
}

TEST_F(LaunchTest, TheInstanceHoldEndsWithTheWindowState) {
  auto state = launch(true);
  ASSERT_NE(state, nullptr);
  // Checked before the reset as well, so that a release during the launch is not mistaken for one
  // at destruction.
  EXPECT_EQ(released_, 0);
  state.reset();
  EXPECT_EQ(released_, 1);
}

TEST_F(LaunchTest, ThePumpRunsTheTick) {
  auto state = launch(true);
  ASSERT_NE(state, nullptr);
  // Nothing here calls tick() directly; the wait only processes events. Asking for three ticks
  // shows that the pump repeats and is not a single shot.
  EXPECT_TRUE(QTest::qWaitFor([&] { return state->tick_count() >= 3; }, 5000));
}

}  // namespace
}  // namespace korvel::desktop
