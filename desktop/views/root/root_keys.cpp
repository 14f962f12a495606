// Key names, the Escape layers and the paste condition.
#include "desktop/views/root/root_keys.hpp"

#include <cstddef>

namespace korvel::desktop::views {
namespace {

// Turns key names and window state into decisions and leaves acting on them to the caller. Letters
// are lowered for ASCII alone, so matching does not depend on the locale.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// lower must already be in lower case, because just text is folded.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ascii_lower(text[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace

RootKey root_key(std::string_view name, bool control) {
  if (equals_ignoring_ascii_case(name, "escape")) return RootKey::escape;
  if (control && name.size() == 1 && ascii_lower(name[0]) == 'v') return RootKey::paste;
  return RootKey::other;
}

// The order is the rule: with a menu open during an edit, this press closes the menu and the edit
// is kept.
EscapeStep escape_step(const EscapeState& state) {
  if (state.modal_open || state.server_menu_open || state.channel_menu_open ||
      state.status_menu_open || state.reaction_picker_open) {
    return EscapeStep::close_overlays;
  }
  if (state.editing_message) return EscapeStep::cancel_edit;
  if (state.replying) return EscapeStep::cancel_reply;
  return EscapeStep::nothing;
}

bool paste_allowed(bool modal_open, std::optional<core::ConnectionState> active_state) {
  // An empty active_state compares unequal to Connected, so it refuses the paste.
  return !modal_open && active_state == core::ConnectionState::Connected;
}

}  // namespace korvel::desktop::views
