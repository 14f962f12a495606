/*
 * Copies text to the clipboard through Qt and turns a picture found there into an RGBA PNG. A
 * picture comes in one of two ways: encoded bytes are refused by the size their header declares,
 * while a bitmap that is already decoded is taken as it is. Both then pass through the same
 * conversion and a check of the real dimensions before the PNG is written. Without an application
 * object copying reports an error and pasting yields nothing.
 */
#include "desktop/shell/platform/clipboard.hpp"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>

namespace korvel::desktop::platform {

namespace {

QString qt_text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool dimensions_within_cap(qint64 width, qint64 height) {
  if (width <= 0 || height <= 0) return false;
  const auto w = static_cast<std::uint64_t>(width);
  const auto h = static_cast<std::uint64_t>(height);
  return w <= kMaxPastedImageSide && h <= kMaxPastedImageSide && w * h <= kMaxPastedImagePixels;
}

// Reads encoded image data, looking at the declared size before anything is decoded.
std::optional<QImage> decode_capped(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Qt's own decoding limit must not be the lower one.
  reader.setAllocationLimit(static_cast<int>((kMaxPastedImagePixels * 4) >> 20) + 1);
  // This comes from the header alone; a format that does not tell its size there gives an invalid
  // one and is refused as well.
  const QSize declared = reader.size();
  if (!declared.isValid() || !dimensions_within_cap(declared.width(), declared.height())) {
    return std::nullopt;
  }
  QImage image;
  if (!reader.read(&image)) return std::nullopt;
  return image;
}

std::optional<QImage> clipboard_image(const QMimeData& data) {
  // Encoded formats first, since their size can be checked before they are decoded.
  for (const QString& format : data.formats()) {
    if (!format.startsWith(QLatin1String("image/"))) continue;
    const QByteArray bytes = data.data(format);
    if (bytes.isEmpty()) continue;
    QBuffer probe;
    probe.setData(bytes);
    probe.open(QIODevice::ReadOnly);
    if (!QImageReader(&probe).canRead()) continue;
    // The first format that Qt can read settles the result: if it is over the cap, neither a later
    // format nor the decoded bitmap is tried.
    return decode_capped(bytes);
  }
  // Systems whose clipboard holds bitmaps hand them over already decoded.
  if (data.hasImage()) {
    QImage image = qvariant_cast<QImage>(data.imageData());
    if (!image.isNull()) return image;
  }
  return std::nullopt;
}

}  // namespace

std::expected<void, std::string> copy_to_clipboard(std::string_view text) {
  QClipboard* clipboard =
      QGuiApplication::instance() != nullptr ? QGuiApplication::clipboard() : nullptr;
  if (clipboard == nullptr) {
    return std::unexpected(std::string("Failed to copy to clipboard: no clipboard is available"));
  }
  const QString value = qt_text(text);
  clipboard->setText(value, QClipboard::Clipboard);
  // Qt reports no failure of its own; a clipboard that did not take the text shows it here.
  if (clipboard->text(QClipboard::Clipboard) != value) {
    return std::unexpected(
        std::string("Failed to copy to clipboard: the clipboard did not accept the text"));
  }
  return {};
}

// The sides are checked before anything is multiplied, so the products cannot wrap. With 2^31 by
// 2^31, width * height * 4 would wrap to 0 and match a byte count of 0. A 2 by 3 image must have
// exactly 24 bytes.
bool pasted_image_acceptable(std::uint64_t width, std::uint64_t height, std::uint64_t bytes) {
  if (width == 0 || height == 0) return false;
  if (width > kMaxPastedImageSide || height > kMaxPastedImageSide) return false;
  if (width * height > kMaxPastedImagePixels) return false;
  return bytes == width * height * 4;
}

std::optional<PastedImage> clipboard_image_as_png() {
  if (QGuiApplication::instance() == nullptr) return std::nullopt;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  if (data == nullptr) return std::nullopt;
  std::optional<QImage> image = clipboard_image(*data);
  if (!image) return std::nullopt;
  // Four bytes per pixel leave no padding at the end of a row, so the byte count can be compared
  // with width * height * 4.
  const QImage rgba = image->convertToFormat(QImage::Format_RGBA8888);
  const auto width = static_cast<std::uint64_t>(rgba.width());
  const auto height = static_cast<std::uint64_t>(rgba.height());
  if (rgba.isNull() ||
      !pasted_image_acceptable(width, height, static_cast<std::uint64_t>(rgba.sizeInBytes()))) {
    return std::nullopt;
  }
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  QImageWriter writer(&out, "PNG");
  if (!writer.write(rgba)) return std::nullopt;
  return PastedImage{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                     std::string(png.constData(), static_cast<std::size_t>(png.size()))};
}

}  // namespace korvel::desktop::platform
