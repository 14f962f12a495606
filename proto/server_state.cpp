/*
 * Turns JSON values into the records of a server's state and writes role permissions back as JSON.
 * The record readers pass a schema to read_record, which does the field work, while lists go
 * through Codec and a status has its own parser. The element readers share one template that walks
 * an array by the cursor in ArrayElements, so calls on one cursor must follow the order of the
 * array's elements.
 */
#include "proto/server_state.hpp"

#include <fmt/format.h>

#include "proto/ascii.hpp"
#include "proto/wire_schemas.hpp"

namespace korvel::proto {

// Starts from a value with every flag false, so a flag added to the struct stays denied here until
// it is set by name.
RolePermissions RolePermissions::default_set() {
  RolePermissions p;
  p.send_messages = true;
  p.read_messages = true;
  p.attach_files = true;
  p.add_reactions = true;
  p.create_invites = true;
  return p;
}

std::string default_notification_level() {
  return "all";
}

ReadResult<ServerStatePayload> read_server_state_payload(const json::value& v,
                                                         const ReadContext& ctx) {
  return read_record(kServerStateSchema, v, ctx);
}

ReadResult<CategoryPayload> read_category_payload(const json::value& v, const ReadContext& ctx) {
  return read_record(kCategorySchema, v, ctx);
}

ReadResult<ChannelPayload> read_channel_payload(const json::value& v, const ReadContext& ctx) {
  return read_record(kChannelSchema, v, ctx);
}

ReadResult<MemberPayload> read_member_payload(const json::value& v, const ReadContext& ctx) {
  return read_record(kMemberSchema, v, ctx);
}

ReadResult<std::vector<MemberPayload>> read_member_payload_list(const json::value& v,
                                                                const ReadContext& ctx) {
  return Codec<std::vector<MemberPayload>>::read(v, ctx);
}

ReadResult<RolePayload> read_role_payload(const json::value& v, const ReadContext& ctx) {
  return read_record(kRoleSchema, v, ctx);
}

ReadResult<RolePermissions> read_role_permissions_wire(const json::value& v,
                                                       const ReadContext& ctx) {
  return read_record(kRolePermissionsWireSchema, v, ctx);
}

ReadResult<CallStatePayload> read_call_state_payload(const json::value& v, const ReadContext& ctx) {
  return read_record(kCallStateSchema, v, ctx);
}

namespace {

// Returns the bare unexpected, which converts to the caller's ReadResult. The text is shown as
// received, so "Busy" gives "invalid UserStatus: Busy" with its case kept.
std::unexpected<ReadError> invalid_status(std::string_view shown) {
  return read_failure(fmt::format("invalid UserStatus: {}", shown));
}

}  // namespace

ReadResult<UserStatus> read_user_status(const json::value& v, const ReadContext&) {
  // A status is first tried as an unsigned number, then as a text.
  if (const std::uint64_t* u = v.if_uint64()) {
    // The range check has to come before the cast, which would turn 4 into a status without a
    // name.
    if (*u <= 3) return static_cast<UserStatus>(*u);
    return invalid_status(fmt::format("{}", *u));
  }
  // Boost.JSON parses an integer that fits into int64, so a parsed 2 arrives here, while the
  // branch above sees values built as unsigned or larger than int64 holds. A negative number skips
  // this branch and, being no string, ends in the untagged enum failure, as 1.5 does.
  if (const std::int64_t* i = v.if_int64(); i != nullptr && *i >= 0) {
    if (*i <= 3) return static_cast<UserStatus>(*i);
    return invalid_status(fmt::format("{}", *i));
  }
  const json::string* s = v.if_string();
  if (s == nullptr) return read_failure("data did not match any variant of untagged enum Raw");
  const std::string_view text(s->data(), s->size());
  if (equals_ignoring_ascii_case(text, "online")) return UserStatus::Online;
  if (equals_ignoring_ascii_case(text, "idle")) return UserStatus::Idle;
  if (equals_ignoring_ascii_case(text, "dnd") || equals_ignoring_ascii_case(text, "donotdisturb")) {
    return UserStatus::DoNotDisturb;
  }
  if (equals_ignoring_ascii_case(text, "offline")) return UserStatus::Offline;
  // A digit in quotes is a text, not a number: "2" matches no name and fails here.
  return invalid_status(text);
}

ReadResult<std::vector<std::string>> read_string_list_value(const json::value& v,
                                                            const ReadContext& ctx) {
  return Codec<std::vector<std::string>>::read(v, ctx);
}

// --- element readers ------------------------------------------------------------------------

namespace {

template <class T>
ReadResult<std::optional<T>> next_element(ArrayElements& elements) {
  if (elements.next >= elements.array.size()) return std::optional<T>{};
  auto value = Codec<T>::read(elements.array[elements.next], ReadContext{});
  if (!value) return std::unexpected(std::move(value.error()));
  // The cursor moves only after a good read, so after a failure it still points at the element
  // that failed.
  ++elements.next;
  // Two kinds of empty must stay apart. For T = std::optional<std::string>, a null element gives a
  // filled outer optional with an empty inner one, and the end of the array gives an empty outer
  // one.
  return std::optional<T>{std::move(*value)};
}

}  // namespace

ReadResult<std::optional<std::string>> next_string_element(ArrayElements& elements) {
  return next_element<std::string>(elements);
}

ReadResult<std::optional<std::optional<std::string>>> next_opt_string_element(
    ArrayElements& elements) {
  return next_element<std::optional<std::string>>(elements);
}

ReadResult<std::optional<std::vector<std::string>>> next_string_list_element(
    ArrayElements& elements) {
  return next_element<std::vector<std::string>>(elements);
}

ReadResult<std::optional<std::vector<CallStatePayload>>> next_call_states_element(
    ArrayElements& elements) {
  return next_element<std::vector<CallStatePayload>>(elements);
}

// --- writing --------------------------------------------------------------------------------

void write_role_permissions_wire(json::object& out,
                                 const std::optional<RolePermissions>& permissions) {
  if (!permissions) {
    out.insert_or_assign("permissions", nullptr);
    return;
  }
  // Built on the storage of `out`, so the move at the end hands over the memory; Boost.JSON copies
  // the contents when the storages differ.
  json::object flags(out.storage());
  flags.reserve(12);
  const RolePermissions& p = *permissions;
  flags.emplace("administrator", p.administrator);
  flags.emplace("manageChannels", p.manage_channels);
  flags.emplace("manageRoles", p.manage_roles);
  flags.emplace("kickMembers", p.kick_members);
  flags.emplace("banMembers", p.ban_members);
  flags.emplace("manageMessages", p.manage_messages);
  flags.emplace("sendMessages", p.send_messages);
  flags.emplace("readMessages", p.read_messages);
  flags.emplace("attachFiles", p.attach_files);
  flags.emplace("addReactions", p.add_reactions);
  flags.emplace("mentionEveryone", p.mention_everyone);
  flags.emplace("createInvites", p.create_invites);
  out.insert_or_assign("permissions", std::move(flags));
}

}  // namespace korvel::proto
