#pragma once

#include <QString>
#include <QStringList>

namespace korvel::desktop::platform::linux_desktop {

inline constexpr const char* kNotificationsService = "org.freedesktop.Notifications";
inline constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
inline constexpr const char* kNotificationsInterface = "org.freedesktop.Notifications";

// The body as the service is to show it: a service that reads markup in bodies gets the
// text with "&", "<", ">", '"' and "'" written as entities, so that it shows the characters
// and never formats, links or loads anything a message's author wrote; any other gets it
// unchanged.
QString notification_body(const QString& body, const QStringList& capabilities);

}  // namespace korvel::desktop::platform::linux_desktop
