// The navigation views' tests: one signed-in server "srv-1" whose snapshot a test builds
// before the window opens, and small readers of what the views drew.
#pragma once

#include <QColor>
#include <QQuickItem>
#include <QTest>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/app/fakes/sample_data.hpp"
#include "desktop/ui/tests/root_view_fixture.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop::ui::testing {

class NavViewFixture : public RootViewFixture {
 protected:
  NavViewFixture() { snapshot = app::fakes::sample_snapshot("srv-1"); }

  // Saves "srv-1" ("Harbour") with a token and `snapshot`, and opens the window on it.
  void open_server() {
    world.engine->saved_servers.push_back(app::fakes::sample_saved_server("srv-1", "Harbour"));
    world.tokens->tokens["srv-1"] = "tok-srv-1";
    world.engine->snapshots["srv-1"] = snapshot;
    open();
  }

  app::ServerEntry& entry() { return app().servers.at(0); }
  core::ServerSnapshot& live_snapshot() { return *entry().snapshot; }

  // After a test changed the app's state by hand: the views follow as after an action.
  void changed() {
    app().mark_changed();
    controller().refresh();
    frame();
  }

  // Colours are compared as the RGBA they draw.
  static QRgb colour(views::PaletteSlot slot) {
    return ThemePalette::instance()->color(slot).rgba();
  }
  static QRgb rgba(const QString& name) { return QColor(name).rgba(); }

  // The colour of a Rectangle or Text of that name.
  QRgb colour_of(const QString& name) {
    QQuickItem* found = item(name);
    return found != nullptr ? found->property("color").value<QColor>().rgba() : 0;
  }

  // The colour of the first text under the item that is not an avatar's initials.
  QRgb text_colour(const QString& name) {
    std::vector<QQuickItem*> items;
    all_items(item(name), items);
    for (QQuickItem* i : items) {
      if (i->inherits("QQuickText") && i->objectName() != QLatin1String("avatar-initials")) {
        return i->property("color").value<QColor>().rgba();
      }
    }
    return 0;
  }
  QString text_of(const QString& name) {
    QQuickItem* found = item(name);
    return found != nullptr ? found->property("text").toString() : QString();
  }

  // The texts drawn under `name`, top to bottom and left to right (avatars' initials left
  // out).
  std::vector<std::string> texts_under(const QString& name) {
    frame();
    std::vector<std::pair<std::pair<qreal, qreal>, std::string>> found;
    QQuickItem* top = item(name);
    if (top == nullptr) return {};
    std::vector<QQuickItem*> items;
    all_items(top, items);
    for (QQuickItem* child : items) {
      if (!child->isVisible() || !child->inherits("QQuickText")) continue;
      if (child->objectName() == QLatin1String("avatar-initials")) continue;
      const QPointF at = child->mapToScene(QPointF(0, 0));
      found.push_back({{at.y(), at.x()}, child->property("text").toString().toStdString()});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> texts;
    for (auto& [at, text] : found) texts.push_back(std::move(text));
    return texts;
  }

  // The names of the kit icons drawn under `name`, in tree order.
  std::vector<std::string> icons_under(const QString& name) {
    std::vector<std::string> icons;
    QQuickItem* top = item(name);
    if (top == nullptr) return icons;
    std::vector<QQuickItem*> items;
    all_items(top, items);
    for (QQuickItem* child : items) {
      const QVariant icon = child->property("name");
      if (child->isVisible() && child->inherits("QQuickImage") && icon.isValid()) {
        icons.push_back(icon.toString().toStdString());
      }
    }
    return icons;
  }

  // Moves the pointer over the item (its middle unless a point is given), from outside it:
  // a pointer already there from an earlier test would bring no hover.
  void hover(const QString& name, std::optional<QPointF> point = std::nullopt) {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    QTest::mouseMove(window(), QPoint(window()->width() - 2, window()->height() - 2));
    settle();
    const QPointF local = point.value_or(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseMove(window(), target->mapToScene(local).toPoint());
    settle();
  }

  // Types into the text field of that name, as the user would.
  void type_into(const QString& name, const QString& text) {
    click(name);
    for (const QChar c : text) {
      QTest::keyClick(window(), c.toLatin1());
    }
    settle();
  }

  core::ServerSnapshot snapshot;
};

inline core::Category category(std::string id, std::string name, std::int32_t position) {
  core::Category c;
  c.id = std::move(id);
  c.name = std::move(name);
  c.position = position;
  return c;
}

inline core::Channel channel(std::string id, std::string name,
                             std::optional<std::string> category_id = std::nullopt,
                             std::uint32_t unread = 0, std::string level = "all") {
  core::Channel c = app::fakes::sample_channel(std::move(id), std::move(name), std::move(level));
  c.category_id = std::move(category_id);
  c.unread_count = unread;
  return c;
}

inline core::Member member(std::string user_id, std::string display_name,
                           core::UserStatus status = core::UserStatus::Online) {
  core::Member m = app::fakes::sample_member(user_id, user_id + "_name", std::move(display_name));
  m.status = status;
  return m;
}

}  // namespace korvel::desktop::ui::testing
