// A picture drawn inside a circle, for avatars: Qt 6.4 has no mask effect, and the software
// scene graph of the offscreen tests draws none, so the item paints the clipped image itself.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

class QPainter;

namespace korvel::desktop::ui {

// Reads a local image file once per path and size (a small cache shared by all items), scaled
// to fill the item and cropped to a circle. A file that does not read draws nothing.
class RoundImage : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

  // A local file path (the media cache's), not a URL.
  Q_PROPERTY(QString source READ source WRITE set_source NOTIFY sourceChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

 public:
  explicit RoundImage(QQuickItem* parent = nullptr);

  QString source() const { return source_; }
  void set_source(const QString& source);
  bool loaded() const { return !image_.isNull(); }

  void paint(QPainter* painter) override;

 signals:
  void sourceChanged();
  void loadedChanged();

 protected:
  void geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) override;

 private:
  void load();

  QString source_;
  QImage image_;
};

// The image at `path` scaled to cover `pixels` x `pixels` and cropped to its centre; null
// when the file does not read as an image.
QImage round_image_source(const QString& path, int pixels);

}  // namespace korvel::desktop::ui
