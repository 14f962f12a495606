#include "desktop/shell/release_manifest.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "desktop/shell/text_util.hpp"

namespace korvel::desktop {

namespace json = boost::json;

namespace {

using proto::ReadContext;
using proto::ReadResult;

inline constexpr auto kPlatformAssetSchema =
    proto::schema<PlatformAsset>("PlatformAsset", proto::required("url", &PlatformAsset::url),
                                 proto::required("sha256", &PlatformAsset::sha256));

ReadResult<std::map<std::string, PlatformAsset>> read_platforms(const json::value& v,
                                                                const ReadContext& ctx) {
  const json::object* object = v.if_object();
  if (object == nullptr) return proto::read_failure(proto::invalid_type(v, "a map"));
  std::map<std::string, PlatformAsset> out;
  // A repeated key already holds its later value in the parsed object.
  for (const auto& member : *object) {
    auto asset = proto::read_record(kPlatformAssetSchema, member.value(), ctx);
    if (!asset) return std::unexpected(std::move(asset.error()));
    out.insert_or_assign(std::string(member.key()), std::move(*asset));
  }
  return out;
}

using M = ReleaseManifest;
inline constexpr auto kReleaseManifestSchema = proto::schema<M>(
    "ReleaseManifest", proto::required("version", &M::version), proto::defaulted("tag", &M::tag),
    proto::defaulted("notes", &M::notes),
    proto::defaulted("platforms", &M::platforms,
                     &proto::value_initialised<std::map<std::string, PlatformAsset>>,
                     &read_platforms));

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A run of digits, optionally after one "+", that fits in 64 bits.
std::optional<std::uint64_t> parse_version_part(std::string_view part) {
  if (part.starts_with('+')) part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

}  // namespace korvel::desktop

namespace korvel::proto {

template <>
struct RecordSchema<korvel::desktop::ReleaseManifest>
    : SchemaOf<korvel::desktop::kReleaseManifestSchema> {};

}  // namespace korvel::proto

namespace korvel::desktop {

proto::ReadResult<ReleaseManifest> read_release_manifest(std::string_view text) {
  return proto::read_from_text<ReleaseManifest>(text);
}

std::optional<ReleaseVersion> parse_release_version(std::string_view text) {
  text = trim_unicode_space(text);
  while (text.starts_with("desktop-v")) text.remove_prefix(9);
  while (text.starts_with('v')) text.remove_prefix(1);

  ReleaseVersion version;
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    text = text.substr(0, dash);
    version.prerelease = true;
  }
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (std::uint64_t* part : parts) {
    const std::size_t dot = text.find('.');
    auto value = parse_version_part(text.substr(0, dot));
    if (!value) return std::nullopt;
    *part = *value;
    text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (dot == std::string_view::npos && part != parts[2]) return std::nullopt;
  }
  return version;
}

bool is_newer_release(const ReleaseVersion& candidate, const ReleaseVersion& running) {
  if (candidate.major != running.major) return candidate.major > running.major;
  if (candidate.minor != running.minor) return candidate.minor > running.minor;
  if (candidate.patch != running.patch) return candidate.patch > running.patch;
  return running.prerelease && !candidate.prerelease;
}

PlatformChoice choose_platform(const std::optional<std::filesystem::path>& executable) {
#ifdef _WIN32
  if (executable && executable->has_parent_path()) {
    std::error_code ec;
    // Any entry of that name counts, a folder too.
    (void)std::filesystem::status(executable->parent_path() / "unins000.exe", ec);
    if (!ec) return {std::string(kWindowsInstallerKey), std::nullopt};
  }
  return {std::string(kWindowsPortableKey), std::string(kWindowsInstallerKey)};
#else
  (void)executable;
  return {std::string(kLinuxPortableKey), std::nullopt};
#endif
}

std::string trusted_download_prefix(std::string_view update_base_url) {
  return fmt::format("{}/", update_base_url);
}

bool is_trusted_download_url(std::string_view url, std::string_view update_base_url) {
  const std::string prefix = trusted_download_prefix(update_base_url);
  if (!url.starts_with(prefix)) return false;
  // URL parsers drop tabs and line breaks anywhere and spaces at the end, which can join
  // ".\t." into ".."; no sound URL holds them, so none is trusted.
  if (std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
      })) {
    return false;
  }
  std::string_view rest = url.substr(prefix.size());
  rest = rest.substr(0, rest.find_first_of("?#"));
  // The path as a server may read it: "%2e" is a dot, "%2f" and "%5c" separate segments.
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string code =
        i + 2 < rest.size() && rest[i] == '%' ? ascii_lower(rest.substr(i + 1, 2)) : std::string();
    if (code == "2e" || code == "2f" || code == "5c") {
      path += code == "2e" ? '.' : '/';
      i += 2;
    } else {
      path += rest[i] == '\\' ? '/' : rest[i];
    }
  }
  std::string_view remaining = path;
  for (;;) {
    const std::size_t end = remaining.find('/');
    if (remaining.substr(0, end) == "..") return false;
    if (end == std::string_view::npos) return true;
    remaining.remove_prefix(end + 1);
  }
}

std::expected<std::optional<UpdateInfo>, std::string> evaluate_manifest(
    const ReleaseManifest& manifest, std::string_view running_version,
    const PlatformChoice& platform, std::string_view update_base_url) {
  const auto running = parse_release_version(running_version);
  const auto offered = parse_release_version(manifest.version);
  if (!running || !offered) return std::optional<UpdateInfo>{};
  if (!is_newer_release(*offered, *running)) return std::optional<UpdateInfo>{};

  std::string found_key = platform.key;
  auto asset = manifest.platforms.find(found_key);
  if (asset == manifest.platforms.end() && platform.fallback) {
    found_key = *platform.fallback;
    asset = manifest.platforms.find(found_key);
  }
  if (asset == manifest.platforms.end()) {
    return std::unexpected(fmt::format("No desktop update asset published for {}.", platform.key));
  }
  if (!is_trusted_download_url(asset->second.url, update_base_url)) {
    return std::unexpected("Update manifest points to an untrusted download URL.");
  }
  const std::string_view digest = trim_unicode_space(asset->second.sha256);
  if (digest.size() != 64) {
    return std::unexpected("Update manifest contains an invalid SHA-256 digest.");
  }
  for (char c : digest) {
    if (!is_hex_digit(c)) {
      return std::unexpected("Update manifest contains an invalid SHA-256 digest.");
    }
  }
  return UpdateInfo{manifest.version,  manifest.tag,        manifest.notes,
                    asset->second.url, ascii_lower(digest), std::move(found_key)};
}

}  // namespace korvel::desktop
