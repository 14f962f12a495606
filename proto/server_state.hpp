#pragma once

// The records in which a server describes its own state: in full with SERVER_STATE, and
// one record at a time when a category, channel, member, role or call changes. Also the
// wire forms of a member's presence and of a role's permission flags in both directions,
// and the list and element readers that the other wire records share.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "proto/json_read.hpp"

namespace korvel::proto {

// A member's presence. The numbers are the wire form.
enum class UserStatus : std::uint8_t {
  Online = 0,
  Idle = 1,
  DoNotDisturb = 2,
  Offline = 3,
};

constexpr std::uint64_t user_status_number(UserStatus status) {
  return static_cast<std::uint64_t>(status);
}

// A role's twelve permission flags. A plain value: every flag starts false; the set that
// a role without flags on the wire gets is `default_set()`.
struct RolePermissions {
  bool administrator = false;
  bool manage_channels = false;
  bool manage_roles = false;
  bool kick_members = false;
  bool ban_members = false;
  bool manage_messages = false;
  bool send_messages = false;
  bool read_messages = false;
  bool attach_files = false;
  bool add_reactions = false;
  bool mention_everyone = false;
  bool create_invites = false;

  // Sending, reading, attaching, reacting and inviting allowed; the rest not.
  static RolePermissions default_set();

  bool operator==(const RolePermissions&) const = default;
};

struct CategoryPayload {
  std::string id;
  std::string name;
  std::int32_t position = 0;

  bool operator==(const CategoryPayload&) const = default;
};

struct ChannelPayload {
  std::string id;
  std::string name;
  std::optional<std::string> category_id;
  std::optional<std::string> topic;
  bool is_private = false;
  std::uint32_t unread_count = 0;
  std::optional<std::string> last_message_id;
  std::string notification_level;

  bool operator==(const ChannelPayload&) const = default;
};

struct MemberPayload {
  bool is_bot = false;
  std::string user_id;
  std::string username;
  std::string display_name;
  std::optional<std::string> avatar_url;
  UserStatus status = UserStatus::Online;
  std::optional<std::string> status_text;
  std::vector<std::string> role_ids;
  std::string joined_at;

  bool operator==(const MemberPayload&) const = default;
};

struct RolePayload {
  std::string id;
  std::string name;
  std::string color;
  std::int32_t position = 0;
  RolePermissions permissions;

  bool operator==(const RolePayload&) const = default;
};

struct DmStatePayload {
  std::string channel_id;
  std::vector<MemberPayload> participants;
  std::uint32_t unread_count = 0;
  std::string notification_level;

  bool operator==(const DmStatePayload&) const = default;
};

struct CallParticipantPayload {
  std::string user_id;
  std::string display_name;

  bool operator==(const CallParticipantPayload&) const = default;
};

struct CallStatePayload {
  std::string channel_id;
  std::vector<CallParticipantPayload> participants;

  bool operator==(const CallStatePayload&) const = default;
};

struct ServerStatePayload {
  std::string server_name;
  std::optional<std::string> server_description;
  std::optional<std::string> icon_url;
  std::optional<std::string> banner_url;
  std::vector<CategoryPayload> categories;
  std::vector<ChannelPayload> channels;
  std::vector<DmStatePayload> dms;
  std::vector<MemberPayload> members;
  std::vector<RolePayload> roles;
  std::string your_user_id;
  std::vector<std::string> your_roles;
  std::vector<std::string> blocked_user_ids;
  std::vector<CallStatePayload> calls;

  bool operator==(const ServerStatePayload&) const = default;
};

// "all": the level of a channel or direct message whose record names none.
std::string default_notification_level();

// --- readers ----------------------------------------------------------------------------
// Each reads one value by the common record rules (object or positional form). The
// context only matters for values parsed from text, where declared keys given twice fail.

ReadResult<ServerStatePayload> read_server_state_payload(const json::value& v,
                                                         const ReadContext& ctx = {});
ReadResult<CategoryPayload> read_category_payload(const json::value& v,
                                                  const ReadContext& ctx = {});
ReadResult<ChannelPayload> read_channel_payload(const json::value& v, const ReadContext& ctx = {});
ReadResult<MemberPayload> read_member_payload(const json::value& v, const ReadContext& ctx = {});
ReadResult<std::vector<MemberPayload>> read_member_payload_list(const json::value& v,
                                                                const ReadContext& ctx = {});
ReadResult<RolePayload> read_role_payload(const json::value& v, const ReadContext& ctx = {});
ReadResult<RolePermissions> read_role_permissions_wire(const json::value& v,
                                                       const ReadContext& ctx = {});
ReadResult<CallStatePayload> read_call_state_payload(const json::value& v,
                                                     const ReadContext& ctx = {});

// A number 0 to 3, or a text naming the status ("online", "idle", "dnd" or
// "donotdisturb", "offline") in any ASCII case. Fails with "invalid UserStatus: {}" for
// another number or text and "data did not match any variant of untagged enum Raw" for
// anything else.
ReadResult<UserStatus> read_user_status(const json::value& v, const ReadContext& ctx = {});

// The list rule for lists of text: null is the empty list.
ReadResult<std::vector<std::string>> read_string_list_value(const json::value& v,
                                                            const ReadContext& ctx = {});

// --- element readers for hand-written positional forms ------------------------------------
// Each takes the next element of `array`; an empty optional means no element was left.

struct ArrayElements {
  const json::array& array;
  std::size_t next = 0;
};

ReadResult<std::optional<std::string>> next_string_element(ArrayElements& elements);
// none for null
ReadResult<std::optional<std::optional<std::string>>> next_opt_string_element(
    ArrayElements& elements);
ReadResult<std::optional<std::vector<std::string>>> next_string_list_element(
    ArrayElements& elements);
ReadResult<std::optional<std::vector<CallStatePayload>>> next_call_states_element(
    ArrayElements& elements);

// --- writing ------------------------------------------------------------------------------

// Adds the key "permissions" to a request payload under construction: an object of all
// twelve flags under their camelCase keys in declaration order, or null without a value
// (request builders pass a value whenever they call it).
void write_role_permissions_wire(json::object& out,
                                 const std::optional<RolePermissions>& permissions);

}  // namespace korvel::proto
