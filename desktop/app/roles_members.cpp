// The role editor and the member actions.
#include "desktop/app/roles_members.hpp"

#include "desktop/app/lookups.hpp"
#include "desktop/app/notices.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::app {
namespace {

using FlagMember = bool core::RolePermissions::*;

// The position in this table is the index of a flag in the editor's array. toggle_role_permission
// finds that index in kRolePermissionKeys, so both lists must keep the same order: index 3 is
// kick_members here, and flipping app.role_permissions[3] changes that permission when the role is
// saved.
constexpr std::array<FlagMember, 12> kFlagMembers = {
    &core::RolePermissions::administrator,    &core::RolePermissions::manage_channels,
    &core::RolePermissions::manage_roles,     &core::RolePermissions::kick_members,
    &core::RolePermissions::ban_members,      &core::RolePermissions::manage_messages,
    &core::RolePermissions::send_messages,    &core::RolePermissions::read_messages,
    &core::RolePermissions::attach_files,     &core::RolePermissions::add_reactions,
    &core::RolePermissions::mention_everyone, &core::RolePermissions::create_invites};

// True when the request was queued; otherwise the notice is set.
bool queued_or_notice(KorvelApp& app, const core::CoreResult<void>& result) {
  if (result) return true;
  // Setting a notice asks for no re-render, so the callers call mark_changed themselves, whatever
  // the result.
  set_status_notice(app, operation_error_text(result.error()), NoticeKind::Error);
  return false;
}

// The modal closes whether the request was queued, failed or had no active server. It is reset
// after the send, so a user_id that views text held by the modal stays valid until then.
void member_removal(KorvelApp& app, std::string_view user_id, bool ban) {
  if (app.active_server_id) {
    const std::string& server_id = *app.active_server_id;
    // No reason is sent: the member card offers none.
    const auto sent = ban ? app.ports.engine->send_ban_user(server_id, user_id, std::nullopt)
                          : app.ports.engine->send_kick_user(server_id, user_id, std::nullopt);
    if (queued_or_notice(app, sent)) {
      // Queued is all that is known at this point; the server has not yet answered.
      set_status_notice_str(app, ban ? "Member banned" : "Member kicked", NoticeKind::Info);
    }
  }
  app.modal = modal::None{};
  app.mark_changed();
}

}  // namespace

std::array<bool, 12> permission_flags(const core::RolePermissions& permissions) {
  std::array<bool, 12> flags{};
  for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = permissions.*kFlagMembers[i];
  return flags;
}

// The inverse of permission_flags through the same table. A field that the table does not list
// would keep its default value.
core::RolePermissions permissions_from_flags(const std::array<bool, 12>& flags) {
  core::RolePermissions permissions;
  for (std::size_t i = 0; i < flags.size(); ++i) permissions.*kFlagMembers[i] = flags[i];
  return permissions;
}

// Without an id the editor is reset for a new role. With one, the role is copied from the active
// server's snapshot; if the snapshot or the role is absent, the editor's fields stay as they were.
void open_role_editor(KorvelApp& app, const std::optional<std::string>& role_id) {
  if (!role_id) {
    app.editing_role_id.reset();
    app.role_color = std::string(kDefaultRoleColor);
    app.role_permissions = kNewRolePermissions;
    app.role_name_input.clear();
    app.mark_changed();
    return;
  }
  const ServerEntry* entry = active_entry(app);
  if (entry == nullptr || !entry->snapshot) {
    app.mark_changed();
    return;
  }
  for (const auto& role : entry->snapshot->roles) {
    if (role.id != *role_id) continue;
    app.editing_role_id = role.id;
    // Only a blank colour is replaced by the default; any other text is kept untrimmed.
    app.role_color =
        proto::trim_white_space(role.color).empty() ? std::string(kDefaultRoleColor) : role.color;
    app.role_permissions = permission_flags(role.permissions);
    app.role_name_input = role.name;
    break;
  }
  app.mark_changed();
}

// A key that is not in the list flips nothing.
void toggle_role_permission(KorvelApp& app, std::string_view key) {
  for (std::size_t i = 0; i < kRolePermissionKeys.size(); ++i) {
    if (kRolePermissionKeys[i] == key) {
      app.role_permissions[i] = !app.role_permissions[i];
      break;
    }
  }
  app.mark_changed();
}

void choose_role_color(KorvelApp& app, std::string_view color) {
  app.role_color = std::string(color);
  app.mark_changed();
}

void save_role_action(KorvelApp& app) {
  if (!app.active_server_id) return;
  const std::string& server_id = *app.active_server_id;
  // This is a view into role_name_input, so it must not be used after open_role_editor clears that
  // string below.
  const std::string_view name = proto::trim_white_space(app.role_name_input);
  if (name.empty()) {
    set_status_notice_str(app, "Role name is required", NoticeKind::Error);
    app.mark_changed();
    return;
  }
  // The optional is always filled, so an edit sends the whole set of flags and not just the
  // changed ones.
  const std::optional<core::RolePermissions> permissions =
      permissions_from_flags(app.role_permissions);
  const auto sent =
      app.editing_role_id
          ? app.ports.engine->send_edit_role(server_id, *app.editing_role_id, name, app.role_color,
                                             permissions)
          : app.ports.engine->send_create_role(server_id, name, app.role_color, permissions);
  // The editor is reset only once the request is queued; after a failure the input stays for
  // another try.
  if (queued_or_notice(app, sent)) {
    open_role_editor(app, std::nullopt);
    set_status_notice_str(app, "Role saved", NoticeKind::Info);
  }
  app.mark_changed();
}

void delete_role_action(KorvelApp& app, std::string_view role_id) {
  if (app.active_server_id) {
    queued_or_notice(app, app.ports.engine->send_delete_role(*app.active_server_id, role_id));
  }
  app.mark_changed();
}

// has_role is the state before the click: true revokes the role, false assigns it. Nothing is
// changed locally here.
void toggle_member_role_action(KorvelApp& app, std::string_view user_id, std::string_view role_id,
                               bool has_role) {
  if (app.active_server_id) {
    const std::string& server_id = *app.active_server_id;
    queued_or_notice(app, has_role
                              ? app.ports.engine->send_revoke_role(server_id, user_id, role_id)
                              : app.ports.engine->send_assign_role(server_id, user_id, role_id));
  }
  app.mark_changed();
}

void kick_member_action(KorvelApp& app, std::string_view user_id) {
  member_removal(app, user_id, false);
}

void ban_member_action(KorvelApp& app, std::string_view user_id) {
  member_removal(app, user_id, true);
}

void unban_user_action(KorvelApp& app, std::string_view user_id) {
  if (!app.active_server_id) return;
  const std::string server_id = *app.active_server_id;
  if (queued_or_notice(app, app.ports.engine->send_unban_user(server_id, user_id))) {
    // The ban list is requested only when the unban was queued, and arrives later as a Bans event.
    app.ports.spawner->fetch_bans(server_id);
    set_status_notice_str(app, "User unbanned", NoticeKind::Info);
  }
  app.mark_changed();
}

}  // namespace korvel::desktop::app
