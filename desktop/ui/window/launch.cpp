// Start-up of the program and the launch of its main window with the app behind it.
#include "desktop/ui/window/launch.hpp"

#include <QApplication>
#include <QIcon>
#include <QOpenGLContext>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#include "desktop/app/event_queue.hpp"
#include "desktop/app/real_ports.hpp"
#include "desktop/app/state.hpp"
#include "desktop/bridge/spawner.hpp"
#include "desktop/shell/fs_util.hpp"
#include "desktop/shell/platform/embedded.hpp"
#include "desktop/shell/platform/file_picker.hpp"
#include "desktop/shell/platform/process.hpp"
#include "desktop/shell/platform/token_store.hpp"
#include "desktop/shell/platform/window.hpp"
#include "desktop/shell/updater.hpp"
#include "desktop/ui/binding/app_controller.hpp"
#include "desktop/ui/binding/qt_text.hpp"
#include "desktop/ui/ports/desktop_ports.hpp"
#include "desktop/ui/window/test_item_geometry.hpp"
#include "desktop/ui/window/theme.hpp"

#if defined(__linux__)
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvel::desktop {

namespace {

void raise_main_window() {
  platform::bring_window_to_front(platform::find_app_window(platform::kMainWindowTitle));
}

// The native file dialog of the background operations: it runs beside the UI thread's loop
// and posts the chosen paths as one event.
void pick_files(app::FilePickKind kind, app::AppEventSender events) {
  platform::open_file_picker(kind, [events = std::move(events)](platform::FilesPicked picked) {
    events.send(app::app_event::FilesPicked{std::move(picked.paths), picked.kind});
  });
}

// Test support for bench/startup, which times how fast the window comes up: with
// VESSAMY_FIRST_FRAME_FILE set, the milliseconds from the process's start (as the kernel
// records it, to a clock tick) to the window's first frame are written to that file once.
// Without the variable nothing is connected.
void report_first_frame(QQuickWindow& window) {
#if defined(__linux__)
  const char* file = std::getenv("VESSAMY_FIRST_FRAME_FILE");
  if (file == nullptr || *file == '\0') return;
  auto written = std::make_shared<std::atomic_flag>();
  // frameSwapped comes from the render thread.
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window,
      [path = std::string(file), written] {
        if (written->test_and_set()) return;
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        char stat[4096] = {};
        if (std::FILE* in = std::fopen("/proc/self/stat", "r")) {
          static_cast<void>(std::fread(stat, 1, sizeof stat - 1, in));
          std::fclose(in);
        }
        // The start time in clock ticks is the 20th field after the command's ")".
        const char* field = std::strrchr(stat, ')');
        for (int i = 0; i < 20 && field != nullptr; ++i) field = std::strchr(field + 1, ' ');
        if (field == nullptr) return;
        const double start_ms =
            std::strtod(field, nullptr) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
        const double now_ms =
            static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
        if (std::FILE* out = std::fopen(path.c_str(), "w")) {
          std::fprintf(out, "%.3f\n", now_ms - start_ms);
          std::fclose(out);
        }
      },
      Qt::DirectConnection);
#else
  static_cast<void>(window);
#endif
}

// Start-up frees much of what it allocated (the stored snapshot's text and its decoding, the
// QML being compiled, the first frame's staging buffers), but the allocator keeps those
// pages. Once the first frame is on screen they go back to the system, once.
void trim_heap_after_first_frame(QQuickWindow& window) {
#if defined(__GLIBC__)
  auto done = std::make_shared<std::atomic_flag>();
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window,
      [done] {
        if (done->test_and_set()) return;
        // From the render thread to an idle moment of the UI thread's loop.
        QTimer::singleShot(0, qApp, [] { malloc_trim(0); });
      },
      Qt::DirectConnection);
#else
  static_cast<void>(window);
#endif
}

// Work that start-up would otherwise wait for on the UI thread, run on a thread of its own
// beside the steps before the one that needs it, which joins it first.
class WarmUp {
 public:
  void start(std::function<void()> work) {
    finish();
    thread_ = std::thread(std::move(work));
  }

  void finish() {
    if (thread_.joinable()) thread_.join();
  }

  ~WarmUp() { finish(); }

 private:
  std::thread thread_;
};

