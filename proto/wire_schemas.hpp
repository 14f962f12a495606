#pragma once

// Internal to the protocol library: the schemas of the wire records, shared by the .cpp
// files whose records nest one another. Each record's fields are in declaration order,
// which is also the element order of its positional form.

#include "proto/events.hpp"
#include "proto/json_read.hpp"
#include "proto/message_records.hpp"
#include "proto/replies.hpp"
#include "proto/server_state.hpp"

namespace korvel::proto {

namespace wire_defaults {
inline bool flag_on() {
  return true;
}
}  // namespace wire_defaults

// --- server state ---------------------------------------------------------------------------

inline constexpr auto kRolePermissionsWireSchema = schema<RolePermissions>(
    "RolePermissions", defaulted("administrator", &RolePermissions::administrator),
    defaulted("manageChannels", &RolePermissions::manage_channels),
    defaulted("manageRoles", &RolePermissions::manage_roles),
    defaulted("kickMembers", &RolePermissions::kick_members),
    defaulted("banMembers", &RolePermissions::ban_members),
    defaulted("manageMessages", &RolePermissions::manage_messages),
    defaulted("sendMessages", &RolePermissions::send_messages, &wire_defaults::flag_on),
    defaulted("readMessages", &RolePermissions::read_messages, &wire_defaults::flag_on),
    defaulted("attachFiles", &RolePermissions::attach_files, &wire_defaults::flag_on),
    defaulted("addReactions", &RolePermissions::add_reactions, &wire_defaults::flag_on),
    defaulted("mentionEveryone", &RolePermissions::mention_everyone),
    defaulted("createInvites", &RolePermissions::create_invites, &wire_defaults::flag_on));

inline constexpr auto kCategorySchema = schema<CategoryPayload>(
    "CategoryPayload", required("id", &CategoryPayload::id),
    required("name", &CategoryPayload::name), defaulted("position", &CategoryPayload::position));
template <>
struct RecordSchema<CategoryPayload> : SchemaOf<kCategorySchema> {};

inline constexpr auto kChannelSchema = schema<ChannelPayload>(
    "ChannelPayload", required("id", &ChannelPayload::id), required("name", &ChannelPayload::name),
    defaulted("categoryId", &ChannelPayload::category_id),
    defaulted("topic", &ChannelPayload::topic), defaulted("isPrivate", &ChannelPayload::is_private),
    defaulted("unreadCount", &ChannelPayload::unread_count),
    defaulted("lastMessageId", &ChannelPayload::last_message_id),
    defaulted("notificationLevel", &ChannelPayload::notification_level,
              &default_notification_level));
template <>
struct RecordSchema<ChannelPayload> : SchemaOf<kChannelSchema> {};

inline constexpr auto kMemberSchema = schema<MemberPayload>(
    "MemberPayload", defaulted("isBot", &MemberPayload::is_bot),
    required("userId", &MemberPayload::user_id), required("username", &MemberPayload::username),
    required("displayName", &MemberPayload::display_name),
    defaulted("avatarUrl", &MemberPayload::avatar_url),
    required("status", &MemberPayload::status, &read_user_status),
    defaulted("statusText", &MemberPayload::status_text),
    defaulted("roleIds", &MemberPayload::role_ids),
    defaulted("joinedAt", &MemberPayload::joined_at));
template <>
struct RecordSchema<MemberPayload> : SchemaOf<kMemberSchema> {};

inline constexpr auto kRoleSchema = schema<RolePayload>(
    "RolePayload", required("id", &RolePayload::id), required("name", &RolePayload::name),
    defaulted("color", &RolePayload::color), defaulted("position", &RolePayload::position),
    defaulted("permissions", &RolePayload::permissions, &RolePermissions::default_set,
              &read_role_permissions_wire));
template <>
struct RecordSchema<RolePayload> : SchemaOf<kRoleSchema> {};

inline constexpr auto kDmStateSchema =
    schema<DmStatePayload>("DmStatePayload", required("channelId", &DmStatePayload::channel_id),
                           defaulted("participants", &DmStatePayload::participants),
                           defaulted("unreadCount", &DmStatePayload::unread_count),
                           defaulted("notificationLevel", &DmStatePayload::notification_level,
                                     &default_notification_level));
template <>
struct RecordSchema<DmStatePayload> : SchemaOf<kDmStateSchema> {};

inline constexpr auto kCallParticipantSchema = schema<CallParticipantPayload>(
    "CallParticipantPayload", required("userId", &CallParticipantPayload::user_id),
    required("displayName", &CallParticipantPayload::display_name));
template <>
struct RecordSchema<CallParticipantPayload> : SchemaOf<kCallParticipantSchema> {};

inline constexpr auto kCallStateSchema = schema<CallStatePayload>(
    "CallStatePayload", required("channelId", &CallStatePayload::channel_id),
    defaulted("participants", &CallStatePayload::participants));
template <>
struct RecordSchema<CallStatePayload> : SchemaOf<kCallStateSchema> {};

inline constexpr auto kServerStateSchema = schema<ServerStatePayload>(
    "ServerStatePayload", required("serverName", &ServerStatePayload::server_name),
    defaulted("serverDescription", &ServerStatePayload::server_description),
    defaulted("iconUrl", &ServerStatePayload::icon_url),
    defaulted("bannerUrl", &ServerStatePayload::banner_url),
    defaulted("categories", &ServerStatePayload::categories),
    defaulted("channels", &ServerStatePayload::channels),
    defaulted("dms", &ServerStatePayload::dms), defaulted("members", &ServerStatePayload::members),
    defaulted("roles", &ServerStatePayload::roles),
    required("yourUserId", &ServerStatePayload::your_user_id),
    defaulted("yourRoles", &ServerStatePayload::your_roles),
    defaulted("blockedUserIds", &ServerStatePayload::blocked_user_ids),
    defaulted("calls", &ServerStatePayload::calls));
template <>
struct RecordSchema<ServerStatePayload> : SchemaOf<kServerStateSchema> {};

// --- messages -------------------------------------------------------------------------------

inline constexpr auto kAttachmentSchema =
    schema<AttachmentPayload>("AttachmentPayload", required("id", &AttachmentPayload::id),
                              required("filename", &AttachmentPayload::filename),
                              required("contentType", &AttachmentPayload::content_type),
                              required("sizeBytes", &AttachmentPayload::size_bytes),
                              required("url", &AttachmentPayload::url));
template <>
struct RecordSchema<AttachmentPayload> : SchemaOf<kAttachmentSchema> {};

inline constexpr auto kReactionGroupSchema = schema<ReactionGroup>(
    "ReactionGroup", required("emoji", &ReactionGroup::emoji),
    required("count", &ReactionGroup::count), defaulted("userIds", &ReactionGroup::user_ids));
template <>
struct RecordSchema<ReactionGroup> : SchemaOf<kReactionGroupSchema> {};

inline constexpr auto kMessageSchema = schema<MessagePayload>(
    "MessagePayload", defaulted("authorIsBot", &MessagePayload::author_is_bot),
    required("id", &MessagePayload::id), required("channelId", &MessagePayload::channel_id),
    required("authorId", &MessagePayload::author_id),
    required("authorName", &MessagePayload::author_name),
    required("content", &MessagePayload::content),
    required("timestamp", &MessagePayload::timestamp),
    defaulted("replyToId", &MessagePayload::reply_to_id),
    defaulted("edited", &MessagePayload::edited), defaulted("editedAt", &MessagePayload::edited_at),
    defaulted("pinned", &MessagePayload::pinned),
    defaulted("reactions", &MessagePayload::reactions),
    defaulted("attachments", &MessagePayload::attachments));
template <>
struct RecordSchema<MessagePayload> : SchemaOf<kMessageSchema> {};

inline constexpr auto kReactionUpdateSchema = schema<MessageReactionUpdatePayload>(
    "MessageReactionUpdatePayload",
    required("messageId", &MessageReactionUpdatePayload::message_id),
    required("channelId", &MessageReactionUpdatePayload::channel_id),
    required("userId", &MessageReactionUpdatePayload::user_id),
    required("emoji", &MessageReactionUpdatePayload::emoji),
    required("added", &MessageReactionUpdatePayload::added));
template <>
struct RecordSchema<MessageReactionUpdatePayload> : SchemaOf<kReactionUpdateSchema> {};

// --- events ---------------------------------------------------------------------------------

inline constexpr auto kHelloSchema = schema<HelloPayload>(
    "HelloPayload", required("heartbeatInterval", &HelloPayload::heartbeat_interval),
    required("resumeEpoch", &HelloPayload::resume_epoch));
template <>
struct RecordSchema<HelloPayload> : SchemaOf<kHelloSchema> {};

inline constexpr auto kInvalidSessionSchema = schema<InvalidSessionPayload>(
    "InvalidSessionPayload", required("reason", &InvalidSessionPayload::reason),
    required("resumable", &InvalidSessionPayload::resumable));
template <>
struct RecordSchema<InvalidSessionPayload> : SchemaOf<kInvalidSessionSchema> {};

inline constexpr auto kTypingSchema =
    schema<TypingPayload>("TypingPayload", required("channelId", &TypingPayload::channel_id),
                          defaulted("userId", &TypingPayload::user_id));
template <>
struct RecordSchema<TypingPayload> : SchemaOf<kTypingSchema> {};

inline constexpr auto kPresenceUpdateSchema = schema<PresenceUpdatePayload>(
    "PresenceUpdatePayload", defaulted("userId", &PresenceUpdatePayload::user_id),
    required("status", &PresenceUpdatePayload::status, &read_user_status),
    defaulted("statusText", &PresenceUpdatePayload::status_text));
template <>
struct RecordSchema<PresenceUpdatePayload> : SchemaOf<kPresenceUpdateSchema> {};

inline constexpr auto kMemberLeaveSchema = schema<MemberLeavePayload>(
    "MemberLeavePayload", required("userId", &MemberLeavePayload::user_id));
template <>
struct RecordSchema<MemberLeavePayload> : SchemaOf<kMemberLeaveSchema> {};

inline constexpr auto kMemberRoleUpdateSchema = schema<MemberRoleUpdatePayload>(
    "MemberRoleUpdatePayload", required("userId", &MemberRoleUpdatePayload::user_id),
    defaulted("roleId", &MemberRoleUpdatePayload::role_id),
    defaulted("roleIds", &MemberRoleUpdatePayload::role_ids));
template <>
struct RecordSchema<MemberRoleUpdatePayload> : SchemaOf<kMemberRoleUpdateSchema> {};

inline constexpr auto kUserKickedSchema =
    schema<UserKickedPayload>("UserKickedPayload", required("userId", &UserKickedPayload::user_id),
                              defaulted("reason", &UserKickedPayload::reason));
template <>
struct RecordSchema<UserKickedPayload> : SchemaOf<kUserKickedSchema> {};

inline constexpr auto kUserBannedSchema =
    schema<UserBannedPayload>("UserBannedPayload", required("userId", &UserBannedPayload::user_id),
                              defaulted("reason", &UserBannedPayload::reason));
template <>
struct RecordSchema<UserBannedPayload> : SchemaOf<kUserBannedSchema> {};

inline constexpr auto kServerUpdateSchema = schema<ServerUpdatePayload>(
    "ServerUpdatePayload", defaulted("bannerUrl", &ServerUpdatePayload::banner_url));
template <>
struct RecordSchema<ServerUpdatePayload> : SchemaOf<kServerUpdateSchema> {};

inline constexpr auto kDmCreatedSchema = schema<DmCreatedPayload>(
    "DmCreatedPayload", required("channelId", &DmCreatedPayload::channel_id),
    defaulted("participants", &DmCreatedPayload::participants));
template <>
struct RecordSchema<DmCreatedPayload> : SchemaOf<kDmCreatedSchema> {};

inline constexpr auto kDeleteRoleSchema =
    schema<DeleteRoleRequest>("DeleteRoleRequest", required("roleId", &DeleteRoleRequest::role_id));
template <>
struct RecordSchema<DeleteRoleRequest> : SchemaOf<kDeleteRoleSchema> {};
inline constexpr auto kDeleteChannelSchema = schema<DeleteChannelRequest>(
    "DeleteChannelRequest", required("channelId", &DeleteChannelRequest::channel_id));
template <>
struct RecordSchema<DeleteChannelRequest> : SchemaOf<kDeleteChannelSchema> {};
inline constexpr auto kDeleteMessageSchema = schema<DeleteMessageRequest>(
    "DeleteMessageRequest", required("messageId", &DeleteMessageRequest::message_id));
template <>
struct RecordSchema<DeleteMessageRequest> : SchemaOf<kDeleteMessageSchema> {};
inline constexpr auto kDeleteCategorySchema = schema<DeleteCategoryRequest>(
    "DeleteCategoryRequest", required("categoryId", &DeleteCategoryRequest::category_id));
template <>
struct RecordSchema<DeleteCategoryRequest> : SchemaOf<kDeleteCategorySchema> {};
inline constexpr auto kPinMessageSchema = schema<PinMessageRequest>(
    "PinMessageRequest", required("messageId", &PinMessageRequest::message_id));
template <>
struct RecordSchema<PinMessageRequest> : SchemaOf<kPinMessageSchema> {};

inline constexpr auto kMessagesResponseSchema = schema<MessagesResponse>(
    "MessagesResponse", required("channelId", &MessagesResponse::channel_id),
    defaulted("messages", &MessagesResponse::messages),
    defaulted("hasMore", &MessagesResponse::has_more),
    defaulted("aroundMessageId", &MessagesResponse::around_message_id),
    defaulted("hasMoreAfter", &MessagesResponse::has_more_after));
template <>
struct RecordSchema<MessagesResponse> : SchemaOf<kMessagesResponseSchema> {};

inline constexpr auto kBlockedUsersSchema = schema<BlockedUsersPayload>(
    "BlockedUsersPayload", defaulted("blockedUserIds", &BlockedUsersPayload::blocked_user_ids));
template <>
struct RecordSchema<BlockedUsersPayload> : SchemaOf<kBlockedUsersSchema> {};

inline constexpr auto kErrorSchema =
    schema<ErrorPayload>("ErrorPayload", required("code", &ErrorPayload::code),
                         required("message", &ErrorPayload::message));
template <>
struct RecordSchema<ErrorPayload> : SchemaOf<kErrorSchema> {};

// --- replies --------------------------------------------------------------------------------

inline constexpr auto kReportSchema = schema<ReportPayload>(
    "ReportPayload", required("id", &ReportPayload::id),
    required("reporterName", &ReportPayload::reporter_name),
    defaulted("targetUserName", &ReportPayload::target_user_name),
    defaulted("targetMessageId", &ReportPayload::target_message_id),
    defaulted("messageContent", &ReportPayload::message_content),
    defaulted("messageChannelId", &ReportPayload::message_channel_id),
    required("reason", &ReportPayload::reason), required("status", &ReportPayload::status),
    required("createdAt", &ReportPayload::created_at));
template <>
struct RecordSchema<ReportPayload> : SchemaOf<kReportSchema> {};

inline constexpr auto kReportsSchema =
    schema<ReportsPayload>("ReportsPayload", defaulted("reports", &ReportsPayload::reports));
template <>
struct RecordSchema<ReportsPayload> : SchemaOf<kReportsSchema> {};

inline constexpr auto kBannedUserSchema =
    schema<BannedUserPayload>("BannedUserPayload", required("userId", &BannedUserPayload::user_id),
                              required("username", &BannedUserPayload::username),
                              required("displayName", &BannedUserPayload::display_name),
                              defaulted("avatarUrl", &BannedUserPayload::avatar_url),
                              defaulted("reason", &BannedUserPayload::reason));
template <>
struct RecordSchema<BannedUserPayload> : SchemaOf<kBannedUserSchema> {};

inline constexpr auto kBansSchema =
    schema<BansPayload>("BansPayload", defaulted("bans", &BansPayload::bans));
template <>
struct RecordSchema<BansPayload> : SchemaOf<kBansSchema> {};

inline constexpr auto kInviteSchema =
    schema<InvitePayload>("InvitePayload", required("code", &InvitePayload::code),
                          required("createdBy", &InvitePayload::created_by),
                          defaulted("createdAt", &InvitePayload::created_at),
                          defaulted("expiresAt", &InvitePayload::expires_at),
                          defaulted("maxUses", &InvitePayload::max_uses),
                          defaulted("useCount", &InvitePayload::use_count));
template <>
struct RecordSchema<InvitePayload> : SchemaOf<kInviteSchema> {};

inline constexpr auto kSearchResultsSchema = schema<SearchResultsResponse>(
    "SearchResultsResponse", required("query", &SearchResultsResponse::query),
    defaulted("messages", &SearchResultsResponse::messages),
    defaulted("totalCount", &SearchResultsResponse::total_count));
template <>
struct RecordSchema<SearchResultsResponse> : SchemaOf<kSearchResultsSchema> {};

inline constexpr auto kAuthSchema = schema<AuthResponse>(
    "AuthResponse", required("token", &AuthResponse::token),
    required("userId", &AuthResponse::user_id), required("username", &AuthResponse::username),
    required("displayName", &AuthResponse::display_name));
template <>
struct RecordSchema<AuthResponse> : SchemaOf<kAuthSchema> {};

inline constexpr auto kMeSchema = schema<MeResponse>(
    "MeResponse", required("userId", &MeResponse::user_id),
    required("username", &MeResponse::username), required("displayName", &MeResponse::display_name),
    defaulted("avatarUrl", &MeResponse::avatar_url));
template <>
struct RecordSchema<MeResponse> : SchemaOf<kMeSchema> {};

inline constexpr auto kUploadSchema = schema<UploadResponse>(
    "UploadResponse", required("id", &UploadResponse::id),
    required("filename", &UploadResponse::filename),
    required("contentType", &UploadResponse::content_type),
    required("sizeBytes", &UploadResponse::size_bytes), required("url", &UploadResponse::url));
template <>
struct RecordSchema<UploadResponse> : SchemaOf<kUploadSchema> {};

inline constexpr auto kAvatarSchema =
    schema<AvatarResponse>("AvatarResponse", defaulted("avatarUrl", &AvatarResponse::avatar_url));
template <>
struct RecordSchema<AvatarResponse> : SchemaOf<kAvatarSchema> {};

}  // namespace korvel::proto
