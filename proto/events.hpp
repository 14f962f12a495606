#pragma once

// The small records of server events and one decoder per payload record. Every decoder
// follows one pattern: no `d` is MissingPayload naming the op; a `d` that does not read
// is Json "{op}: {error}" with the envelope's op. The envelope is left intact.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "proto/envelope.hpp"
#include "proto/error.hpp"
#include "proto/message_records.hpp"
#include "proto/server_state.hpp"

namespace korvel::proto {

struct HelloPayload {
  std::uint64_t heartbeat_interval = 0;  // milliseconds between PINGs
  std::string resume_epoch;

  bool operator==(const HelloPayload&) const = default;
};

struct InvalidSessionPayload {
  std::string reason;
  bool resumable = false;

  bool operator==(const InvalidSessionPayload&) const = default;
};

struct TypingPayload {
  std::string channel_id;
  std::string user_id;

  bool operator==(const TypingPayload&) const = default;
};

struct PresenceUpdatePayload {
  std::string user_id;
  UserStatus status = UserStatus::Online;
  std::optional<std::string> status_text;

  bool operator==(const PresenceUpdatePayload&) const = default;
};

struct MemberLeavePayload {
  std::string user_id;

  bool operator==(const MemberLeavePayload&) const = default;
};

struct MemberRoleUpdatePayload {
  std::string user_id;
  std::string role_id;
  std::vector<std::string> role_ids;  // the member's whole list

  bool operator==(const MemberRoleUpdatePayload&) const = default;
};

struct UserKickedPayload {
  std::string user_id;
  std::optional<std::string> reason;

  bool operator==(const UserKickedPayload&) const = default;
};

struct UserBannedPayload {
  std::string user_id;
  std::optional<std::string> reason;

  bool operator==(const UserBannedPayload&) const = default;
};

struct ServerUpdatePayload {
  std::optional<std::string> banner_url;  // none: the server has no banner

  bool operator==(const ServerUpdatePayload&) const = default;
};

struct DmCreatedPayload {
  std::string channel_id;
  std::vector<MemberPayload> participants;

  bool operator==(const DmCreatedPayload&) const = default;
};

struct DeleteRoleRequest {
  std::string role_id;

  bool operator==(const DeleteRoleRequest&) const = default;
};

struct DeleteChannelRequest {
  std::string channel_id;

  bool operator==(const DeleteChannelRequest&) const = default;
};

struct DeleteMessageRequest {
  std::string message_id;

  bool operator==(const DeleteMessageRequest&) const = default;
};

struct DeleteCategoryRequest {
  std::string category_id;

  bool operator==(const DeleteCategoryRequest&) const = default;
};

struct PinMessageRequest {
  std::string message_id;

  bool operator==(const PinMessageRequest&) const = default;
};

struct MessagesResponse {
  std::string channel_id;
  std::vector<MessagePayload> messages;
  bool has_more = false;  // older messages exist beyond the page
  std::optional<std::string> around_message_id;
  std::optional<bool> has_more_after;  // none: the server does not say

  bool operator==(const MessagesResponse&) const = default;
};

struct BlockedUsersPayload {
  std::vector<std::string> blocked_user_ids;

  bool operator==(const BlockedUsersPayload&) const = default;
};

struct ErrorPayload {
  std::string code;
  std::string message;

  bool operator==(const ErrorPayload&) const = default;
};

// --- decoders ---------------------------------------------------------------------------

ProtoResult<HelloPayload> decode_hello_payload(const Envelope& envelope);
ProtoResult<InvalidSessionPayload> decode_invalid_session_payload(const Envelope& envelope);
ProtoResult<ServerStatePayload> decode_server_state_payload(const Envelope& envelope);
ProtoResult<RolePayload> decode_role_payload(const Envelope& envelope);
ProtoResult<DeleteRoleRequest> decode_role_delete(const Envelope& envelope);
ProtoResult<MemberPayload> decode_member_payload(const Envelope& envelope);
ProtoResult<MemberLeavePayload> decode_member_leave_payload(const Envelope& envelope);
ProtoResult<MemberRoleUpdatePayload> decode_member_role_update_payload(const Envelope& envelope);
ProtoResult<PresenceUpdatePayload> decode_presence_update_payload(const Envelope& envelope);
ProtoResult<TypingPayload> decode_typing_payload(const Envelope& envelope);
ProtoResult<UserKickedPayload> decode_user_kicked_payload(const Envelope& envelope);
ProtoResult<UserBannedPayload> decode_user_banned_payload(const Envelope& envelope);
ProtoResult<ServerUpdatePayload> decode_server_update_payload(const Envelope& envelope);
ProtoResult<CategoryPayload> decode_category_payload(const Envelope& envelope);
ProtoResult<DeleteCategoryRequest> decode_category_delete(const Envelope& envelope);
ProtoResult<ChannelPayload> decode_channel_payload(const Envelope& envelope);
ProtoResult<DeleteChannelRequest> decode_channel_delete(const Envelope& envelope);
ProtoResult<DmCreatedPayload> decode_dm_created_payload(const Envelope& envelope);
ProtoResult<CallStatePayload> decode_call_state_payload(const Envelope& envelope);
ProtoResult<MessagePayload> decode_message_payload(const Envelope& envelope);
ProtoResult<PinMessageRequest> decode_message_unpin(const Envelope& envelope);
ProtoResult<DeleteMessageRequest> decode_message_delete(const Envelope& envelope);
ProtoResult<MessageReactionUpdatePayload> decode_reaction_update_payload(const Envelope& envelope);
ProtoResult<MessagesResponse> decode_messages_response(const Envelope& envelope);
ProtoResult<BlockedUsersPayload> decode_blocked_users_payload(const Envelope& envelope);

// The ERROR envelope never fails: no `d`, or a `d` that does not read, is code "ERROR"
// with message "Server error".
ErrorPayload error_payload_or_default(const Envelope& envelope);

// The INVALID_SESSION envelope never fails either: a payload that does not decode (no
// `d` included) is reason "Invalid session", not resumable.
InvalidSessionPayload invalid_session_or_default(const Envelope& envelope);

// ErrorPayload read from a whole text (the body of a failed HTTP reply): white space around
// the value only, a declared key given twice fails.
ReadResult<ErrorPayload> read_error_payload_text(std::string_view text);

}  // namespace korvel::proto
