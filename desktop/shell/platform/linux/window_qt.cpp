/*
 * Finds a top-level window by its exact title and shows, raises or hides it, handing it around as
 * a native handle that is cast back to QWindow. A null handle is ignored.
 */
#include <QGuiApplication>
#include <QWindow>

#include "desktop/shell/platform/window.hpp"

namespace korvel::desktop::platform {

NativeWindow find_app_window(std::string_view title) {
  if (QGuiApplication::instance() == nullptr) return nullptr;
  const QString wanted = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() == wanted) return window;
  }
  return nullptr;
}

void bring_window_to_front(NativeWindow native) {
  auto* window = static_cast<QWindow*>(native);
  if (window == nullptr) return;
  // Clears just the minimized bit, so a window that was maximized before comes back maximized.
  window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->requestActivate();
}

void hide_window(NativeWindow native) {
  if (native != nullptr) static_cast<QWindow*>(native)->hide();
}

}  // namespace korvel::desktop::platform
