#include "desktop/shell/settings.hpp"

#include <fmt/format.h>

#include <system_error>

#include "desktop/shell/fs_util.hpp"

namespace korvel::desktop {

namespace json = boost::json;

namespace {

using proto::ReadContext;
using proto::ReadResult;

bool make_true() {
  return true;
}

// An object of string values; a key given twice keeps the later value.
ReadResult<std::unordered_map<std::string, std::string>> read_channel_map(const json::value& v,
                                                                          const ReadContext&) {
  const json::object* object = v.if_object();
  if (object == nullptr) return proto::read_failure(proto::invalid_type(v, "a map"));
  std::unordered_map<std::string, std::string> out;
  for (const auto& member : *object) {
    auto value = proto::read_string(member.value());
    if (!value) return std::unexpected(std::move(value.error()));
    out.insert_or_assign(std::string(member.key()), std::move(*value));
  }
  return out;
}

// An array of strings; repeated strings collapse into one entry.
ReadResult<std::unordered_set<std::string>> read_collapsed(const json::value& v,
                                                           const ReadContext&) {
  const json::array* array = v.if_array();
  if (array == nullptr) return proto::read_failure(proto::invalid_type(v, "a sequence"));
  std::unordered_set<std::string> out;
  for (const json::value& element : *array) {
    auto value = proto::read_string(element);
    if (!value) return std::unexpected(std::move(value.error()));
    out.insert(std::move(*value));
  }
  return out;
}

using S = DesktopSettings;
inline constexpr auto kDesktopSettingsSchema = proto::schema<S>(
    "DesktopSettings", proto::defaulted("dark_mode", &S::dark_mode, &make_true),
    proto::defaulted("notifications_enabled", &S::notifications_enabled, &make_true),
    proto::defaulted("close_to_tray", &S::close_to_tray, &make_true),
    proto::defaulted("launch_at_login", &S::launch_at_login),
    proto::defaulted("show_member_sidebar", &S::show_member_sidebar, &make_true),
    proto::defaulted("last_active_server_id", &S::last_active_server_id),
    proto::defaulted("last_channel_by_server", &S::last_channel_by_server,
                     &proto::value_initialised<std::unordered_map<std::string, std::string>>,
                     &read_channel_map),
    proto::defaulted("collapsed_categories", &S::collapsed_categories,
                     &proto::value_initialised<std::unordered_set<std::string>>, &read_collapsed));

// Whether arrays and objects nest deeper than `limit` anywhere in the text, the top-level
// value counting as the first level. Brackets inside strings do not count.
bool nesting_exceeds(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

constexpr std::size_t kMaxNesting = 127;

}  // namespace

}  // namespace korvel::desktop

namespace korvel::proto {

template <>
struct RecordSchema<korvel::desktop::DesktopSettings>
    : SchemaOf<korvel::desktop::kDesktopSettingsSchema> {};

}  // namespace korvel::proto

namespace korvel::desktop {

std::string write_desktop_settings_text(const DesktopSettings& settings) {
  std::string out = "{\n";
  auto key = [&](std::string_view name) {
    out.append("  ");
    proto::append_json_string(out, name);
    out.append(": ");
  };
  auto boolean = [&](std::string_view name, bool value) {
    key(name);
    out.append(value ? "true" : "false");
    out.append(",\n");
  };
  boolean("dark_mode", settings.dark_mode);
  boolean("notifications_enabled", settings.notifications_enabled);
  boolean("close_to_tray", settings.close_to_tray);
  boolean("launch_at_login", settings.launch_at_login);
  boolean("show_member_sidebar", settings.show_member_sidebar);

  key("last_active_server_id");
  if (settings.last_active_server_id) {
    proto::append_json_string(out, *settings.last_active_server_id);
  } else {
    out.append("null");
  }
  out.append(",\n");

  key("last_channel_by_server");
  if (settings.last_channel_by_server.empty()) {
    out.append("{}");
  } else {
    out.append("{\n");
    std::size_t left = settings.last_channel_by_server.size();
    for (const auto& [server, channel] : settings.last_channel_by_server) {
      out.append("    ");
      proto::append_json_string(out, server);
      out.append(": ");
      proto::append_json_string(out, channel);
      out.append(--left > 0 ? ",\n" : "\n");
    }
    out.append("  }");
  }
  out.append(",\n");

  key("collapsed_categories");
  if (settings.collapsed_categories.empty()) {
    out.append("[]");
  } else {
    out.append("[\n");
    std::size_t left = settings.collapsed_categories.size();
    for (const std::string& entry : settings.collapsed_categories) {
      out.append("    ");
      proto::append_json_string(out, entry);
      out.append(--left > 0 ? ",\n" : "\n");
    }
    out.append("  ]");
  }
  out.append("\n}");
  return out;
}

proto::ReadResult<DesktopSettings> read_desktop_settings_text(std::string_view text) {
  // The text reader leaves the values of unknown keys unbuilt at any depth; the settings
  // file allows no value deeper than the limit, wherever it stands.
  if (nesting_exceeds(text, kMaxNesting)) return proto::read_failure("recursion limit exceeded");
  return proto::read_from_text<DesktopSettings>(text);
}

DesktopSettings load_desktop_settings(const std::filesystem::path& data_directory) {
  const std::filesystem::path file = data_directory / kSettingsFileName;
  std::error_code ec;
  const bool exists = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
  if (exists) {
    // The data directory may be shared: only a regular file of a sane size is read, so
    // that a FIFO or a device at the name can neither block nor flood the start.
    if (auto text = read_regular_file(file, kMaxSettingsFileBytes)) {
      if (auto settings = read_desktop_settings_text(*text)) return std::move(*settings);
    }
    // Keep what the user had before the defaults replace it. The copy (not a rename)
    // leaves the file in place until the new one is renamed over it, and it is renamed
    // into place itself, so that a link at the backup's name is replaced, never written
    // through. When no copy can be made (nothing regular to copy), the file is left alone
    // rather than lost.
    if (!replace_file_with_copy(data_directory / kRejectedSettingsFileName, file)) {
      return DesktopSettings{};
    }
  }
  DesktopSettings defaults;
  (void)save_desktop_settings(data_directory, defaults);
  return defaults;
}

std::expected<void, std::string> save_desktop_settings(const std::filesystem::path& data_directory,
                                                       const DesktopSettings& settings) {
  if (auto made = create_private_directories(data_directory); !made) return made;
  return replace_file(data_directory / kSettingsFileName, write_desktop_settings_text(settings));
}

}  // namespace korvel::desktop
