/*
 * Starts the program, keeps it to one instance per claimed name, and runs the main window until
 * the application quits. desktop_main does the work that needs no GUI first, so a second start can
 * raise the existing window and leave before Qt is set up. It then queues on_app_launched for the
 * event loop, which builds a MainWindowState holding the QML engine, the tray and the instance
 * lock. From then on a timer polls the tray's queue and an event filter decides whether closing
 * hides or quits. The quitting_ flag links the two, and the state must be gone before the
 * QApplication is destroyed.
 */
#include "desktop/shell/window/launch.hpp"

#include <QtQml/qqmlextensionplugin.h>

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "desktop/shell/fs_util.hpp"
#include "desktop/shell/platform/embedded.hpp"
#include "desktop/shell/platform/process.hpp"
#include "desktop/shell/platform/window.hpp"
#include "desktop/shell/window/icon_provider.hpp"
#include "desktop/shell/window/theme.hpp"

// The program's QML module is linked in statically.
Q_IMPORT_QML_PLUGIN(VessamyPlugin)

namespace korvel::desktop {

namespace {

// The longest a tray command normally waits before it is applied, at about 25 polls a second.
constexpr int kPumpIntervalMs = 40;

QString qt_text(std::string_view text) {
  // A string_view need not end in a null character, so the length is passed along.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void raise_main_window() {
  platform::bring_window_to_front(platform::find_app_window(platform::kMainWindowTitle));
}

}  // namespace

// On a 1920 x 1080 display at the origin the window is 1360 x 860 at (280, 110). On a 1280 x 720
// display that starts at x = 1920 it shrinks to 1280 x 720 at (1920, 0); adding the display's own
// offset keeps it on that screen.
QRect main_window_bounds(const QRect& display) {
  if (!display.isValid()) return QRect(0, 0, kMainWindowWidth, kMainWindowHeight);
  const int width = std::min(kMainWindowWidth, display.width());
  const int height = std::min(kMainWindowHeight, display.height());
  const int x = display.x() + (display.width() - width) / 2;
  const int y = display.y() + (display.height() - height) / 2;
  return QRect(x, y, width, height);
}

MainWindowState::MainWindowState(LaunchInputs inputs, bool tray_available,
                                 std::shared_ptr<platform::TrayCommandQueue> tray_rx,
                                 std::unique_ptr<platform::Tray> tray, std::function<void()> quit)
    : inputs_(std::move(inputs)),
      tray_available_(tray_available),
      tray_rx_(std::move(tray_rx)),
      tray_(std::move(tray)),
      quit_(std::move(quit)) {
  // Only configured here. on_app_launched starts the timer once the window exists.
  pump_.setInterval(kPumpIntervalMs);
  connect(&pump_, &QTimer::timeout, this, &MainWindowState::tick);
}

MainWindowState::~MainWindowState() {
  // Teardown runs from the outside in: no more ticks, no more raise requests, then the engine and
  // its window. The lock goes last, so a new instance cannot claim the name while this window is
  // still up.
  pump_.stop();
  raise_requests_.reset();
  engine_.reset();
  // The single-instance hold ends with the window's state.
  if (inputs_.instance_lock) inputs_.instance_lock->release();
}

void MainWindowState::tick() {
  ++tick_count_;
  for (platform::TrayCommand command : tray_rx_->take_all()) {
    switch (command) {
      case platform::TrayCommand::Show:
        if (auto window = platform::find_app_window(platform::kMainWindowTitle)) {
          platform::bring_window_to_front(window);
        }
        break;
      case platform::TrayCommand::Hide:
        platform::hide_window(platform::find_app_window(platform::kMainWindowTitle));
        break;
      case platform::TrayCommand::Quit:
        // Set before quit_(), since quitting a Qt application may send close events to its
        // windows, and eventFilter would otherwise hide the window and refuse them.
        quitting_ = true;
        pump_.stop();
        quit_();
        // Commands queued behind Quit are dropped: Show, Quit, Hide raises the window and quits,
        // and the Hide is not applied.
        return;
    }
  }
}

bool MainWindowState::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && watched == window_.data()) {
    if (tray_available_ && inputs_.settings.close_to_tray && !quitting_) {
      // Kept running in the notification area, whose Show brings the window back.
      event->ignore();
      // Ignoring the event tells Qt that the close was refused, and returning true keeps the
      // window from handling it.
      platform::hide_window(platform::find_app_window(platform::kMainWindowTitle));
      return true;
    }
    // Without an icon nothing could bring a hidden window back: closing it ends the program.
    quitting_ = true;
  }
  // The base class returns false, so the close goes on to the window as usual.
  return QObject::eventFilter(watched, event);
}

