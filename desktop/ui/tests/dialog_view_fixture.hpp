// The root view fixture with what the dialog and sign-in tests share: opening a dialog,
// reading an item's text, typing into an input, and a check that the QML reported nothing
// (a binding that failed, a required property left unset) while the test ran.
#pragma once

#include <QKeyEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "desktop/ui/tests/root_view_fixture.hpp"

namespace korvel::desktop::ui::testing {

class DialogViewFixture : public RootViewFixture {
 protected:
  void SetUp() override {
    {
      QMutexLocker lock(&messages_mutex());
      messages().clear();
    }
    previous_ = qInstallMessageHandler(&DialogViewFixture::collect);
  }
  void TearDown() override {
    qInstallMessageHandler(previous_);
    QMutexLocker lock(&messages_mutex());
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
  }

  // Replaces the open dialog and lets the views follow, up to a drawn frame (columns lay
  // out their items when a frame is prepared).
  void show_modal(app::ModalState modal) {
    app().modal = std::move(modal);
    app().mark_changed();
    tick();
    frame();
  }
  // Clicks the item once a frame has laid out what the last action opened.
  void click_drawn(const QString& name) {
    frame();
    click(name);
  }
  // The app changed outside an action (an engine event, a test's hand): the views follow.
  void changed() {
    app().mark_changed();
    tick();
  }

  QString text_of(const QString& name) const {
    QQuickItem* found = item(name);
    return found != nullptr ? found->property("text").toString() : QStringLiteral("<missing>");
  }

  // Gives the input the focus and types into it as a user would, after what it holds.
  void type_into(const QString& name, const QString& text) {
    QQuickItem* input = item(name);
    ASSERT_NE(input, nullptr) << name.toStdString();
    input->forceActiveFocus();
    settle();
    QTest::keyClick(window(), Qt::Key_End);
    for (const QChar ch : text) {
      if (ch.unicode() < 0x80) {
        QTest::keyClick(window(), static_cast<char>(ch.unicode()));
      } else {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(window(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(window(), &release);
      }
    }
    settle();
  }

  // Selects everything in the input and types `text` over it.
  void retype(const QString& name, const QString& text) {
    QQuickItem* input = item(name);
    ASSERT_NE(input, nullptr) << name.toStdString();
    input->forceActiveFocus();
    settle();
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window(), Qt::Key_Backspace);
    type_into(name, text);
  }

  // The visible items under `parent` whose object name starts with `prefix`, in reading
  // order: line by line, left to right.
  std::vector<std::string> names_in_reading_order(const QString& parent, const QString& prefix) {
    frame();
    std::vector<std::tuple<qreal, qreal, std::string>> found;
    QQuickItem* top = item(parent);
    if (top == nullptr) return {};
    std::vector<QQuickItem*> items;
    all_items(top, items);
    for (QQuickItem* child : items) {
      if (!child->isVisible() || !child->objectName().startsWith(prefix)) continue;
      const QPointF at = child->mapToScene(QPointF(0, 0));
      found.emplace_back(at.y(), at.x(), child->objectName().toStdString());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& entry : found) names.push_back(std::move(std::get<2>(entry)));
    return names;
  }

  // Whether the item is drawn inside the window (visible and its centre on screen).
  QPointF centre_of(const QString& name) const {
    QQuickItem* found = item(name);
    if (found == nullptr) return {};
    return found->mapToScene(QPointF(found->width() / 2, found->height() / 2));
  }

 private:
  static QStringList& messages() {
    static QStringList list;
    return list;
  }
  static QMutex& messages_mutex() {
    static QMutex mutex;
    return mutex;
  }
  // Warnings of the program's own QML fail the test; anything else is left to Qt's output.
  static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QString where = QString::fromUtf8(context.file != nullptr ? context.file : "");
    if (type != QtDebugMsg && type != QtInfoMsg &&
        (where.contains("Vessamy") || text.contains("qrc:/Vessamy"))) {
      QMutexLocker lock(&messages_mutex());
      messages().append(text);
    }
    fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }

  QtMessageHandler previous_ = nullptr;
};

}  // namespace korvel::desktop::ui::testing
