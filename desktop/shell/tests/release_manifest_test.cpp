/*
 * Covers the path from update manifest text to a decision: read_release_manifest turns JSON into a
 * ReleaseManifest, parse_release_version reads version text, and evaluate_manifest weighs a
 * manifest against the running version, the platform and the base URL. Each stage has its own
 * table, run row by row through an index. Reading checks structure only; URLs and digests are
 * judged later, and just when the manifest is newer. The tables rely on constants defined above
 * them, since namespace-scope objects in one source file are initialised in order of definition.
 */
#include "desktop/shell/release_manifest.hpp"

#include <gtest/gtest.h>

namespace korvel::desktop {
namespace {

struct ManifestCase {
  std::string_view text;
  std::optional<ReleaseManifest> expected;  // none: rejected
};

// The digests AB and cd are far too short for SHA-256, and AB keeps its capitals: reading copies
// them as they stand and leaves the checks to evaluate_manifest.
const ReleaseManifest kFull{"1.2.0",
                            "desktop-v1.2.0",
                            "Fixes",
                            {{"windows-x86_64-portable", {"https://u/a.exe", "AB"}},
                             {"linux-x86_64-portable", {"https://u/b", "cd"}}}};

// Only version is required; a missing tag, notes or platforms becomes empty, but null or a wrong
// type is rejected. Unknown keys are skipped, also inside a platform entry. A repeated field is an
// error, while a repeated platform key keeps its last entry, here b over a. A list may stand for
// an object and is filled in field order: ["3", "t"] gives version 3 and tag t, [] lacks the
// version, and a fifth element is one too many. A platform entry needs both url and sha256.
const ManifestCase kManifestCases[] = {
    {R"({"version": "1.2.0", "tag": "desktop-v1.2.0", "notes": "Fixes", "platforms": {
        "windows-x86_64-portable": {"url": "https://u/a.exe", "sha256": "AB"},
        "linux-x86_64-portable": {"url": "https://u/b", "sha256": "cd", "size": 5}}})",
     kFull},
    {R"({"version": "2"})", ReleaseManifest{"2", "", "", {}}},
    {R"({"version": "2", "extra": {"deep": [1, [2, {"x": null}]]}})",
     ReleaseManifest{"2", "", "", {}}},
    {R"({"tag": "t"})", std::nullopt},
    {R"({"version": null})", std::nullopt},
    {R"({"version": "2", "tag": null})", std::nullopt},
    {R"({"version": "2", "notes": 1})", std::nullopt},
    {R"({"version": "2", "platforms": null})", std::nullopt},
    {R"({"version": "2", "platforms": []})", std::nullopt},
    {R"({"version": "1", "version": "2"})", std::nullopt},
    {R"({"version": "2", "platforms": {"k": {"url": "a", "sha256": "1"},
                                       "k": {"url": "b", "sha256": "2"}}})",
     ReleaseManifest{"2", "", "", {{"k", {"b", "2"}}}}},
    {R"({"version": "2", "platforms": {"k": {"url": "a"}}})", std::nullopt},
    {R"({"version": "2", "platforms": {"k": {"url": "a", "url": "b", "sha256": "1"}}})",
     std::nullopt},
    {R"({"version": "2", "platforms": {"k": ["a", "1"]}})",
     ReleaseManifest{"2", "", "", {{"k", {"a", "1"}}}}},
    {R"({"version": "2", "platforms": {"k": ["a"]}})", std::nullopt},
    {R"(["3", "t"])", ReleaseManifest{"3", "t", "", {}}},
    {R"(["3", "t", "n", {"k": ["a", "1"]}])", ReleaseManifest{"3", "t", "n", {{"k", {"a", "1"}}}}},
    {R"([])", std::nullopt},
    {R"(["3", "t", "n", {}, 5])", std::nullopt},
    {R"({"version": "2"} x)", std::nullopt},
    {"", std::nullopt},
    {R"("2")", std::nullopt},
};

class ManifestReadTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ManifestReadTest, ReadsStrictly) {
  const ManifestCase& c = kManifestCases[GetParam()];
  auto read = read_release_manifest(c.text);
  if (c.expected) {
    // ASSERT leaves the test here on a rejection, so the next line never dereferences an empty
    // result.
    ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error().display();
    EXPECT_EQ(*read, *c.expected);
  } else {
    EXPECT_FALSE(read.has_value()) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ManifestReadTest,
                         ::testing::Range<std::size_t>(0, std::size(kManifestCases)));

struct VersionCase {
  std::string_view text;
  std::optional<ReleaseVersion> expected;
};

const VersionCase kVersionCases[] = {
    {"1.4.2", ReleaseVersion{1, 4, 2, false}},
    {"desktop-v1.4.2", ReleaseVersion{1, 4, 2, false}},
    {"desktop-vdesktop-v1.4.2", ReleaseVersion{1, 4, 2, false}},
    {"desktop-vv1.4.2", ReleaseVersion{1, 4, 2, false}},
    {"v2.0.0-beta.3", ReleaseVersion{2, 0, 0, true}},
    {"1.0.1-rc1", ReleaseVersion{1, 0, 1, true}},
    {"1.4.2.7", ReleaseVersion{1, 4, 2, false}},
    {" 1.0.1 ", ReleaseVersion{1, 0, 1, false}},
    {"+1.+2.+3", ReleaseVersion{1, 2, 3, false}},
    {"18446744073709551615.0.0", ReleaseVersion{18446744073709551615ULL, 0, 0, false}},
    {"1.2.3-", ReleaseVersion{1, 2, 3, true}},
    {"1.4", std::nullopt},
    {"V1.0.0", std::nullopt},
    {"1.0.0+build5", std::nullopt},
    {"x1.2.0", std::nullopt},
    {"vdesktop-v1.2.0", std::nullopt},
    {"1..2", std::nullopt},
    {"1.+.2", std::nullopt},
    {"1.2.x", std::nullopt},
    {"18446744073709551616.0.0", std::nullopt},
    {"", std::nullopt},
    {"-1.0.0", std::nullopt},
};

class VersionTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(VersionTest, Parses) {
  const VersionCase& c = kVersionCases[GetParam()];
  EXPECT_EQ(parse_release_version(c.text), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, VersionTest,
                         ::testing::Range<std::size_t>(0, std::size(kVersionCases)));

// No slash at the end: an asset URL must go on with one, which keeps out /appx and /app.evil.
constexpr std::string_view kBase = "https://updates.test/app";
constexpr std::string_view kDigest =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// The first key is the asset looked up first, the second the one taken when the first is missing,
// if there is a second.
const PlatformChoice kPortable{"windows-x86_64-portable", "windows-x86_64-installer"};
const PlatformChoice kInstaller{"windows-x86_64-installer", std::nullopt};
const PlatformChoice kLinux{"linux-x86_64-portable", std::nullopt};

// Tag and notes are fixed here and repeated in info(), so each offered update also shows that both
// pass through unchanged.
ReleaseManifest manifest(std::string version, std::map<std::string, PlatformAsset> platforms) {
  return ReleaseManifest{std::move(version), "tag", "notes", std::move(platforms)};
}

PlatformAsset asset(std::string url, std::string digest = std::string(kDigest)) {
  return {std::move(url), std::move(digest)};
}

using Outcome = std::expected<std::optional<UpdateInfo>, std::string>;

// The digest is always kDigest in lower case, also for the row that publishes it in capitals with
// white space around it.
UpdateInfo info(std::string version, std::string url, std::string key) {
  return {std::move(version), "tag", "notes", std::move(url), std::string(kDigest), std::move(key)};
}

struct EvaluateCase {
  std::string_view running;
  ReleaseManifest manifest;
  PlatformChoice platform;
  // Three results are possible: an UpdateInfo to offer, an empty optional when there is nothing
  // newer, or the message for a manifest that is newer but unusable. The empty optional is a
  // success, not an error.
  Outcome expected;
};

// Used by Linux rows too: the .exe ending plays no part in the decision.
const std::string kUrl = "https://updates.test/app/v/Vessamy.exe";

const EvaluateCase kEvaluateCases[] = {
    // Not newer: no update, however broken the assets are.
    {"1.0.0", manifest("1.0.0", {}), kLinux, std::optional<UpdateInfo>{}},
    {"1.0.0", manifest("desktop-v1.0.0", {{"linux-x86_64-portable", asset("http://evil/")}}),
     kLinux, std::optional<UpdateInfo>{}},
    {"1.0.0", manifest("0.9.9", {}), kLinux, std::optional<UpdateInfo>{}},
    {"1.0.0", manifest("1.1", {}), kLinux, std::optional<UpdateInfo>{}},
    {"1.0.0", manifest("1.0.1-rc1", {{"linux-x86_64-portable", asset(kUrl)}}), kLinux,
     info("1.0.1-rc1", kUrl, "linux-x86_64-portable")},
    {"1.0.0-beta", manifest("1.0.0", {{"linux-x86_64-portable", asset(kUrl)}}), kLinux,
     info("1.0.0", kUrl, "linux-x86_64-portable")},
    {"1.0.0-beta", manifest("1.0.0-rc", {{"linux-x86_64-portable", asset(kUrl)}}), kLinux,
     std::optional<UpdateInfo>{}},
    {"1.0.0", manifest("2.0.0", {{"windows-x86_64-portable", asset(kUrl)}}), kPortable,
     info("2.0.0", kUrl, "windows-x86_64-portable")},
    // The portable build falls back to the installer; the installer has no fallback.
    {"1.0.0", manifest("2.0.0", {{"windows-x86_64-installer", asset(kUrl)}}), kPortable,
     info("2.0.0", kUrl, "windows-x86_64-installer")},
    {"1.0.0", manifest("2.0.0", {{"windows-x86_64-portable", asset(kUrl)}}), kInstaller,
     std::unexpected("No desktop update asset published for windows-x86_64-installer.")},
    {"1.0.0", manifest("2.0.0", {}), kPortable,
     std::unexpected("No desktop update asset published for windows-x86_64-portable.")},
    {"1.0.0", manifest("2.0.0", {{"windows-x86_64-installer", asset(kUrl)}}), kLinux,
     std::unexpected("No desktop update asset published for linux-x86_64-portable.")},
    {"1.0.0", manifest("2.0.0", {{"linux-x86_64-portable", asset("https://updates.test/appx/a")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    {"1.0.0",
     manifest("2.0.0", {{"linux-x86_64-portable", asset("https://updates.test/app.evil/a")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    {"1.0.0", manifest("2.0.0", {{"linux-x86_64-portable", asset("http://updates.test/app/a")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    {"1.0.0", manifest("2.0.0", {{"linux-x86_64-portable", asset("https://UPDATES.test/app/a")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    {"1.0.0", manifest("2.0.0", {{"linux-x86_64-portable", asset(" https://updates.test/app/a")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    {"1.0.0", manifest("2.0.0", {{"linux-x86_64-portable", asset("https://updates.test/app")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    // ".." segments are resolved before the request is sent and would leave the base.
    {"1.0.0",
     manifest("2.0.0", {{"linux-x86_64-portable", asset("https://updates.test/app/../evil/a")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    {"1.0.0",
     manifest("2.0.0", {{"linux-x86_64-portable", asset("https://updates.test/app/v/.%2E/../a")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    {"1.0.0",
     manifest("2.0.0", {{"linux-x86_64-portable", asset("https://updates.test/app/v\\..\\a")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    {"1.0.0",
     manifest("2.0.0", {{"linux-x86_64-portable", asset("https://updates.test/app/%2e%2e")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    {"1.0.0",
     manifest("2.0.0", {{"linux-x86_64-portable", asset("https://updates.test/app/v%2F..%5Ca")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    // URL parsers drop tabs and line breaks, and spaces at the end: ".\t." reads as "..".
    {"1.0.0",
     manifest("2.0.0", {{"linux-x86_64-portable", asset("https://updates.test/app/.\t./a")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    {"1.0.0",
     manifest("2.0.0", {{"linux-x86_64-portable", asset("https://updates.test/app/%2e\n%2e/a")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    {"1.0.0", manifest("2.0.0", {{"linux-x86_64-portable", asset("https://updates.test/app/.. ")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    {"1.0.0",
     manifest("2.0.0", {{"linux-x86_64-portable", asset("https://updates.test/app/v/a b\x7f")}}),
     kLinux, std::unexpected("Update manifest points to an untrusted download URL.")},
    // Dots that are not a ".." segment, and ".." in the query, stay under the base.
    {"1.0.0",
     manifest("2.0.0",
              {{"linux-x86_64-portable", asset("https://updates.test/app/./v..1/...?p=../..")}}),
     kLinux, info("2.0.0", "https://updates.test/app/./v..1/...?p=../..", "linux-x86_64-portable")},
    // Digest: trimmed and lowered; exactly 64 hex digits.
    {"1.0.0",
     manifest("2.0.0", {{"linux-x86_64-portable",
                         asset(kUrl,
                               " 0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789"
                               "ABCDEF\n")}}),
     kLinux, info("2.0.0", kUrl, "linux-x86_64-portable")},
    {"1.0.0", manifest("2.0.0", {{"linux-x86_64-portable", asset(kUrl, std::string(63, 'a'))}}),
     kLinux, std::unexpected("Update manifest contains an invalid SHA-256 digest.")},
    {"1.0.0", manifest("2.0.0", {{"linux-x86_64-portable", asset(kUrl, std::string(65, 'a'))}}),
     kLinux, std::unexpected("Update manifest contains an invalid SHA-256 digest.")},
    {"1.0.0",
     manifest("2.0.0", {{"linux-x86_64-portable", asset(kUrl, std::string(63, 'a') + "g")}}),
     kLinux, std::unexpected("Update manifest contains an invalid SHA-256 digest.")},
};

class EvaluateTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EvaluateTest, DecidesOutcome) {
  const EvaluateCase& c = kEvaluateCases[GetParam()];
  // When no asset fits, the message names the preferred key: kPortable with an empty map reports
  // windows-x86_64-portable, not the installer it may fall back to.
  EXPECT_EQ(evaluate_manifest(c.manifest, c.running, c.platform, kBase), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, EvaluateTest,
                         ::testing::Range<std::size_t>(0, std::size(kEvaluateCases)));

#ifndef _WIN32
// An unknown executable path gives the same choice as a known one, and neither names a fallback.
TEST(Platform, LinuxTakesThePortableExecutable) {
  EXPECT_EQ(choose_platform(std::filesystem::path("/opt/vessamy/vessamy")),
            (PlatformChoice{"linux-x86_64-portable", std::nullopt}));
  EXPECT_EQ(choose_platform(std::nullopt), (PlatformChoice{"linux-x86_64-portable", std::nullopt}));
}
#endif

}  // namespace
}  // namespace korvel::desktop
