#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvel::desktop {

// One asset compiled into the program: its path and its bytes (constant data).
struct EmbeddedAsset {
  std::string_view path;
  std::string_view bytes;
};

// The program's 60 icons, "icons/<name>.svg", in table order.
std::span<const EmbeddedAsset> embedded_icons();

// An asset's bytes: a view of constant program data, or bytes a source produced.
class AssetBytes {
 public:
  static AssetBytes borrowed(std::string_view constant) { return AssetBytes(constant); }
  static AssetBytes owned(std::string bytes) { return AssetBytes(std::move(bytes)); }

  std::string_view view() const {
    if (const auto* s = std::get_if<std::string>(&data_)) return *s;
    return std::get<std::string_view>(data_);
  }
  bool is_borrowed() const { return std::holds_alternative<std::string_view>(data_); }

 private:
  explicit AssetBytes(std::string_view constant) : data_(constant) {}
  explicit AssetBytes(std::string bytes) : data_(std::move(bytes)) {}
  std::variant<std::string_view, std::string> data_;
};

// The widget kit's own asset source, which serves every path the program does not.
// Implementations may be called from several threads at once.
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // The bytes at `path`, or none when this source has no such asset.
  virtual std::optional<AssetBytes> load(std::string_view path) const = 0;
  // The paths under `prefix`, or the source's failure text.
  virtual std::expected<std::vector<std::string>, std::string> list(
      std::string_view prefix) const = 0;
};

// The program's asset source: an embedded path (byte for byte) gives its constant bytes;
// an empty path gives none; any other path is the kit's, and one the kit lacks fails with
// "could not find asset at path \"{path}\"".
std::expected<std::optional<AssetBytes>, std::string> app_assets_load(std::string_view path,
                                                                      const AssetSource& kit);

// The kit's paths under `prefix` together with the embedded ones, sorted by bytes, each
// once; a failure of the kit's list is the result.
std::expected<std::vector<std::string>, std::string> app_assets_list(std::string_view prefix,
                                                                     const AssetSource& kit);

}  // namespace korvel::desktop
