/*
 * Turns records decoded from the server's messages into the model's own records. The small
 * converters fill their result by position from a payload they own, and lists go through
 * convert_all, which applies the element's converter to one item after another. A full server
 * state takes the longest path: its roles are converted first, the effective permissions are
 * worked out from them, and the other lists and texts follow. No state is kept between calls.
 */
#include "core/model/convert.hpp"

#include <string_view>
#include <unordered_set>
#include <utility>

namespace korvel::core {
namespace {

// Order and count are kept, so an empty list gives an empty list. The caller has to hand the list
// over with std::move, since a named vector does not bind to the rvalue reference.
template <class To, class From, class Convert>
std::vector<To> convert_all(std::vector<From>&& from, Convert convert) {
  std::vector<To> out;
  // Each input gives exactly one output, so this single allocation is enough and finished records
  // are not moved again by growth.
  out.reserve(from.size());
  for (From& item : from) out.push_back(convert(std::move(item)));
  // The husks of the moved-from elements go now rather than with the caller's record.
  std::vector<From>().swap(from);
  return out;
}

// A flag that is true in either operand ends up true, so the order in which roles are merged does
// not matter. A flag added to RolePermissions needs a line here too, or a role that grants it
// would not add it to the union.
RolePermissions& operator|=(RolePermissions& a, const RolePermissions& b) {
  a.administrator |= b.administrator;
  a.manage_channels |= b.manage_channels;
  a.manage_roles |= b.manage_roles;
  a.kick_members |= b.kick_members;
  a.ban_members |= b.ban_members;
  a.manage_messages |= b.manage_messages;
  a.send_messages |= b.send_messages;
  a.read_messages |= b.read_messages;
  a.attach_files |= b.attach_files;
  a.add_reactions |= b.add_reactions;
  a.mention_everyone |= b.mention_everyone;
  a.create_invites |= b.create_invites;
  return a;
}

}  // namespace

// The initialisers must follow the member order of the model record, here and in the converters
// below. Two neighbouring texts exchanged, such as id and name, would still compile.
Category category_from_wire(proto::CategoryPayload payload) {
  return Category{std::move(payload.id), std::move(payload.name), payload.position};
}

Channel channel_from_wire(proto::ChannelPayload payload) {
  return Channel{std::move(payload.id),
                 std::move(payload.name),
                 std::move(payload.category_id),
                 std::move(payload.topic),
                 payload.is_private,
                 payload.unread_count,
                 std::move(payload.last_message_id),
                 std::move(payload.notification_level)};
}

Member member_from_wire(proto::MemberPayload payload) {
  return Member{std::move(payload.user_id),
                std::move(payload.username),
                std::move(payload.display_name),
                std::move(payload.avatar_url),
                payload.status,
                std::move(payload.status_text),
                std::move(payload.role_ids),
                std::move(payload.joined_at),
                payload.is_bot};
}

Role role_from_wire(proto::RolePayload payload) {
  return Role{std::move(payload.id), std::move(payload.name), std::move(payload.color),
              payload.position, payload.permissions};
}

DmChannel dm_channel_from_wire(proto::DmStatePayload payload) {
  return DmChannel{std::move(payload.channel_id),
                   convert_all<Member>(std::move(payload.participants), member_from_wire),
                   payload.unread_count, std::move(payload.notification_level)};
}

CallParticipant call_participant_from_wire(proto::CallParticipantPayload payload) {
  return CallParticipant{std::move(payload.user_id), std::move(payload.display_name)};
}

CallState call_state_from_wire(proto::CallStatePayload payload) {
  return CallState{
      std::move(payload.channel_id),
      convert_all<CallParticipant>(std::move(payload.participants), call_participant_from_wire)};
}

ReactionGroup reaction_group_from_wire(proto::ReactionGroup payload) {
  return ReactionGroup{std::move(payload.emoji), payload.count, std::move(payload.user_ids)};
}

Attachment attachment_from_wire(proto::AttachmentPayload payload) {
  return Attachment{std::move(payload.id), std::move(payload.filename),
                    std::move(payload.content_type), payload.size_bytes, std::move(payload.url)};
}

// Walks the roles once and merges those whose id is held. With roles A (send_messages) and B
// (kick_members) and role_ids {B, X}, only B matches, so kick_members alone is true and X is
// ignored. An id listed twice counts once, while two roles sharing an id are both merged.
RolePermissions compute_effective_permissions(const std::vector<Role>& roles,
                                              const std::vector<std::string>& role_ids) {
  RolePermissions result = no_permissions();
  if (roles.empty() || role_ids.empty()) return result;
  // Both lists come from the server in any length: look the ids up rather than compare
  // every role with every id.
  const std::unordered_set<std::string_view> held(role_ids.begin(), role_ids.end());
  // The set holds views into role_ids, which outlives it, so no id text is copied.
  for (const Role& role : roles) {
    if (held.contains(role.id)) result |= role.permissions;
  }
  return result;
}

ServerSnapshot snapshot_from_server_state(std::string server_id, proto::ServerStatePayload payload,
                                          ConnectionState connection_state) {
  ServerSnapshot snapshot;
  // Roles come first because the next step reads them from the snapshot; computed before this
  // line, the permissions would all be false.
  snapshot.roles = convert_all<Role>(std::move(payload.roles), role_from_wire);
  // your_roles is only read here and must still be intact. It is moved into the snapshot further
  // down; moving it earlier could leave this call with an emptied list and no permissions.
  snapshot.effective_permissions =
      compute_effective_permissions(snapshot.roles, payload.your_roles);
  snapshot.categories = convert_all<Category>(std::move(payload.categories), category_from_wire);
  snapshot.channels = convert_all<Channel>(std::move(payload.channels), channel_from_wire);
  snapshot.members = convert_all<Member>(std::move(payload.members), member_from_wire);
  snapshot.calls = convert_all<CallState>(std::move(payload.calls), call_state_from_wire);
  snapshot.dms = convert_all<DmChannel>(std::move(payload.dms), dm_channel_from_wire);
  snapshot.server_name = std::move(payload.server_name);
  snapshot.server_description = std::move(payload.server_description);
  snapshot.icon_url = std::move(payload.icon_url);
  snapshot.banner_url = std::move(payload.banner_url);
  snapshot.your_user_id = std::move(payload.your_user_id);
  snapshot.your_roles = std::move(payload.your_roles);
  snapshot.blocked_user_ids = std::move(payload.blocked_user_ids);
  snapshot.server_id = std::move(server_id);
  snapshot.connection_state = connection_state;
  return snapshot;
}

DmChannel dm_channel_from_created(proto::DmCreatedPayload payload) {
  return DmChannel{std::move(payload.channel_id),
                   convert_all<Member>(std::move(payload.participants), member_from_wire), 0,
                   "all"};
}

Message message_from_wire(proto::MessagePayload payload) {
  return Message{std::move(payload.id),
                 std::move(payload.channel_id),
                 std::move(payload.author_id),
                 std::move(payload.author_name),
                 payload.author_is_bot,
                 std::move(payload.content),
                 std::move(payload.timestamp),
                 std::move(payload.reply_to_id),
                 payload.edited,
                 std::move(payload.edited_at),
                 payload.pinned,
                 convert_all<ReactionGroup>(std::move(payload.reactions), reaction_group_from_wire),
                 convert_all<Attachment>(std::move(payload.attachments), attachment_from_wire)};
}

// Pages and search results both come through here, so their messages are converted alike and stay
// in the order received.
std::vector<Message> messages_from_payloads(std::vector<proto::MessagePayload> payloads) {
  return convert_all<Message>(std::move(payloads), message_from_wire);
}

// has_more and has_more_after are passed on as received, even for an empty page; neither is
// derived from the number of messages.
MessagePage messages_page_from_response(proto::MessagesResponse response) {
  return MessagePage{std::move(response.channel_id),
                     messages_from_payloads(std::move(response.messages)), response.has_more,
                     std::move(response.around_message_id), response.has_more_after};
}

SearchResultSet search_results_from_response(proto::SearchResultsResponse response) {
  return SearchResultSet{std::move(response.query),
                         messages_from_payloads(std::move(response.messages)),
                         response.total_count};
}

}  // namespace korvel::core
