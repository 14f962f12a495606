// A new user's first sign-in, typed into the real window (Xvfb, the real engine, bridge and
// keyring) against the local chat server in this process, in a fresh data directory: the
// empty sign-in screen, the server address and the credentials typed, the submit, then the
// chat. Each step is written to screens/signin-<n>-<step>.png for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "desktop/shell/platform/tests/temp_env.hpp"
#include "desktop/ui/binding/app_controller.hpp"
#include "desktop/ui/tests/gui/window_shots.hpp"
#include "desktop/ui/window/launch.hpp"
#include "testing/local_server/local_server.hpp"

namespace korvel::desktop {
namespace {

using platform::testing::TempDir;

class GuiDialogSignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = local_server::LocalServer::start(
        {.port = 0, .fixture = local_server::default_fixture_path(), .log_path = std::nullopt});
    ASSERT_TRUE(started.has_value()) << started.error();
    server_ = std::move(*started);

    LaunchInputs inputs;
    inputs.data_directory = data_.path();
    inputs.dark_mode = true;
    inputs.settings.dark_mode = true;
    inputs.settings.close_to_tray = false;
    auto launched = on_app_launched(std::move(inputs), [] {});
    ASSERT_TRUE(launched.has_value()) << launched.error();
    state_ = std::move(*launched);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    window()->requestActivate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window()->isActive(); }, 5000));
  }
  void TearDown() override {
    // The window and its engine go before the server they talk to.
    state_.reset();
    server_.reset();
  }

  QQuickWindow* window() const { return state_->window(); }
  ui::AppController& controller() const { return state_->controller(); }
  QQuickItem* item(const QString& name) const {
    return gui_testing::find_named_item(window()->contentItem(), name);
  }

  QImage shoot(const QString& name) {
    return gui_testing::save_fresh_frame(window(), "signin-" + name);
  }

  // A click in the middle of the item, then its text typed key by key.
  void type_into(const QString& name, const QString& text) {
    QQuickItem* input = item(name);
    ASSERT_NE(input, nullptr) << name.toStdString();
    ASSERT_TRUE(input->isVisible()) << name.toStdString();
    const QPointF centre = input->mapToScene(QPointF(input->width() / 2, input->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return input->hasActiveFocus(); }, 2000))
        << name.toStdString();
    for (const QChar ch : text) QTest::keyClick(window(), static_cast<char>(ch.unicode()));
    QCoreApplication::processEvents();
    EXPECT_EQ(input->property("text").toString(), text) << name.toStdString();
  }

  TempDir data_;
  std::unique_ptr<local_server::LocalServer> server_;
  std::unique_ptr<MainWindowState> state_;
};

TEST_F(GuiDialogSignInTest, ANewUserSignsInFromTheEmptyScreenToTheChat) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("auth-screen") != nullptr; }, 5000));
  EXPECT_EQ(item("auth-title")->property("text").toString(), "Vessamy");
  shoot("1-empty");

  const QString address = QString::fromStdString(server_->base_url());
  type_into("auth-server-url-input", address);
  type_into("auth-server-name-input", "Local");
  type_into("auth-username-input", "alice");
  type_into("auth-password-input", "alice-pass");
  EXPECT_EQ(controller().app().auth_password_input, "alice-pass");
  EXPECT_NE(item("auth-password-input")->property("displayText").toString(), "alice-pass")
      << "the password is masked";
  shoot("2-typed");

  QQuickItem* submit = item("auth-submit-btn");
  ASSERT_NE(submit, nullptr);
  QTest::mouseClick(window(), Qt::LeftButton, {},
                    submit->mapToScene(QPointF(submit->width() / 2, 20)).toPoint());
  // The server was added from the screen and the request started (or already ended).
  ASSERT_EQ(controller().app().servers.size(), 1u);
  EXPECT_EQ(controller().app().servers[0].saved.name, "Local");
  shoot("3-submitted");

  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return controller().root()->main_area() == ui::RootBinding::MainArea::Chat; }, 30000))
      << "status: " << controller().app().servers[0].status_text.value_or("(none)") << ", notice: "
      << (controller().app().status_notice ? controller().app().status_notice->text : "(none)");
  EXPECT_EQ(item("auth-screen"), nullptr);
  EXPECT_TRUE(controller().app().servers[0].token.has_value());
  EXPECT_EQ(controller().app().auth_password_input, "") << "not kept after the sign-in";
  // The server's state names the channels; let the first page arrive before the shot.
  QTest::qWait(500);
  shoot("4-chat");
}

TEST_F(GuiDialogSignInTest, AWrongPasswordShowsTheServersErrorOnTheScreen) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("auth-screen") != nullptr; }, 5000));
  type_into("auth-server-url-input", QString::fromStdString(server_->base_url()));
  type_into("auth-username-input", "bob");
  type_into("auth-password-input", "not-bobs-pass");
  QTest::keyClick(window(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QQuickItem* box = item("auth-error");
        return box != nullptr && box->isVisible();
      },
      30000));
  EXPECT_FALSE(item("auth-error-text")->property("text").toString().isEmpty());
  EXPECT_TRUE(item("auth-submit-btn")->isEnabled());
  EXPECT_EQ(controller().root()->main_area(), ui::RootBinding::MainArea::SignIn);
  // The pointer where it last was in the earlier window would light a button of this one.
  QTest::mouseMove(window(), QPoint(window()->width() - 40, 20));
  shoot("5-wrong-password");
}

}  // namespace
}  // namespace korvel::desktop
