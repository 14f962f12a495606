#pragma once

#include <span>

namespace korvel::desktop::platform {

// The notification-area icon: a 64 x 64 RGBA PNG compiled into the program.
std::span<const unsigned char> tray_icon_png();

}  // namespace korvel::desktop::platform
