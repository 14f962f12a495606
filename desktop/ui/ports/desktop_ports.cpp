// The window-system ports on the platform layer and Qt.
#include "desktop/ui/ports/desktop_ports.hpp"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QWindow>

#include "desktop/shell/command_line.hpp"
#include "desktop/shell/platform/clipboard.hpp"
#include "desktop/shell/platform/launch_at_login.hpp"
#include "desktop/shell/platform/notifier.hpp"
#include "desktop/shell/platform/token_store.hpp"
#include "desktop/shell/platform/window.hpp"
#include "desktop/ui/binding/qt_text.hpp"

namespace korvel::desktop::ui {

// Implements the app's ports by forwarding to the platform layer and Qt, with failures handed back
// as text where the port has a way to report them. The token store, the clipboard and launch at
// login pass results through almost unchanged, while the opener decides itself which targets may
// reach the system. The window control keeps no window pointer: it looks the main window up on
// each call.
std::expected<std::optional<std::string>, std::string> PlatformTokenStore::load(
    std::string_view server_id) {
  return platform::load_session_token(server_id);
}

std::expected<void, std::string> PlatformTokenStore::store(std::string_view server_id,
                                                           std::string_view token) {
  return platform::store_session_token(server_id, token);
}

std::expected<void, std::string> PlatformTokenStore::remove(std::string_view server_id) {
  return platform::delete_session_token(server_id);
}

void DesktopNotifier::notify(std::string_view title, std::string_view body) {
  // A notification that cannot be shown is not reported.
  static_cast<void>(platform::show_desktop_notification(title, body));
}

namespace {

// The result can be null, for instance before a window with that title exists, so callers that
// dereference it check first.
QWindow* main_window() {
  return static_cast<QWindow*>(platform::find_app_window(platform::kMainWindowTitle));
}

}  // namespace

void MainWindowControl::show() {
  platform::bring_window_to_front(main_window());
}

void MainWindowControl::hide() {
  platform::hide_window(main_window());
}

void MainWindowControl::activate() {
  if (QWindow* window = main_window()) window->requestActivate();
}

void MainWindowControl::quit() {
  // Calling an empty std::function throws, so a control built without a quit callback does nothing
  // here.
  if (quit_) quit_();
}

bool MainWindowControl::is_active() const {
  const QWindow* window = main_window();
  return window != nullptr && window->isActive();
}

std::expected<void, std::string> SystemClipboard::copy_text(std::string_view text) {
  return platform::copy_to_clipboard(text);
}

std::optional<std::string> SystemClipboard::image_png() {
  auto image = platform::clipboard_image_as_png();
  // Whatever kept the image from being read, the caller sees just an empty optional, with no
  // reason.
  if (!image) return std::nullopt;
  return std::move(image->png);
}

std::expected<void, std::string> DesktopOpener::open(std::string_view target) {
  const QString text = qt_text(target);
  QUrl url;
  // Strict mode leaves malformed text invalid, where Qt's default tolerant mode would try to
  // repair it into a link.
  const QUrl parsed(text, QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  if (parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
    url = parsed;
  } else {
    const QFileInfo file(text);
    // A link with another scheme, such as "mailto:bob", also lands here and is refused as not
    // absolute. A relative path is refused even if it exists, since its meaning would depend on
    // the working directory.
    if (!file.isAbsolute() || !file.exists()) {
      return std::unexpected(std::string("not a web link or an existing local file"));
    }
    url = QUrl::fromLocalFile(file.absoluteFilePath());
  }
  // Success means the request was handed over, not that the program managed to open the target.
  if (!QDesktopServices::openUrl(url)) {
    return std::unexpected(std::string("no program is set up to open it"));
  }
  return {};
}

std::expected<void, std::string> PlatformLaunchAtLogin::enable() {
  // The path is looked up at each call, so enabling again after the program has moved registers
  // its new place.
  const auto executable = current_executable_path();
  if (!executable) {
    return std::unexpected(std::string("the program's own path cannot be determined"));
  }
  return platform::register_launch_at_login(*executable);
}

std::expected<void, std::string> PlatformLaunchAtLogin::disable() {
  return platform::unregister_launch_at_login();
}

}  // namespace korvel::desktop::ui
