#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

#include "desktop/shell/platform/tray.hpp"

namespace korvel::desktop::platform::linux_desktop {

// Qt's notification-area icon lives on the UI thread, so there is no tray thread here: the
// icon's signals post straight into the command queue that the tick drains.
class QtTray final : public Tray {
 public:
  explicit QtTray(std::shared_ptr<TrayCommandQueue> commands);
  bool available() const override { return icon_ != nullptr; }

  QSystemTrayIcon* icon() const { return icon_.get(); }
  QMenu* menu() const { return menu_.get(); }

 private:
  std::shared_ptr<TrayCommandQueue> commands_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace korvel::desktop::platform::linux_desktop
