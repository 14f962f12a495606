#include "desktop/shell/updater.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <future>
#include <thread>

#include "desktop/shell/command_line.hpp"
#include "desktop/shell/tests/temp_dir.hpp"
#include "testing/test_server.hpp"

namespace korvel::desktop {
namespace {

namespace fs = std::filesystem;
using korvel::testing::CannedResponse;
using korvel::testing::Headers;
using korvel::testing::TempFile;
using korvel::testing::TestCa;
using korvel::testing::TestServer;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string out;
  for (unsigned int i = 0; i < length; ++i) out += fmt::format("{:02x}", digest[i]);
  return out;
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterConfig config() {
    UpdaterConfig c;
    c.update_base_url = server_.base_url() + "/vessamy";
    c.running_version = "1.0.0";
    c.executable_path = [this] { return executable_; };
    c.ca_file = trust_.path().string();
    c.manifest_timeout = std::chrono::seconds(10);
    c.download_stall_timeout = std::chrono::seconds(10);
    c.connect_timeout = std::chrono::seconds(5);
    return c;
  }

  // Answers GET requests for `path` (without its query).
  void respond(std::string path, unsigned status, std::string body, Headers headers = {},
               std::chrono::milliseconds delay = {}) {
    CannedResponse response;
    response.status = status;
    response.headers = std::move(headers);
    response.body = std::move(body);
    response.delay = delay;
    server_.route("GET", path.substr(0, path.find('?')), std::move(response));
  }

  std::string manifest(std::string_view version, std::string_view url, std::string_view digest) {
    return fmt::format(
        R"({{"version": "{}", "tag": "desktop-v{}", "notes": "n", "platforms": {{
            "linux-x86_64-portable": {{"url": "{}", "sha256": "{}"}}}}}})",
        version, version, url, digest);
  }

  std::string asset_url(std::string_view name) {
    return fmt::format("{}/vessamy/{}", server_.base_url(), name);
  }

  UpdateInfo info_for(std::string url, std::string digest) {
    return {"2.0.0",        "desktop-v2.0.0",  "n",
            std::move(url), std::move(digest), "linux-x86_64-portable"};
  }

  TestCa ca_;
  TestServer server_{ca_.issue_localhost()};
  TempFile trust_{ca_.certificate_pem()};
  TempDir dir_;
  std::optional<fs::path> executable_ = dir_ / "app" / "vessamy";
};

// --- check ----------------------------------------------------------------------------

struct CheckCase {
  std::string_view name;
  std::uint16_t status;
  std::string_view version;  // manifest version, or the whole body when `raw`
  bool raw = false;
  std::string_view url_suffix = "/vessamy/Vessamy-2.0.0";
  std::string_view digest = "good";
  // Expected: an update of that version (""), no update ("-"), or the error text.
  std::string_view expected;
};

const CheckCase kCheckCases[] = {
    {"newer", 200, "2.0.0", false, "/vessamy/Vessamy-2.0.0", "good", ""},
    {"same", 200, "1.0.0", false, "/vessamy/Vessamy-2.0.0", "good", "-"},
    {"same with prefix, broken asset", 200, "desktop-v1.0.0", false, "http://evil/x", "bad", "-"},
    {"pre-release of a later patch", 200, "1.0.1-rc1", false, "/vessamy/Vessamy-2.0.0", "good", ""},
    {"pre-release of the same version", 200, "1.0.0-rc1", false, "/vessamy/Vessamy-2.0.0", "good",
     "-"},
    {"unparsable version", 200, "1.1", false, "/vessamy/Vessamy-2.0.0", "good", "-"},
    {"no manifest", 404, "", true, "", "", "-"},
    {"server error", 500, "oops", true, "", "", "Update check failed with HTTP 500."},
    {"forbidden", 403, "", true, "", "", "Update check failed with HTTP 403."},
    {"untrusted url", 200, "2.0.0", false, "/vessamyx/Vessamy-2.0.0", "good",
     "Update manifest points to an untrusted download URL."},
    {"bad digest", 200, "2.0.0", false, "/vessamy/Vessamy-2.0.0", "abc",
     "Update manifest contains an invalid SHA-256 digest."},
};

