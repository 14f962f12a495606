// The composer's binding: its paste hook, which takes a paste of files or of an image so
// that the text area does not insert anything itself.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <functional>

#include "desktop/app/tick.hpp"
#include "desktop/ui/binding/binding_context.hpp"

class QMimeData;

namespace korvel::desktop::ui {

// What a paste carries, read from the clipboard's data: the local files it names (in
// order), whether it holds an image and whether it holds text.
app::ClipboardItem clipboard_item(const QMimeData* data);

class ComposerBinding : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the controller")

 public:
  // `paste_taken` runs whenever the hook takes a paste, so that the window's own Control+V
  // does not attach the same image a second time.
  ComposerBinding(BindingContext context, std::function<void()> paste_taken,
                  QObject* parent = nullptr);

  // The composer's paste (its Keys handler on StandardKey.Paste): files on the clipboard are
  // attached, else an image is; true when the paste was taken and the key is to be accepted,
  // false for text, which the text area pastes itself.
  Q_INVOKABLE bool paste();

 private:
  BindingContext context_;
  std::function<void()> paste_taken_;
};

}  // namespace korvel::desktop::ui
