// What the navigation bindings share: the app state as the navigation view rules read it
// (the active server, the window-wide menus, the root view's helpers) and small conversions
// of their values for QML.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <span>
#include <string>
#include <string_view>

#include "desktop/app/state.hpp"
#include "desktop/views/nav/nav_state.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::ui {

// The entry's fields that the navigation views read, borrowed from it.
views::nav::ActiveServer nav_active_server(const app::ServerEntry& entry);

// The open menus, the folded sections, the panel mode and the search scope.
views::nav::NavUiState nav_ui_state(const app::KorvelApp& app);

// channel_title, dm_title and the loaded media of the entry's server. The helpers borrow
// `app` and `entry`: they are used within the refresh that made them.
views::nav::NavHelpers nav_helpers(const app::KorvelApp& app, const app::ServerEntry& entry);

// "icons/x.svg" as the Icon item names it: "x".
QString nav_icon_name(std::string_view path);

// A palette or avatar colour as Qt draws it.
QColor nav_color(const views::Hsla& colour);

// The name colour of a role colour text: the parsed "#rrggbb", or an invalid colour when it
// does not parse (the view then draws its fallback slot, which follows the theme).
QColor nav_role_color(std::string_view text);

QStringList nav_string_list(std::span<const std::string> texts);

// A cached file as the URL an Image draws it from; empty for an empty path.
QString nav_file_url(std::string_view path);

}  // namespace korvel::desktop::ui