std::expected<std::unique_ptr<MainWindowState>, std::string> on_app_launched(
    LaunchInputs inputs, std::function<void()> quit) {
  // The style is fixed before the first QML that uses the controls is loaded.
  static const bool style_set = [] {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    return true;
  }();
  static_cast<void>(style_set);
  // Read from inputs here because inputs is moved into the state further down.
  apply_theme(inputs.dark_mode);

  auto tray_rx = std::make_shared<platform::TrayCommandQueue>();
  std::unique_ptr<platform::Tray> tray = platform::start_tray(tray_rx);
  // start_tray may give no tray at all; both cases count as unavailable, and closing the window
  // then ends the program.
  const bool tray_available = tray != nullptr && tray->available();

  QRect display;
  // Without a screen the rectangle stays invalid, and main_window_bounds falls back to the plain
  // size.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) display = screen->geometry();
  const QRect bounds = main_window_bounds(display);

  auto state = std::make_unique<MainWindowState>(
      std::move(inputs), tray_available, std::move(tray_rx), std::move(tray), std::move(quit));
  state->engine_ = std::make_unique<QQmlApplicationEngine>();
  QQmlApplicationEngine& engine = *state->engine_;
  // The engine takes ownership of the provider.
  engine.addImageProvider(QLatin1String(kAssetProviderId), new AppIconProvider);
  // Must come before load(), which applies these values while it creates the root object.
  engine.setInitialProperties({
      {QStringLiteral("title"), qt_text(platform::kMainWindowTitle)},
      {QStringLiteral("x"), bounds.x()},
      {QStringLiteral("y"), bounds.y()},
      {QStringLiteral("width"), bounds.width()},
      {QStringLiteral("height"), bounds.height()},
  });
  QStringList errors;
  // The handler writes to a local list by reference, so it is disconnected below before this
  // function can return. The collected warnings become the error text if no window appears.
  QObject::connect(&engine, &QQmlApplicationEngine::warnings, &engine,
                   [&errors](const QList<QQmlError>& warnings) {
                     for (const QQmlError& warning : warnings) errors << warning.toString();
                   });
  engine.load(QUrl(QString::fromLatin1(kMainQmlUrl)));
  QQuickWindow* window = nullptr;
  if (!engine.rootObjects().isEmpty()) {
    // The cast gives null for a root object that is not a window, which is then treated like a
    // failed load.
    window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  }
  QObject::disconnect(&engine, &QQmlApplicationEngine::warnings, &engine, nullptr);
  if (window == nullptr) {
    if (errors.isEmpty()) errors << QStringLiteral("the main window was not created");
    // The state, and the single-instance hold with it, goes before the program stops.
    state.reset();
    return std::unexpected("Failed to open Vessamy window: " + errors.join("; ").toStdString());
  }
  state->window_ = window;
  // Installed after window_ is set, because the filter compares against it, and before show(), so
  // that no close can slip past.
  window->installEventFilter(state.get());
  window->show();

  // Listening starts once there is a window to raise; the request comes from a later start of the
  // program.
  state->raise_requests_ =
      platform::listen_for_raise_requests(state->inputs_.instance_name, raise_main_window);
  state->pump_.start();

  // Into the foreground even when another program is active.
  window->raise();
  window->requestActivate();
  return state;
}

