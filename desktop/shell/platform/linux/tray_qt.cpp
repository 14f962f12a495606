#include "desktop/shell/platform/linux/tray_qt.hpp"

#include <QPixmap>

#include "desktop/shell/platform/embedded.hpp"

namespace korvel::desktop::platform {

namespace linux_desktop {

namespace {

QString qt_text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QtTray::QtTray(std::shared_ptr<TrayCommandQueue> commands) : commands_(std::move(commands)) {
  menu_ = std::make_unique<QMenu>();
  QAction* show = menu_->addAction(qt_text(kTrayShowText));
  QAction* hide = menu_->addAction(qt_text(kTrayHideText));
  menu_->addSeparator();
  QAction* quit = menu_->addAction(qt_text(kTrayQuitText));
  const auto post = [queue = commands_](TrayCommand command) {
    return [queue, command] { queue->post(command); };
  };
  QObject::connect(show, &QAction::triggered, menu_.get(), post(TrayCommand::Show));
  QObject::connect(hide, &QAction::triggered, menu_.get(), post(TrayCommand::Hide));
  QObject::connect(quit, &QAction::triggered, menu_.get(), post(TrayCommand::Quit));

  const auto png = tray_icon_png();
  QPixmap image;
  // An icon is only worth having where a notification area shows it: one that nobody
  // sees would hide the window on close with no way back.
  if (!QSystemTrayIcon::isSystemTrayAvailable() ||
      !image.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG")) {
    menu_.reset();
    return;
  }
  icon_ = std::make_unique<QSystemTrayIcon>(QIcon(image));
  icon_->setToolTip(qt_text(kTrayTooltip));
  icon_->setContextMenu(menu_.get());
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                   [queue = commands_](QSystemTrayIcon::ActivationReason reason) {
                     // A single left click; a double click, the middle button and the
                     // context menu's own button post nothing.
                     if (reason == QSystemTrayIcon::Trigger) queue->post(TrayCommand::Show);
                   });
  icon_->show();
}

}  // namespace linux_desktop

std::unique_ptr<Tray> start_tray(std::shared_ptr<TrayCommandQueue> commands) {
  return std::make_unique<linux_desktop::QtTray>(std::move(commands));
}

}  // namespace korvel::desktop::platform
