// The main window: its size and place, and loading its QML for a controller.
#pragma once

#include <QRect>
#include <expected>
#include <string>

class QQmlApplicationEngine;
class QQuickWindow;

namespace korvel::desktop::ui {

class AppController;

inline constexpr int kMainWindowWidth = 1360;
inline constexpr int kMainWindowHeight = 860;
inline constexpr char kMainQmlUrl[] = "qrc:/Vessamy/qml/Main.qml";

// The main window's size, reduced to the display where the display is smaller, centred on
// it; the plain size at the origin when there is no display.
QRect main_window_bounds(const QRect& display);

// The Basic style of Qt Quick Controls, fixed before the first QML that uses the controls
// is loaded; the theme's palette colours it.
void use_basic_style();

// Gives `engine` what the window's QML imports and draws with: the program's module and its
// icons. Done once per engine; load_main_window does it when it was not done before.
void prepare_main_window_engine(QQmlApplicationEngine& engine);

// Loads Main.qml into `engine` with the controller's bindings and the program's icons, at
// `bounds`, titled "Vessamy", and attaches it to the controller (keys, close). The window
// is not shown yet. A failure is the QML's errors, joined.
std::expected<QQuickWindow*, std::string> load_main_window(QQmlApplicationEngine& engine,
                                                           AppController& controller,
                                                           const QRect& bounds);

}  // namespace korvel::desktop::ui
