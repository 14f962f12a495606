// The program's start-up and the window launch: the single-instance rule, the tray, the
// core and the app with its real ports, the controller, then the main window.
#pragma once

#include <QPointer>
#include <QQuickWindow>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "desktop/shell/command_line.hpp"
#include "desktop/shell/instance.hpp"
#include "desktop/shell/platform/single_instance.hpp"
#include "desktop/shell/platform/tray.hpp"
#include "desktop/shell/settings.hpp"
#include "desktop/ui/window/main_window.hpp"

class QQmlApplicationEngine;

namespace korvel::desktop {

namespace app {
struct CoreContext;
}
namespace ui {
class AppController;
}

using ui::main_window_bounds;

// The beginning of the window class that Qt registers for top-level windows on Windows
// ("Qt" and the version, then "QWindow" and suffixes for the window's traits), by which a
// later start tells the program's main window from other windows of the same title.
inline constexpr char kMainWindowClassPrefix[] = "Qt" QT_STRINGIFY(QT_VERSION_MAJOR)
    QT_STRINGIFY(QT_VERSION_MINOR) QT_STRINGIFY(QT_VERSION_PATCH) "QWindow";

// What start-up hands to the launch callback.
struct LaunchInputs {
  std::filesystem::path data_directory;
  DesktopSettings settings;
  bool dark_mode = true;
  LaunchOptions options;
  std::string instance_name;
  // Held for the life of the window's state; a self-update may release it earlier.
  std::shared_ptr<InstanceLock> instance_lock;
};

// Everything the running window needs, owned for as long as it lives: the tray, the core,
// the controller with the app, the QML engine with the window, the raise listener.
class MainWindowState {
 public:
  MainWindowState(LaunchInputs inputs, bool tray_available,
                  std::shared_ptr<platform::TrayCommandQueue> tray_rx,
                  std::unique_ptr<platform::Tray> tray);
  ~MainWindowState();
  MainWindowState(const MainWindowState&) = delete;
  MainWindowState& operator=(const MainWindowState&) = delete;

  const LaunchInputs& inputs() const { return inputs_; }
  bool tray_available() const { return tray_available_; }
  QQuickWindow* window() const { return window_; }
  const platform::Tray* tray() const { return tray_.get(); }
  // The receiving end of the tray's commands, which the app's tick drains.
  const std::shared_ptr<platform::TrayCommandQueue>& tray_commands() const { return tray_rx_; }
  ui::AppController& controller() const { return *controller_; }
  std::uint64_t tick_count() const;
  // Set once the program has begun to quit (the tray's Quit, or a close that ends it).
  bool quitting() const;

  // One tick of the pump now.
  void tick();

 private:
  friend std::expected<std::unique_ptr<MainWindowState>, std::string> on_app_launched(
      LaunchInputs inputs, std::function<void()> quit);

  LaunchInputs inputs_;
  bool tray_available_;
  std::shared_ptr<platform::TrayCommandQueue> tray_rx_;
  std::unique_ptr<platform::Tray> tray_;
  std::shared_ptr<app::CoreContext> core_;
  std::unique_ptr<ui::AppController> controller_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QPointer<QQuickWindow> window_;
  std::unique_ptr<platform::RaiseRequests> raise_requests_;
};

// Runs once on the UI thread when the application's event loop is up: the theme from
// dark_mode, the tray and its ready answer, the core ("Failed to initialize korvel-core: {}"
// when it cannot start), the app with its real ports and its controller, then the
// 1360 x 860 window titled "Vessamy" with the root view ("Failed to open Vessamy window: {}"
// when it cannot be opened). `quit` ends the program.
std::expected<std::unique_ptr<MainWindowState>, std::string> on_app_launched(
    LaunchInputs inputs, std::function<void()> quit);

// The program: start-up, the single-instance rule, then the application until it quits.
int desktop_main(int argc, char** argv);

}  // namespace korvel::desktop
