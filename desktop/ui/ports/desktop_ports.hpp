// The app's ports that need the window system or the platform layer: the secret store,
// desktop notifications, the main window, the clipboard, the system opener and launch at
// login. The others (engine, clocks, settings file, files) are the app's own real ports, and
// the background operations are the bridge's.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/app/ports.hpp"

namespace korvel::desktop::ui {

class PlatformTokenStore final : public app::TokenStore {
 public:
  std::expected<std::optional<std::string>, std::string> load(std::string_view server_id) override;
  std::expected<void, std::string> store(std::string_view server_id,
                                         std::string_view token) override;
  std::expected<void, std::string> remove(std::string_view server_id) override;
};

class DesktopNotifier final : public app::Notifier {
 public:
  void notify(std::string_view title, std::string_view body) override;
};

// The program's main window, found by its title as the platform layer finds it, and the
// application's quit.
class MainWindowControl final : public app::WindowControl {
 public:
  explicit MainWindowControl(std::function<void()> quit) : quit_(std::move(quit)) {}
  void show() override;
  void hide() override;
  void activate() override;
  void quit() override;
  bool is_active() const override;

 private:
  std::function<void()> quit_;
};

class SystemClipboard final : public app::Clipboard {
 public:
  std::expected<void, std::string> copy_text(std::string_view text) override;
  std::optional<std::string> image_png() override;
};

// Web links (http and https) open in the browser; an absolute path to an existing local file
// opens with its default program. Nothing else is handed to the system, so a text from a
// server cannot start an arbitrary handler.
class DesktopOpener final : public app::SystemOpener {
 public:
  std::expected<void, std::string> open(std::string_view target) override;
};

class PlatformLaunchAtLogin final : public app::LaunchAtLogin {
 public:
  std::expected<void, std::string> enable() override;
  std::expected<void, std::string> disable() override;
};

}  // namespace korvel::desktop::ui
