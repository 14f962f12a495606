#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "proto/json_read.hpp"

namespace korvel::desktop {

inline constexpr std::string_view kSettingsFileName = "desktop-settings.json";
// Where a settings file that could not be read is kept before the defaults replace it.
inline constexpr std::string_view kRejectedSettingsFileName = "desktop-settings.json.bak";
// A larger settings file counts as unreadable.
inline constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

// The desktop's preferences and remembered selections. Field order is the file's key order
// and the element order of its array form.
struct DesktopSettings {
  bool dark_mode = true;
  bool notifications_enabled = true;
  bool close_to_tray = true;
  bool launch_at_login = false;
  bool show_member_sidebar = true;
  std::optional<std::string> last_active_server_id;
  // Server id to the id of the channel last selected there.
  std::unordered_map<std::string, std::string> last_channel_by_server;
  // "{server}:{category}" or "{server}:__dms" for each collapsed sidebar section.
  std::unordered_set<std::string> collapsed_categories;

  bool operator==(const DesktopSettings&) const = default;
};

// The file text: two-space pretty print, all eight keys in order, no final line break.
std::string write_desktop_settings_text(const DesktopSettings& settings);

// Reads a whole settings text, strictly: the object or the array form, absent keys at
// their defaults, other keys skipped, a repeated key, a wrong type or trailing text fails.
proto::ReadResult<DesktopSettings> read_desktop_settings_text(std::string_view text);

// The settings at start: the file's content when it is a regular file (or a link to one)
// of at most kMaxSettingsFileBytes holding valid settings. Otherwise the defaults, written
// back at once (a failure of that write is ignored); a regular file that was rejected is
// first kept as "desktop-settings.json.bak" (written under a temporary name and renamed
// into place). Anything else at the name (a FIFO, a device) cannot be kept, and is left
// alone with the defaults in memory.
DesktopSettings load_desktop_settings(const std::filesystem::path& data_directory);

// Writes the whole record to "desktop-settings.json", creating the data directory when
// needed (mode 0700 on POSIX systems). The text goes to a temporary file in the same folder
// that is then renamed over the old file (replace_file), so an interrupted save leaves
// either the old or the new file, never a truncated one; a new file has mode 0600, an
// existing one keeps its mode. The error is the operating system's description.
std::expected<void, std::string> save_desktop_settings(const std::filesystem::path& data_directory,
                                                       const DesktopSettings& settings);

}  // namespace korvel::desktop
