#include "core/model/records.hpp"

#include "core/model/stored_json.hpp"

namespace korvel::core {

std::string_view user_status_name(UserStatus status) {
  return stored::enum_name(status);
}

std::string_view connection_state_name(ConnectionState state) {
  return stored::enum_name(state);
}

RolePermissions no_permissions() {
  // Set one by one: the wire type's own member defaults are the wire's reading defaults
  // (several flags true), which must never leak into the model.
  RolePermissions p;
  p.administrator = false;
  p.manage_channels = false;
  p.manage_roles = false;
  p.kick_members = false;
  p.ban_members = false;
  p.manage_messages = false;
  p.send_messages = false;
  p.read_messages = false;
  p.attach_files = false;
  p.add_reactions = false;
  p.mention_everyone = false;
  p.create_invites = false;
  return p;
}

}  // namespace korvel::core