class UpdateCheckTest : public UpdaterTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(UpdateCheckTest, ReportsOutcome) {
  const CheckCase& c = kCheckCases[GetParam()];
  SCOPED_TRACE(c.name);
  const std::string digest = std::string(64, 'a');
  std::string url = std::string(c.url_suffix);
  if (url.starts_with("/")) url = server_.base_url() + url;
  const std::string body =
      c.raw ? std::string(c.version)
            : manifest(c.version, url, c.digest == "good" ? upper(digest) + "\\n" : c.digest);
  respond("/vessamy/desktop-latest.json", c.status, body);

  const UpdateCheckResult result = run_update_check(config(), true);
  EXPECT_TRUE(result.automatic);
  if (c.expected == "-") {
    ASSERT_TRUE(result.result.has_value()) << result.result.error();
    EXPECT_FALSE(result.result->has_value());
  } else if (c.expected.empty()) {
    ASSERT_TRUE(result.result.has_value()) << result.result.error();
    ASSERT_TRUE(result.result->has_value());
    EXPECT_EQ(**result.result,
              (UpdateInfo{std::string(c.version), fmt::format("desktop-v{}", c.version), "n", url,
                          digest, "linux-x86_64-portable"}));
  } else {
    ASSERT_FALSE(result.result.has_value());
    EXPECT_EQ(result.result.error(), c.expected);
  }

  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/vessamy/desktop-latest.json");
  EXPECT_EQ(requests[0].header("User-Agent"), "Korvel-Desktop/1.0.0");
  EXPECT_EQ(requests[0].body, "");
}

INSTANTIATE_TEST_SUITE_P(Table, UpdateCheckTest,
                         ::testing::Range<std::size_t>(0, std::size(kCheckCases)));

TEST_F(UpdaterTest, CheckRejectsAMalformedManifest) {
  respond("/vessamy/desktop-latest.json", 200, R"({"version": "2.0.0", "tag": null})");
  const UpdateCheckResult result = run_update_check(config(), false);
  EXPECT_FALSE(result.automatic);
  ASSERT_FALSE(result.result.has_value());
  EXPECT_TRUE(result.result.error().starts_with("Invalid desktop update manifest: "))
      << result.result.error();

  respond("/vessamy/desktop-latest.json", 200, "");
  const UpdateCheckResult empty = run_update_check(config(), false);
  ASSERT_FALSE(empty.result.has_value());
  EXPECT_TRUE(empty.result.error().starts_with("Invalid desktop update manifest: "));
}

