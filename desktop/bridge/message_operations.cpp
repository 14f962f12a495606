// The message operations over a server's WebSocket: history pages, sending, pinned
// messages and search.

#include <span>
#include <utility>

#include "core/model/convert.hpp"
#include "desktop/bridge/operations.hpp"
#include "proto/events.hpp"
#include "proto/ops.hpp"
#include "proto/replies.hpp"
#include "proto/requests.hpp"

namespace korvel::desktop::bridge {

namespace {

proto::OptText text_of(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return std::string_view(*value);
}

std::vector<core::Message> pinned_messages(proto::MessagesResponse response) {
  return core::messages_from_payloads(std::move(response.messages));
}

}  // namespace

core::Task<void> bridge_fetch_messages(OperationContext context, std::string channel_id,
                                       std::optional<std::string> before,
                                       std::optional<std::string> around,
                                       std::optional<std::string> target_message_id,
                                       std::uint32_t limit, app::MessagePageKind kind) {
  // The target and the kind go nowhere but back into the event.
  auto payload = proto::fetch_messages_payload(channel_id, text_of(before), text_of(around), limit);
  auto work = ws_request(context.engine, context.server_id, std::string(proto::op::kFetchMessages),
                         std::move(payload), &proto::decode_messages_response,
                         &core::messages_page_from_response);
  auto make_event = [server_id = context.server_id, target = std::move(target_message_id),
                     kind](app::Outcome<core::MessagePage> result) mutable {
    return app::app_event::MessagesPage{std::move(server_id), std::move(target), std::move(result),
                                        kind};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

core::Task<void> bridge_send_message(OperationContext context, std::string channel_id,
                                     std::string content, std::optional<std::string> reply_to_id,
                                     std::optional<std::vector<std::string>> attachment_ids) {
  std::optional<std::span<const std::string>> ids;
  if (attachment_ids) ids = std::span<const std::string>(*attachment_ids);
  auto payload = proto::send_message_payload(channel_id, content, text_of(reply_to_id), ids);
  // The reply's d is the message itself.
  auto work =
      ws_request(context.engine, context.server_id, std::string(proto::op::kSendMessage),
                 std::move(payload), &proto::decode_message_payload, &core::message_from_wire);
  auto make_event = [server_id = context.server_id](app::Outcome<core::Message> result) mutable {
    return app::app_event::MessageSent{std::move(server_id), std::move(result)};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

core::Task<void> bridge_fetch_pinned(OperationContext context, std::string channel_id) {
  auto payload = proto::fetch_pinned_payload(channel_id);
  auto work = ws_request(context.engine, context.server_id, std::string(proto::op::kFetchPinned),
                         std::move(payload), &proto::decode_messages_response, &pinned_messages);
  // The channel asked for, not the one the reply names.
  auto make_event = [server_id = context.server_id, channel = std::move(channel_id)](
                        app::Outcome<std::vector<core::Message>> result) mutable {
    return app::app_event::PinnedMessages{std::move(server_id), std::move(channel),
                                          std::move(result)};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

core::Task<void> bridge_search(OperationContext context, std::string query,
                               std::optional<std::string> channel_id, std::uint32_t limit) {
  auto payload = proto::search_payload(query, text_of(channel_id), limit);
  auto work = ws_request(context.engine, context.server_id, std::string(proto::op::kSearch),
                         std::move(payload), &proto::decode_search_results_response,
                         &core::search_results_from_response);
  auto make_event = [server_id =
                         context.server_id](app::Outcome<core::SearchResultSet> result) mutable {
    return app::app_event::SearchResults{std::move(server_id), std::move(result)};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

}  // namespace korvel::desktop::bridge
