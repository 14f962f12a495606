#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/runtime.hpp"
#include "desktop/shell/instance.hpp"
#include "desktop/shell/release_manifest.hpp"
#include "desktop/shell/update_client.hpp"

namespace korvel::desktop {

// What a check reports: an update, no update, or an error text; and who started it.
struct UpdateCheckResult {
  std::expected<std::optional<UpdateInfo>, std::string> result;
  bool automatic = false;
};

// What an install reports: success (the program then quits), or the failure text.
struct UpdateInstallResult {
  std::expected<void, std::string> result;
};

struct UpdaterConfig {
  std::string update_base_url;  // absolute HTTPS, no trailing "/"
  std::string running_version;
  // The running executable (the portable swap replaces it; the platform key looks beside it).
  std::function<std::optional<std::filesystem::path>()> executable_path;
  // Given to the relaunched executable, so that it opens the same data directory.
  std::vector<std::string> relaunch_arguments;
  // Released right before the relaunched executable starts (see InstanceLock).
  std::shared_ptr<InstanceLock> instance_lock;
  // A certificate authority file used in place of the system's (tests).
  std::optional<std::string> ca_file;

  std::chrono::milliseconds manifest_timeout{60000};
  // The download: no total limit, but a stall limit and a size cap.
  std::chrono::milliseconds download_stall_timeout{30000};
  std::uint64_t max_download_bytes = std::uint64_t{1} << 30;
  std::chrono::milliseconds connect_timeout{30000};
};

// The build's own values: its update server, its version, its executable.
UpdaterConfig default_updater_config();

// The arguments that bring the relaunched executable up as this one was started.
std::vector<std::string> relaunch_arguments(const std::optional<std::string>& data_dir_arg,
                                            bool disable_auto_update);

// The update client: User-Agent "Korvel-Desktop/{version}", no redirects. The error is
// "Failed to initialize update HTTP client: {}".
std::expected<UpdateClient, std::string> build_update_client(const UpdaterConfig& config,
                                                             bool for_download);

// The file name of a download, from the URL's path alone (no query or fragment): letters,
// digits, ".", "_" and "-", at most 128 characters, not starting or ending with ".", without
// ".." and not a Windows device name (CON, NUL.exe, COM1 ...); anything else is
// "korvel-update.bin".
std::string update_file_name(std::string_view url);

// The update check as a task on the core run time: it sends exactly one result to
// `report` (the root view's event channel) and touches nothing else.
using UpdateCheckReport = std::function<void(UpdateCheckResult)>;
core::Task<void> check_for_update(UpdateCheckReport report, bool automatic, UpdaterConfig config);

// The update install as a task on the core run time, with exactly one result. Success
// means the installer or the new executable has been started and the program should quit.
using UpdateInstallReport = std::function<void(UpdateInstallResult)>;
core::Task<void> install_update(UpdateInstallReport report, UpdateInfo info,
                                std::filesystem::path updates_folder, UpdaterConfig config);

// The blocking bodies of the two update tasks; each returns its one result.
UpdateCheckResult run_update_check(const UpdaterConfig& config, bool automatic);
UpdateInstallResult run_update_install(const UpdaterConfig& config, const UpdateInfo& info,
                                       const std::filesystem::path& updates_folder);

}  // namespace korvel::desktop
