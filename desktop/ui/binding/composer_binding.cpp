// The composer's paste hook on the system clipboard.
#include "desktop/ui/binding/composer_binding.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace korvel::desktop::ui {

// Reduces the clipboard's mime data to a plain item, passes it to the app inside an action and
// reports whether the app took the paste. Null data gives an empty item, and URLs that are not
// local files are skipped.
app::ClipboardItem clipboard_item(const QMimeData* data) {
  app::ClipboardItem item;
  if (data == nullptr) return item;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) item.file_paths.emplace_back(url.toLocalFile().toStdU16String());
  }
  item.has_image = data->hasImage();
  // Some data offers a picture only in an encoded form, so a format such as image/png counts as an
  // image too.
  if (!item.has_image) {
    for (const QString& format : data->formats()) {
      if (format.startsWith(QLatin1String("image/"))) {
        item.has_image = true;
        break;
      }
    }
  }
  item.has_text = data->hasText();
  return item;
}

ComposerBinding::ComposerBinding(BindingContext context, std::function<void()> paste_taken,
                                 QObject* parent)
    : QObject(parent), context_(std::move(context)), paste_taken_(std::move(paste_taken)) {}

bool ComposerBinding::paste() {
  const QMimeData* data =
      QGuiApplication::instance() != nullptr ? QGuiApplication::clipboard()->mimeData() : nullptr;
  const app::ClipboardItem item = clipboard_item(data);
  bool taken = false;
  context_.act([&](app::KorvelApp& app) { taken = app::on_composer_paste(app, item); });
  // The callback given to act sets taken, so it must have run by this point.
  if (taken && paste_taken_) paste_taken_();
  return taken;
}

}  // namespace korvel::desktop::ui
