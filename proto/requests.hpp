#pragma once

// The payloads of every frame the client writes. Each builder inserts its keys in the
// protocol's fixed order; keys that are only sent when given are left out when the caller
// gives none, so no payload ever holds null. Texts go out exactly as the caller gives them.

#include <boost/json/object.hpp>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "proto/envelope.hpp"
#include "proto/error.hpp"
#include "proto/server_state.hpp"

namespace korvel::proto {

using OptText = std::optional<std::string_view>;

// --- object-building steps ------------------------------------------------------------------
// Each inserts one key at the end of the object; a key already there takes the new value
// and keeps its first place.

void json_put_string(json::object& out, std::string_view key, std::string_view text);
// null when there is no text (builders only call it with one)
void json_put_opt_string(json::object& out, std::string_view key, OptText text);
void json_put_bool(json::object& out, std::string_view key, bool flag);

// --- envelopes --------------------------------------------------------------------------------

// A fire-and-forget frame: no nonce, no seq.
Envelope notice_envelope(std::string_view op, json::object payload);
// A request that waits for its reply: a fresh nonce; no `d` at all without a payload.
Envelope request_envelope(std::string_view op, std::optional<json::object> payload);

ProtoResult<Envelope> build_subscribe_envelope(std::string_view channel_id);
ProtoResult<Envelope> build_mark_read_envelope(std::string_view channel_id,
                                               std::string_view message_id);

// The connection's own frames, as text.
ProtoResult<std::string> write_identify(std::string_view token);
ProtoResult<std::string> write_resume(std::string_view token, std::string_view resume_epoch,
                                      std::uint64_t last_seq);

// --- fire-and-forget payloads -----------------------------------------------------------------

json::object identify_payload(std::string_view token);
json::object resume_payload(std::string_view token, std::uint64_t last_seq,
                            std::string_view resume_epoch);
json::object subscribe_payload(std::string_view channel_id);
json::object mark_read_payload(std::string_view channel_id, std::string_view message_id);
// TYPING_START and TYPING_STOP: the server knows the sender, so userId is always empty.
json::object typing_payload(std::string_view channel_id);
// `user_id`: the user's own id, or empty before any server state is known.
json::object presence_update_payload(std::string_view user_id, UserStatus status,
                                     OptText status_text);
json::object notification_pref_payload(std::string_view channel_id, std::string_view level);
// ASSIGN_ROLE and REVOKE_ROLE
json::object role_assignment_payload(std::string_view user_id, std::string_view role_id);
json::object create_role_payload(std::string_view name, std::string_view color,
                                 const std::optional<RolePermissions>& permissions);
json::object edit_role_payload(std::string_view role_id, OptText name, OptText color,
                               const std::optional<RolePermissions>& permissions);
json::object delete_role_payload(std::string_view role_id);
json::object create_channel_payload(std::string_view name, OptText category_id, OptText topic,
                                    bool is_private);
json::object edit_channel_payload(std::string_view channel_id, OptText name, OptText topic);
json::object delete_channel_payload(std::string_view channel_id);
json::object create_category_payload(std::string_view name);
json::object edit_message_payload(std::string_view message_id, std::string_view content);
json::object delete_message_payload(std::string_view message_id);
// PIN_MESSAGE and UNPIN_MESSAGE
json::object pin_message_payload(std::string_view message_id);
// REACTION_ADD and REACTION_REMOVE
json::object reaction_payload(std::string_view message_id, std::string_view emoji);
json::object report_message_payload(std::string_view message_id, std::string_view reason);
json::object report_user_payload(std::string_view user_id, std::string_view reason);
// KICK_USER and BAN_USER
json::object moderation_payload(std::string_view user_id, OptText reason);
json::object unban_user_payload(std::string_view user_id);
json::object dm_close_payload(std::string_view channel_id);

// --- request payloads ---------------------------------------------------------------------------

// `attachment_ids` (the ids the upload returned, in order) is sent only when given.
json::object send_message_payload(std::string_view channel_id, std::string_view content,
                                  OptText reply_to_id,
                                  std::optional<std::span<const std::string>> attachment_ids);
// `limit` is clamped to 1..100.
json::object fetch_messages_payload(std::string_view channel_id, OptText before, OptText around,
                                    std::uint64_t limit);
json::object fetch_pinned_payload(std::string_view channel_id);
// `limit` is clamped to 1..50.
json::object search_payload(std::string_view query, OptText channel_id, std::uint64_t limit);
json::object dm_open_payload(std::string_view user_id);
// BLOCK_USER and UNBLOCK_USER
json::object block_user_payload(std::string_view user_id);
json::object resolve_report_payload(std::string_view report_id, std::string_view status);
// With neither given the payload is the empty object.
json::object create_invite_payload(OptText expires_at, std::optional<std::int32_t> max_uses);

}  // namespace korvel::proto
