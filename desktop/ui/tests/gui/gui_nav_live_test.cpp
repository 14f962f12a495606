// The navigation views over a live server: the real window, engine and bridge signed in to
// the local chat server in this process; the rail, the sidebar and the member list fill from
// the server's state, and a presence change on the server moves its member. The view is
// written to screens/nav-live.png for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "desktop/app/settings_actions.hpp"
#include "desktop/shell/platform/tests/temp_env.hpp"
#include "desktop/ui/binding/app_controller.hpp"
#include "desktop/ui/tests/gui/window_shots.hpp"
#include "desktop/ui/window/launch.hpp"
#include "testing/local_server/local_server.hpp"

namespace korvel::desktop {
namespace {

using platform::testing::TempDir;

class GuiNavLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = local_server::LocalServer::start(
        {.port = 0, .fixture = local_server::default_fixture_path(), .log_path = std::nullopt});
    ASSERT_TRUE(started.has_value()) << started.error();
    server_ = std::move(*started);

    LaunchInputs inputs;
    inputs.data_directory = data_.path();
    inputs.settings.close_to_tray = false;
    inputs.settings.show_member_sidebar = true;
    auto launched = on_app_launched(std::move(inputs), [] {});
    ASSERT_TRUE(launched.has_value()) << launched.error();
    state_ = std::move(*launched);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    window()->requestActivate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window()->isActive(); }, 5000));
  }
  void TearDown() override {
    state_.reset();
    server_.reset();
  }

  QQuickWindow* window() const { return state_->window(); }
  ui::AppController& controller() const { return state_->controller(); }
  QQuickItem* item(const QString& name) const {
    return gui_testing::find_named_item(window()->contentItem(), name);
  }
  bool shown(const QString& name) const {
    QQuickItem* found = item(name);
    return found != nullptr && found->isVisible();
  }

  void type_into(const QString& name, const QString& text) {
    QQuickItem* input = item(name);
    ASSERT_NE(input, nullptr) << name.toStdString();
    const QPointF centre = input->mapToScene(QPointF(input->width() / 2, input->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return input->hasActiveFocus(); }, 2000));
    for (const QChar ch : text) QTest::keyClick(window(), static_cast<char>(ch.unicode()));
    QCoreApplication::processEvents();
  }
  // Lets the layout of what just appeared settle (a frame), then clicks its middle.
  void click(const QString& name) {
    QSignalSpy swapped(window(), &QQuickWindow::frameSwapped);
    window()->update();
    swapped.wait(2000);
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    QTest::mouseClick(
        window(), Qt::LeftButton, {},
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    QCoreApplication::processEvents();
  }

  QImage shoot(const QString& name) { return gui_testing::save_fresh_frame(window(), name); }

  TempDir data_;
  std::unique_ptr<local_server::LocalServer> server_;
  std::unique_ptr<MainWindowState> state_;
};

TEST_F(GuiNavLiveTest, TheRailSidebarAndMembersShowTheSignedInServer) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("auth-server-url-input") != nullptr; }, 5000));
  type_into("auth-server-url-input", QString::fromStdString(server_->base_url()));
  type_into("auth-username-input", "alice");
  type_into("auth-password-input", "alice-pass");
  QTest::keyClick(window(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown("channel-sidebar-scroll"); }, 30000));
  // The server's state: its name, its channels by category, its members by presence.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown("cat-hdr-2") && shown("mem-0-0"); }, 30000));
  EXPECT_TRUE(shown("rail-srv-0"));
  EXPECT_EQ(item("sb-server-name")->property("text").toString(), "Lantern Bay");
  EXPECT_EQ(controller().sidebar()->shown_name(), "Alice");
  EXPECT_TRUE(shown("dm-row-0"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown("call-bar"); }, 5000)) << "Dave and Erin talk";
  EXPECT_TRUE(controller().members()->title().startsWith("Members"));

  // A presence sent through the status menu comes back from the server as the member's.
  click("user-card-status-btn");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown("st-dnd"); }, 2000));
  click("st-dnd");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return controller().sidebar()->presence_slot() ==
               static_cast<int>(views::PaletteSlot::status_dnd);
      },
      10000));
  QTest::qWait(300);
  shoot("nav-live");
}

}  // namespace
}  // namespace korvel::desktop
