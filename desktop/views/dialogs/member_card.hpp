// The member card: one member of the active server, the actions the user may take on them
// and, for those who manage roles, a checkbox per role of the server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"
#include "desktop/app/state.hpp"
#include "desktop/views/dialogs/modal_frame.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views::dialogs {

inline constexpr float kMemberCardWidth = 420.0F;
inline constexpr float kMemberCardEmptyWidth = 400.0F;  // the member is not found

// The action a card button runs with the member's values.
enum class MemberAction : std::uint8_t {
  send_dm = 0,       // open_dm_action(user id)
  toggle_block = 1,  // toggle_block_action(user id, is_blocked)
  report = 2,        // open_report_user(user id, display name)
  kick = 3,          // kick_member_action(user id), at once, no confirmation
  ban = 4,           // ban_member_action(user id), at once, no confirmation
};

struct MemberActionButtonView {
  std::string_view element_id;
  std::string_view label;
  MemberAction action = MemberAction::send_dm;
  PaletteSlot background = PaletteSlot::control;
  PaletteSlot text_color = PaletteSlot::text_secondary;
  bool bold = false;  // weight 600

  bool operator==(const MemberActionButtonView&) const = default;
};

// The buttons of someone else's card, in order: "Send DM", "Block" or "Unblock", "Report",
// then "Kick" with administrator or kick_members and "Ban" with administrator or
// ban_members. One's own card has none.
std::vector<MemberActionButtonView> member_action_buttons(bool is_self, bool is_blocked,
                                                          const core::RolePermissions& permissions);

struct MemberRoleRowView {
  std::string element_id;  // "ma-role-{n}"
  std::string role_id;     // toggle_member_role_action(user id, role id, has_role)
  std::string name;
  std::string color;  // parse_color_hsla with text_muted as the fallback
  PaletteSlot color_fallback = PaletteSlot::text_muted;
  bool has_role = false;
  CheckboxView checkbox;
};

struct MemberCardView {
  // False without an active server, snapshot or such member: an empty 400 px card.
  bool found = false;
  float width = kMemberCardEmptyWidth;
  ModalHeaderView header;  // the display name
  std::string handle;      // "@{username}"
  std::string user_id;
  std::string display_name;  // what "Report" hands on
  bool is_self = false;
  bool is_blocked = false;
  std::vector<MemberActionButtonView> actions;
  // With administrator or manage_roles and at least one role, also on one's own card: every
  // role of the server, in its order.
  bool show_roles = false;
  std::string_view roles_heading = "ROLES";
  std::vector<MemberRoleRowView> roles;
};

// The card of the first member of `snapshot` with `user_id`; a null snapshot reads as not
// found.
MemberCardView member_card(const core::ServerSnapshot* snapshot, std::string_view user_id);

// The card for a MemberActions dialog, from the active entry's snapshot (members,
// your_user_id, blocked_user_ids, roles, effective_permissions); none for another variant.
std::optional<MemberCardView> member_card(const app::KorvelApp& app);

}  // namespace korvel::desktop::views::dialogs
