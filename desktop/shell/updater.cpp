/*
 * Fetches a release manifest and evaluates it against the running version, and downloads a chosen
 * update and starts it. The two coroutines are thin shells: each moves a blocking function to the
 * blocking pool and turns an exception into the same result type that ordinary failures use.
 * Errors travel as finished texts inside std::expected. An install goes through fixed stages: URL
 * check, streaming into a ".part" file and a digest side by side, flush, digest comparison,
 * rename, then start. A failure after the part file was opened and before the rename removes that
 * file again.
 */
#include "desktop/shell/updater.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <cstdio>
#include <system_error>

#include "desktop/shell/build_config.hpp"
#include "desktop/shell/command_line.hpp"
#include "desktop/shell/process.hpp"
#include "desktop/shell/text_util.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace korvel::desktop {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFallbackFileName = "korvel-update.bin";
constexpr std::size_t kMaxFileNameLength = 128;

// Redirects are not followed, so a 302 counts as a failure here just as a 404 or 500 does.
bool is_success(std::uint16_t status) {
  return status >= 200 && status <= 299;
}

// SHA-256 over a stream of chunks.
class Sha256 {
 public:
  Sha256() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr); }
  ~Sha256() { EVP_MD_CTX_free(ctx_); }
  // The context is owned through a raw pointer; a copy would free the same one twice.
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes) { EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()); }

  // 64 lower-case hex digits.
  std::string hex() {
    // Finalizing ends the digest, so this is called once, after the last update(). The two-digit
    // format keeps leading zeros: byte 0x0a becomes "0a", and 32 bytes give 64 characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx_, digest, &length);
    std::string out;
    for (unsigned int i = 0; i < length; ++i) out += fmt::format("{:02x}", digest[i]);
    return out;
  }

 private:
  EVP_MD_CTX* ctx_;
};

std::FILE* open_for_write(const fs::path& path) {
#ifdef _WIN32
  // Windows paths are wide strings, so the wide open call keeps names outside the ANSI code page
  // intact.
  return _wfopen(path.c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

std::string errno_text() {
  // Call this directly after the failing call, because a later library call may overwrite errno.
  return std::generic_category().message(errno);
}

// The download file, written as the body arrives.
class PartFile {
 public:
  ~PartFile() { close(); }

  std::optional<std::string> open(const fs::path& path) {
    // The "wb" mode truncates, so a part file left by an interrupted download is started afresh,
    // not appended to.
    file_ = open_for_write(path);
    if (file_ == nullptr) return errno_text();
    return std::nullopt;
  }
  bool is_open() const { return file_ != nullptr; }

  std::optional<std::string> write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return errno_text();
    return std::nullopt;
  }

  // Flushes to the disk before the file may be renamed and run.
  std::optional<std::string> finish() {
    // The order matters: fflush hands the C library's buffer to the system, and only then can the
    // sync push those bytes to the disk. The first error is the one kept. The file is closed even
    // after an error, and file_ is cleared so that close() and the destructor do not close it
    // again.
    std::optional<std::string> error;
    if (std::fflush(file_) != 0) error = errno_text();
#ifdef _WIN32
    if (!error && _commit(_fileno(file_)) != 0) error = errno_text();
#else
    if (!error && ::fsync(fileno(file_)) != 0) error = errno_text();
#endif
    if (std::fclose(file_) != 0 && !error) error = errno_text();
    file_ = nullptr;
    return error;
  }

  void close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
  }

 private:
  std::FILE* file_ = nullptr;
};

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// Names that Windows takes for a device rather than a file, whatever follows their first
// "." (NUL.exe is the null device too): the download would vanish or go to a port.
bool is_windows_device_name(std::string_view name) {
  // Without a "." find() gives npos and the whole name is the stem. "NUL.tar.gz" gives "nul" and
  // matches, "com7.exe" gives "com7" and matches, while "com10" has five characters and passes as
  // an ordinary name.
  const std::string stem = ascii_lower(name.substr(0, name.find('.')));
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
         stem[3] >= '0' && stem[3] <= '9';
}

