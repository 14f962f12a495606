// Loading the main window's QML, the style and the window's place.
#include "desktop/ui/window/main_window.hpp"

#include <QtQml/qqmlextensionplugin.h>

#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStringList>
#include <QUrl>
#include <algorithm>

#include "desktop/shell/platform/window.hpp"
#include "desktop/ui/binding/app_controller.hpp"
#include "desktop/ui/binding/qt_text.hpp"
#include "desktop/ui/window/icon_provider.hpp"

// The program's QML module is linked in statically.
Q_IMPORT_QML_PLUGIN(VessamyPlugin)

namespace korvel::desktop::ui {

// Both offsets are added to the display's own origin, so the window lands on that display even
// when it is not the first one. A 1920 x 1080 display at (1920, 0) gives x = 1920 + 280 = 2200 and
// y = 110; a 1280 x 720 display is filled exactly.
QRect main_window_bounds(const QRect& display) {
  // A QRect without width or height is not valid; carried on, it would shrink the window to
  // nothing.
  if (!display.isValid()) return QRect(0, 0, kMainWindowWidth, kMainWindowHeight);
  const int width = std::min(kMainWindowWidth, display.width());
  const int height = std::min(kMainWindowHeight, display.height());
  const int x = display.x() + (display.width() - width) / 2;
  const int y = display.y() + (display.height() - height) / 2;
  return QRect(x, y, width, height);
}

void use_basic_style() {
  // The static's initialiser runs on the first call only, so later engines leave the chosen style
  // alone.
  static const bool style_set = [] {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    return true;
  }();
  static_cast<void>(style_set);
}

void prepare_main_window_engine(QQmlApplicationEngine& engine) {
  use_basic_style();
  // The registered icon provider doubles as the mark that this engine was already prepared.
  if (engine.imageProvider(QLatin1String(kAssetProviderId)) != nullptr) return;
  // The module's qmldir, which names its QML types, sits at the resources' root
  // (":/Vessamy/qmldir"); Qt 6.4 does not look there by itself.
  engine.addImportPath(QStringLiteral("qrc:/"));
  // The engine takes ownership of the provider.
  engine.addImageProvider(QLatin1String(kAssetProviderId), new AppIconProvider);
}

std::expected<QQuickWindow*, std::string> load_main_window(QQmlApplicationEngine& engine,
                                                           AppController& controller,
                                                           const QRect& bounds) {
  prepare_main_window_engine(engine);
  // Initial properties apply to root objects created afterwards, so they must be set before
  // load(). The controller goes in as a bare pointer and has to outlive the QML that uses it.
  engine.setInitialProperties({
      {QStringLiteral("title"), qt_text(platform::kMainWindowTitle)},
      {QStringLiteral("x"), bounds.x()},
      {QStringLiteral("y"), bounds.y()},
      {QStringLiteral("width"), bounds.width()},
      {QStringLiteral("height"), bounds.height()},
      {QStringLiteral("controller"), QVariant::fromValue(&controller)},
  });
  QStringList errors;
  QObject::connect(&engine, &QQmlApplicationEngine::warnings, &engine,
                   [&errors](const QList<QQmlError>& warnings) {
                     for (const QQmlError& warning : warnings) errors << warning.toString();
                   });
  engine.load(QUrl(QString::fromLatin1(kMainQmlUrl)));
  // The lambda refers to the local list, so the connection must be gone before this function
  // returns.
  QObject::disconnect(&engine, &QQmlApplicationEngine::warnings, &engine, nullptr);
  QQuickWindow* window = nullptr;
  if (!engine.rootObjects().isEmpty()) {
    // The first root object is taken, so the engine must not hold one from an earlier load. A root
    // that is not a window casts to null and counts as a failure.
    window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  }
  // Only a missing window is a failure; warnings collected beside a created window are dropped.
  if (window == nullptr) {
    if (errors.isEmpty()) errors << QStringLiteral("the main window was not created");
    return std::unexpected(errors.join(QStringLiteral("; ")).toStdString());
  }
  controller.attach_window(window);
  // The engine still owns the window, so the caller must not delete it.
  return window;
}

}  // namespace korvel::desktop::ui
