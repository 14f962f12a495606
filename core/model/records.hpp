#pragma once

// The records in which the core keeps a server's members, roles, categories, channels,
// direct-message conversations and calls. They are plain values that own their texts and
// lists; nothing here validates or normalises a field.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "proto/server_state.hpp"

namespace korvel::core {

// The same four values as the wire's presence (Online 0, Idle 1, DoNotDisturb 2,
// Offline 3); only the stored form differs: stored JSON holds the value's name.
using UserStatus = proto::UserStatus;

// Twelve independent flags; `administrator` implies nothing about the other eleven.
using RolePermissions = proto::RolePermissions;

enum class ConnectionState : std::uint8_t {
  Disconnected = 0,
  Connecting = 1,
  Connected = 2,
  Reconnecting = 3,
};

// The value names as stored ("Online", "DoNotDisturb", "Reconnecting", ...).
std::string_view user_status_name(UserStatus status);
std::string_view connection_state_name(ConnectionState state);

// All twelve flags false: what a user holds when none of their role ids names a role.
RolePermissions no_permissions();

struct Role {
  std::string id;
  std::string name;
  std::string color;  // as the server sent it, never a number
  std::int32_t position = 0;
  RolePermissions permissions = no_permissions();

  bool operator==(const Role&) const = default;
};

struct Member {
  std::string user_id;
  std::string username;
  std::string display_name;
  std::optional<std::string> avatar_url;
  UserStatus status = UserStatus::Online;
  std::optional<std::string> status_text;
  std::vector<std::string> role_ids;
  std::string joined_at;
  bool is_bot = false;

  bool operator==(const Member&) const = default;
};

struct Category {
  std::string id;
  std::string name;
  std::int32_t position = 0;

  bool operator==(const Category&) const = default;
};

struct Channel {
  std::string id;
  std::string name;
  std::optional<std::string> category_id;
  std::optional<std::string> topic;
  bool is_private = false;
  std::uint32_t unread_count = 0;
  std::optional<std::string> last_message_id;
  std::string notification_level;  // "all", "mentions", "muted", or any text as received

  bool operator==(const Channel&) const = default;
};

struct DmChannel {
  std::string channel_id;
  std::vector<Member> participants;
  std::uint32_t unread_count = 0;
  std::string notification_level;

  bool operator==(const DmChannel&) const = default;
};

struct CallParticipant {
  std::string user_id;
  std::string display_name;

  bool operator==(const CallParticipant&) const = default;
};

// The call in progress in one channel; no participants means the call has ended.
struct CallState {
  std::string channel_id;
  std::vector<CallParticipant> participants;

  bool operator==(const CallState&) const = default;
};

}  // namespace korvel::core
