// The community operations over a server's WebSocket: direct messages, the ban and report
// lists, settling reports, blocking and unblocking, and invite creation.

#include <string_view>
#include <utility>

#include "core/model/convert.hpp"
#include "desktop/bridge/operations.hpp"
#include "proto/events.hpp"
#include "proto/ops.hpp"
#include "proto/replies.hpp"
#include "proto/requests.hpp"

namespace korvel::desktop::bridge {

namespace {

constexpr std::string_view kUserBlocked = "User blocked";
constexpr std::string_view kUserUnblocked = "User unblocked";

std::vector<proto::BannedUserPayload> ban_list(proto::BansPayload payload) {
  return std::move(payload.bans);
}

std::vector<proto::ReportPayload> report_list(proto::ReportsPayload payload) {
  return std::move(payload.reports);
}

std::vector<std::string> blocked_list(proto::BlockedUsersPayload payload) {
  return std::move(payload.blocked_user_ids);
}

proto::InvitePayload invite_as_read(proto::InvitePayload payload) {
  return payload;
}

core::Task<void> report_list_request(OperationContext context, std::string_view op,
                                     std::optional<boost::json::object> payload) {
  auto work = ws_request(context.engine, context.server_id, std::string(op), std::move(payload),
                         &proto::decode_reports_payload, &report_list);
  auto make_event = [server_id = context.server_id](
                        app::Outcome<std::vector<proto::ReportPayload>> result) mutable {
    return app::app_event::Reports{std::move(server_id), std::move(result)};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

// The reply is the whole blocked list; the notice travels with a failure too.
core::Task<void> block_request(OperationContext context, std::string_view op, std::string user_id,
                               std::string_view notice) {
  auto payload = proto::block_user_payload(user_id);
  auto work = ws_request(context.engine, context.server_id, std::string(op), std::move(payload),
                         &proto::decode_blocked_users_payload, &blocked_list);
  auto make_event = [server_id = context.server_id, notice = std::string(notice)](
                        app::Outcome<std::vector<std::string>> result) mutable {
    return app::app_event::BlockedUsers{std::move(server_id), std::move(result), std::move(notice)};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

}  // namespace

core::Task<void> bridge_open_dm(OperationContext context, std::string user_id) {
  auto payload = proto::dm_open_payload(user_id);
  auto work = ws_request(context.engine, context.server_id, std::string(proto::op::kDmOpen),
                         std::move(payload), &proto::decode_dm_created_payload,
                         &core::dm_channel_from_created);
  auto make_event = [server_id = context.server_id](app::Outcome<core::DmChannel> result) mutable {
    return app::app_event::DmOpened{std::move(server_id), std::move(result)};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

core::Task<void> bridge_fetch_bans(OperationContext context) {
  auto work = ws_request(context.engine, context.server_id, std::string(proto::op::kFetchBans),
                         std::nullopt, &proto::decode_bans_payload, &ban_list);
  auto make_event = [server_id = context.server_id](
                        app::Outcome<std::vector<proto::BannedUserPayload>> result) mutable {
    return app::app_event::Bans{std::move(server_id), std::move(result)};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

core::Task<void> bridge_fetch_reports(OperationContext context) {
  return report_list_request(std::move(context), proto::op::kFetchReports, std::nullopt);
}

core::Task<void> bridge_resolve_report(OperationContext context, std::string report_id,
                                       std::string status) {
  return report_list_request(std::move(context), proto::op::kResolveReport,
                             proto::resolve_report_payload(report_id, status));
}

core::Task<void> bridge_block_user(OperationContext context, std::string user_id) {
  return block_request(std::move(context), proto::op::kBlockUser, std::move(user_id), kUserBlocked);
}

core::Task<void> bridge_unblock_user(OperationContext context, std::string user_id) {
  return block_request(std::move(context), proto::op::kUnblockUser, std::move(user_id),
                       kUserUnblocked);
}

core::Task<void> bridge_create_invite(OperationContext context,
                                      std::optional<std::string> expires_at,
                                      std::optional<std::int32_t> max_uses) {
  proto::OptText expiry;
  if (expires_at) expiry = std::string_view(*expires_at);
  // Always a d, the empty object when neither is given.
  auto payload = proto::create_invite_payload(expiry, max_uses);
  auto work = ws_request(context.engine, context.server_id, std::string(proto::op::kCreateInvite),
                         std::move(payload), &proto::decode_invite_payload, &invite_as_read);
  auto make_event = [server_id =
                         context.server_id](app::Outcome<proto::InvitePayload> result) mutable {
    return app::app_event::InviteCreated{std::move(server_id), std::move(result)};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

}  // namespace korvel::desktop::bridge
