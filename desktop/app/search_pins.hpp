#pragma once

// The right-hand panel (member list, message search, pinned messages of the selected
// channel), the search itself, the pinned-list fetch and the user card's status menu.

#include <cstdint>

#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// The number of results a search asks for.
inline constexpr std::uint32_t kSearchLimit = 50;

// Search shown: back to the member list; otherwise shows search with the panel on (in
// memory only) and focuses the search field.
void toggle_search_panel_action(KorvelApp& app);
// Pinned list shown: back to the member list; otherwise shows it with the panel on (in
// memory only) and fetches it again.
void toggle_pins_panel_action(KorvelApp& app);
// The member list in the panel's place; the panel stays on.
void close_right_panel_action(KorvelApp& app);
// 0 the whole server, 1 the selected channel; a shown search is not run again.
void set_search_scope_action(KorvelApp& app, std::uint8_t scope);

// Searches the active server (or, with scope 1 and a selected channel, that channel) for the
// trimmed search text; a blank text does nothing. Earlier results stay until the new ones.
void run_search(KorvelApp& app);

// Fetches the pinned messages of the active server's selected channel. Without a selected
// channel nothing starts and pins_loading is left alone, so the panel never waits for a
// request that was not made.
void fetch_pinned_messages(KorvelApp& app);

void toggle_status_menu_action(KorvelApp& app);

}  // namespace korvel::desktop::app
