// The image provider that serves the program's icons to QML, tinted as asked.
#pragma once

#include <QQuickImageProvider>

#include "desktop/shell/assets.hpp"

namespace korvel::desktop {

// The widget kit's own assets: the Qt resources, addressed without the ":/" prefix.
class QtResourceAssets final : public AssetSource {
 public:
  std::optional<AssetBytes> load(std::string_view path) const override;
  std::expected<std::vector<std::string>, std::string> list(std::string_view prefix) const override;
};

// Serves the program's assets to QML under "image://assets/<path>", such as
// "image://assets/icons/x.svg": the program's own icons first, then the kit's (Qt
// resources) of the same path. SVG drawings are rendered at the requested size (24 x 24
// when none is asked for), with currentColor painted in "?color=rrggbb" when given, else in
// the palette's text colour.
class AppIconProvider final : public QQuickImageProvider {
 public:
  AppIconProvider();
  QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;

 private:
  QtResourceAssets kit_;
};

inline constexpr char kAssetProviderId[] = "assets";

}  // namespace korvel::desktop
