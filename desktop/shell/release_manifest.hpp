#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "proto/json_read.hpp"

namespace korvel::desktop {

inline constexpr std::string_view kManifestFileName = "desktop-latest.json";

inline constexpr std::string_view kWindowsInstallerKey = "windows-x86_64-installer";
inline constexpr std::string_view kWindowsPortableKey = "windows-x86_64-portable";
inline constexpr std::string_view kLinuxPortableKey = "linux-x86_64-portable";

// One downloadable asset of the manifest.
struct PlatformAsset {
  std::string url;
  std::string sha256;  // 64 hex digits in either case; white space around it is tolerated

  bool operator==(const PlatformAsset&) const = default;
};

// "desktop-latest.json" as the update server publishes it.
struct ReleaseManifest {
  std::string version;
  std::string tag;
  std::string notes;
  std::map<std::string, PlatformAsset> platforms;  // platform key -> asset

  bool operator==(const ReleaseManifest&) const = default;
};

// Reads a manifest body: object or array form, undeclared members skipped, a declared
// member given twice or a member of the wrong type rejects it, a platform key given twice
// keeps the later asset.
proto::ReadResult<ReleaseManifest> read_release_manifest(std::string_view text);

struct ReleaseVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  bool prerelease = false;

  bool operator==(const ReleaseVersion&) const = default;
};

// "1.4.2", "desktop-v1.4.2", "v2.0.0-beta.3" and the like; none for anything else.
std::optional<ReleaseVersion> parse_release_version(std::string_view text);

// Newer by (major, minor, patch); with equal numbers only a release after a pre-release.
bool is_newer_release(const ReleaseVersion& candidate, const ReleaseVersion& running);

// An available update, as a check found it.
struct UpdateInfo {
  std::string version;
  std::string tag;
  std::string notes;
  std::string url;
  std::string sha256;  // 64 lower-case hex digits
  std::string platform_key;

  bool operator==(const UpdateInfo&) const = default;
};

// Which asset this build takes: its key, and the key to try when that one is missing.
struct PlatformChoice {
  std::string key;
  std::optional<std::string> fallback;

  bool operator==(const PlatformChoice&) const = default;
};

// On Windows the installed build (an "unins000.exe" beside the executable) takes the
// installer, any other the portable executable with the installer as fallback; on Linux
// the portable executable.
PlatformChoice choose_platform(const std::optional<std::filesystem::path>& executable);

// The trusted download prefix: the update base URL and one "/".
std::string trusted_download_prefix(std::string_view update_base_url);

// Whether a download URL lies under the update server's base: it begins with the trusted
// download prefix, byte for byte, holds no space or ASCII control character (URL parsers
// drop tabs and line breaks, so ".\t." would read as ".."), and no segment of its path
// after the prefix is ".." (plain or percent-encoded, between "/", "\" or their encodings).
// The HTTP client resolves such segments before it sends the request, so "{base}/../x"
// would fetch from above the base.
bool is_trusted_download_url(std::string_view url, std::string_view update_base_url);

// The outcome of a manifest that was read: an update, none (the running version is
// current or a version does not parse), or an error text. Asset, URL and digest are only
// looked at for a newer release.
std::expected<std::optional<UpdateInfo>, std::string> evaluate_manifest(
    const ReleaseManifest& manifest, std::string_view running_version,
    const PlatformChoice& platform, std::string_view update_base_url);

}  // namespace korvel::desktop