// Steps 12a-12f: put the download in place of the running executable and start it.
UpdateInstallResult swap_portable_executable(const UpdaterConfig& config,
                                             const fs::path& download) {
  std::optional<fs::path> exe = config.executable_path ? config.executable_path() : std::nullopt;
  if (!exe) {
    return {std::unexpected("Cannot locate running exe: the running executable's path is unknown")};
  }
  // The old file cannot be deleted on Windows while this process still runs from it, but it can be
  // renamed. desktop_main deletes it at the next start.
  const fs::path old = old_exe_path(*exe);
  std::error_code ec;
  fs::remove(old, ec);
  fs::rename(*exe, old, ec);
  if (ec) {
    return {std::unexpected(
        fmt::format("Failed to stage running executable for update: {}", ec.message()))};
  }
  // copy_file without an overwrite option fails when the target exists, so it depends on the
  // rename above having vacated the path.
  fs::copy_file(download, *exe, ec);
#ifndef _WIN32
  // A download is not executable; the new file takes the previous executable's mode.
  if (!ec) {
    const fs::perms mode = fs::status(old, ec).permissions();
    if (!ec) fs::permissions(*exe, mode, fs::perm_options::replace, ec);
  }
#endif
  if (ec) {
    // Roll back: a partly copied file is removed and the previous executable gets its name back.
    // The separate error code keeps these calls from replacing the failure that is reported.
    const std::string reason = ec.message();
    std::error_code ignored;
    fs::remove(*exe, ignored);
    fs::rename(old, *exe, ignored);
    return {std::unexpected(fmt::format("Failed to install updated executable: {}", reason))};
  }
  fs::remove(download, ec);

  // The new process checks the single-instance lock at once; this one quits only on the
  // root view's next tick, so it lets go of the lock first.
  if (config.instance_lock) config.instance_lock->release();
  // When the start fails this process carries on, so it tries to take back the lock it has just
  // given up.
  if (auto started = start_detached_process(*exe, config.relaunch_arguments); !started) {
    if (config.instance_lock) config.instance_lock->reclaim();
    return {
        std::unexpected(fmt::format("Updated executable failed to relaunch: {}", started.error()))};
  }
  return {{}};
}

}  // namespace

// The relaunch arguments and the instance lock stay empty here. Unless the caller fills them, the
// new process starts without arguments and no lock is released for it.
UpdaterConfig default_updater_config() {
  UpdaterConfig config;
  config.update_base_url = std::string(update_base_url());
  config.running_version = std::string(kRunningVersion);
  config.executable_path = &current_executable_path;
  return config;
}

std::vector<std::string> relaunch_arguments(const std::optional<std::string>& data_dir_arg,
                                            bool disable_auto_update) {
  std::vector<std::string> args;
  // The flag and its value are separate entries: a directory "D:/k" with updates disabled gives
  // "--data-dir", "D:/k", "--disable-auto-update".
  if (data_dir_arg) {
    args.emplace_back("--data-dir");
    args.push_back(*data_dir_arg);
  }
  if (disable_auto_update) args.emplace_back("--disable-auto-update");
  return args;
}

std::expected<UpdateClient, std::string> build_update_client(const UpdaterConfig& config,
                                                             bool for_download) {
  UpdateClientOptions options;
  options.user_agent = fmt::format("Korvel-Desktop/{}", config.running_version);
  options.connect_timeout = config.connect_timeout;
  options.ca_file = config.ca_file;
  // One of the two limits is set, never both. A manifest is small and gets a deadline for the
  // whole request; a large download on a slow line may take as long as it needs while bytes keep
  // arriving.
  if (for_download) {
    options.stall_timeout = config.download_stall_timeout;
  } else {
    options.total_timeout = config.manifest_timeout;
  }
  auto client = UpdateClient::build(std::move(options));
  if (!client) {
    return std::unexpected(
        fmt::format("Failed to initialize update HTTP client: {}", client.error()));
  }
  return client;
}

std::string update_file_name(std::string_view url) {
  // Query and fragment go before the search for the last "/", since they may contain one:
  // "/dl/app.exe?from=/x" must give "app.exe", not "x". When "#" or "?" is absent, npos leaves the
  // text whole.
  url = url.substr(0, url.find('#'));
  url = url.substr(0, url.find('?'));
  const std::size_t slash = url.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
  // Windows drops a final "." from a name, so the file would not be found under it again.
  bool ok = !name.empty() && name.size() <= kMaxFileNameLength && !name.starts_with('.') &&
            !name.ends_with('.') && name.find("..") == std::string_view::npos &&
            !is_windows_device_name(name);
  // Percent signs, backslashes and colons fail this test, so an escaped name such as
  // "my%20app.exe" ends up as the fallback name, and no accepted name can lead out of the updates
  // folder.
  for (char c : name) ok = ok && is_name_char(c);
  return ok ? std::string(name) : std::string(kFallbackFileName);
}