int desktop_main(int argc, char** argv) {
  // Done before any window exists, so that Windows groups the windows under this identity from the
  // start.
  platform::set_app_user_model_id(platform::kAppUserModelId);
  if (auto executable = current_executable_path()) {
    std::error_code ignored;
    // Removes what a self-update left behind, as the replaced executable could not delete itself
    // while running. Usually there is no such file, so the error is ignored.
    std::filesystem::remove(old_exe_path(*executable), ignored);
  }
  const LaunchOptions options = parse_command_line(process_arguments(argc, argv));
  const std::filesystem::path data_dir = data_directory(options);
  // Cached messages and settings are the user's alone (0700 on POSIX systems); a failure
  // shows later, where the store or the settings need the folder.
  (void)create_private_directories(data_dir);

  // The name is derived from the data directory and serves both the claim and the raise request,
  // so both sides must compute it the same way.
  const std::string name = instance_name(data_dir);
  platform::InstanceClaim claim = platform::claim_single_instance(name);
  if (claim.outcome == platform::InstanceClaim::Outcome::Failed) return 0;
  if (claim.outcome == platform::InstanceClaim::Outcome::AlreadyRunning) {
    platform::raise_running_instance(name, kMainWindowClassPrefix, platform::kMainWindowTitle);
    return 0;
  }
  std::shared_ptr<platform::InstanceGuard> guard(std::move(claim.guard));
  // Claims the same name anew after a release. It returns null when another process got there
  // first; otherwise the returned function owns the new guard and frees it when called.
  auto reclaim = [name]() -> std::move_only_function<void()> {
    platform::InstanceClaim again = platform::claim_single_instance(name);
    if (again.outcome != platform::InstanceClaim::Outcome::Only) return nullptr;
    return [held = std::move(again.guard)]() mutable { held.reset(); };
  };
  auto lock =
      std::make_shared<InstanceLock>([guard]() mutable { guard.reset(); }, std::move(reclaim));
  // Leaves the lock's release function as the guard's sole owner. With this local reference alive,
  // release() would not free the name and a relaunched executable would find it taken.
  guard.reset();

  DesktopSettings settings = load_desktop_settings(data_dir);

  // The framework acts on options of its own ("-platform", "-style", ...) and stops the
  // program on some it cannot honour; every argument but ours is to be ignored, so it
  // sees the program's name alone.
  int framework_argc = argc > 0 ? 1 : 0;
  // QApplication keeps references to the count and the array, so both are locals that outlive it.
  // The array ends with a null pointer, as argv does.
  char* framework_argv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  QApplication app(framework_argc, framework_argv);
  QApplication::setApplicationName(QStringLiteral("Vessamy"));
  QGuiApplication::setDesktopFileName(qt_text(platform::kAppUserModelId));
  const auto icon_png = platform::tray_icon_png();
  QPixmap icon;
  if (icon.loadFromData(icon_png.data(), static_cast<uint>(icon_png.size()), "PNG")) {
    QApplication::setWindowIcon(QIcon(icon));
  }

  LaunchInputs inputs;
  inputs.data_directory = data_dir;
  // Copied before the settings are moved on the next line.
  inputs.dark_mode = settings.dark_mode;
  inputs.settings = std::move(settings);
  inputs.options = options;
  inputs.instance_name = name;
  inputs.instance_lock = std::move(lock);

  std::unique_ptr<MainWindowState> state;
  // A zero timer fires once the event loop runs. The captured references stay valid because exec()
  // returns before these locals go out of scope.
  QTimer::singleShot(0, &app, [&] {
    auto launched = on_app_launched(std::move(inputs), [] { QCoreApplication::quit(); });
    if (!launched) {
      std::fprintf(stderr, "%s\n", launched.error().c_str());
      // std::exit does not unwind this function's locals; the failed launch has already destroyed
      // its state and released the lock.
      std::exit(EXIT_FAILURE);
    }
    state = std::move(*launched);
  });
  QApplication::exec();
  // Windows and the QML engine need a living QApplication, so they are destroyed here, ahead of
  // app.
  state.reset();
  return 0;
}

}  // namespace korvel::desktop
