// The icon provider of the QML views and the kit's resource assets.
#include "desktop/ui/window/icon_provider.hpp"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

namespace korvel::desktop {

namespace {

// Turns an image id from QML into a finished QImage. requestImage splits the id at its question
// mark, takes the tint from the query, fetches the bytes through app_assets_load with the kit's Qt
// resources at hand, then draws an SVG or decodes and scales a bitmap. An asset that cannot be
// loaded or a broken SVG gives a null image.
constexpr int kDefaultIconSize = 24;

QString qt_text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::optional<AssetBytes> QtResourceAssets::load(std::string_view path) const {
  QFile file(":/" + qt_text(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  return AssetBytes::owned(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::expected<std::vector<std::string>, std::string> QtResourceAssets::list(
    std::string_view prefix) const {
  std::vector<std::string> paths;
  QDirIterator it(":/", QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    // Cutting the leading ":/" gives names that load() accepts, so ":/icons/x.svg" is listed as
    // "icons/x.svg".
    const std::string path = it.next().mid(2).toStdString();
    if (path.starts_with(prefix)) paths.push_back(path);
  }
  return paths;
}

AppIconProvider::AppIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage AppIconProvider::requestImage(const QString& id, QSize* size, const QSize& requested_size) {
  const qsizetype query = id.indexOf('?');
  const QString path = query < 0 ? id : id.left(query);
  QColor colour = QGuiApplication::palette().color(QPalette::WindowText);
  if (query >= 0) {
    for (const QString& pair : id.mid(query + 1).split('&')) {
      if (pair.startsWith(QLatin1String("color="))) {
        // Skips the six characters of "color=", so "color=ff8800" becomes #ff8800; text that is no
        // colour leaves the earlier choice in place.
        const QColor asked(QLatin1Char('#') + pair.mid(6));
        if (asked.isValid()) colour = asked;
      }
    }
  }

  const std::string utf8_path = path.toStdString();
  auto loaded = app_assets_load(utf8_path, kit_);
  if (!loaded || !loaded->has_value()) return {};
  const std::string_view bytes = (*loaded)->view();
  QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));

  QImage image;
  if (path.endsWith(QLatin1String(".svg"))) {
    // The tint must be in the text before the renderer parses it.
    data.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(data);
    if (!renderer.isValid()) return {};
    // Each side falls back on its own: a request of 32 x 0 is drawn at 32 x 24.
    const QSize target(requested_size.width() > 0 ? requested_size.width() : kDefaultIconSize,
                       requested_size.height() > 0 ? requested_size.height() : kDefaultIconSize);
    image = QImage(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
  } else {
    image.loadFromData(data);
    // Bitmaps keep their proportions: 100 x 50 requested at 32 x 32 becomes 32 x 16.
    if (!image.isNull() && requested_size.isValid() && !requested_size.isEmpty()) {
      image = image.scaled(requested_size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
  }
  if (size != nullptr) *size = image.size();
  return image;
}

}  // namespace korvel::desktop