UpdateCheckResult run_update_check(const UpdaterConfig& config, bool automatic) {
  // The result starts out as "no update", which is what an early return hands back unless an error
  // was stored.
  UpdateCheckResult out{std::optional<UpdateInfo>{}, automatic};
  const PlatformChoice platform =
      choose_platform(config.executable_path ? config.executable_path() : std::nullopt);

  auto client = build_update_client(config, false);
  if (!client) {
    out.result = std::unexpected(std::move(client.error()));
    return out;
  }

  std::string body;
  const std::string url = fmt::format("{}/{}", config.update_base_url, kManifestFileName);
  // Only a successful reply's body is read.
  const auto reply = client->get(
      url,
      [](std::uint16_t status) -> std::optional<std::string> {
        // The text only stops the transfer. It does not reach the user, because the status checks
        // below run before the transfer error is looked at.
        if (is_success(status)) return std::nullopt;
        return "status";
      },
      [&](std::string_view chunk) -> std::optional<std::string> {
        body.append(chunk);
        return std::nullopt;
      });

  // The order of these checks decides the message. A missing status means that the failure came
  // before the reply. A bad status must be handled before reply.error, which is also set when the
  // status callback stopped the transfer; otherwise an HTTP 500 would be reported as an invalid
  // manifest.
  if (!reply.status) {
    out.result = std::unexpected(
        fmt::format("Unable to check for updates: {}", reply.error.value_or("no reply")));
    return out;
  }
  // A server without a manifest has nothing to offer, so this is "no update" and not an error.
  if (*reply.status == 404) return out;
  if (!is_success(*reply.status)) {
    out.result = std::unexpected(fmt::format("Update check failed with HTTP {}.", *reply.status));
    return out;
  }
  if (reply.error) {
    out.result = std::unexpected(fmt::format("Invalid desktop update manifest: {}", *reply.error));
    return out;
  }
  auto manifest = read_release_manifest(body);
  if (!manifest) {
    out.result = std::unexpected(
        fmt::format("Invalid desktop update manifest: {}", manifest.error().display()));
    return out;
  }
  out.result =
      evaluate_manifest(*manifest, config.running_version, platform, config.update_base_url);
  return out;
}

