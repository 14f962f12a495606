// The navigation views' reading of the app state, and conversions for QML.
#include "desktop/ui/binding/nav_support.hpp"

#include <QUrl>
#include <optional>

#include "desktop/app/lookups.hpp"
#include "desktop/app/media.hpp"
#include "desktop/app/text_helpers.hpp"
#include "desktop/ui/binding/qt_text.hpp"
#include "desktop/ui/window/theme.hpp"
#include "desktop/views/chat/display.hpp"

namespace korvel::desktop::ui {

// Turns app state into the structures the navigation rules read, and their results into Qt values.
// The builders copy little: pointers and captured references lead back into the app and its server
// entry, so what they return must be dropped before either changes. An optional that holds nothing
// crosses as a null pointer or an empty view. The converters below them keep no state.
views::nav::ActiveServer nav_active_server(const app::ServerEntry& entry) {
  views::nav::ActiveServer active;
  active.server_id = entry.saved.id;
  active.saved_banner_url = views::nav::optional_view(entry.saved.banner_url);
  // The pointer aims inside the optional, so resetting entry.snapshot leaves it dangling.
  active.snapshot = entry.snapshot ? &*entry.snapshot : nullptr;
  active.selected_channel_id = views::nav::optional_view(entry.selected_channel_id);
  active.mention_counts = &entry.mention_counts;
  active.searching = entry.searching;
  active.search_results = entry.search_results ? &*entry.search_results : nullptr;
  active.pinned_messages = &entry.pinned;
  active.pins_loading = entry.pins_loading;
  return active;
}

views::nav::NavUiState nav_ui_state(const app::KorvelApp& app) {
  views::nav::NavUiState ui;
  ui.collapsed_categories = &app.settings.collapsed_categories;
  ui.channel_menu_for = views::nav::optional_view(app.channel_menu_for);
  ui.status_menu_open = app.status_menu_open;
  // The mode crosses as a bare number, so its enumerators' values matter to the reader, not just
  // their names.
  ui.right_panel_mode = static_cast<std::uint8_t>(app.right_panel_mode);
  ui.search_scope = app.search_scope;
  return ui;
}

views::nav::NavHelpers nav_helpers(const app::KorvelApp& app, const app::ServerEntry& entry) {
  views::nav::NavHelpers helpers;
  helpers.channel_title =
      [&entry](std::string_view channel_id) -> std::optional<views::nav::ChannelTitle> {
    std::optional<app::ChannelTitle> title = app::channel_title(entry, channel_id);
    if (!title) return std::nullopt;
    return views::nav::ChannelTitle{std::move(title->text), title->is_dm};
  };
  helpers.dm_title = [](const std::vector<core::Member>& participants,
                        std::string_view own_user_id) {
    return app::dm_title(participants, own_user_id);
  };
  // Only looks up what is already loaded; a miss gives nullopt. The key takes the server id as
  // well as the address, so the search is made for this entry's server.
  helpers.loaded_media_path = [&app, &entry](std::string_view url) -> std::optional<std::string> {
    const auto it = app.loaded_media.find(app::media_key(entry.saved.id, url));
    if (it == app.loaded_media.end()) return std::nullopt;
    return it->second;
  };
  return helpers;
}

QString nav_icon_name(std::string_view path) {
  constexpr std::string_view prefix = "icons/";
  constexpr std::string_view suffix = ".svg";
  // Each affix is removed on its own: "icons/nav/x.svg" gives "nav/x", "x.svg" gives "x", and a
  // bare "x" passes unchanged.
  if (path.starts_with(prefix)) path.remove_prefix(prefix.size());
  if (path.ends_with(suffix)) path.remove_suffix(suffix.size());
  return qt_text(path);
}

QColor nav_color(const views::Hsla& colour) {
  return qt_color(colour);
}

QColor nav_role_color(std::string_view text) {
  // A negative alpha cannot come out of a parse, so it marks the fallback.
  constexpr views::Hsla kUnparsed{0.0F, 0.0F, 0.0F, -1.0F};
  const views::Hsla parsed = views::chat::parse_color_hsla(text, kUnparsed);
  // Black has the marker's hue, saturation and lightness too, so alpha alone keeps a parsed black
  // from being taken for a failure.
  if (parsed == kUnparsed) return {};
  return qt_color(parsed);
}

QStringList nav_string_list(std::span<const std::string> texts) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(texts.size()));
  for (const std::string& text : texts) list.push_back(qt_text(text));
  return list;
}

QString nav_file_url(std::string_view path) {
  if (path.empty()) return {};
  return QUrl::fromLocalFile(qt_text(path)).toString(QUrl::FullyEncoded);
}

}  // namespace korvel::desktop::ui
