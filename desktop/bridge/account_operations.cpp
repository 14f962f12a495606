// The account operations over a server's HTTP API: sign-in, registration, the profile check
// that connects a server with a stored token, and the two sign-outs.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string_view>
#include <utility>

#include "core/engine/connections.hpp"
#include "core/engine/rest.hpp"
#include "desktop/bridge/operations.hpp"
#include "desktop/bridge/request_bodies.hpp"
#include "proto/replies.hpp"

namespace korvel::desktop::bridge {

namespace {

// Carries out the account requests as coroutines and reports each outcome to the app as an event.
// The sign-in, registration and sign-out functions build a work task from authenticate or sign_out
// and pass it to report_auth or report_logout, which add the function that makes the event. The
// profile check sends its event itself, because that event also carries the token and the error
// kind. Each work coroutine first looks up the saved server's address and ends with the lookup's
// error if there is none. Connecting follows only a successful profile request, while
// disconnecting follows a sign-out request of any outcome.
constexpr std::string_view kLoginPath = "/api/auth/login";
constexpr std::string_view kRegisterPath = "/api/auth/register";
constexpr std::string_view kMePath = "/api/auth/me";
constexpr std::string_view kLogoutPath = "/api/auth/logout";
constexpr std::string_view kLogoutAllPath = "/api/auth/logout-all";

// Sign-in and registration: a JSON body, no token, the AuthResponse as the reply.
core::Task<core::CoreResult<proto::AuthResponse>> authenticate(std::shared_ptr<core::Engine> engine,
                                                               std::string server_id,
                                                               std::string path,
                                                               boost::json::object body) {
  auto address = co_await saved_server_address(engine, std::move(server_id));
  if (!address) co_return std::unexpected(std::move(address.error()));
  // The client is copied from the engine and the copy is moved into the request, so the engine
  // keeps its own for other operations.
  core::RestClient rest = engine->rest;
  std::optional<boost::json::value> json_body(std::move(body));
  co_return co_await core::rest_send_authorized<proto::AuthResponse>(
      std::move(rest), core::HttpMethod::Post, std::move(*address), std::move(path), std::nullopt,
      std::move(json_body));
}

// Sends the token with a GET and starts the server's session only when a profile comes back. The
// caller gets the profile or the error unchanged.
core::Task<core::CoreResult<proto::MeResponse>> check_profile(std::shared_ptr<core::Engine> engine,
                                                              std::string server_id,
                                                              std::string token) {
  // server_id is passed as a copy here, unlike in authenticate, because connect_server needs it
  // after the request.
  auto address = co_await saved_server_address(engine, server_id);
  if (!address) co_return std::unexpected(std::move(address.error()));
  core::RestClient rest = engine->rest;
  // The token is copied for the same reason: the request uses up the bearer, and connect_server
  // needs the token again.
  std::optional<std::string> bearer = token;
  auto profile = co_await core::rest_send_authorized<proto::MeResponse>(
      std::move(rest), core::HttpMethod::Get, std::move(*address), std::string(kMePath),
      std::move(bearer), std::nullopt);
  // A failed request starts no connection, whether the server refused the token or could not be
  // reached.
  if (!profile) co_return profile;
  // The session connects in the background; its outcome shows as connection states, never
  // in this operation's event.
  (void)core::connect_server(engine, server_id, token);
  co_return profile;
}

// A sign-out: the exchange, then the disconnect whatever its outcome, unless the server was
// not found.
core::Task<core::CoreResult<void>> sign_out(std::shared_ptr<core::Engine> engine,
                                            std::string server_id, std::string token,
                                            std::string path,
                                            std::optional<boost::json::value> body) {
  auto address = co_await saved_server_address(engine, server_id);
  if (!address) co_return std::unexpected(std::move(address.error()));
  core::RestClient rest = engine->rest;
  // The token has no further use after this request, so it can be moved; server_id is still needed
  // for the disconnect.
  std::optional<std::string> bearer = std::move(token);
  auto outcome = co_await core::rest_send_no_reply(std::move(rest), core::HttpMethod::Post,
                                                   std::move(*address), std::move(path),
                                                   std::move(bearer), std::move(body));
  // The outcome is kept and returned after this call, so a failed exchange still reaches the
  // LoggedOut event.
  core::disconnect_server(*engine, server_id);
  co_return outcome;
}

core::Task<void> report_auth(OperationContext context,
                             core::Task<core::CoreResult<proto::AuthResponse>> work) {
  // The server id is copied into the lambda while context is still whole. The lambda is mutable so
  // that it can move the id into the event, which makes it good for one call only.
  auto make_event = [server_id =
                         context.server_id](app::Outcome<proto::AuthResponse> result) mutable {
    return app::app_event::AuthResult{std::move(server_id), std::move(result)};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

core::Task<void> report_logout(OperationContext context, core::Task<core::CoreResult<void>> work,
                               bool all_devices) {
  // Both sign-outs share this event type; the captured all_devices tells the app which of them
  // ended.
  auto make_event = [server_id = context.server_id,
                     all_devices](app::Outcome<void> result) mutable {
    return app::app_event::LoggedOut{std::move(server_id), std::move(result), all_devices};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

}  // namespace

core::Task<void> bridge_login(OperationContext context, std::string username,
                              std::string password) {
  // The work is built in a statement of its own because it reads context.engine and
  // context.server_id. Inside the report_auth call, the arguments could be evaluated in either
  // order, and the move of context could come first.
  auto work = authenticate(context.engine, context.server_id, std::string(kLoginPath),
                           login_request_body(username, password));
  return report_auth(std::move(context), std::move(work));
}

core::Task<void> bridge_register(OperationContext context, std::string username,
                                 std::string password, std::string display_name,
                                 std::optional<std::string> invite_code) {
  // Differs from the sign-in only in path and body; an absent invite_code is handed on as an empty
  // optional.
  auto work = authenticate(context.engine, context.server_id, std::string(kRegisterPath),
                           register_request_body(username, password, display_name, invite_code));
  return report_auth(std::move(context), std::move(work));
}

core::Task<void> bridge_fetch_me(OperationContext context, std::string token) {
  // The token is passed as a copy, because the event below needs it again.
  auto work = check_profile(context.engine, context.server_id, token);
  core::CoreResult<proto::MeResponse> result = co_await without_exceptions(std::move(work));
  // The kind decides whether a failed check ends the session, so it travels with the text.
  std::optional<core::ErrorKind> error_kind;
  // Must be read before the result is moved into outcome_of below. It stays empty when the check
  // succeeded.
  if (!result) error_kind = result.error().kind();
  // The token checked is handed back unchanged.
  app::app_event::SessionCheck event{std::move(context.server_id), std::move(token),
                                     outcome_of(std::move(result)), error_kind};
  context.events.send(app::AppEvent(std::move(event)));
}

core::Task<void> bridge_logout(OperationContext context, std::string token) {
  // Always the empty object, sent as JSON.
  std::optional<boost::json::value> body(boost::json::object{});
  // The token is moved here, unlike in bridge_fetch_me, because the LoggedOut event does not carry
  // it.
  auto work = sign_out(context.engine, context.server_id, std::move(token),
                       std::string(kLogoutPath), std::move(body));
  return report_logout(std::move(context), std::move(work), false);
}

core::Task<void> bridge_logout_all(OperationContext context, std::string token) {
  // No body and so no Content-Type.
  auto work = sign_out(context.engine, context.server_id, std::move(token),
                       std::string(kLogoutAllPath), std::nullopt);
  // context is moved only now, after the work has taken the engine and the server id from it. The
  // true sets all_devices in the event, where bridge_logout passes false.
  return report_logout(std::move(context), std::move(work), true);
}

}  // namespace korvel::desktop::bridge
