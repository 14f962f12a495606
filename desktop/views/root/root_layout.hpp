// The root layout's decisions: what the main area shows, the connection message, the rows of
// a server's context menu and what the status toast draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views {

// What the root layout reads of the active server's entry.
struct ActiveEntryState {
  std::string_view name;  // the saved (local) label
  bool has_token = false;
  bool has_snapshot = false;
  bool session_check_pending = false;
  core::ConnectionState connection_state = core::ConnectionState::Disconnected;
};

enum class MainArea : std::uint8_t { sign_in = 0, connection = 1, chat = 2 };

// The chat needs a token and a snapshot, the connection message a token alone; everything
// else (no active entry, or an entry without a token whatever its snapshot) signs in.
MainArea main_area(const ActiveEntryState* active);

struct ConnectionMessage {
  std::string text;             // "Connecting to {}..." or "Disconnected from {}"
  bool show_reconnect = false;  // "reconnect-main-btn", only when disconnected

  bool operator==(const ConnectionMessage&) const = default;
};

inline constexpr std::string_view kReconnectText = "Reconnect";

// Disconnected once the session check has ended with the server Disconnected; connecting in
// every other state, and in any state while the check runs.
ConnectionMessage connection_message(const ActiveEntryState& active);

enum class MenuRowKind : std::uint8_t { heading = 0, item = 1, divider = 2 };
enum class MenuTone : std::uint8_t { normal = 0, danger = 1 };
// What a menu item's click runs (each also closes the menu).
enum class MenuAction : std::uint8_t {
  none = 0,
  toggle_connection = 1,  // disconnect when drawn connected, else connect
  server_settings = 2,
  logout = 3,
  logout_all = 4,
  remove_server = 5,
};

// What the menu reads of the entry that `server_menu_for` names.
struct ServerMenuEntry {
  std::string_view server_id;
  std::string_view name;
  bool has_token = false;
  core::ConnectionState connection_state = core::ConnectionState::Disconnected;
};

// One row of the server context menu, with what its click needs as it was when drawn.
struct ServerMenuRow {
  MenuRowKind kind = MenuRowKind::item;
  std::string key;         // unique within the menu: the element id, "heading" or "divider"
  std::string element_id;  // "ctx-srv-..." for items, empty otherwise
  std::string label;       // the item's label, the heading's server name
  std::string_view icon;   // the icon's name ("wifi-off"), empty for heading and divider
  PaletteSlot color = PaletteSlot::text_secondary;  // text and icon: text or danger
  MenuTone tone = MenuTone::normal;
  MenuAction action = MenuAction::none;
  std::string server_id;
  std::string server_name;
  bool connected = false;  // the connection as drawn, which the toggle acts on

  bool operator==(const ServerMenuRow&) const = default;
};

// Heading; with a token the connection toggle; when connected "Server Settings"; with a token
// "Log Out" and "Log Out All Devices"; the divider; always "Remove Server".
std::vector<ServerMenuRow> server_menu_rows(const ServerMenuEntry& entry);

// The toast draws at most this many characters of a notice, so that a server's enormous
// error text cannot stall the window; the notice itself keeps the whole text.
inline constexpr std::size_t kToastMaxChars = 1000;

struct ToastView {
  std::string text;       // the notice's first kToastMaxChars characters, unchanged
  std::string_view icon;  // "triangle-alert" for an error, else "check"
  PaletteSlot icon_color = PaletteSlot::success;
  PaletteSlot border = PaletteSlot::border_strong;  // danger for an error

  bool operator==(const ToastView&) const = default;
};

ToastView toast_view(std::string_view text, bool is_error);

}  // namespace korvel::desktop::views
