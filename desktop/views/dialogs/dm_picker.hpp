// The direct-message picker: the members of the active server that match the typed
// filter, one clickable row each, in the snapshot's order.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"
#include "desktop/app/state.hpp"
#include "desktop/views/dialogs/modal_frame.hpp"

namespace korvel::desktop::views::dialogs {

inline constexpr float kDmPickerWidth = 400.0F;
inline constexpr float kDmPickerListMaxHeight = 320.0F;

// The filter text trimmed of white space, with only A-Z lower-cased.
std::string dm_query(std::string_view filter_input);

// The members, in their order, other than the user whose display name or else username,
// with A-Z lower-cased, contains `query` (already made by dm_query); an empty query keeps
// every member but the user. Non-ASCII letters compare as they are. The pointers point
// into `members`.
std::vector<const core::Member*> filter_members_by_query(std::span<const core::Member> members,
                                                         std::string_view query,
                                                         std::string_view your_user_id);

struct DmPickRowView {
  std::string element_id;  // "dm-pick-{n}", by position in the filtered list
  std::string user_id;     // open_dm_action
  std::string display_name;
  std::string handle;  // "@{username}"
  std::string_view icon = "icons/message-circle.svg";
};

struct DmPickerView {
  ModalHeaderView header;                                // "Start Direct Message"
  std::string_view filter_input_id = "dm-filter-input";  // bound to dm_filter_input
  std::string_view filter_placeholder = "Filter members...";
  std::string_view list_id = "dm-picker-scroll";
  float list_max_height = kDmPickerListMaxHeight;  // scrolls when taller
  std::vector<DmPickRowView> rows;                 // empty without an active server or snapshot
};

// Reads dm_filter_input and the active entry's snapshot (members, your_user_id).
DmPickerView dm_picker(const app::KorvelApp& app);

}  // namespace korvel::desktop::views::dialogs
