// The window-wide keys: which key presses the root acts on, what Escape closes and when
// Control+V pastes a clipboard image.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/model/records.hpp"

namespace korvel::desktop::views {

enum class RootKey : std::uint8_t { other = 0, escape = 1, paste = 2 };

// `name` is the key's name as the front end gives it: "escape" for the Escape key, the
// character for a letter key. "escape" in any ASCII letter case is Escape (and "esc" is
// not); a one-byte "v" or "V" with Control held is paste, whatever other modifiers are held.
RootKey root_key(std::string_view name, bool control);

// What an Escape press walks back, one layer per press.
enum class EscapeStep : std::uint8_t {
  nothing = 0,
  close_overlays = 1,  // close_modal: the dialog and every menu and picker at once
  cancel_edit = 2,
  cancel_reply = 3,
};

struct EscapeState {
  bool modal_open = false;
  bool server_menu_open = false;
  bool channel_menu_open = false;
  bool status_menu_open = false;
  bool reaction_picker_open = false;
  bool editing_message = false;
  bool replying = false;
};

EscapeStep escape_step(const EscapeState& state);

// Control+V pastes only while no dialog is open and the active server (none when there is
// no active entry) is Connected.
bool paste_allowed(bool modal_open, std::optional<core::ConnectionState> active_state);

}  // namespace korvel::desktop::views
