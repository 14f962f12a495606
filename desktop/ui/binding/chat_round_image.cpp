// The round picture item and its cache of decoded, scaled pictures.
#include "desktop/ui/binding/chat_round_image.hpp"

#include <QCache>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <cmath>

namespace korvel::desktop::ui {

QImage round_image_source(const QString& path, int pixels) {
  if (path.isEmpty() || pixels <= 0) return {};
  // Avatars repeat on every row of their author: each file is decoded once per size.
  static QCache<QString, QImage> cache(256);
  // The size is part of the key, so one file shown at 32 and at 48 pixels takes two entries. Each
  // entry costs 1, which makes the limit of 256 a count of pictures, not bytes.
  const QString key = path + QLatin1Char('\n') + QString::number(pixels);
  if (const QImage* cached = cache.object(key)) return *cached;
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && size.width() > 0 && size.height() > 0) {
    // Decode no larger than needed to cover the square.
    const qreal scale = std::max(static_cast<qreal>(pixels) / size.width(),
                                 static_cast<qreal>(pixels) / size.height());
    // A 400x200 file for 40 pixels gives max(0.1, 0.2) = 0.2 and decodes at 80x40; the crop below
    // then starts at x = 20. Smaller files are enlarged after reading instead.
    if (scale < 1.0) reader.setScaledSize(size * scale);
  }
  QImage image = reader.read();
  // Failures are not cached, so the next load tries the file again.
  if (image.isNull()) return {};
  image = image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  image = image.copy((image.width() - pixels) / 2, (image.height() - pixels) / 2, pixels, pixels);
  // The cache owns the new QImage, which shares its pixels with the returned one.
  cache.insert(key, new QImage(image));
  return image;
}

RoundImage::RoundImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void RoundImage::set_source(const QString& source) {
  if (source_ == source) return;
  source_ = source;
  emit sourceChanged();
  load();
}

void RoundImage::geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) {
  QQuickPaintedItem::geometryChange(new_geometry, old_geometry);
  // A source set while the item has no size loads as null; this call fetches it once the size
  // arrives.
  if (new_geometry.size() != old_geometry.size()) load();
}

void RoundImage::load() {
  const bool was_loaded = loaded();
  const qreal ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  // Device pixels, rounded up: a 33-unit item at ratio 1.5 asks for 50.
  const int pixels = static_cast<int>(std::ceil(std::min(width(), height()) * ratio));
  image_ = round_image_source(source_, pixels);
  // Replacing one picture with another leaves loaded unchanged, so only the repaint below shows
  // it.
  if (was_loaded != loaded()) emit loadedChanged();
  update();
}

void RoundImage::paint(QPainter* painter) {
  if (image_.isNull()) return;
  const QRectF square(0, 0, std::min(width(), height()), std::min(width(), height()));
  QPainterPath circle;
  circle.addEllipse(square);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // The clip affects only later drawing, so it must precede drawImage.
  painter->setClipPath(circle);
  painter->drawImage(square, image_);
}

}  // namespace korvel::desktop::ui
