/*
 * Combines the program's embedded icons with the widget kit's asset source, for loading one path
 * and for listing a prefix. Loading tries the icons first, so an icon hides a kit asset of the
 * same path. Listing starts from the kit's paths and adds the icons.
 */
#include "desktop/shell/assets.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace korvel::desktop {

std::expected<std::optional<AssetBytes>, std::string> app_assets_load(std::string_view path,
                                                                      const AssetSource& kit) {
  for (const EmbeddedAsset& asset : embedded_icons()) {
    if (asset.path == path) return AssetBytes::borrowed(asset.bytes);
  }
  if (path.empty()) return std::optional<AssetBytes>{};
  if (std::optional<AssetBytes> bytes = kit.load(path)) return bytes;
  return std::unexpected(fmt::format("could not find asset at path \"{}\"", path));
}

std::expected<std::vector<std::string>, std::string> app_assets_list(std::string_view prefix,
                                                                     const AssetSource& kit) {
  auto paths = kit.list(prefix);
  if (!paths) return paths;
  for (const EmbeddedAsset& asset : embedded_icons()) {
    if (asset.path.starts_with(prefix)) paths->emplace_back(asset.path);
  }
  // std::string compares by char_traits<char>, which orders bytes as unsigned.
  std::sort(paths->begin(), paths->end());
  // unique drops only neighbouring duplicates, so it depends on the sort above.
  paths->erase(std::unique(paths->begin(), paths->end()), paths->end());
  return paths;
}

}  // namespace korvel::desktop
