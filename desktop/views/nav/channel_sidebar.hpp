// The channel sidebar of the active server: header buttons, banner, channel and category
// lists, direct messages, the call bar, the status menu and the user card.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"
#include "desktop/views/nav/channel_rows.hpp"
#include "desktop/views/nav/nav_state.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views::nav {

inline constexpr std::string_view kSidebarScrollId = "channel-sidebar-scroll";
inline constexpr std::string_view kNewCategoryButtonId = "sb-new-cat-btn";
inline constexpr std::string_view kNewChannelButtonId = "sb-new-ch-btn";
inline constexpr std::string_view kManagementButtonId = "sb-mgmt-btn";
inline constexpr std::string_view kCustomStatusInputId = "custom-status-input";

// Administrator or manage_channels.
bool can_manage_channels(const core::RolePermissions& permissions);
// Administrator, or any of manage_roles, create_invites and ban_members.
bool can_open_server_settings(const core::RolePermissions& permissions);

// Categories by position, ascending; equal positions keep their snapshot order.
std::vector<const core::Category*> sorted_categories(std::span<const core::Category> categories);

// Channels, in snapshot order, without a category or with one the snapshot does not hold.
std::vector<const core::Channel*> uncategorised_channels(const core::ServerSnapshot& snapshot);

// The user's own member: the first whose user id is your_user_id.
const core::Member* own_member(const core::ServerSnapshot& snapshot);

// The call the bar shows: the selected channel's first call with participants, else the
// first call with participants anywhere; none when no call has any.
const core::CallState* shown_call(std::span<const core::CallState> calls,
                                  std::optional<std::string_view> selected_channel_id);

// "#{name}" for a channel, "@{title}" for a direct message, "Voice" for neither.
std::string call_location_text(const std::optional<ChannelTitle>& title);

// The banner's URL: the snapshot's, else the saved server's.
std::optional<std::string_view> banner_url(const core::ServerSnapshot& snapshot,
                                           std::optional<std::string_view> saved_banner_url);

// A round avatar: the loaded image, or the initials of a name on the colour of an id.
struct AvatarView {
  std::optional<std::string> image_path;  // the fetched file; none: draw the initials
  std::string initials_of;                // the text whose name_initials are drawn
  std::string color_id;                   // the id whose avatar_color fills the circle

  bool operator==(const AvatarView&) const = default;
};

struct CallBarView {
  std::string channel_id;                 // join_call_from_call_bar
  std::string location;                   // "#general", "@Ann" or "Voice"
  std::string live_text;                  // "Live in {}"
  std::string count_text;                 // "{} in call", counting every participant
  std::vector<std::string> participants;  // the first six lines
  std::string_view join_button_id = "call-bar-join-web";
  std::string_view join_label = "Join Call in Web App";

  bool operator==(const CallBarView&) const = default;
};

inline constexpr std::size_t kCallBarParticipantLimit = 6;

struct StatusMenuItemView {
  std::string_view element_id;  // "st-online", "st-idle", "st-dnd", "st-offline"
  std::string_view label;       // "Online", "Idle", "Do Not Disturb", "Invisible"
  core::UserStatus status = core::UserStatus::Online;  // set_presence_action
  PaletteSlot dot_slot = PaletteSlot::status_online;

  bool operator==(const StatusMenuItemView&) const = default;
};

// The one place where custom_status_input is edited: a single-line field above the
// status choices, whose text set_presence_action sends with the chosen status.
struct CustomStatusFieldView {
  std::string_view element_id = kCustomStatusInputId;
  std::string_view placeholder = "Custom status (optional)";

  bool operator==(const CustomStatusFieldView&) const = default;
};

// An inline block of the sidebar, between the call bar and the user card.
struct StatusMenuView {
  CustomStatusFieldView custom_status;
  std::array<StatusMenuItemView, 4> items;

  bool operator==(const StatusMenuView&) const = default;
};

StatusMenuView status_menu();

struct UserCardView {
  std::string_view status_button_id = "user-card-status-btn";  // toggle_status_menu
  AvatarView avatar;
  PaletteSlot presence_slot = PaletteSlot::status_online;  // online without an own member
  std::string shown_name;                                  // the display name, or "Account"
  std::string handle;  // "@{username}", or empty without an own member
  std::string_view settings_button_id = "user-card-settings";

  bool operator==(const UserCardView&) const = default;
};

struct DmSectionView {
  std::string_view header_id = "dm-section-header";  // toggle_category_collapsed
  std::string_view title = "DIRECT MESSAGES";
  std::string_view start_button_id = "start-dm-btn";  // open_start_dm_form
  std::string collapse_key;                           // "{server}:__dms"
  bool collapsed = false;
  std::string_view chevron_icon;
  std::vector<DmRowView> rows;  // none while collapsed

  bool operator==(const DmSectionView&) const = default;
};

struct SidebarView {
  // False without an active server or snapshot: an empty 244 px column in the panel colour.
  bool drawable = false;
  std::string server_name;
  bool show_new_category_button = false;   // manage channels
  bool show_new_channel_button = false;    // manage channels
  bool show_management_button = false;     // server settings allowed
  std::optional<std::string> banner_path;  // shown only once loaded
  std::vector<ChannelRowView> uncategorised;
  std::vector<CategorySectionView> categories;
  DmSectionView dm_section;
  std::optional<CallBarView> call_bar;
  std::optional<StatusMenuView> status_menu;  // while status_menu_open
  UserCardView user_card;

  bool operator==(const SidebarView&) const = default;
};

SidebarView channel_sidebar(const ActiveServer* active, const NavUiState& ui,
                            const NavHelpers& helpers);

}  // namespace korvel::desktop::views::nav
