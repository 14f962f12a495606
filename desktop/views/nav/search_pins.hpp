// The search and pinned-message panels of the right-hand panel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/message.hpp"
#include "core/model/snapshot.hpp"
#include "desktop/views/nav/nav_state.hpp"

namespace korvel::desktop::views::nav {

inline constexpr std::string_view kSearchResultsScrollId = "search-results-scroll";
inline constexpr std::string_view kPinnedListScrollId = "pinned-list-scroll";

// With a snapshot whose permissions hold administrator or manage_messages.
bool can_unpin(const core::ServerSnapshot* snapshot);

// The pinned list of the selected channel; none without a selection or a stored list.
const std::vector<core::Message>* shown_pinned_list(const ActiveServer* active);

// "{total} result(s) for \"{query}\"", the server's total and the query as stored.
std::string search_count_line(const core::SearchResultSet& results);

// "#{name}" for a channel, "@{title}" for a direct message, "#channel" for neither.
std::string search_channel_label(const std::optional<ChannelTitle>& title);

struct ScopeButtonView {
  std::string_view element_id;  // "scope-all", "scope-ch"
  std::string_view label;       // "All Server", "This Channel"
  std::uint8_t scope = 0;       // set_search_scope_all / set_search_scope_channel
  bool selected = false;        // selected look, no hover; the other one has a hover look

  bool operator==(const ScopeButtonView&) const = default;
};

struct SearchResultItemView {
  std::string element_id;  // "sr-item-{index}"; a click runs jump_to_message
  std::string channel_id;
  std::string message_id;
  std::string author_name;
  std::string channel_label;
  std::string content;    // as stored, plain text
  std::string timestamp;  // the stored text, drawn through format_message_time

  bool operator==(const SearchResultItemView&) const = default;
};

struct SearchPanelView {
  std::string_view title = "Search Messages";
  std::string_view close_button_id = "close-search-drawer";
  std::string_view run_button_id = "run-search-btn";
  std::string_view run_label = "Go";
  std::string_view input_placeholder = "Search messages...";  // of search_input
  std::array<ScopeButtonView, 2> scopes;
  bool show_searching = false;  // "Searching...", also above earlier results
  std::string_view searching_text = "Searching...";
  std::optional<std::string> count_line;  // with a results record only
  std::vector<SearchResultItemView> results;

  bool operator==(const SearchPanelView&) const = default;
};

SearchPanelView search_panel(const ActiveServer* active, std::uint8_t search_scope,
                             const NavHelpers& helpers);

struct PinnedItemView {
  std::string element_id;               // "pin-item-{index}"
  std::string jump_id;                  // "pin-jump-{index}", "Jump": jump_to_message
  std::optional<std::string> unpin_id;  // "pin-unpin-{index}", "Unpin", with the right only
  std::string channel_id;
  std::string message_id;  // set_message_pinned(id, unpin)
  std::string author_name;
  std::string content;    // as stored, plain text
  std::string timestamp;  // drawn through format_message_time

  bool operator==(const PinnedItemView&) const = default;
};

struct PinsPanelView {
  std::string_view title = "Pinned Messages";
  std::string_view close_button_id = "close-pins-drawer";
  std::string_view jump_label = "Jump";    // every item
  std::string_view unpin_label = "Unpin";  // with the right to unpin only
  // "Loading pinned messages..." (then the items held so far) or, when the list is empty
  // and nothing loads, "No pinned messages in this channel."
  std::optional<std::string_view> status_line;
  std::vector<PinnedItemView> items;

  bool operator==(const PinsPanelView&) const = default;
};

PinsPanelView pins_panel(const ActiveServer* active);

}  // namespace korvel::desktop::views::nav
