// The chat pane's tests on the main window: a connected server "srv-1" showing its channel
// "c-general", with helpers that put messages in its timeline, position the timeline, hover
// and read the items the rows draw.
#pragma once

#include <QColor>
#include <QMetaObject>
#include <QQuickItem>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/ui/tests/root_view_fixture.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop::ui::testing {

class ChatViewFixture : public RootViewFixture {
 protected:
  // The server with its token and a snapshot whose own user is "me" (username "me_user")
  // beside "u-ann" (Ann) and "u-bob" (Bob), all permissions of a plain member but the ones
  // `adjust` changes; connected, with "c-general" selected.
  void open_chat(const std::function<void(core::ServerSnapshot&)>& adjust = {}) {
    save_server("srv-1", "One", true, true);
    core::ServerSnapshot& snapshot = world.engine->snapshots["srv-1"];
    snapshot.members.push_back(app::fakes::sample_member("u-ann", "ann", "Ann"));
    snapshot.members.push_back(app::fakes::sample_member("u-bob", "bob", "Bob"));
    snapshot.effective_permissions.add_reactions = true;
    if (adjust) adjust(snapshot);
    open();
    world.engine->emit(
        core::EngineEvent{ev::ConnectionStateChanged{"srv-1", core::ConnectionState::Connected}});
    tick();
    world.spawner->calls.clear();
    world.engine->clear_calls();
  }

  app::ServerEntry& entry() { return app().servers.at(0); }
  core::ServerSnapshot& snapshot() { return *entry().snapshot; }
  app::ChannelTimeline& timeline() { return entry().timelines["c-general"]; }

  // A message of "c-general" at 09:00 plus `second` seconds on a day long past.
  static core::Message message(std::string id, std::string author, std::string content,
                               int second = 0) {
    core::Message m =
        app::fakes::sample_message(std::move(id), "c-general", author, std::move(content));
    m.author_name = author == "me" ? "Me" : author == "u-ann" ? "Ann" : author;
    char time[32];
    std::snprintf(time, sizeof time, "2024-05-01T09:%02d:%02dZ", (second / 60) % 60, second % 60);
    m.timestamp = time;
    return m;
  }

  // The timeline holds these messages; the views follow.
  void show(std::vector<core::Message> messages) {
    timeline().messages = std::move(messages);
    refresh_views();
  }
  void refresh_views() {
    app().mark_changed();
    tick();
    frame();
  }

  QQuickItem* timeline_view() const { return item("chat-timeline-scroll"); }

  // Puts the row at the top (mode 1, ListView.Beginning) or the end (2) of the view.
  void position_at(int row, int mode = 1) {
    ASSERT_TRUE(QMetaObject::invokeMethod(timeline_view(), "positionViewAtIndex", Q_ARG(int, row),
                                          Q_ARG(int, mode)));
    frame();
  }

  void hover(const QString& name) {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    // A move to where the pointer already is would change nothing: come from elsewhere.
    QTest::mouseMove(window(), QPoint(1, 1));
    QTest::mouseMove(window(), centre.toPoint());
    frame();
  }

  QString text_of(const QString& name) const {
    QQuickItem* found = item(name);
    return found != nullptr ? found->property("text").toString() : QStringLiteral("<missing>");
  }
  // Colours as RGBA, whichever way they were made.
  QColor colour_of(const QString& name, const char* property = "color") const {
    QQuickItem* found = item(name);
    return found != nullptr ? rgba(found->property(property).value<QColor>()) : QColor();
  }
  QColor border_of(const QString& name) const {
    QQuickItem* found = item(name);
    if (found == nullptr) return {};
    return rgba(found->property("border").value<QObject*>()->property("color").value<QColor>());
  }
  static QColor slot_colour(views::PaletteSlot slot) {
    return rgba(ThemePalette::instance()->color(slot));
  }
  static QColor rgba(const QColor& colour) { return QColor::fromRgba(colour.rgba()); }

  // The visible items under `parent` whose names start with `prefix`, left to right.
  std::vector<std::string> names_left_to_right(const QString& parent, const QString& prefix) {
    frame();
    std::vector<std::pair<qreal, std::string>> found;
    QQuickItem* top = item(parent);
    if (top == nullptr) return {};
    std::vector<QQuickItem*> items;
    all_items(top, items);
    for (QQuickItem* child : items) {
      if (!child->isVisible() || !child->objectName().startsWith(prefix)) continue;
      found.emplace_back(child->mapToScene(QPointF(0, 0)).x(), child->objectName().toStdString());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [x, name] : found) names.push_back(std::move(name));
    return names;
  }

  // The texts of the visible text items under `parent`, top to bottom and left to right.
  std::vector<std::string> texts_under(const QString& parent) {
    frame();
    std::vector<std::pair<std::pair<qreal, qreal>, std::string>> found;
    QQuickItem* top = item(parent);
    if (top == nullptr) return {};
    std::vector<QQuickItem*> items;
    all_items(top, items);
    for (QQuickItem* child : items) {
      if (!child->isVisible() || !child->inherits("QQuickText")) continue;
      const QPointF at = child->mapToScene(QPointF(0, 0));
      found.push_back({{at.y(), at.x()}, child->property("text").toString().toStdString()});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> texts;
    for (auto& [at, text] : found) texts.push_back(std::move(text));
    return texts;
  }

  std::size_t spawned(std::string_view op) const { return world.spawner->calls_named(op).size(); }
};

}  // namespace korvel::desktop::ui::testing
