// The right-hand panel's modes, message search and the pinned-message list.
#include "desktop/app/search_pins.hpp"

#include <string>

#include "desktop/app/lookups.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::app {

void toggle_search_panel_action(KorvelApp& app) {
  // The mode alone does not tell whether search is on screen: with show_member_sidebar false the
  // panel is hidden, so mode Search then takes the else branch and brings the panel back instead
  // of leaving search.
  if (app.right_panel_mode == RightPanelMode::Search && app.settings.show_member_sidebar) {
    app.right_panel_mode = RightPanelMode::Members;
  } else {
    app.right_panel_mode = RightPanelMode::Search;
    app.settings.show_member_sidebar = true;
    app.focus_request = FocusTarget::Search;
  }
  app.mark_changed();
}

void toggle_pins_panel_action(KorvelApp& app) {
  if (app.right_panel_mode == RightPanelMode::Pinned && app.settings.show_member_sidebar) {
    app.right_panel_mode = RightPanelMode::Members;
  } else {
    app.right_panel_mode = RightPanelMode::Pinned;
    app.settings.show_member_sidebar = true;
    fetch_pinned_messages(app);
  }
  // Needed even after fetch_pinned_messages, which returns without marking a change when no
  // channel is selected.
  app.mark_changed();
}

void close_right_panel_action(KorvelApp& app) {
  app.right_panel_mode = RightPanelMode::Members;
  app.mark_changed();
}

void set_search_scope_action(KorvelApp& app, std::uint8_t scope) {
  app.search_scope = scope;
  app.mark_changed();
}

void run_search(KorvelApp& app) {
  const std::string_view query = proto::trim_white_space(app.search_input);
  if (query.empty()) return;
  ServerEntry* entry = active_entry(app);
  if (entry == nullptr) return;
  std::optional<std::string> channel_id;
  // With scope 1 and no selected channel this copies an empty optional, so the request covers the
  // whole server, as scope 0 does.
  if (app.search_scope == 1) channel_id = entry->selected_channel_id;
  // Raised only once the early returns are behind, so the flag is not set for a search that never
  // starts.
  entry->searching = true;
  app.ports.spawner->search(entry->saved.id, std::string(query), std::move(channel_id),
                            kSearchLimit);
  app.mark_changed();
}

void fetch_pinned_messages(KorvelApp& app) {
  ServerEntry* entry = active_entry(app);
  if (entry == nullptr || !entry->selected_channel_id) return;
  entry->pins_loading = true;
  app.ports.spawner->fetch_pinned(entry->saved.id, *entry->selected_channel_id);
  app.mark_changed();
}

void toggle_status_menu_action(KorvelApp& app) {
  app.status_menu_open = !app.status_menu_open;
  app.mark_changed();
}

}  // namespace korvel::desktop::app
