/*
 * Turns the payload of a received envelope into a typed record. Each decoder only names its record
 * type and hands the envelope to decode_payload, which does the reading and yields either the
 * record or a ProtoError. None of them compares the envelope's op with the record here, so the
 * caller picks the decoder that fits the op. Two functions at the end replace a failure with a
 * fixed record, so their callers have no error branch, and the last one reads a record from plain
 * text without an envelope.
 */
#include "proto/events.hpp"

#include "proto/wire_schemas.hpp"

namespace korvel::proto {

ProtoResult<HelloPayload> decode_hello_payload(const Envelope& envelope) {
  return decode_payload<HelloPayload>(envelope);
}

ProtoResult<InvalidSessionPayload> decode_invalid_session_payload(const Envelope& envelope) {
  return decode_payload<InvalidSessionPayload>(envelope);
}

ProtoResult<ServerStatePayload> decode_server_state_payload(const Envelope& envelope) {
  return decode_payload<ServerStatePayload>(envelope);
}

ProtoResult<RolePayload> decode_role_payload(const Envelope& envelope) {
  return decode_payload<RolePayload>(envelope);
}

ProtoResult<DeleteRoleRequest> decode_role_delete(const Envelope& envelope) {
  return decode_payload<DeleteRoleRequest>(envelope);
}

ProtoResult<MemberPayload> decode_member_payload(const Envelope& envelope) {
  return decode_payload<MemberPayload>(envelope);
}

ProtoResult<MemberLeavePayload> decode_member_leave_payload(const Envelope& envelope) {
  return decode_payload<MemberLeavePayload>(envelope);
}

ProtoResult<MemberRoleUpdatePayload> decode_member_role_update_payload(const Envelope& envelope) {
  return decode_payload<MemberRoleUpdatePayload>(envelope);
}

ProtoResult<PresenceUpdatePayload> decode_presence_update_payload(const Envelope& envelope) {
  return decode_payload<PresenceUpdatePayload>(envelope);
}

ProtoResult<TypingPayload> decode_typing_payload(const Envelope& envelope) {
  return decode_payload<TypingPayload>(envelope);
}

ProtoResult<UserKickedPayload> decode_user_kicked_payload(const Envelope& envelope) {
  return decode_payload<UserKickedPayload>(envelope);
}

ProtoResult<UserBannedPayload> decode_user_banned_payload(const Envelope& envelope) {
  return decode_payload<UserBannedPayload>(envelope);
}

ProtoResult<ServerUpdatePayload> decode_server_update_payload(const Envelope& envelope) {
  return decode_payload<ServerUpdatePayload>(envelope);
}

ProtoResult<CategoryPayload> decode_category_payload(const Envelope& envelope) {
  return decode_payload<CategoryPayload>(envelope);
}

ProtoResult<DeleteCategoryRequest> decode_category_delete(const Envelope& envelope) {
  return decode_payload<DeleteCategoryRequest>(envelope);
}

ProtoResult<ChannelPayload> decode_channel_payload(const Envelope& envelope) {
  return decode_payload<ChannelPayload>(envelope);
}

ProtoResult<DeleteChannelRequest> decode_channel_delete(const Envelope& envelope) {
  return decode_payload<DeleteChannelRequest>(envelope);
}

ProtoResult<DmCreatedPayload> decode_dm_created_payload(const Envelope& envelope) {
  return decode_payload<DmCreatedPayload>(envelope);
}

ProtoResult<CallStatePayload> decode_call_state_payload(const Envelope& envelope) {
  return decode_payload<CallStatePayload>(envelope);
}

ProtoResult<MessagePayload> decode_message_payload(const Envelope& envelope) {
  return decode_payload<MessagePayload>(envelope);
}

// The record holds a message_id and no channel, so the caller has to find the message by that id
// alone.
ProtoResult<PinMessageRequest> decode_message_unpin(const Envelope& envelope) {
  return decode_payload<PinMessageRequest>(envelope);
}

ProtoResult<DeleteMessageRequest> decode_message_delete(const Envelope& envelope) {
  return decode_payload<DeleteMessageRequest>(envelope);
}

ProtoResult<MessageReactionUpdatePayload> decode_reaction_update_payload(const Envelope& envelope) {
  return decode_payload<MessageReactionUpdatePayload>(envelope);
}

ProtoResult<MessagesResponse> decode_messages_response(const Envelope& envelope) {
  return decode_payload<MessagesResponse>(envelope);
}

ProtoResult<BlockedUsersPayload> decode_blocked_users_payload(const Envelope& envelope) {
  return decode_payload<BlockedUsersPayload>(envelope);
}

// Goes to read_record with the schema directly instead of through a decoder: the failure would be
// dropped anyway, so no ProtoError is built. An absent `d` and an unreadable one end at the same
// fallback.
ErrorPayload error_payload_or_default(const Envelope& envelope) {
  if (envelope.d) {
    auto payload = read_record(kErrorSchema, *envelope.d);
    if (payload) return std::move(*payload);
  }
  return ErrorPayload{"ERROR", "Server error"};
}

// Builds on the normal decoder and discards its error. The fallback is not resumable, so a broken
// payload cannot be taken for permission to resume.
InvalidSessionPayload invalid_session_or_default(const Envelope& envelope) {
  auto payload = decode_invalid_session_payload(envelope);
  if (payload) return std::move(*payload);
  return InvalidSessionPayload{"Invalid session", false};
}

// Returns a ReadResult, not a ProtoResult: with no envelope there is no op to put before the
// message.
ReadResult<ErrorPayload> read_error_payload_text(std::string_view text) {
  return read_from_text<ErrorPayload>(text);
}

}  // namespace korvel::proto
