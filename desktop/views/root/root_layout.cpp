// The main-area choice, the connection message, the server menu rows and the toast.
#include "desktop/views/root/root_layout.hpp"

#include <fmt/format.h>

#include "desktop/app/text_helpers.hpp"

namespace korvel::desktop::views {

// Chooses what the root shows from plain state: the main area, the connection message, the server
// menu and the toast. A missing entry or token leads to sign-in, and a token without a snapshot
// leads to the connection area, whose text comes from connection_message. The menu is built as a
// flat list of rows that carry their own server id and name, so a row can be handled without the
// entry it came from.
MainArea main_area(const ActiveEntryState* active) {
  if (active == nullptr || !active->has_token) return MainArea::sign_in;
  return active->has_snapshot ? MainArea::chat : MainArea::connection;
}

ConnectionMessage connection_message(const ActiveEntryState& active) {
  // A pending session check counts as connecting even while the state is Disconnected. The flag in
  // the result is true just for the settled "Disconnected from" message.
  if (!active.session_check_pending &&
      active.connection_state == core::ConnectionState::Disconnected) {
    return {fmt::format("Disconnected from {}", active.name), true};
  }
  return {fmt::format("Connecting to {}...", active.name), false};
}

namespace {

ServerMenuRow menu_item(const ServerMenuEntry& entry, bool connected, std::string_view element_id,
                        std::string_view label, std::string_view icon, MenuTone tone,
                        MenuAction action) {
  ServerMenuRow row;
  row.kind = MenuRowKind::item;
  // Items use their element id as the key too, so the ids must differ within one menu; the heading
  // and divider have fixed keys of their own.
  row.key = std::string(element_id);
  row.element_id = std::string(element_id);
  row.label = std::string(label);
  row.icon = icon;
  row.tone = tone;
  row.color = tone == MenuTone::danger ? PaletteSlot::danger : PaletteSlot::text_secondary;
  row.action = action;
  row.server_id = std::string(entry.server_id);
  row.server_name = std::string(entry.name);
  row.connected = connected;
  return row;
}

}  // namespace

std::vector<ServerMenuRow> server_menu_rows(const ServerMenuEntry& entry) {
  const bool connected = entry.connection_state == core::ConnectionState::Connected;
  std::vector<ServerMenuRow> rows;
  // Seven is the largest menu: heading, connection toggle, settings, two log-out rows, divider and
  // removal. Without a token or a connection three rows are left: heading, divider and removal.
  rows.reserve(7);

  ServerMenuRow heading;
  heading.kind = MenuRowKind::heading;
  heading.key = "heading";
  heading.label = std::string(entry.name);
  heading.color = PaletteSlot::text_dim;
  heading.server_id = std::string(entry.server_id);
  heading.server_name = std::string(entry.name);
  heading.connected = connected;
  rows.push_back(std::move(heading));

  if (entry.has_token) {
    // Both forms share one element id and action, so a change of connection alters the label and
    // icon but not the row's identity.
    rows.push_back(connected
                       ? menu_item(entry, connected, "ctx-srv-toggle-conn", "Disconnect",
                                   "wifi-off", MenuTone::normal, MenuAction::toggle_connection)
                       : menu_item(entry, connected, "ctx-srv-toggle-conn", "Reconnect",
                                   "refresh-cw", MenuTone::normal, MenuAction::toggle_connection));
  }
  // Depends on the connection alone, while the rows around it depend on the token.
  if (connected) {
    rows.push_back(menu_item(entry, connected, "ctx-srv-settings", "Server Settings",
                             "sliders-horizontal", MenuTone::normal, MenuAction::server_settings));
  }
  if (entry.has_token) {
    rows.push_back(menu_item(entry, connected, "ctx-srv-logout", "Log Out", "log-out",
                             MenuTone::normal, MenuAction::logout));
    rows.push_back(menu_item(entry, connected, "ctx-srv-logout-all", "Log Out All Devices",
                             "log-out", MenuTone::danger, MenuAction::logout_all));
  }

  ServerMenuRow divider;
  divider.kind = MenuRowKind::divider;
  divider.key = "divider";
  divider.color = PaletteSlot::border;
  divider.server_id = std::string(entry.server_id);
  divider.server_name = std::string(entry.name);
  divider.connected = connected;
  rows.push_back(std::move(divider));

  // Added without a condition, so a server can be removed in any connection or sign-in state.
  rows.push_back(menu_item(entry, connected, "ctx-srv-remove", "Remove Server", "trash",
                           MenuTone::danger, MenuAction::remove_server));
  return rows;
}

ToastView toast_view(std::string_view text, bool is_error) {
  ToastView view;
  // The text is cut to kToastMaxChars for errors and successes alike, before the colours are
  // chosen.
  view.text = app::take_chars(text, kToastMaxChars);
  if (is_error) {
    view.icon = "triangle-alert";
    view.icon_color = PaletteSlot::danger;
    view.border = PaletteSlot::danger;
  } else {
    view.icon = "check";
    view.icon_color = PaletteSlot::success;
    view.border = PaletteSlot::border_strong;
  }
  return view;
}

}  // namespace korvel::desktop::views
