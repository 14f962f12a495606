// Arbitrary text through the release-manifest reader and the download-URL rule, the text
// also standing for a download URL itself. No input may crash or hang. A URL the rule
// trusts must stay under the update base however it is read: the URL standard's parser
// (which resolves "." and ".." segments, their percent-encoded forms and backslashes) must
// find the base's scheme, host and port, and a path inside the base's. An update that a
// manifest offers has a trusted URL and a digest of 64 lower-case hex digits.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "desktop/shell/release_manifest.hpp"
#include "proto/whatwg_url.hpp"

namespace {

using namespace korvel::desktop;

constexpr std::string_view kBase = "https://updates.example.invalid/vessamy";

void check_url(std::string_view url) {
  if (!is_trusted_download_url(url, kBase)) return;
  if (!url.starts_with(trusted_download_prefix(kBase))) std::abort();
  static const auto base = korvel::proto::parse_web_url(kBase);
  if (!base) std::abort();
  auto parsed = korvel::proto::parse_web_url(url);
  if (!parsed) return;  // nothing is fetched from what no parser takes
  if (parsed->scheme != base->scheme || parsed->host != base->host || parsed->port != base->port ||
      !parsed->username.empty() || !parsed->password.empty() ||
      !parsed->path.starts_with(base->path + "/")) {
    std::abort();
  }
}

bool is_lower_hex(std::string_view digest) {
  if (digest.size() != 64) return false;
  for (const char c : digest) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_url(text);
  check_url(std::string(kBase) + "/" + std::string(text));

  auto manifest = read_release_manifest(text);
  if (!manifest) {
    if (manifest.error().message.empty()) std::abort();
    return 0;
  }
  for (const auto& [key, asset] : manifest->platforms) check_url(asset.url);
  const PlatformChoice choices[] = {
      {std::string(kLinuxPortableKey), std::nullopt},
      {std::string(kWindowsPortableKey), std::string(kWindowsInstallerKey)},
  };
  for (const auto& choice : choices) {
    auto outcome = evaluate_manifest(*manifest, "0.0.1-dev", choice, kBase);
    if (!outcome) {
      if (outcome.error().empty()) std::abort();
      continue;
    }
    if (!*outcome) continue;
    const UpdateInfo& update = **outcome;
    if (!is_trusted_download_url(update.url, kBase) || !is_lower_hex(update.sha256) ||
        update.version != manifest->version ||
        (update.platform_key != choice.key && update.platform_key != choice.fallback)) {
      std::abort();
    }
  }
  return 0;
}