TEST_F(UpdaterTest, CheckDoesNotFollowRedirects) {
  respond("/vessamy/desktop-latest.json", 302, "",
          {{"Location", server_.base_url() + "/vessamy/other.json"}});
  respond("/vessamy/other.json", 200, manifest("2.0.0", asset_url("x"), std::string(64, 'a')));
  const UpdateCheckResult result = run_update_check(config(), false);
  ASSERT_FALSE(result.result.has_value());
  EXPECT_EQ(result.result.error(), "Update check failed with HTTP 302.");
  EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(UpdaterTest, CheckTransportFailuresAreReported) {
  // Without the test server's certificate authority the TLS handshake fails.
  UpdaterConfig untrusting = config();
  untrusting.ca_file.reset();
  const UpdateCheckResult tls = run_update_check(untrusting, false);
  ASSERT_FALSE(tls.result.has_value());
  EXPECT_TRUE(tls.result.error().starts_with("Unable to check for updates: "))
      << tls.result.error();

  UpdaterConfig nowhere = config();
  nowhere.update_base_url = "https://127.0.0.1:1/vessamy";
  const UpdateCheckResult refused = run_update_check(nowhere, false);
  ASSERT_FALSE(refused.result.has_value());
  EXPECT_TRUE(refused.result.error().starts_with("Unable to check for updates: "))
      << refused.result.error();
}

TEST_F(UpdaterTest, CheckGivesUpAfterItsTotalTimeout) {
  respond("/vessamy/desktop-latest.json", 200,
          manifest("2.0.0", asset_url("x"), std::string(64, 'a')), {},
          std::chrono::milliseconds(3000));
  UpdaterConfig cfg = config();
  cfg.manifest_timeout = std::chrono::milliseconds(500);
  const UpdateCheckResult result = run_update_check(cfg, false);
  ASSERT_FALSE(result.result.has_value());
  EXPECT_TRUE(result.result.error().starts_with("Unable to check for updates: "))
      << result.result.error();
}

TEST_F(UpdaterTest, CheckTaskReportsOnceOnTheRuntime) {
  respond("/vessamy/desktop-latest.json", 200,
          manifest("3.1.4", asset_url("v"), std::string(64, 'b')));
  core::Runtime runtime;
  std::promise<UpdateCheckResult> reported;
  std::atomic<int> reports = 0;
  runtime.spawn(check_for_update(
      [&](UpdateCheckResult r) {
        if (reports++ == 0) reported.set_value(std::move(r));
      },
      true, config()));
  auto future = reported.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const UpdateCheckResult result = future.get();
  EXPECT_TRUE(result.automatic);
  ASSERT_TRUE(result.result.has_value() && result.result->has_value());
  EXPECT_EQ((*result.result)->version, "3.1.4");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(reports.load(), 1);
}

// --- install --------------------------------------------------------------------------

constexpr std::string_view kOldProgram = "#!/bin/sh\necho old\n";
// The new program records that it ran and with which arguments.
constexpr std::string_view kNewProgram =
    "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/relaunched.tmp\"\n"
    "mv \"$(dirname \"$0\")/relaunched.tmp\" \"$(dirname \"$0\")/relaunched.txt\"\n";

bool wait_for_file(const fs::path& path) {
  for (int i = 0; i < 200; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class UpdateInstallTest : public UpdaterTest {
 protected:
  void SetUp() override {
    fs::create_directories(executable_.value().parent_path());
    write_text(*executable_, kOldProgram);
    fs::permissions(*executable_,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }
  fs::path updates() const { return dir_ / "data" / "updates"; }
};

TEST_F(UpdateInstallTest, PortableSwapReplacesTheExecutableAndRelaunchesIt) {
  respond("/vessamy/v2/Vessamy-2.0.0?sig=1", 200, std::string(kNewProgram));
  write_text(old_exe_path(*executable_), "left from an earlier swap");
  fs::create_directories(updates());
  write_text(updates() / "Vessamy-2.0.0", "an earlier download");

  std::atomic<bool> released = false;
  UpdaterConfig c = config();
  c.relaunch_arguments = relaunch_arguments("/my data", true);
  c.instance_lock = std::make_shared<InstanceLock>([&] { released = true; });

  const auto result = run_update_install(
      c, info_for(asset_url("v2/Vessamy-2.0.0?sig=1"), " " + upper(sha256_hex(kNewProgram)) + "\n"),
      updates());
  ASSERT_TRUE(result.result.has_value()) << result.result.error();
  EXPECT_TRUE(released.load());
  EXPECT_EQ(read_text(*executable_), kNewProgram);
  EXPECT_EQ(read_text(old_exe_path(*executable_)), kOldProgram);
  EXPECT_EQ(fs::status(*executable_).permissions(),
            fs::status(old_exe_path(*executable_)).permissions());
  // The verified download was copied into place and removed; nothing is left behind.
  EXPECT_TRUE(fs::is_empty(updates()));
  ASSERT_TRUE(wait_for_file(executable_->parent_path() / "relaunched.txt"));
  EXPECT_EQ(read_text(executable_->parent_path() / "relaunched.txt"),
            "--data-dir|/my data|--disable-auto-update|");
}

struct InstallFailureCase {
  std::string_view name;
  std::uint16_t status;
  std::string_view body;
  std::string_view digest;  // "good" for the body's digest
  std::string_view expected;
  bool folder_created;
};

const InstallFailureCase kInstallFailures[] = {
    {"not found", 404, "missing", "good", "Update download failed with HTTP 404.", false},
    {"server error", 503, "", "good", "Update download failed with HTTP 503.", false},
    {"digest mismatch", 200, "tampered",
     std::string_view("0000000000000000000000000000000000000000000000000000000000000000"),
     "Downloaded update failed SHA-256 verification.", true},
    {"short digest", 200, "x", "abc", "Downloaded update failed SHA-256 verification.", true},
};

class InstallFailureTest : public UpdateInstallTest,
                           public ::testing::WithParamInterface<std::size_t> {};

TEST_P(InstallFailureTest, LeavesNothingUnverifiedBehind) {
  const InstallFailureCase& c = kInstallFailures[GetParam()];
  SCOPED_TRACE(c.name);
  respond("/vessamy/Vessamy-2.0.0", c.status, std::string(c.body));
  std::atomic<bool> released = false;
  UpdaterConfig cfg = config();
  cfg.instance_lock = std::make_shared<InstanceLock>([&] { released = true; });
  const std::string digest = c.digest == "good" ? sha256_hex(c.body) : std::string(c.digest);

  const auto result =
      run_update_install(cfg, info_for(asset_url("Vessamy-2.0.0"), digest), updates());
  ASSERT_FALSE(result.result.has_value());
  EXPECT_EQ(result.result.error(), c.expected);
  EXPECT_EQ(fs::exists(updates()), c.folder_created);
  if (fs::exists(updates())) {
    EXPECT_TRUE(fs::is_empty(updates()));
  }
  EXPECT_EQ(read_text(*executable_), kOldProgram);
  EXPECT_FALSE(fs::exists(old_exe_path(*executable_)));
  EXPECT_FALSE(released.load());
}

INSTANTIATE_TEST_SUITE_P(Table, InstallFailureTest,
                         ::testing::Range<std::size_t>(0, std::size(kInstallFailures)));

TEST_F(UpdateInstallTest, RefusesUntrustedUrlsWithoutFetching) {
  // The second would be sent as "/other/a", outside the base.
  for (const std::string& url :
       {server_.base_url() + "/vessamyx/a", server_.base_url() + "/vessamy/../other/a"}) {
    SCOPED_TRACE(url);
    respond("/other/a", 200, "a");
    const auto result = run_update_install(config(), info_for(url, sha256_hex("a")), updates());
    ASSERT_FALSE(result.result.has_value());
    EXPECT_EQ(result.result.error(), "Refusing update download from untrusted host.");
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_FALSE(fs::exists(updates()));
  }
}

TEST_F(UpdateInstallTest, DoesNotFollowRedirects) {
  const std::string payload(kNewProgram);
  respond("/vessamy/a", 302, "", {{"Location", asset_url("b")}});
  respond("/vessamy/b", 200, payload);
  const auto result =
      run_update_install(config(), info_for(asset_url("a"), sha256_hex(payload)), updates());
  ASSERT_FALSE(result.result.has_value());
  EXPECT_EQ(result.result.error(), "Update download failed with HTTP 302.");
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(read_text(*executable_), kOldProgram);
}

TEST_F(UpdateInstallTest, StopsAtTheSizeCap) {
  const std::string payload(4096, 'z');
  respond("/vessamy/big", 200, payload);
  UpdaterConfig cfg = config();
  cfg.max_download_bytes = 1000;
  const auto result =
      run_update_install(cfg, info_for(asset_url("big"), sha256_hex(payload)), updates());
  ASSERT_FALSE(result.result.has_value());
  EXPECT_EQ(result.result.error(),
            "Failed while reading update download: the download is larger than 1000 bytes");
  EXPECT_TRUE(fs::is_empty(updates()));
}

TEST_F(UpdateInstallTest, StalledDownloadFails) {
  const std::string payload(kNewProgram);
  respond("/vessamy/slow", 200, payload, {}, std::chrono::milliseconds(4000));
  UpdaterConfig cfg = config();
  cfg.download_stall_timeout = std::chrono::milliseconds(1000);
  const auto result =
      run_update_install(cfg, info_for(asset_url("slow"), sha256_hex(payload)), updates());
  ASSERT_FALSE(result.result.has_value());
  EXPECT_EQ(result.result.error(), "Failed to download update: no data received for 1000 ms");
  EXPECT_FALSE(fs::exists(updates()));
  EXPECT_EQ(read_text(*executable_), kOldProgram);
}

TEST_F(UpdateInstallTest, SwapFailuresKeepTheRunningExecutable) {
  const std::string payload(kNewProgram);
  respond("/vessamy/new", 200, payload);
  std::atomic<bool> released = false;
  UpdaterConfig cfg = config();
  cfg.instance_lock = std::make_shared<InstanceLock>([&] { released = true; });

  executable_ = std::nullopt;
  auto unknown =
      run_update_install(cfg, info_for(asset_url("new"), sha256_hex(payload)), updates());
  ASSERT_FALSE(unknown.result.has_value());
  EXPECT_TRUE(unknown.result.error().starts_with("Cannot locate running exe: "));
  // The verified download stays for the next attempt.
  EXPECT_EQ(read_text(updates() / "new"), payload);

  executable_ = dir_ / "app" / "missing";
  auto staged = run_update_install(cfg, info_for(asset_url("new"), sha256_hex(payload)), updates());
  ASSERT_FALSE(staged.result.has_value());
  EXPECT_TRUE(staged.result.error().starts_with("Failed to stage running executable for update: "))
      << staged.result.error();
  EXPECT_FALSE(released.load());
}

TEST_F(UpdateInstallTest, RelaunchFailureLeavesTheNewExecutableInPlace) {
  // Not a program the system can start.
  const std::string payload = "not an executable format";
  respond("/vessamy/new", 200, payload);
  UpdaterConfig cfg = config();
  int released = 0;
  int reclaimed = 0;
  cfg.instance_lock = std::make_shared<InstanceLock>([&] { ++released; },
                                                     [&]() -> std::move_only_function<void()> {
                                                       ++reclaimed;
                                                       return [] {};
                                                     });
  const auto result =
      run_update_install(cfg, info_for(asset_url("new"), sha256_hex(payload)), updates());
  ASSERT_FALSE(result.result.has_value());
  EXPECT_TRUE(result.result.error().starts_with("Updated executable failed to relaunch: "))
      << result.result.error();
  EXPECT_EQ(read_text(*executable_), payload);
  EXPECT_EQ(read_text(old_exe_path(*executable_)), kOldProgram);
  // Nothing took over, so this program keeps its data directory to itself.
  EXPECT_EQ(released, 1);
  EXPECT_EQ(reclaimed, 1);
  EXPECT_TRUE(cfg.instance_lock->held());
}

TEST_F(UpdateInstallTest, InstallTaskReportsOnceOnTheRuntime) {
  core::Runtime runtime;
  std::promise<UpdateInstallResult> reported;
  runtime.spawn(install_update([&](UpdateInstallResult r) { reported.set_value(std::move(r)); },
                               info_for("https://elsewhere.test/x", sha256_hex("x")), updates(),
                               config()));
  auto future = reported.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const UpdateInstallResult result = future.get();
  ASSERT_FALSE(result.result.has_value());
  EXPECT_EQ(result.result.error(), "Refusing update download from untrusted host.");
}

}  // namespace
}  // namespace korvel::desktop
