// The saved-server lookup and the WebSocket request steps that every operation shares.

#include "desktop/bridge/operation_frame.hpp"

#include "core/engine/connections.hpp"
#include "core/engine/requests.hpp"
#include "proto/requests.hpp"

namespace korvel::desktop::bridge {

core::Task<core::CoreResult<std::string>> saved_server_address(std::shared_ptr<core::Engine> engine,
                                                               std::string server_id) {
  // A pooled database read: it may wait for a connection, so it never holds a worker.
  auto lookup = [engine = std::move(engine), server_id = std::move(server_id)] {
    return core::engine_get_saved_server(*engine, server_id);
  };
  auto saved = co_await core::run_blocking(std::move(lookup));
  if (!saved) co_return std::unexpected(std::move(saved.error()));
  co_return std::move(saved->address);
}

core::Task<core::CoreResult<proto::Envelope>> send_ws_request(
    std::shared_ptr<core::Engine> engine, std::string server_id, std::string op,
    std::optional<boost::json::object> payload) {
  if (!payload) {
    co_return co_await core::request_with_new_id(std::move(engine), std::move(server_id),
                                                 std::move(op));
  }
  proto::Envelope request = proto::request_envelope(op, std::move(payload));
  std::string request_id = *request.nonce;
  co_return co_await core::request_reply(std::move(engine), std::move(server_id),
                                         std::move(request_id), std::move(request));
}

}  // namespace korvel::desktop::bridge
