// Desktop notifications through the session bus, against a notification service of the
// test's own on a connection of its own (the gui tier runs inside a D-Bus session).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "desktop/shell/platform/linux/notifier_dbus.hpp"
#include "desktop/shell/platform/notifier.hpp"

namespace korvel::desktop::platform {
namespace {

// The arguments of one Notify call. Notify fills the struct by position, so the fields must stay
// in the order of its parameters.
struct Received {
  QString app_name;
  uint replaces_id = 0;
  QString app_icon;
  QString summary;
  QString body;
  QStringList actions;
  QVariantMap hints;
  int expire_timeout = 0;
};

// The service side of org.freedesktop.Notifications, recording what arrives.
class FakeNotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  // What GetCapabilities answers. A test sets it before sending; left empty, the service claims no
  // support for markup.
  QStringList capabilities;
  std::vector<Received> received;

 public slots:
  QStringList GetCapabilities() { return capabilities; }
  // Qt derives the D-Bus signature from the slot's name and parameter types, so changing either
  // would stop calls from reaching it. The returned ID is the new count: the first notification
  // gets 1, never 0, which as replaces_id means that nothing is replaced.
  uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int expire_timeout) {
    received.push_back(
        {app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout});
    return static_cast<uint>(received.size());
  }
};

class NotifierTest : public ::testing::Test {
 protected:
  // The object is registered before the service name, so a caller that finds the name also finds
  // the object behind it. Claiming the name fails if another process on the bus already owns it.
  void SetUp() override {
    bus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "vessamy-fake-notifications"));
    ASSERT_TRUE(bus_->isConnected()) << "the gui tier runs inside dbus-run-session";
    ASSERT_TRUE(bus_->registerObject(linux_desktop::kNotificationsPath, &service_,
                                     QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus_->registerService(linux_desktop::kNotificationsService))
        << bus_->lastError().message().toStdString();
  }
  // Undoes SetUp in reverse, which frees the name for the next test's fixture. The handle is
  // dropped before disconnectFromBus, because Qt keeps a connection open while a QDBusConnection
  // still refers to it.
  void TearDown() override {
    bus_->unregisterService(linux_desktop::kNotificationsService);
    bus_->unregisterObject(linux_desktop::kNotificationsPath);
    bus_.reset();
    QDBusConnection::disconnectFromBus("vessamy-fake-notifications");
  }

  // Runs the event loop until `count` notifications arrived (or a generous limit passed).
  void wait_for(std::size_t count) {
    QDeadlineTimer limit(20000);
    // The fake service lives in this thread, so its slots run while events are processed here.
    // Running out of time is not reported; the callers check the number received afterwards.
    while (service_.received.size() < count && !limit.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }

  FakeNotificationService service_;
  std::unique_ptr<QDBusConnection> bus_;
};

TEST_F(NotifierTest, TitleAndBodyArriveAsPlainText) {
  ASSERT_TRUE(show_desktop_notification("Alice in #general", "hello there").has_value());
  wait_for(1);
  ASSERT_EQ(service_.received.size(), 1u);
  const Received& got = service_.received[0];
  EXPECT_EQ(got.app_name, "Vessamy");
  EXPECT_EQ(got.replaces_id, 0u) << "every notification stands on its own";
  EXPECT_EQ(got.summary, "Alice in #general");
  EXPECT_EQ(got.body, "hello there");
  EXPECT_TRUE(got.actions.isEmpty());
  // In the notification protocol -1 leaves the display time to the service.
  EXPECT_EQ(got.expire_timeout, -1);
}

TEST_F(NotifierTest, MarkupInTheBodyIsEscapedForAServiceThatReadsMarkup) {
  // Holds each of the five characters that markup escapes, and a two-byte UTF-8 letter that has to
  // survive as one character.
  const std::string body = "<a href=\"file:///etc\">x</a> & 'y' \xC3\xA9";
  service_.capabilities = {"body", "body-markup"};
  ASSERT_TRUE(show_desktop_notification("DM from <b>Bob</b>", body).has_value());
  // The first message must have arrived before the capabilities change, or it could be written for
  // a service without markup.
  wait_for(1);
  service_.capabilities = {"body"};
  ASSERT_TRUE(show_desktop_notification("t", body).has_value());
  wait_for(2);
  ASSERT_EQ(service_.received.size(), 2u);
  EXPECT_EQ(service_.received[0].body,
            QString::fromUtf8("&lt;a href=&quot;file:///etc&quot;&gt;x&lt;/a&gt; &amp; "
                              "&apos;y&apos; \xC3\xA9"));
  EXPECT_EQ(service_.received[0].summary, "DM from <b>Bob</b>") << "the summary is never markup";
  EXPECT_EQ(service_.received[1].body, QString::fromUtf8(body.c_str()))
      << "a service without markup shows the text as it is";
}

TEST_F(NotifierTest, NotificationsArriveInOrder) {
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(show_desktop_notification("n", std::to_string(i)).has_value());
  }
  wait_for(5);
  ASSERT_EQ(service_.received.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(service_.received[i].body, QString::number(i));
}

// Tests the escaping without a bus. The "body-markup" entry decides: with it "a<b>&c" becomes
// "a&lt;b&gt;&amp;c", while "body" and "actions" leave the text unchanged.
TEST(NotificationBodyTest, EscapesOnlyForMarkup) {
  using linux_desktop::notification_body;
  EXPECT_EQ(notification_body("a<b>&c", {"body-markup"}), "a&lt;b&gt;&amp;c");
  EXPECT_EQ(notification_body("a<b>&c", {"body", "actions"}), "a<b>&c");
  EXPECT_EQ(notification_body("", {"body-markup"}), "");
}

}  // namespace
}  // namespace korvel::desktop::platform

#include "gui_notifier_test.moc"
