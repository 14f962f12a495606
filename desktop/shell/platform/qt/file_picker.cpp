/*
 * Opens Qt file dialogs for attachments, avatars and banners, driven by one table of titles,
 * filters and selection modes. The dialog is shown without blocking, and the chosen paths reach
 * the caller later through the sink, together with the kind that was asked for. A dialog that is
 * cancelled does not call the sink.
 */
#include "desktop/shell/platform/file_picker.hpp"

#include <QFileDialog>
#include <array>

namespace korvel::desktop::platform {

namespace {

constexpr std::array<std::string_view, 8> kAttachmentExtensions = {"png",  "jpg", "jpeg", "gif",
                                                                   "webp", "pdf", "txt",  "md"};
constexpr std::array<std::string_view, 5> kImageExtensions = {"png", "jpg", "jpeg", "gif", "webp"};

// Entries are looked up by the numeric value of FilePickKind, so their order has to follow that
// enum. A value beyond the table makes `at` throw.
constexpr std::array<FilePickOptions, 3> kOptions = {{
    {"Attach Files", "Supported files", kAttachmentExtensions, true},
    {"Choose Avatar Image", "Images", kImageExtensions, false},
    {"Choose Server Banner", "Images", kImageExtensions, false},
}};

QString qt_text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Builds Qt's filter syntax, for example "Images (*.png *.jpg *.jpeg *.gif *.webp)".
QString name_filter(const FilePickOptions& options) {
  QStringList patterns;
  for (std::string_view extension : options.extensions) patterns << "*." + qt_text(extension);
  return qt_text(options.filter_name) + " (" + patterns.join(' ') + ")";
}

}  // namespace

const FilePickOptions& file_pick_options(FilePickKind kind) {
  return kOptions.at(static_cast<std::size_t>(kind));
}

QFileDialog* open_file_picker(FilePickKind kind, FilesPickedSink sink) {
  const FilePickOptions& options = file_pick_options(kind);
  // The dialog has no parent and deletes itself when it closes, so the returned pointer must not
  // be used after that.
  auto* dialog = new QFileDialog(nullptr, qt_text(options.title));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(options.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog->setNameFilter(name_filter(options));
  QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                   [kind, sink = std::move(sink)](const QStringList& files) {
                     if (files.isEmpty()) return;
                     FilesPicked picked{kind, {}};
                     for (const QString& file : files) {
                       picked.paths.emplace_back(file.toStdU16String());
                     }
                     // The list is known not to be empty here, so this can only shorten it and
                     // never adds an empty path.
                     if (!file_pick_options(kind).multiple) picked.paths.resize(1);
                     sink(std::move(picked));
                   });
  // Not modal: the rest of the program stays usable while the dialog is open, and several
  // dialogs may be open at once.
  dialog->setModal(false);
  dialog->show();
  return dialog;
}

}  // namespace korvel::desktop::platform
