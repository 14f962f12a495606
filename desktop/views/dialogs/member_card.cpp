// The member card's view model.
#include "desktop/views/dialogs/member_card.hpp"

#include <algorithm>
#include <variant>

#include "desktop/app/lookups.hpp"
#include "desktop/views/root/element_ids.hpp"

namespace korvel::desktop::views::dialogs {

// Builds the member card from a server snapshot: who the member is, which action buttons apply and
// which roles can be ticked. The overload taking the app checks that the open dialog is
// MemberActions and passes the active snapshot, or null, to the snapshot overload, which finds the
// member and calls member_action_buttons. The snapshot's effective_permissions, not the roles of
// the member shown, decide which buttons and role rows appear.
std::vector<MemberActionButtonView> member_action_buttons(
    bool is_self, bool is_blocked, const core::RolePermissions& permissions) {
  std::vector<MemberActionButtonView> buttons;
  // Returning before the first button means that even an administrator is not offered Kick or Ban
  // on their own card.
  if (is_self) return buttons;
  buttons.push_back({"ma-send-dm", "Send DM", MemberAction::send_dm, PaletteSlot::accent,
                     PaletteSlot::on_accent, true});
  // One button serves both directions: only the label follows is_blocked, the id and the action
  // stay the same.
  buttons.push_back({"ma-block-btn", is_blocked ? "Unblock" : "Block", MemberAction::toggle_block,
                     PaletteSlot::control, PaletteSlot::text_secondary, false});
  buttons.push_back({"ma-report-btn", "Report", MemberAction::report, PaletteSlot::control,
                     PaletteSlot::warning, false});
  if (has_permission(permissions, &core::RolePermissions::kick_members)) {
    buttons.push_back({"ma-kick-btn", "Kick", MemberAction::kick, PaletteSlot::control,
                       PaletteSlot::danger, false});
  }
  if (has_permission(permissions, &core::RolePermissions::ban_members)) {
    buttons.push_back({"ma-ban-btn", "Ban", MemberAction::ban, PaletteSlot::danger,
                       PaletteSlot::on_accent, false});
  }
  return buttons;
}

MemberCardView member_card(const core::ServerSnapshot* snapshot, std::string_view user_id) {
  MemberCardView view;
  // A default view already has found false and the narrow width, so both early returns yield the
  // not-found card.
  if (!snapshot) return view;
  const auto member = std::ranges::find(snapshot->members, user_id, &core::Member::user_id);
  if (member == snapshot->members.end()) return view;

  view.found = true;
  view.width = kMemberCardWidth;
  view.header = modal_header(member->display_name);
  view.handle = "@" + member->username;
  view.user_id = member->user_id;
  view.display_name = member->display_name;
  view.is_self = member->user_id == snapshot->your_user_id;
  view.is_blocked = std::ranges::find(snapshot->blocked_user_ids, member->user_id) !=
                    snapshot->blocked_user_ids.end();
  const core::RolePermissions& permissions = snapshot->effective_permissions;
  view.actions = member_action_buttons(view.is_self, view.is_blocked, permissions);
  // Requiring a role here means that show_roles being true guarantees at least one row.
  view.show_roles =
      has_permission(permissions, &core::RolePermissions::manage_roles) && !snapshot->roles.empty();
  if (!view.show_roles) return view;
  view.roles.reserve(snapshot->roles.size());
  for (std::size_t n = 0; n < snapshot->roles.size(); ++n) {
    const core::Role& role = snapshot->roles[n];
    MemberRoleRowView row;
    row.element_id = element_id("ma-role", n);
    row.role_id = role.id;
    row.name = role.name;
    row.color = role.color;
    // The member holds only role ids, so each server role is looked up among them. A held id that
    // matches no server role gets no row.
    row.has_role = std::ranges::find(member->role_ids, role.id) != member->role_ids.end();
    row.checkbox = checkbox_indicator(row.has_role);
    view.roles.push_back(std::move(row));
  }
  return view;
}

std::optional<MemberCardView> member_card(const app::KorvelApp& app) {
  const auto* dialog = std::get_if<app::modal::MemberActions>(&app.modal);
  if (!dialog) return std::nullopt;
  const app::ServerEntry* active = app::active_entry(app);
  // No active server and no snapshot both become null, which gives a card with found false rather
  // than an empty optional.
  return member_card(active && active->snapshot ? &*active->snapshot : nullptr, dialog->user_id);
}

}  // namespace korvel::desktop::views::dialogs