// The first OpenGL context of the process loads the graphics driver, which with a software
// renderer means mapping and relocating a large compiler library: tens of milliseconds. A
// throw-away context made while the core and the app start loads it beside them; the
// window's own contexts then find it loaded. Only on X11 with the OpenGL scene graph, and it
// is joined before the window is created, so that the platform's OpenGL set-up is never
// entered from two threads at once.
WarmUp& graphics_warm_up() {
  static WarmUp warm_up;
  return warm_up;
}

void start_graphics_warm_up() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL) return;
  graphics_warm_up().start([] {
    QOpenGLContext context;
    static_cast<void>(context.create());
  });
}

// The app reads each saved server's session token from the keyring as it starts; the first
// request waits for the keyring service to open a session and its collection. A lookup of a
// name no server has, made while the framework and the core start, does that waiting beside
// them. Only where a database from an earlier run may hold saved servers.
WarmUp& keyring_warm_up() {
  static WarmUp warm_up;
  return warm_up;
}

void start_keyring_warm_up(const std::filesystem::path& data_dir) {
  std::error_code missing;
  if (!std::filesystem::exists(app::engine_config_for(data_dir).database_path, missing)) return;
  keyring_warm_up().start([] { static_cast<void>(platform::load_session_token("warm-up")); });
}

}  // namespace

MainWindowState::MainWindowState(LaunchInputs inputs, bool tray_available,
                                 std::shared_ptr<platform::TrayCommandQueue> tray_rx,
                                 std::unique_ptr<platform::Tray> tray)
    : inputs_(std::move(inputs)),
      tray_available_(tray_available),
      tray_rx_(std::move(tray_rx)),
      tray_(std::move(tray)) {}

MainWindowState::~MainWindowState() {
  raise_requests_.reset();
  // The window and its QML go before the bindings they read, the app before the core its
  // ports reach, and the core's run time is shut down here on the UI thread.
  engine_.reset();
  controller_.reset();
  core_.reset();
  // The single-instance hold ends with the window's state.
  if (inputs_.instance_lock) inputs_.instance_lock->release();
}

std::uint64_t MainWindowState::tick_count() const {
  return controller_ ? controller_->tick_count() : 0;
}

bool MainWindowState::quitting() const {
  return controller_ && controller_->app().quitting;
}

void MainWindowState::tick() {
  if (controller_) controller_->tick();
}

std::expected<std::unique_ptr<MainWindowState>, std::string> on_app_launched(
    LaunchInputs inputs, std::function<void()> quit) {
  ui::use_basic_style();
  ui::apply_theme(inputs.dark_mode);

  // The window's QML types are read and resolved on the engine's own thread while the core
  // and the app start here; the window's load below then finds them ready.
  auto engine = std::make_unique<QQmlApplicationEngine>();
  ui::prepare_main_window_engine(*engine);
  auto prefetch = std::make_unique<QQmlComponent>(
      engine.get(), QUrl(QString::fromLatin1(ui::kMainQmlUrl)), QQmlComponent::Asynchronous);

  auto tray_rx = std::make_shared<platform::TrayCommandQueue>();
  std::unique_ptr<platform::Tray> tray = platform::start_tray(tray_rx);
  const bool tray_available = tray != nullptr && tray->available();

  auto core = app::start_core(app::engine_config_for(inputs.data_directory));
  if (!core) return std::unexpected(core.error());

  auto state = std::make_unique<MainWindowState>(std::move(inputs), tray_available, tray_rx,
                                                 std::move(tray));
  state->core_ = std::move(*core);
  app::CoreContext& context = *state->core_;

  auto events = std::make_shared<app::AppEventQueue>();
  app::AppPorts ports;
  ports.engine = std::make_shared<app::CoreEnginePort>(state->core_);
  ports.clock = std::make_shared<app::SystemClock>();
  ports.spawner = std::make_shared<bridge::BridgeSpawner>(context.engine, *context.runtime,
                                                          app::AppEventSender(events),
                                                          default_updater_config(), pick_files);
  ports.tokens = std::make_shared<ui::PlatformTokenStore>();
  ports.notifier = std::make_shared<ui::DesktopNotifier>();
  ports.window = std::make_shared<ui::MainWindowControl>(std::move(quit));
  ports.settings = std::make_shared<app::FileSettingsWriter>(state->inputs_.data_directory);
  ports.opener = std::make_shared<ui::DesktopOpener>();
  ports.clipboard = std::make_shared<ui::SystemClipboard>();
  ports.files = std::make_shared<app::DiskFileReader>();
  ports.launch_at_login = std::make_shared<ui::PlatformLaunchAtLogin>();

  keyring_warm_up().finish();
  app::AppInit init;
  init.data_dir = state->inputs_.data_directory;
  init.settings = state->inputs_.settings;
  init.launch_options = state->inputs_.options;
  init.tray_available = tray_available;
  init.tray = tray_rx;
  init.instance_lock = state->inputs_.instance_lock;
  state->controller_ = std::make_unique<ui::AppController>(
      std::make_unique<app::KorvelApp>(std::move(init), std::move(ports), std::move(events)));

  QRect display;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) display = screen->geometry();
  state->engine_ = std::move(engine);
  graphics_warm_up().finish();
  auto window =
      ui::load_main_window(*state->engine_, *state->controller_, main_window_bounds(display));
  prefetch.reset();
  if (!window) {
    // The state, and the single-instance hold with it, goes before the program stops.
    state.reset();
    return std::unexpected("Failed to open Vessamy window: " + window.error());
  }
  state->window_ = *window;
  report_first_frame(**window);
  trim_heap_after_first_frame(**window);
  ui::start_item_geometry_hook(**window);
  (*window)->show();

  state->raise_requests_ =
      platform::listen_for_raise_requests(state->inputs_.instance_name, raise_main_window);
  state->controller_->start_pump();

  // Into the foreground even when another program is active.
  (*window)->raise();
  (*window)->requestActivate();
  return state;
}

