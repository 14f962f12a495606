/*
 * Builds the JSON payloads the client sends and wraps them in envelopes. A payload builder starts
 * from an object with room for its keys and inserts them in a fixed order through a few small
 * helpers, so the insertion order in the code is the order in the object. The result then goes to
 * notice_envelope, which adds no nonce, or to request_envelope, which makes a fresh one. The two
 * write functions go one step further and turn the envelope into text. No state is kept between
 * calls except the nonce generator behind new_nonce.
 */
#include "proto/requests.hpp"

#include <algorithm>
#include <boost/json/array.hpp>

#include "proto/ops.hpp"

namespace korvel::proto {

namespace {

// `keys` is the most keys the builder may insert, not the number it will: optional ones can stay
// out. It only reserves room, so the object still starts empty.
json::object sized(std::size_t keys) {
  json::object out;
  out.reserve(keys);
  return out;
}

json::object one_string(std::string_view key, std::string_view text) {
  json::object out = sized(1);
  json_put_string(out, key, text);
  return out;
}

// The arguments alternate key and text and all have one type, so swapping two of them still
// compiles. The first pair is also the first key in the object.
json::object two_strings(std::string_view key1, std::string_view text1, std::string_view key2,
                         std::string_view text2) {
  json::object out = sized(2);
  json_put_string(out, key1, text1);
  json_put_string(out, key2, text2);
  return out;
}

// Tests whether a text was given, not whether it is empty: std::nullopt leaves the key out, while
// a given "" is sent as an empty string.
void put_if_given(json::object& out, std::string_view key, OptText text) {
  if (text) json_put_opt_string(out, key, text);
}

}  // namespace

void json_put_string(json::object& out, std::string_view key, std::string_view text) {
  // The text is copied into a string that uses the object's own memory resource. The caller's view
  // may end after this call, and the string can be moved into place without a second copy.
  out.insert_or_assign(key, json::string(text, out.storage()));
}

void json_put_opt_string(json::object& out, std::string_view key, OptText text) {
  if (text) {
    json_put_string(out, key, *text);
  } else {
    // Writes a JSON null, which differs from leaving the key out. Builders reach this function
    // through put_if_given, which keeps them off this branch.
    out.insert_or_assign(key, nullptr);
  }
}

void json_put_bool(json::object& out, std::string_view key, bool flag) {
  out.insert_or_assign(key, flag);
}

// --- envelopes --------------------------------------------------------------------------------

Envelope notice_envelope(std::string_view op, json::object payload) {
  Envelope envelope = envelope_new(op, std::nullopt);
  envelope.d = json::value(std::move(payload));
  return envelope;
}

// Each call makes another nonce, even for the same op and payload, so build the envelope once and
// keep it for matching the reply. An empty object is still a payload and is set as `d`; only
// std::nullopt leaves `d` untouched.
Envelope request_envelope(std::string_view op, std::optional<json::object> payload) {
  Envelope envelope = envelope_new(op, new_nonce());
  if (payload) envelope.d = json::value(std::move(*payload));
  return envelope;
}

ProtoResult<Envelope> build_subscribe_envelope(std::string_view channel_id) {
  return notice_envelope(op::kSubscribe, subscribe_payload(channel_id));
}

ProtoResult<Envelope> build_mark_read_envelope(std::string_view channel_id,
                                               std::string_view message_id) {
  return notice_envelope(op::kMarkRead, mark_read_payload(channel_id, message_id));
}

ProtoResult<std::string> write_identify(std::string_view token) {
  return write_envelope(notice_envelope(op::kIdentify, identify_payload(token)));
}

ProtoResult<std::string> write_resume(std::string_view token, std::string_view resume_epoch,
                                      std::uint64_t last_seq) {
  // Mind the order: this function takes the epoch before the sequence number, resume_payload takes
  // them the other way round.
  return write_envelope(
      notice_envelope(op::kResume, resume_payload(token, last_seq, resume_epoch)));
}

// --- fire-and-forget payloads -----------------------------------------------------------------

json::object identify_payload(std::string_view token) {
  return one_string("token", token);
}

json::object resume_payload(std::string_view token, std::uint64_t last_seq,
                            std::string_view resume_epoch) {
  json::object out = sized(3);
  json_put_string(out, "token", token);
  // Goes in as an unsigned 64-bit number, not as text, so values above the signed range are kept.
  out.insert_or_assign("lastSeq", last_seq);
  json_put_string(out, "resumeEpoch", resume_epoch);
  return out;
}

json::object subscribe_payload(std::string_view channel_id) {
  return one_string("channelId", channel_id);
}

json::object mark_read_payload(std::string_view channel_id, std::string_view message_id) {
  return two_strings("channelId", channel_id, "messageId", message_id);
}

json::object typing_payload(std::string_view channel_id) {
  return two_strings("channelId", channel_id, "userId", "");
}

json::object presence_update_payload(std::string_view user_id, UserStatus status,
                                     OptText status_text) {
  json::object out = sized(3);
  json_put_string(out, "userId", user_id);
  // The status travels as the number user_status_number gives, not as a name.
  out.insert_or_assign("status", user_status_number(status));
  put_if_given(out, "statusText", status_text);
  return out;
}

json::object notification_pref_payload(std::string_view channel_id, std::string_view level) {
  return two_strings("channelId", channel_id, "level", level);
}

json::object role_assignment_payload(std::string_view user_id, std::string_view role_id) {
  return two_strings("userId", user_id, "roleId", role_id);
}

json::object create_role_payload(std::string_view name, std::string_view color,
                                 const std::optional<RolePermissions>& permissions) {
  json::object out = sized(3);
  json_put_string(out, "name", name);
  json_put_string(out, "color", color);
  // Comes last so that whatever it writes follows name and color. Without permissions nothing is
  // written for them.
  if (permissions) write_role_permissions_wire(out, permissions);
  return out;
}

// Only the role id is certain to be in the payload. Changing just the color, for example, gives
// roleId and color with no name key, so an unset field can be told from one set to "".
json::object edit_role_payload(std::string_view role_id, OptText name, OptText color,
                               const std::optional<RolePermissions>& permissions) {
  json::object out = sized(4);
  json_put_string(out, "roleId", role_id);
  put_if_given(out, "name", name);
  put_if_given(out, "color", color);
  if (permissions) write_role_permissions_wire(out, permissions);
  return out;
}

json::object delete_role_payload(std::string_view role_id) {
  return one_string("roleId", role_id);
}

json::object create_channel_payload(std::string_view name, OptText category_id, OptText topic,
                                    bool is_private) {
  json::object out = sized(4);
  json_put_string(out, "name", name);
  put_if_given(out, "categoryId", category_id);
  put_if_given(out, "topic", topic);
  // Always sent, also when false, unlike the two optional texts before it.
  json_put_bool(out, "isPrivate", is_private);
  return out;
}

json::object edit_channel_payload(std::string_view channel_id, OptText name, OptText topic) {
  json::object out = sized(3);
  json_put_string(out, "channelId", channel_id);
  put_if_given(out, "name", name);
  put_if_given(out, "topic", topic);
  return out;
}

json::object delete_channel_payload(std::string_view channel_id) {
  return one_string("channelId", channel_id);
}

json::object create_category_payload(std::string_view name) {
  return one_string("name", name);
}

json::object edit_message_payload(std::string_view message_id, std::string_view content) {
  return two_strings("messageId", message_id, "content", content);
}

json::object delete_message_payload(std::string_view message_id) {
  return one_string("messageId", message_id);
}

json::object pin_message_payload(std::string_view message_id) {
  return one_string("messageId", message_id);
}

json::object reaction_payload(std::string_view message_id, std::string_view emoji) {
  return two_strings("messageId", message_id, "emoji", emoji);
}

json::object report_message_payload(std::string_view message_id, std::string_view reason) {
  return two_strings("messageId", message_id, "reason", reason);
}

json::object report_user_payload(std::string_view user_id, std::string_view reason) {
  return two_strings("userId", user_id, "reason", reason);
}

// Without a reason the object holds userId alone.
json::object moderation_payload(std::string_view user_id, OptText reason) {
  json::object out = sized(2);
  json_put_string(out, "userId", user_id);
  put_if_given(out, "reason", reason);
  return out;
}

json::object unban_user_payload(std::string_view user_id) {
  return one_string("userId", user_id);
}

json::object dm_close_payload(std::string_view channel_id) {
  return one_string("channelId", channel_id);
}

// --- request payloads ---------------------------------------------------------------------------

json::object send_message_payload(std::string_view channel_id, std::string_view content,
                                  OptText reply_to_id,
                                  std::optional<std::span<const std::string>> attachment_ids) {
  json::object out = sized(4);
  json_put_string(out, "channelId", channel_id);
  json_put_string(out, "content", content);
  put_if_given(out, "replyToId", reply_to_id);
  // A list that is given but empty is sent as an empty array; only std::nullopt leaves the key
  // out.
  if (attachment_ids) {
    // Built on the object's memory resource so that the move below hands over the elements instead
    // of copying them.
    json::array ids(out.storage());
    ids.reserve(attachment_ids->size());
    for (const std::string& id : *attachment_ids) ids.emplace_back(json::string(id));
    out.insert_or_assign("attachmentIds", std::move(ids));
  }
  return out;
}

json::object fetch_messages_payload(std::string_view channel_id, OptText before, OptText around,
                                    std::uint64_t limit) {
  json::object out = sized(4);
  json_put_string(out, "channelId", channel_id);
  put_if_given(out, "before", before);
  put_if_given(out, "around", around);
  // A limit of 0 becomes 1 and 250 becomes 100, while 40 stays as it is. The type is spelled out
  // because the literals are int and would not deduce to the same type as `limit`.
  out.insert_or_assign("limit", std::clamp<std::uint64_t>(limit, 1, 100));
  return out;
}

json::object fetch_pinned_payload(std::string_view channel_id) {
  return one_string("channelId", channel_id);
}

json::object search_payload(std::string_view query, OptText channel_id, std::uint64_t limit) {
  json::object out = sized(3);
  json_put_string(out, "query", query);
  put_if_given(out, "channelId", channel_id);
  // The upper bound is lower than for fetching messages: 100 passes unchanged there and becomes 50
  // here.
  out.insert_or_assign("limit", std::clamp<std::uint64_t>(limit, 1, 50));
  return out;
}

json::object dm_open_payload(std::string_view user_id) {
  return one_string("userId", user_id);
}

json::object block_user_payload(std::string_view user_id) {
  return one_string("userId", user_id);
}

json::object resolve_report_payload(std::string_view report_id, std::string_view status) {
  return two_strings("reportId", report_id, "status", status);
}

json::object create_invite_payload(OptText expires_at, std::optional<std::int32_t> max_uses) {
  json::object out = sized(2);
  put_if_given(out, "expiresAt", expires_at);
  // The number is sent as given, with no range applied here. None leaves the key out, so a limit
  // of 0 and no limit are different payloads.
  if (max_uses) out.insert_or_assign("maxUses", *max_uses);
  return out;
}

}  // namespace korvel::proto
