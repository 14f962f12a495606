#pragma once

#include <memory>
#include <string_view>

#include "desktop/shell/platform/tray_command.hpp"

namespace korvel::desktop::platform {

inline constexpr std::string_view kTrayTooltip = "Vessamy";
inline constexpr std::string_view kTrayShowText = "Show Vessamy";
inline constexpr std::string_view kTrayHideText = "Hide Window";
inline constexpr std::string_view kTrayQuitText = "Quit Vessamy";

// The notification-area icon with its menu ("Show Vessamy", "Hide Window", a separator,
// "Quit Vessamy"). A left click and the menu items post to the command queue; nothing else
// of the UI is touched from here.
class Tray {
 public:
  virtual ~Tray() = default;
  // Whether the icon exists. Without it the window must not hide on close, since nothing
  // would bring it back.
  virtual bool available() const = 0;
};

// Builds the icon and returns once it is known whether it exists. The Win32 build runs the
// icon on a thread of its own with its own message loop, which lasts as long as the process;
// elsewhere it lives on the calling (UI) thread for the life of the returned object.
std::unique_ptr<Tray> start_tray(std::shared_ptr<TrayCommandQueue> commands);

}  // namespace korvel::desktop::platform
