// Desktop notifications through the freedesktop notification service on the session bus.
#include "desktop/shell/platform/linux/notifier_dbus.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "desktop/shell/platform/notifier.hpp"

namespace korvel::desktop::platform {
namespace linux_desktop {
namespace {

QString qt_text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The service's default display time.
constexpr int kDefaultExpiry = -1;
constexpr int kCallTimeoutMs = 10000;

void send_notify(QDBusConnection bus, const QString& title, const QString& body) {
  QDBusMessage notify = QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath,
                                                       kNotificationsInterface, "Notify");
  notify << qt_text(kNotificationAppName) << 0U << QString() << title << body << QStringList()
         << QVariantMap() << kDefaultExpiry;
  // The reply (the notification's id) is not needed; an error is dropped with it.
  bus.asyncCall(notify, kCallTimeoutMs);
}

}  // namespace

QString notification_body(const QString& body, const QStringList& capabilities) {
  if (!capabilities.contains(QStringLiteral("body-markup"))) return body;
  QString escaped = body.toHtmlEscaped();
  escaped.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
  return escaped;
}

}  // namespace linux_desktop

std::expected<void, std::string> show_desktop_notification(std::string_view title,
                                                           std::string_view body) {
  using namespace linux_desktop;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return std::unexpected("No session bus: " + bus.lastError().message().toStdString());
  }
  // Whether the body is read as markup is the service's choice, so it is asked each time;
  // nothing here waits for the answer.
  QDBusMessage ask = QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath,
                                                    kNotificationsInterface, "GetCapabilities");
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, kCallTimeoutMs));
  QObject::connect(
      watcher, &QDBusPendingCallWatcher::finished,
      [bus, title = qt_text(title), body = qt_text(body)](QDBusPendingCallWatcher* finished) {
        QDBusPendingReply<QStringList> reply = *finished;
        // Without an answer the body is escaped: shown literally at worst.
        const QStringList capabilities =
            reply.isError() ? QStringList{QStringLiteral("body-markup")} : reply.value();
        send_notify(bus, title, notification_body(body, capabilities));
        finished->deleteLater();
      });
  return {};
}

}  // namespace korvel::desktop::platform
