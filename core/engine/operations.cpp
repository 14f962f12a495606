/*
 * Turns client actions on one server, such as a ban, an edited message or a typing notice, into
 * single outgoing ops. Nearly all the Engine methods here follow one path: a proto function builds
 * the payload, and queue_notice takes it with the server id and op name and gives the result that
 * is returned unchanged. Ops that share a payload shape go through a common method that receives
 * the op name. Two methods need session state first: the presence update reads the snapshot, and
 * mark-read hands its envelope straight to the session. The JSON helpers at the top stand apart
 * and touch only the object they are given.
 */
#include "core/engine/operations.hpp"

#include <utility>

#include "core/engine/engine.hpp"
#include "core/engine/requests.hpp"
#include "proto/ops.hpp"
#include "proto/requests.hpp"

namespace korvel::core {

namespace {

namespace op = proto::op;
using OptText = std::optional<std::string_view>;

}  // namespace

void json_map_put_string(boost::json::object& object, std::string_view key, std::string_view text) {
  proto::json_put_string(object, key, text);
}

void json_map_put_optional_string(boost::json::object& object, std::string_view key,
                                  std::optional<std::string_view> text) {
  proto::json_put_opt_string(object, key, text);
}

void json_map_put_limit(boost::json::object& object, std::int32_t limit) {
  // The limit is widened to the signed 64-bit integer that Boost.JSON stores, so negative values
  // keep their sign and no range is checked here: 50 is written as 50, -1 as -1. If the object
  // already has the key, its value is replaced and the key keeps its place in the order.
  object.insert_or_assign("limit", static_cast<std::int64_t>(limit));
}

// Ban and kick build the same moderation payload from user id and reason, so only the op name
// tells the two apart. A change to that payload reaches both.
CoreResult<void> Engine::send_ban_user(std::string_view server_id, std::string_view user_id,
                                       OptText reason) {
  return queue_notice(*this, server_id, op::kBanUser, proto::moderation_payload(user_id, reason));
}

CoreResult<void> Engine::send_kick_user(std::string_view server_id, std::string_view user_id,
                                        OptText reason) {
  return queue_notice(*this, server_id, op::kKickUser, proto::moderation_payload(user_id, reason));
}

CoreResult<void> Engine::send_unban_user(std::string_view server_id, std::string_view user_id) {
  return queue_notice(*this, server_id, op::kUnbanUser, proto::unban_user_payload(user_id));
}

CoreResult<void> Engine::send_report_user(std::string_view server_id, std::string_view user_id,
                                          std::string_view reason) {
  return queue_notice(*this, server_id, op::kReportUser,
                      proto::report_user_payload(user_id, reason));
}

CoreResult<void> Engine::send_report_message(std::string_view server_id,
                                             std::string_view message_id, std::string_view reason) {
  return queue_notice(*this, server_id, op::kReportMessage,
                      proto::report_message_payload(message_id, reason));
}

CoreResult<void> Engine::send_create_role(std::string_view server_id, std::string_view name,
                                          std::string_view color,
                                          const std::optional<RolePermissions>& permissions) {
  return queue_notice(*this, server_id, op::kCreateRole,
                      proto::create_role_payload(name, color, permissions));
}

// The optional arguments reach the payload builder as they came, so an absent name or color stays
// distinct from one that is present but empty. Don't collapse the two with a default value on the
// way.
CoreResult<void> Engine::send_edit_role(std::string_view server_id, std::string_view role_id,
                                        OptText name, OptText color,
                                        const std::optional<RolePermissions>& permissions) {
  return queue_notice(*this, server_id, op::kEditRole,
                      proto::edit_role_payload(role_id, name, color, permissions));
}

CoreResult<void> Engine::send_delete_role(std::string_view server_id, std::string_view role_id) {
  return queue_notice(*this, server_id, op::kDeleteRole, proto::delete_role_payload(role_id));
}

// Common path of assigning and revoking a role: the payload names only the user and the role, and
// the direction lies entirely in op_name. The name is passed on unchecked, so the caller must give
// an op that takes this payload.
CoreResult<void> Engine::send_role_change(std::string_view server_id, std::string_view op_name,
                                          std::string_view user_id, std::string_view role_id) {
  return queue_notice(*this, server_id, op_name, proto::role_assignment_payload(user_id, role_id));
}

CoreResult<void> Engine::send_assign_role(std::string_view server_id, std::string_view user_id,
                                          std::string_view role_id) {
  return send_role_change(server_id, op::kAssignRole, user_id, role_id);
}

CoreResult<void> Engine::send_revoke_role(std::string_view server_id, std::string_view user_id,
                                          std::string_view role_id) {
  return send_role_change(server_id, op::kRevokeRole, user_id, role_id);
}

// The absent category and topic are handed on as absent, not as empty texts;
// create_channel_payload alone settles how each is written.
CoreResult<void> Engine::send_create_channel(std::string_view server_id, std::string_view name,
                                             OptText category_id, OptText topic, bool is_private) {
  return queue_notice(*this, server_id, op::kCreateChannel,
                      proto::create_channel_payload(name, category_id, topic, is_private));
}

CoreResult<void> Engine::send_edit_channel(std::string_view server_id, std::string_view channel_id,
                                           OptText name, OptText topic) {
  return queue_notice(*this, server_id, op::kEditChannel,
                      proto::edit_channel_payload(channel_id, name, topic));
}

CoreResult<void> Engine::send_delete_channel(std::string_view server_id,
                                             std::string_view channel_id) {
  return queue_notice(*this, server_id, op::kDeleteChannel,
                      proto::delete_channel_payload(channel_id));
}

CoreResult<void> Engine::send_create_category(std::string_view server_id, std::string_view name) {
  return queue_notice(*this, server_id, op::kCreateCategory, proto::create_category_payload(name));
}

CoreResult<void> Engine::send_edit_message(std::string_view server_id, std::string_view message_id,
                                           std::string_view content) {
  return queue_notice(*this, server_id, op::kEditMessage,
                      proto::edit_message_payload(message_id, content));
}

CoreResult<void> Engine::send_delete_message(std::string_view server_id,
                                             std::string_view message_id) {
  return queue_notice(*this, server_id, op::kDeleteMessage,
                      proto::delete_message_payload(message_id));
}

// Adding and removing a reaction use one payload of message id and emoji, and the op name alone
// carries the difference.
CoreResult<void> Engine::send_reaction_add(std::string_view server_id, std::string_view message_id,
                                           std::string_view emoji) {
  return queue_notice(*this, server_id, op::kReactionAdd,
                      proto::reaction_payload(message_id, emoji));
}

CoreResult<void> Engine::send_reaction_remove(std::string_view server_id,
                                              std::string_view message_id, std::string_view emoji) {
  return queue_notice(*this, server_id, op::kReactionRemove,
                      proto::reaction_payload(message_id, emoji));
}

// The op name comes from the caller because the payload holds just the message id and cannot
// itself say what is to happen to the message.
CoreResult<void> Engine::send_pin(std::string_view server_id, std::string_view op_name,
                                  std::string_view message_id) {
  return queue_notice(*this, server_id, op_name, proto::pin_message_payload(message_id));
}

// The payload needs the own user id, which the caller does not supply, so it is taken from the
// server's snapshot. An error from that lookup ends the call before anything is queued.
CoreResult<void> Engine::send_presence_update(std::string_view server_id, UserStatus status,
                                              OptText status_text) {
  auto snapshot = get_server_snapshot(*this, server_id);
  if (!snapshot) return std::unexpected(snapshot.error());
  // Two layers are tested apart: the lookup has succeeded by now, but it may still have given no
  // snapshot. In that case the update goes out with an empty user id instead of failing.
  const std::string own_user_id = *snapshot ? (*snapshot)->your_user_id : std::string();
  return queue_notice(*this, server_id, op::kPresenceUpdate,
                      proto::presence_update_payload(own_user_id, status, status_text));
}

// Common path of typing start and stop. The object is built by hand, and since it keeps insertion
// order, channelId comes before userId. It is moved into queue_notice, so it must not be used
// after that call.
CoreResult<void> Engine::send_typing(std::string_view server_id, std::string_view op_name,
                                     const proto::TypingPayload& payload) {
  boost::json::object d;
  proto::json_put_string(d, "channelId", payload.channel_id);
  proto::json_put_string(d, "userId", payload.user_id);
  return queue_notice(*this, server_id, op_name, std::move(d));
}

CoreResult<void> Engine::send_typing_start(std::string_view server_id,
                                           std::string_view channel_id) {
  return send_typing(server_id, op::kTypingStart,
                     proto::TypingPayload{std::string(channel_id), ""});
}

CoreResult<void> Engine::send_typing_stop(std::string_view server_id, std::string_view channel_id) {
  return send_typing(server_id, op::kTypingStop, proto::TypingPayload{std::string(channel_id), ""});
}

// Builds its own envelope and sends it as a session command instead of going through queue_notice.
// It can fail at three points, in this order: finding the active session, building the envelope
// and handing over the command. Each error goes back to the caller, and the first two stop before
// anything is sent.
CoreResult<void> Engine::send_mark_read(std::string_view server_id, std::string_view channel_id,
                                        std::string_view message_id) {
  auto active = active_session_handle(*this, server_id);
  if (!active) return std::unexpected(active.error());
  // Only the handle is needed from here on, so the pending part is let go before the envelope is
  // built and sent, not held until the method returns.
  active->pending.reset();
  auto envelope = proto::build_mark_read_envelope(channel_id, message_id);
  // The builder reports a proto error, while callers of Engine expect a core error, hence the
  // conversion.
  if (!envelope) return std::unexpected(proto_error_to_core(envelope.error()));
  // The envelope is moved into the command and the command into the send, so neither can be reused
  // for a second attempt after a failure.
  SessionCommand command{SessionCommand::Send{std::move(*envelope)}};
  return send_session_command(*active->handle, std::move(command));
}

}  // namespace korvel::core