UpdateInstallResult run_update_install(const UpdaterConfig& config, const UpdateInfo& info,
                                       const fs::path& updates_folder) {
  // Checked before a client, folder or file is created, so a refused URL leaves no trace on the
  // disk.
  if (!is_trusted_download_url(info.url, config.update_base_url)) {
    return {std::unexpected("Refusing update download from untrusted host.")};
  }
  auto client = build_update_client(config, true);
  if (!client) return {std::unexpected(std::move(client.error()))};

  const std::string name = update_file_name(info.url);
  const fs::path final_path = updates_folder / name;
  const fs::path part_path = updates_folder / (name + ".part");

  // The body goes straight to the ".part" file and through the digest; the file gets its
  // final name only once the digest matched.
  enum class Stop { None, Status, Folder, Write, TooLarge };
  // Records which callback stopped the transfer and why. The client's error is plain text and
  // could not tell a full disk from a size limit or a network failure.
  Stop stop = Stop::None;
  std::string stop_text;
  PartFile part;
  Sha256 sha;
  std::uint64_t received = 0;

  // Runs from the status callback, so the folder and the part file are created only after a
  // successful status. An empty body therefore still produces a file, which then goes through the
  // digest check.
  auto open_part = [&]() -> std::optional<std::string> {
    std::error_code ec;
    fs::create_directories(updates_folder, ec);
    if (ec) {
      stop = Stop::Folder;
      stop_text = ec.message();
      return stop_text;
    }
    if (auto error = part.open(part_path)) {
      stop = Stop::Write;
      stop_text = *error;
      return stop_text;
    }
    return std::nullopt;
  };

  const auto reply = client->get(
      info.url,
      [&](std::uint16_t status) -> std::optional<std::string> {
        if (!is_success(status)) {
          stop = Stop::Status;
          return "status";
        }
        return open_part();
      },
      [&](std::string_view chunk) -> std::optional<std::string> {
        // Counted before writing, so the chunk that crosses the limit never reaches the file. A
        // download of exactly the limit passes: with 1073741824 bytes allowed, the next byte stops
        // it.
        received += chunk.size();
        if (received > config.max_download_bytes) {
          stop = Stop::TooLarge;
          stop_text =
              fmt::format("the download is larger than {} bytes", config.max_download_bytes);
          return stop_text;
        }
        if (auto error = part.write(chunk)) {
          stop = Stop::Write;
          stop_text = *error;
          return stop_text;
        }
        // Hashed after the write succeeded, so the digest covers the same bytes, in the same
        // order, as were handed to the file.
        sha.update(chunk);
        return std::nullopt;
      });

  auto fail = [&](std::string text) -> UpdateInstallResult {
    // Close first: Windows refuses to delete a file that is still open this way.
    part.close();
    std::error_code ignored;
    fs::remove(part_path, ignored);
    return {std::unexpected(std::move(text))};
  };

  // The recorded reason is examined before reply.error, which a callback's stop sets as well. The
  // status and folder cases return directly because no part file has been opened by then.
  switch (stop) {
    case Stop::Status:
      return {std::unexpected(fmt::format("Update download failed with HTTP {}.", *reply.status))};
    case Stop::Folder:
      return {std::unexpected(fmt::format("Failed to prepare updates folder: {}", stop_text))};
    case Stop::Write:
      return fail(fmt::format("Failed to write update file: {}", stop_text));
    case Stop::TooLarge:
      return fail(fmt::format("Failed while reading update download: {}", stop_text));
    case Stop::None:
      break;
  }
  if (!reply.status) {
    return fail(fmt::format("Failed to download update: {}", reply.error.value_or("no reply")));
  }
  if (reply.error) {
    return fail(fmt::format("Failed while reading update download: {}", *reply.error));
  }
  // finish() works on the open file, so a missing one has to be caught first.
  if (!part.is_open()) {
    return fail(fmt::format("Failed to write update file: {}", "no file was opened"));
  }
  // The file must be closed before the rename below, which Windows would otherwise refuse. If this
  // fails, the close() inside fail does nothing more, as finish() has already cleared the pointer.
  if (auto error = part.finish()) {
    return fail(fmt::format("Failed to write update file: {}", *error));
  }

  // hex() yields lower-case digits without spaces, so the expected value is brought to the same
  // form: " AB12" compares as "ab12".
  const std::string expected = ascii_lower(trim_unicode_space(info.sha256));
  if (sha.hex() != expected) return fail("Downloaded update failed SHA-256 verification.");

  std::error_code ec;
  // Clears an earlier download of the same name. Its error is not examined, because the rename
  // overwrites ec and its outcome is what counts.
  fs::remove(final_path, ec);
  fs::rename(part_path, final_path, ec);
  if (ec) return {std::unexpected(fmt::format("Failed to finalize update file: {}", ec.message()))};

#ifdef _WIN32
  if (info.platform_key == kWindowsInstallerKey) {
    // The installer closes this program and starts it again when it is done.
    auto started = start_detached_process(
        final_path, {"/VERYSILENT", "/CLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS", "/NORESTART"});
    if (!started) {
      return {
          std::unexpected(fmt::format("Failed to launch update installer: {}", started.error()))};
    }
    // Success means that the installer was started, not that it has finished.
    return {{}};
  }
#endif
  return swap_portable_executable(config, final_path);
}

// The parameters are taken by value so that they live in the coroutine frame; the lambda refers to
// them from another thread while this task is suspended.
core::Task<void> check_for_update(UpdateCheckReport report, bool automatic, UpdaterConfig config) {
  UpdateCheckResult result{std::optional<UpdateInfo>{}, automatic};
  try {
    // The transfer blocks, so it runs on the blocking pool rather than on a worker.
    auto check = [&] { return run_update_check(config, automatic); };
    UpdateCheckResult checked = co_await core::run_blocking(std::move(check));
    result = std::move(checked);
  } catch (const std::exception& e) {
    result.result = std::unexpected(fmt::format("Unable to check for updates: {}", e.what()));
  }
  // Reported outside the try block, so an exception from the callback itself cannot lead to a
  // second report.
  if (report) report(std::move(result));
}

core::Task<void> install_update(UpdateInstallReport report, UpdateInfo info,
                                fs::path updates_folder, UpdaterConfig config) {
  // The initial success value is a placeholder: both the normal path and the catch block replace
  // it before it is reported.
  UpdateInstallResult result{{}};
  try {
    auto install = [&] { return run_update_install(config, info, updates_folder); };
    UpdateInstallResult installed = co_await core::run_blocking(std::move(install));
    result = std::move(installed);
  } catch (const std::exception& e) {
    result.result = std::unexpected(fmt::format("Failed to install update: {}", e.what()));
  }
  if (report) report(std::move(result));
}

}  // namespace korvel::desktop
