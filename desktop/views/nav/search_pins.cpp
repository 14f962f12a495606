// Building the search and pinned-message panels.
#include "desktop/views/nav/search_pins.hpp"

#include "desktop/views/root/element_ids.hpp"

namespace korvel::desktop::views::nav {

// Builds the search and pinned-message panels as plain values from the active server's borrowed
// state. search_panel fills in the scope buttons, the searching flag and then the results,
// returning early with what it has when a part is absent. pins_panel takes its list from
// shown_pinned_list and asks can_unpin once for all items. Message texts are copied into the
// items, so a finished panel does not depend on the state it was built from.
bool can_unpin(const core::ServerSnapshot* snapshot) {
  return snapshot != nullptr && (snapshot->effective_permissions.administrator ||
                                 snapshot->effective_permissions.manage_messages);
}

const std::vector<core::Message>* shown_pinned_list(const ActiveServer* active) {
  if (active == nullptr || !active->selected_channel_id || active->pinned_messages == nullptr) {
    return nullptr;
  }
  // The map is keyed by std::string without lookup by view, hence the temporary string. The
  // returned pointer refers to the stored list and ends with that map entry.
  const auto it = active->pinned_messages->find(std::string(*active->selected_channel_id));
  return it == active->pinned_messages->end() ? nullptr : &it->second;
}

std::string search_count_line(const core::SearchResultSet& results) {
  // Uses total_count rather than the number of messages held, so the line can state more results
  // than there are rows.
  std::string line = std::to_string(results.total_count);
  line.append(" result(s) for \"").append(results.query).append("\"");
  return line;
}

std::string search_channel_label(const std::optional<ChannelTitle>& title) {
  if (!title) return "#channel";
  return (title->is_dm ? "@" : "#") + title->text;
}

SearchPanelView search_panel(const ActiveServer* active, std::uint8_t search_scope,
                             const NavHelpers& helpers) {
  SearchPanelView view;
  // Set before the first return, so the buttons exist even without an active server. A scope other
  // than 0 or 1 selects neither.
  view.scopes = {{
      {"scope-all", "All Server", 0, search_scope == 0},
      {"scope-ch", "This Channel", 1, search_scope == 1},
  }};
  if (active == nullptr) return view;
  view.show_searching = active->searching;
  if (active->search_results == nullptr) return view;
  const core::SearchResultSet& results = *active->search_results;
  view.count_line = search_count_line(results);
  view.results.reserve(results.messages.size());
  for (std::size_t i = 0; i < results.messages.size(); ++i) {
    const core::Message& message = results.messages[i];
    SearchResultItemView item;
    item.element_id = element_id("sr-item", i);
    item.channel_id = message.channel_id;
    item.message_id = message.id;
    item.author_name = message.author_name;
    // An empty helper counts as no title, which gives the "#channel" label.
    item.channel_label = search_channel_label(
        helpers.channel_title ? helpers.channel_title(message.channel_id) : std::nullopt);
    item.content = message.content;
    item.timestamp = message.timestamp;
    view.results.push_back(std::move(item));
  }
  return view;
}

PinsPanelView pins_panel(const ActiveServer* active) {
  PinsPanelView view;
  const std::vector<core::Message>* list = shown_pinned_list(active);
  const bool loading = active != nullptr && active->pins_loading;
  // Loading is tested first, so an empty list does not read as "No pinned messages" while a fetch
  // is running. Items already held are still added below the loading line.
  if (loading) {
    view.status_line = "Loading pinned messages...";
  } else if (list == nullptr || list->empty()) {
    view.status_line = "No pinned messages in this channel.";
    return view;
  }
  // Only a loading panel without a stored list gets here with null; it shows just the status line.
  if (list == nullptr) return view;
  const bool unpin = can_unpin(active->snapshot);
  view.items.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const core::Message& message = (*list)[i];
    PinnedItemView item;
    item.element_id = element_id("pin-item", i);
    item.jump_id = element_id("pin-jump", i);
    // Left unset without the permission, so the item carries no unpin id.
    if (unpin) item.unpin_id = element_id("pin-unpin", i);
    item.channel_id = message.channel_id;
    item.message_id = message.id;
    item.author_name = message.author_name;
    item.content = message.content;
    item.timestamp = message.timestamp;
    view.items.push_back(std::move(item));
  }
  return view;
}

}  // namespace korvel::desktop::views::nav
