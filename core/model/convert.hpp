#pragma once

// Wire records (what a server sends) into model records (what the core keeps and the
// desktop draws). Every conversion takes its wire record by value and moves its texts and
// lists over; none of them validates anything or fails.

#include <string>
#include <vector>

#include "core/model/message.hpp"
#include "core/model/records.hpp"
#include "core/model/snapshot.hpp"
#include "proto/events.hpp"
#include "proto/message_records.hpp"
#include "proto/replies.hpp"
#include "proto/server_state.hpp"

namespace korvel::core {

// One record each, field for field.
Category category_from_wire(proto::CategoryPayload payload);
Channel channel_from_wire(proto::ChannelPayload payload);
Member member_from_wire(proto::MemberPayload payload);
Role role_from_wire(proto::RolePayload payload);
DmChannel dm_channel_from_wire(proto::DmStatePayload payload);
CallParticipant call_participant_from_wire(proto::CallParticipantPayload payload);
CallState call_state_from_wire(proto::CallStatePayload payload);
ReactionGroup reaction_group_from_wire(proto::ReactionGroup payload);
Attachment attachment_from_wire(proto::AttachmentPayload payload);

// The flag-by-flag union of the permissions of every role whose id equals (byte for byte)
// an entry of `role_ids`; all false when no role counts. Nothing is granted by default and
// `administrator` implies nothing else.
RolePermissions compute_effective_permissions(const std::vector<Role>& roles,
                                              const std::vector<std::string>& role_ids);

// The snapshot of a received server state. `server_id` is the saved server's id; the
// effective permissions are computed from the converted roles and your_roles. No list is
// sorted, filtered or de-duplicated and no cross-reference is checked.
ServerSnapshot snapshot_from_server_state(std::string server_id, proto::ServerStatePayload payload,
                                          ConnectionState connection_state);

// A conversation from DM_CREATED or a DM_OPEN reply: nothing unread, level "all".
DmChannel dm_channel_from_created(proto::DmCreatedPayload payload);

Message message_from_wire(proto::MessagePayload payload);
std::vector<Message> messages_from_payloads(std::vector<proto::MessagePayload> payloads);

MessagePage messages_page_from_response(proto::MessagesResponse response);
SearchResultSet search_results_from_response(proto::SearchResultsResponse response);

}  // namespace korvel::core
