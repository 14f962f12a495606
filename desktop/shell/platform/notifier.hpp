#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace korvel::desktop::platform {

// The name under which notifications are shown.
inline constexpr std::string_view kNotificationAppName = "Vessamy";

// Shows one desktop notification; title and body are plain text, never markup. On Windows
// it is the balloon of a hidden notification-area icon of the main window (the title cut to
// 63 and the body to 255 UTF-16 code units); elsewhere a notification of the freedesktop
// notification service on the session bus. The result tells whether the request was handed
// over; the program shows nothing for a failure.
std::expected<void, std::string> show_desktop_notification(std::string_view title,
                                                           std::string_view body);

}  // namespace korvel::desktop::platform
