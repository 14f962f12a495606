#pragma once

#include <string_view>

namespace korvel::desktop::platform {

inline constexpr std::string_view kMainWindowTitle = "Vessamy";

// A top-level window of this process: an HWND on Windows, a QWindow elsewhere.
using NativeWindow = void*;

// This process's first top-level window whose title is exactly `title`, or null. Windows of
// other processes and titles that only begin with `title` do not count.
NativeWindow find_app_window(std::string_view title);

// Shows the window (restoring it when minimised, showing it when hidden to the tray) and
// makes it the foreground window. A null window is ignored.
void bring_window_to_front(NativeWindow window);

// Hides the window; the program keeps running. A null window is ignored.
void hide_window(NativeWindow window);

}  // namespace korvel::desktop::platform
