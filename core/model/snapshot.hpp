#pragma once

// Everything the core knows about one server at one moment, and its stored form.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/error.hpp"
#include "core/model/records.hpp"

namespace korvel::core {

struct ServerSnapshot {
  std::string server_id;  // the local store's id of the saved server
  std::string server_name;
  std::optional<std::string> server_description;
  std::optional<std::string> icon_url;
  std::optional<std::string> banner_url;
  std::vector<Category> categories;
  std::vector<Channel> channels;
  std::vector<DmChannel> dms;
  std::vector<Member> members;
  std::vector<Role> roles;
  std::string your_user_id;
  std::vector<std::string> your_roles;
  std::vector<std::string> blocked_user_ids;
  std::vector<CallState> calls;
  ConnectionState connection_state = ConnectionState::Disconnected;
  // The union of the permissions of the roles named in your_roles.
  RolePermissions effective_permissions = no_permissions();

  bool operator==(const ServerSnapshot&) const = default;
};

// A deep copy, connection_state and effective_permissions included; the copy shares no
// storage with its source.
ServerSnapshot clone_server_snapshot(const ServerSnapshot& snapshot);

// The stored text: one compact object with all sixteen keys in declaration order. A stored
// snapshot always describes a server that is not connected, so connection_state is written
// as "Disconnected" whatever the snapshot holds. Writing never fails for any snapshot value;
// a failure of the writer itself (running out of memory) is reported as Internal.
CoreResult<std::string> write_server_snapshot(const ServerSnapshot& snapshot);

// Reads a whole stored text; only white space may follow the value. The connection_state
// read is the one returned. A failure is Storage with the reader's description (and its
// position when the reader knows it); nothing of a snapshot that fails is returned.
CoreResult<ServerSnapshot> read_server_snapshot(std::string_view text);

}  // namespace korvel::core
