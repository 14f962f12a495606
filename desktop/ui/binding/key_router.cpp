// Key presses on the window, handed to the root after the focused item.
#include "desktop/ui/binding/key_router.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QMetaObject>

#include "desktop/ui/binding/root_binding.hpp"
#include "desktop/views/root/root_keys.hpp"

namespace korvel::desktop::ui {

std::string key_name(const QKeyEvent& event) {
  const int key = event.key();
  if (key == Qt::Key_Escape) return "escape";
  if (key >= Qt::Key_A && key <= Qt::Key_Z)
    return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
  return event.text().toStdString();
}

KeyRouter::KeyRouter(RootBinding& root, QObject* parent) : QObject(parent), root_(root) {}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto& key = static_cast<const QKeyEvent&>(*event);
  std::string name = key_name(key);
  const bool control = key.modifiers().testFlag(Qt::ControlModifier);
  const views::RootKey kind = views::root_key(name, control);
  if (kind == views::RootKey::other) return false;
  const std::uint64_t press = ++press_;
  // The focused item gets the press first (the composer's paste hook among them); the root
  // acts once that delivery is over, as the last listener on the way up.
  QMetaObject::invokeMethod(
      this,
      [this, press, kind, name = std::move(name), control] {
        if (kind == views::RootKey::paste && taken_press_ == press) return;
        root_.handle_key(name, control);
      },
      Qt::QueuedConnection);
  return false;
}

}  // namespace korvel::desktop::ui
