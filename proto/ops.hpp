/*
 * Names the ops as string constants and sorts them into a client table and a server table. The
 * names are the constants' text, so builders, tables and lookups agree only by using the same
 * constant. Order matters in kServerOps: is_connection_op searches just its first six entries.
 * awaits_reply searches its own list in ops.cpp instead, so a new request op has to be added there
 * as well as to kClientOps. Both tables state their length: an entry too many does not compile,
 * while one too few leaves an empty name at the end.
 */
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace korvel::proto {

// Every op name of both directions, compared byte for byte.
namespace op {
// These views point at string literals, so they stay valid for the whole run and can be kept or
// copied freely. IDENTIFY goes out through write_identify as a notice whose payload is the token
// alone.
inline constexpr std::string_view kIdentify = "IDENTIFY";
// Carries three keys, the token, the last sequence number and the resume epoch, where IDENTIFY
// carries only the token.
inline constexpr std::string_view kResume = "RESUME";
// PONG exists among the server ops, yet awaits_reply is false for PING: it is not in the awaited
// list, and PONG is one of the ops the connection consumes itself.
inline constexpr std::string_view kPing = "PING";
inline constexpr std::string_view kSubscribe = "SUBSCRIBE";
inline constexpr std::string_view kMarkRead = "MARK_READ";
// TYPING_START, TYPING_STOP and PRESENCE_UPDATE stand in both tables under one constant each.
// Finding one of them in a table therefore does not tell which way a frame travels; the caller has
// to know the direction already.
inline constexpr std::string_view kTypingStart = "TYPING_START";
inline constexpr std::string_view kTypingStop = "TYPING_STOP";
inline constexpr std::string_view kPresenceUpdate = "PRESENCE_UPDATE";
inline constexpr std::string_view kSetNotificationPref = "SET_NOTIFICATION_PREF";
// Shares role_assignment_payload with REVOKE_ROLE, so the op name alone decides whether the role
// is given or taken away.
inline constexpr std::string_view kAssignRole = "ASSIGN_ROLE";
inline constexpr std::string_view kRevokeRole = "REVOKE_ROLE";
inline constexpr std::string_view kCreateRole = "CREATE_ROLE";
inline constexpr std::string_view kEditRole = "EDIT_ROLE";
inline constexpr std::string_view kDeleteRole = "DELETE_ROLE";
inline constexpr std::string_view kCreateChannel = "CREATE_CHANNEL";
inline constexpr std::string_view kEditChannel = "EDIT_CHANNEL";
inline constexpr std::string_view kDeleteChannel = "DELETE_CHANNEL";
// The client table has only this category op, while the server table also has CATEGORY_UPDATE and
// CATEGORY_DELETE.
inline constexpr std::string_view kCreateCategory = "CREATE_CATEGORY";
inline constexpr std::string_view kEditMessage = "EDIT_MESSAGE";
inline constexpr std::string_view kDeleteMessage = "DELETE_MESSAGE";
// Client ops put the verb first and the server's notices put it last: PIN_MESSAGE is written,
// MESSAGE_PIN is read. The two are different strings, so one constant cannot stand in for the
// other.
inline constexpr std::string_view kPinMessage = "PIN_MESSAGE";
inline constexpr std::string_view kUnpinMessage = "UNPIN_MESSAGE";
// The client has separate ops for adding and removing a reaction, both with the same payload. The
// server answers for both directions with one op, MESSAGE_REACTION_UPDATE, whose record tells them
// apart by its `added` flag.
inline constexpr std::string_view kReactionAdd = "REACTION_ADD";
inline constexpr std::string_view kReactionRemove = "REACTION_REMOVE";
inline constexpr std::string_view kReportMessage = "REPORT_MESSAGE";
inline constexpr std::string_view kReportUser = "REPORT_USER";
// Shares moderation_payload with BAN_USER: a user id and a reason that is left out when none is
// given. UNBAN_USER has its own payload without a reason.
inline constexpr std::string_view kKickUser = "KICK_USER";
inline constexpr std::string_view kBanUser = "BAN_USER";
inline constexpr std::string_view kUnbanUser = "UNBAN_USER";
// Not awaited, although its counterpart DM_OPEN is. It is the last op before the run of awaited
// ones.
inline constexpr std::string_view kDmClose = "DM_CLOSE";
// From here to CREATE_INVITE come the eleven ops for which awaits_reply is true. Their place here
// has no effect: the answer comes from the list in ops.cpp, so moving a constant into or out of
// this run changes nothing by itself.
inline constexpr std::string_view kSendMessage = "SEND_MESSAGE";
inline constexpr std::string_view kFetchMessages = "FETCH_MESSAGES";
inline constexpr std::string_view kFetchPinned = "FETCH_PINNED";
inline constexpr std::string_view kSearch = "SEARCH";
inline constexpr std::string_view kDmOpen = "DM_OPEN";
// Shares block_user_payload with UNBLOCK_USER, and both are awaited, unlike KICK_USER and
// BAN_USER, which go without a reply.
inline constexpr std::string_view kBlockUser = "BLOCK_USER";
inline constexpr std::string_view kUnblockUser = "UNBLOCK_USER";
inline constexpr std::string_view kFetchBans = "FETCH_BANS";
inline constexpr std::string_view kFetchReports = "FETCH_REPORTS";
inline constexpr std::string_view kResolveReport = "RESOLVE_REPORT";
inline constexpr std::string_view kCreateInvite = "CREATE_INVITE";
// From here to RECONNECT come the six ops that must stay at the head of kServerOps. Putting
// another op among them in that table would push RECONNECT to seventh place, and is_connection_op
// would then return false for it.
inline constexpr std::string_view kHello = "HELLO";
inline constexpr std::string_view kPong = "PONG";
inline constexpr std::string_view kResumed = "RESUMED";
// Consumed by the connection, unlike SERVER_UPDATE, which is an ordinary server op further down
// the table.
inline constexpr std::string_view kServerState = "SERVER_STATE";
inline constexpr std::string_view kInvalidSession = "INVALID_SESSION";
inline constexpr std::string_view kReconnect = "RECONNECT";
// Seventh in kServerOps and so the first entry for which is_connection_op is false.
inline constexpr std::string_view kError = "ERROR";
inline constexpr std::string_view kMessageCreate = "MESSAGE_CREATE";
inline constexpr std::string_view kMessageUpdate = "MESSAGE_UPDATE";
inline constexpr std::string_view kMessagePin = "MESSAGE_PIN";
inline constexpr std::string_view kMessageUnpin = "MESSAGE_UNPIN";
inline constexpr std::string_view kMessageDelete = "MESSAGE_DELETE";
inline constexpr std::string_view kMessageReactionUpdate = "MESSAGE_REACTION_UPDATE";
// The plural names MESSAGES and PINNED_MESSAGES are separate from the single-message notices.
// Since names are compared whole, MESSAGES never matches an op that merely starts with "MESSAGE".
inline constexpr std::string_view kMessages = "MESSAGES";
inline constexpr std::string_view kPinnedMessages = "PINNED_MESSAGES";
inline constexpr std::string_view kChannelCreate = "CHANNEL_CREATE";
inline constexpr std::string_view kChannelUpdate = "CHANNEL_UPDATE";
inline constexpr std::string_view kChannelDelete = "CHANNEL_DELETE";
inline constexpr std::string_view kCategoryCreate = "CATEGORY_CREATE";
inline constexpr std::string_view kCategoryUpdate = "CATEGORY_UPDATE";
inline constexpr std::string_view kCategoryDelete = "CATEGORY_DELETE";
inline constexpr std::string_view kMemberJoin = "MEMBER_JOIN";
inline constexpr std::string_view kMemberUpdate = "MEMBER_UPDATE";
inline constexpr std::string_view kMemberLeave = "MEMBER_LEAVE";
// A separate op from MEMBER_UPDATE, so code that handles one does not receive the other by the
// same comparison.
inline constexpr std::string_view kMemberRoleUpdate = "MEMBER_ROLE_UPDATE";
inline constexpr std::string_view kRoleCreate = "ROLE_CREATE";
inline constexpr std::string_view kRoleUpdate = "ROLE_UPDATE";
inline constexpr std::string_view kRoleDelete = "ROLE_DELETE";
inline constexpr std::string_view kUserKicked = "USER_KICKED";
inline constexpr std::string_view kUserBanned = "USER_BANNED";
inline constexpr std::string_view kServerUpdate = "SERVER_UPDATE";
inline constexpr std::string_view kDmCreated = "DM_CREATED";
inline constexpr std::string_view kCallState = "CALL_STATE";
inline constexpr std::string_view kBlockedUsers = "BLOCKED_USERS";
}  // namespace op

// Ops the client writes, in the order of the protocol's table.
inline constexpr std::array<std::string_view, 41> kClientOps = {
    op::kIdentify,      op::kResume,         op::kPing,
    op::kSubscribe,     op::kMarkRead,       op::kTypingStart,
    op::kTypingStop,    op::kPresenceUpdate, op::kSetNotificationPref,
    op::kAssignRole,    op::kRevokeRole,     op::kCreateRole,
    op::kEditRole,      op::kDeleteRole,     op::kCreateChannel,
    op::kEditChannel,   op::kDeleteChannel,  op::kCreateCategory,
    op::kEditMessage,   op::kDeleteMessage,  op::kPinMessage,
    op::kUnpinMessage,  op::kReactionAdd,    op::kReactionRemove,
    op::kReportMessage, op::kReportUser,     op::kKickUser,
    op::kBanUser,       op::kUnbanUser,      op::kDmClose,
    op::kSendMessage,   op::kFetchMessages,  op::kFetchPinned,
    op::kSearch,        op::kDmOpen,         op::kBlockUser,
    op::kUnblockUser,   op::kFetchBans,      op::kFetchReports,
    op::kResolveReport, op::kCreateInvite};

// Ops the client reads; the first six are consumed by the connection itself.
inline constexpr std::array<std::string_view, 37> kServerOps = {op::kHello,
                                                                op::kPong,
                                                                op::kResumed,
                                                                op::kServerState,
                                                                op::kInvalidSession,
                                                                op::kReconnect,
                                                                op::kError,
                                                                op::kMessageCreate,
                                                                op::kMessageUpdate,
                                                                op::kMessagePin,
                                                                op::kMessageUnpin,
                                                                op::kMessageDelete,
                                                                op::kMessageReactionUpdate,
                                                                op::kMessages,
                                                                op::kPinnedMessages,
                                                                op::kChannelCreate,
                                                                op::kChannelUpdate,
                                                                op::kChannelDelete,
                                                                op::kCategoryCreate,
                                                                op::kCategoryUpdate,
                                                                op::kCategoryDelete,
                                                                op::kMemberJoin,
                                                                op::kMemberUpdate,
                                                                op::kMemberLeave,
                                                                op::kMemberRoleUpdate,
                                                                op::kRoleCreate,
                                                                op::kRoleUpdate,
                                                                op::kRoleDelete,
                                                                op::kUserKicked,
                                                                op::kUserBanned,
                                                                op::kPresenceUpdate,
                                                                op::kTypingStart,
                                                                op::kTypingStop,
                                                                op::kServerUpdate,
                                                                op::kDmCreated,
                                                                op::kCallState,
                                                                op::kBlockedUsers};

// Whether a client op carries a fresh nonce and waits for the server's reply.
bool awaits_reply(std::string_view op);

// Whether a server op is consumed by the connection (HELLO, PONG, RESUMED, SERVER_STATE,
// INVALID_SESSION, RECONNECT): its seq does not count towards the last sequence number.
bool is_connection_op(std::string_view op);

// A fresh random version-4 UUID in its 36-character lower-case form.
std::string new_nonce();

}  // namespace korvel::proto