int desktop_main(int argc, char** argv) {
  platform::set_app_user_model_id(platform::kAppUserModelId);
  if (auto executable = current_executable_path()) {
    std::error_code ignored;
    std::filesystem::remove(old_exe_path(*executable), ignored);
  }
  const LaunchOptions options = parse_command_line(process_arguments(argc, argv));
  const std::filesystem::path data_dir = data_directory(options);
  // Cached messages and settings are the user's alone (0700 on POSIX systems); a failure
  // shows later, where the store or the settings need the folder.
  (void)create_private_directories(data_dir);

  const std::string name = instance_name(data_dir);
  platform::InstanceClaim claim = platform::claim_single_instance(name);
  if (claim.outcome == platform::InstanceClaim::Outcome::Failed) return 0;
  if (claim.outcome == platform::InstanceClaim::Outcome::AlreadyRunning) {
    platform::raise_running_instance(name, kMainWindowClassPrefix, platform::kMainWindowTitle);
    return 0;
  }
  std::shared_ptr<platform::InstanceGuard> guard(std::move(claim.guard));
  auto reclaim = [name]() -> std::move_only_function<void()> {
    platform::InstanceClaim again = platform::claim_single_instance(name);
    if (again.outcome != platform::InstanceClaim::Outcome::Only) return nullptr;
    return [held = std::move(again.guard)]() mutable { held.reset(); };
  };
  auto lock =
      std::make_shared<InstanceLock>([guard]() mutable { guard.reset(); }, std::move(reclaim));
  guard.reset();

  DesktopSettings settings = load_desktop_settings(data_dir);
  start_keyring_warm_up(data_dir);

  // The framework acts on options of its own ("-platform", "-style", ...) and stops the
  // program on some it cannot honour; every argument but ours is to be ignored, so it
  // sees the program's name alone.
  int framework_argc = argc > 0 ? 1 : 0;
  char* framework_argv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  QApplication app(framework_argc, framework_argv);
  QApplication::setApplicationName(QStringLiteral("Vessamy"));
  QGuiApplication::setDesktopFileName(ui::qt_text(platform::kAppUserModelId));
  const auto icon_png = platform::tray_icon_png();
  QPixmap icon;
  if (icon.loadFromData(icon_png.data(), static_cast<uint>(icon_png.size()), "PNG")) {
    QApplication::setWindowIcon(QIcon(icon));
  }
  start_graphics_warm_up();

  LaunchInputs inputs;
  inputs.data_directory = data_dir;
  inputs.dark_mode = settings.dark_mode;
  inputs.settings = std::move(settings);
  inputs.options = options;
  inputs.instance_name = name;
  inputs.instance_lock = std::move(lock);

  std::unique_ptr<MainWindowState> state;
  QTimer::singleShot(0, &app, [&] {
    auto launched = on_app_launched(std::move(inputs), [] { QCoreApplication::quit(); });
    if (!launched) {
      std::fprintf(stderr, "%s\n", launched.error().c_str());
      std::exit(EXIT_FAILURE);
    }
    state = std::move(*launched);
  });
  QApplication::exec();
  state.reset();
  return 0;
}

}  // namespace korvel::desktop
