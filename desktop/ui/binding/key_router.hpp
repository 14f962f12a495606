// The window's key listener: it watches every key press on the main window and, once the
// item with the focus has had the press, hands Escape and Control+V to the root. It never
// stops a key from reaching the focused item.
#pragma once

#include <QObject>
#include <cstdint>
#include <string>

class QKeyEvent;

namespace korvel::desktop::ui {

class RootBinding;

// The name the root's key rules read: "escape" for Escape, the lower-case letter for A to Z,
// the key's text otherwise.
std::string key_name(const QKeyEvent& event);

class KeyRouter : public QObject {
  Q_OBJECT

 public:
  explicit KeyRouter(RootBinding& root, QObject* parent = nullptr);

  // The composer's paste hook took the paste of the press being delivered: the root's own
  // Control+V leaves that press alone.
  void paste_taken() { taken_press_ = press_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  RootBinding& root_;
  std::uint64_t press_ = 0;
  std::uint64_t taken_press_ = 0;
};

}  // namespace korvel::desktop::ui
