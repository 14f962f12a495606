#pragma once

// What the window tests share: finding a named item, and a fresh frame grabbed and kept as
// screens/<name>.png in the build directory for a look.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QString>

namespace korvel::desktop::gui_testing {

inline QQuickItem* find_named_item(QQuickItem* under, const QString& name) {
  if (under == nullptr) return nullptr;
  if (under->objectName() == name) return under;
  for (QQuickItem* child : under->childItems()) {
    if (QQuickItem* found = find_named_item(child, name)) return found;
  }
  return nullptr;
}

// "-dark" or "-light", the suffix of a themed shot's name.
inline QString theme_suffix(bool dark) {
  return dark ? "-dark" : "-light";
}

// Waits for a frame begun after the call, grabs it and writes it as screens/<name>.png.
inline QImage save_fresh_frame(QQuickWindow* window, const QString& name) {
  QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
  window->update();
  EXPECT_TRUE(swapped.wait(10000));
  const QImage shot = window->grabWindow();
  const QString folder = QStringLiteral(VESSAMY_TEST_OUTPUT_DIR) + "/screens";
  QDir().mkpath(folder);
  const QString file = folder + "/" + name + ".png";
  EXPECT_TRUE(shot.save(file)) << file.toStdString();
  return shot;
}

}  // namespace korvel::desktop::gui_testing
