// The main window's QML over the real app on fakes: a test sets up the fake world, opens the
// window, then drives it with clicks, keys and the app's own events and ticks.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop/app/fakes/fake_ports.hpp"
#include "desktop/app/fakes/sample_data.hpp"
#include "desktop/ui/binding/app_controller.hpp"
#include "desktop/ui/window/main_window.hpp"

namespace korvel::desktop::ui::testing {

namespace ev = core::engine_event;

class RootViewFixture : public ::testing::Test {
 protected:
  ~RootViewFixture() override {
    // The window and its QML go before the bindings they read.
    engine_.reset();
    testers_.clear();
    controller_.reset();
  }

  // A saved server "srv-1" named `name`, with a token when asked and a stored snapshot
  // (channel "c-general") when asked.
  void save_server(const std::string& id, const std::string& name, bool token, bool snapshot) {
    world.engine->saved_servers.push_back(app::fakes::sample_saved_server(id, name));
    if (token) world.tokens->tokens[id] = "tok-" + id;
    if (snapshot) {
      world.engine->snapshots[id] =
          app::fakes::sample_snapshot(id, {app::fakes::sample_channel("c-general", "general")});
    }
  }

  // Builds the app on the fakes and opens the window over it.
  void open() {
    world.start();
    controller_ = std::make_unique<AppController>(std::move(world.app));
    // Every list of every binding object runs under Qt's model tester.
    for (KeyedListModelBase* model : controller_->findChildren<KeyedListModelBase*>()) {
      testers_.push_back(std::make_unique<QAbstractItemModelTester>(
          model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
    EXPECT_GE(testers_.size(), 2u);
    engine_ = std::make_unique<QQmlApplicationEngine>();
    auto loaded =
        load_main_window(*engine_, *controller_, QRect(0, 0, kMainWindowWidth, kMainWindowHeight));
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    window_ = *loaded;
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    window_->requestActivate();
  }

  app::KorvelApp& app() { return controller_->app(); }
  AppController& controller() { return *controller_; }
  QQuickWindow* window() const { return window_; }

  // The item of that object name in the window's visual tree (delegates of views have no
  // object parent), or null.
  QQuickItem* item(const QString& name) const { return find_item(window_->contentItem(), name); }
  static QQuickItem* find_item(QQuickItem* under, const QString& name) {
    if (under == nullptr) return nullptr;
    if (under->objectName() == name) return under;
    for (QQuickItem* child : under->childItems()) {
      if (QQuickItem* found = find_item(child, name)) return found;
    }
    return nullptr;
  }
  // Every item in the visual tree under `under`.
  static void all_items(QQuickItem* under, std::vector<QQuickItem*>& out) {
    out.push_back(under);
    for (QQuickItem* child : under->childItems()) all_items(child, out);
  }
  // Whether it exists and is drawn (itself and every item above it visible).
  bool shown(const QString& name) const {
    QQuickItem* found = item(name);
    return found != nullptr && found->isVisible();
  }

  // Runs what the app's pump does once, then lets queued work and the QML settle.
  void tick() {
    controller_->tick();
    settle();
  }
  // Settles, then waits for a frame, so that layouts are done before positions are read.
  void frame() {
    settle();
    QSignalSpy swapped(window_, &QQuickWindow::frameSwapped);
    window_->update();
    swapped.wait(2000);
  }

 public:
  static void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

 protected:
  void click(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    click_at(target->mapToScene(QPointF(target->width() / 2, target->height() / 2)), button);
  }
  void click_at(QPointF scene, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(window_, button, {}, scene.toPoint());
    settle();
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window_, key, modifiers);
    settle();
  }

  // The visible items under `parent` whose object name starts with `prefix`, top to bottom.
  std::vector<std::string> names_under(const QString& parent, const QString& prefix) {
    frame();
    std::vector<std::pair<qreal, std::string>> found;
    QQuickItem* top = item(parent);
    if (top == nullptr) return {};
    std::vector<QQuickItem*> items;
    all_items(top, items);
    for (QQuickItem* child : items) {
      if (!child->isVisible() || !child->objectName().startsWith(prefix)) continue;
      found.emplace_back(child->mapToScene(QPointF(0, 0)).y(), child->objectName().toStdString());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [y, name] : found) names.push_back(std::move(name));
    return names;
  }

  app::fakes::FakeWorld world;

 private:
  std::unique_ptr<AppController> controller_;
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QQuickWindow* window_ = nullptr;
};

}  // namespace korvel::desktop::ui::testing
