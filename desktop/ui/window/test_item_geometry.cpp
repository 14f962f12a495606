// Test support: the window's named items and their places, written on request (see the header).
#include "desktop/ui/window/test_item_geometry.hpp"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace korvel::desktop::ui {

namespace {

struct HookState {
  QString path;
  QString request_path;
  QString request;
  bool pending = false;
  // Frames still to be shown before the answer; the first one swapped may have been begun
  // before the request arrived.
  int frames_to_wait = 0;
  int ticks_waited = 0;
};

QJsonArray rect_array(const QRectF& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

QJsonObject rect_object(const QRectF& r) {
  return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

// What a text item shows: a field's display text (dots when it is masked), else its text.
QJsonValue shown_text(const QQuickItem& item) {
  for (const char* name : {"displayText", "text"}) {
    const QVariant value = item.property(name);
    if (value.isValid() && value.typeId() == QMetaType::QString) return value.toString();
  }
  return QJsonValue::Undefined;
}

// Appends the named items under `item` to `out`; the texts of unnamed text items go to the
// nearest named item above them, as its "texts" (a message's body runs, for one).
void add_items(QQuickItem* item, QRectF visible_area, double opacity, QJsonArray& out,
               QJsonArray* owner_texts) {
  if (item == nullptr || !item->isVisible()) return;
  opacity *= item->opacity();
  const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  const QJsonValue text = shown_text(*item);
  const bool named = !item->objectName().isEmpty();
  if (!named && owner_texts != nullptr && text.isString() && !text.toString().isEmpty()) {
    const QFont font = item->property("font").value<QFont>();
    owner_texts->append(QJsonObject{
        {"text", text}, {"bold", font.weight() >= QFont::Bold}, {"italic", font.italic()}});
  }
  qsizetype index = -1;
  QJsonArray texts;
  if (named) {
    const QRectF shown = scene.intersected(visible_area);
    QJsonObject entry = rect_object(scene);
    entry.insert("name", item->objectName());
    entry.insert("shown", shown.isEmpty() ? QJsonValue() : QJsonValue(rect_array(shown)));
    entry.insert("opacity", opacity);
    entry.insert("focus", item->hasActiveFocus());
    if (!text.isUndefined()) entry.insert("text", text);
    index = out.size();
    out.append(entry);
    owner_texts = &texts;
  }
  if (item->clip()) visible_area = visible_area.intersected(scene);
  for (QQuickItem* child : item->childItems()) {
    add_items(child, visible_area, opacity, out, owner_texts);
  }
  if (index >= 0 && !texts.isEmpty()) {
    QJsonObject entry = out[index].toObject();
    entry.insert("texts", texts);
    out[index] = entry;
  }
}

// The tray icon and the actions of every open menu, in screen coordinates.
QJsonArray widgets() {
  QJsonArray out;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible()) continue;
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    if (widget->inherits("QSystemTrayIconSys")) {
      QJsonObject entry = rect_object(QRectF(origin, widget->size()));
      entry.insert("kind", "tray-icon");
      out.append(entry);
    } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
      for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        QJsonObject entry = rect_object(QRectF(menu->actionGeometry(action).translated(origin)));
        entry.insert("kind", "menu-action");
        entry.insert("text", action->text());
        out.append(entry);
      }
    }
  }
  return out;
}

void write_answer(QQuickWindow& window, HookState& state) {
  state.pending = false;
  QJsonArray items;
  const QRectF window_area(0, 0, window.width(), window.height());
  add_items(window.contentItem(), window_area, 1.0, items, nullptr);
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  QJsonObject place = rect_object(QRectF(origin, window.size()));
  // The native window's id, for tools that give it the keyboard focus.
  place.insert("id", QString::number(window.winId()));
  place.insert("visible", window.isVisible());
  place.insert("active", window.isActive());
  const QJsonObject answer{
      {"request", state.request}, {"window", place}, {"items", items}, {"widgets", widgets()}};
  QSaveFile file(state.path);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QJsonDocument(answer).toJson(QJsonDocument::Compact));
  file.commit();
}

}  // namespace

void start_item_geometry_hook(QQuickWindow& window) {
  const char* path = std::getenv(kItemGeometryVariable);
  if (path == nullptr || *path == '\0') return;
  auto state = std::make_shared<HookState>();
  state->path = QString::fromLocal8Bit(path);
  state->request_path = state->path + ".request";

  // frameSwapped comes from the render thread; the answer is written on the UI thread.
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window,
      [&window, state] {
        if (!state->pending) return;
        if (--state->frames_to_wait > 0) {
          window.update();
          return;
        }
        write_answer(window, *state);
      },
      Qt::QueuedConnection);

  auto* timer = new QTimer(&window);
  timer->setInterval(50);
  QObject::connect(timer, &QTimer::timeout, &window, [&window, state] {
    if (state->pending) {
      // A hidden window draws no frames: answer with what there is after a short while.
      if (++state->ticks_waited >= 10) write_answer(window, *state);
      return;
    }
    QFile request(state->request_path);
    if (!request.exists() || !request.open(QIODevice::ReadOnly)) return;
    state->request = QString::fromUtf8(request.readAll()).trimmed();
    request.close();
    request.remove();
    state->pending = true;
    state->ticks_waited = 0;
    state->frames_to_wait = 2;
    if (!window.isVisible() || !window.isExposed()) {
      write_answer(window, *state);
      return;
    }
    window.update();
  });
  timer->start();
}

}  // namespace korvel::desktop::ui
