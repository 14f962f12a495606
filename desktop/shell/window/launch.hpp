#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QTimer>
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

class QQmlApplicationEngine;

namespace korvel::desktop {

inline constexpr int kMainWindowWidth = 1360;
inline constexpr int kMainWindowHeight = 860;
inline constexpr char kMainQmlUrl[] = "qrc:/Vessamy/qml/Main.qml";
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

// The main window's size, reduced to the display where the display is smaller, centred on
// it; the plain size at the origin when there is no display.
QRect main_window_bounds(const QRect& display);

// The state behind the main window until the root view takes its place: everything the
// launch hands on, and the 40 ms tick that applies the tray's commands.
class MainWindowState : public QObject {
  Q_OBJECT

 public:
  MainWindowState(LaunchInputs inputs, bool tray_available,
                  std::shared_ptr<platform::TrayCommandQueue> tray_rx,
                  std::unique_ptr<platform::Tray> tray, std::function<void()> quit);
  ~MainWindowState() override;

  const LaunchInputs& inputs() const { return inputs_; }
  bool tray_available() const { return tray_available_; }
  QQuickWindow* window() const { return window_; }
  const platform::Tray* tray() const { return tray_.get(); }
  // The receiving end of the tray's commands, which the tick drains.
  const std::shared_ptr<platform::TrayCommandQueue>& tray_commands() const { return tray_rx_; }
  std::uint64_t tick_count() const { return tick_count_; }
  // Set once the program has begun to quit (the tray's Quit, or a close that ends it).
  bool quitting() const { return quitting_; }

  // Applies every pending tray command, in order: show finds the window and raises it,
  // hide hides it, quit quits at once and ends the tick.
  void tick();

 protected:
  // Closing the main window hides it instead while the notification-area icon exists,
  // close_to_tray is on and the program is not quitting; otherwise the program quits.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend std::expected<std::unique_ptr<MainWindowState>, std::string> on_app_launched(
      LaunchInputs inputs, std::function<void()> quit);

  LaunchInputs inputs_;
  bool tray_available_;
  std::shared_ptr<platform::TrayCommandQueue> tray_rx_;
  std::unique_ptr<platform::Tray> tray_;
  std::function<void()> quit_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QPointer<QQuickWindow> window_;
  std::unique_ptr<platform::RaiseRequests> raise_requests_;
  QTimer pump_;
  std::uint64_t tick_count_ = 0;
  bool quitting_ = false;
};

// Runs once on the UI thread when the application's event loop is up: the theme from
// dark_mode, the tray and its ready answer, then the 1360 x 860 window titled "Vessamy".
// A window that cannot be opened gives "Failed to open Vessamy window: {}".
std::expected<std::unique_ptr<MainWindowState>, std::string> on_app_launched(
    LaunchInputs inputs, std::function<void()> quit);

// The program: start-up, the single-instance rule, then the application until it quits.
int desktop_main(int argc, char** argv);

}  // namespace korvel::desktop
