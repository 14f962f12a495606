// The account operations against the test server's HTTP API: the exact requests of sign-in,
// registration, the profile check and the sign-outs, their replies, and the status table
// through which a failed reply becomes its text.

#include <gtest/gtest.h>

#include <functional>

#include "desktop/bridge/operations.hpp"
#include "desktop/bridge/tests/bridge_fixture.hpp"

namespace korvel::desktop::bridge {
namespace {

using ::korvel::testing::CannedResponse;
using testing_support::BridgeFixture;
namespace ev = app::app_event;

constexpr const char* kAuthReply =
    R"({"token":"t-new","userId":"u-1","username":"alice","displayName":"Alice"})";

class AccountOperations : public BridgeFixture {
 protected:
  // The one request the server received.
  ::korvel::testing::RecordedRequest only_request() {
    // Both failure paths return a default request: front() on an empty list would be undefined,
    // and the ASSERT macros cannot be used in a function that returns a value.
    auto seen = server.requests();
    if (seen.size() != 1) {
      ADD_FAILURE() << "expected one request, got " << seen.size();
      return {};
    }
    return seen.front();
  }

  // Tells only whether the engine holds a session for the saved server, connected or not; state()
  // gives the connection state. The map is shared with the run time's tasks, so it is read under
  // its lock.
  bool has_session() const {
    std::shared_lock lock(engine->sessions.lock);
    return engine->sessions.map.contains(server_id);
  }
};

// The password holds a quote, a backslash and a trailing space. The body must escape the first two
// and keep the space, so p"w\d followed by a space is sent as p\"w\\d and the same space.
TEST_F(AccountOperations, LoginPostsCredentialsWithoutToken) {
  server.route("POST", "/api/auth/login", CannedResponse::json(200, kAuthReply));
  run(bridge_login(context(), "alice", "p\"w\\d "));
  auto auth = only_event<ev::AuthResult>();
  EXPECT_EQ(auth.server_id, server_id);
  ASSERT_TRUE(auth.result) << auth.result.error();
  EXPECT_EQ(*auth.result, (proto::AuthResponse{"t-new", "u-1", "alice", "Alice"}));

  const auto request = only_request();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/api/auth/login");
  EXPECT_EQ(request.body, R"({"username":"alice","password":"p\"w\\d "})");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("Authorization"), std::nullopt);
  EXPECT_EQ(request.header("User-Agent"), std::nullopt);
}

// Registers twice with the same data, so the two bodies may differ only in the inviteCode key at
// the end.
TEST_F(AccountOperations, RegisterLeavesOutAMissingInviteCode) {
  server.route("POST", "/api/auth/register", CannedResponse::json(200, kAuthReply));
  run(bridge_register(context(), "alice", "pw", "Alice", std::nullopt));
  run(bridge_register(context(), "alice", "pw", "Alice", "inv-1"));
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].body, R"({"username":"alice","password":"pw","displayName":"Alice"})");
  EXPECT_EQ(seen[1].body,
            R"({"username":"alice","password":"pw","displayName":"Alice","inviteCode":"inv-1"})");
  EXPECT_EQ(seen[1].header("Authorization"), std::nullopt);
  // Two operations ran since the last take, so only_event, which expects exactly one event, does
  // not fit here.
  auto events = queue->take_all();
  ASSERT_EQ(events.size(), 2u);
  for (const auto& event : events) {
    // Must stop the test on a wrong type, because std::get on the next line would throw.
    ASSERT_TRUE(std::holds_alternative<ev::AuthResult>(event.value));
    EXPECT_TRUE(std::get<ev::AuthResult>(event.value).result);
  }
}

TEST_F(AccountOperations, FailedRepliesBecomeTheirTexts) {
  struct Case {
    unsigned status;
    std::string body;
    std::string text;  // a trailing "*" matches any rest
  };
  // The rows run from the most to the least informative reply. A JSON error gives its message,
  // with the code in front for TEAPOT, and a blank message gives a general text. An empty body
  // falls back to the status phrase, or to the number for 599, which has none. Plain text is
  // trimmed. A 200 still fails when its body is empty, lacks keys or has text after the object.
  const Case cases[] = {
      {401, R"({"code":"UNAUTHORIZED","message":"Wrong password"})", "Wrong password"},
      {409, R"({"code":"USERNAME_TAKEN","message":"Taken"})", "Taken"},
      {418, R"({"code":"TEAPOT","message":"Short and stout"})", "TEAPOT: Short and stout"},
      {400, R"({"code":"BAD_REQUEST","message":"   "})", "Operation failed."},
      {401, "", "Unauthorized"},
      {502, "", "Bad Gateway"},
      {599, "", "HTTP 599"},
      {422, "  Name too long \n", "Name too long"},
      {200, "", "Failed to parse JSON from /api/auth/login: *"},
      {200, R"({"token":"t"})", "Failed to parse JSON from /api/auth/login: *"},
      {200, std::string(kAuthReply) + " x", "Failed to parse JSON from /api/auth/login: *"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    // Queues one reply for the one login of this pass.
    server.enqueue(CannedResponse::text(c.status, c.body));
    run(bridge_login(context(), "alice", "pw"));
    // Also empties the queue for the next row. A login that wrongly succeeded yields "(success)",
    // which matches no row.
    const auto failure = only_failure<ev::AuthResult>();
    // Drops the star and compares the rest as a prefix, so the JSON library's own wording after
    // "login: " is left open.
    if (c.text.ends_with("*")) {
      EXPECT_TRUE(failure.starts_with(c.text.substr(0, c.text.size() - 1))) << failure;
    } else {
      EXPECT_EQ(failure, c.text);
    }
  }
}

// A null avatarUrl must read as no avatar, and a successful check must start the session as well
// as report the profile.
TEST_F(AccountOperations, ProfileCheckSendsOnlyTheTokenAndConnects) {
  server.route(
      "GET", "/api/auth/me",
      CannedResponse::json(
          200, R"({"userId":"u-1","username":"alice","displayName":"Alice","avatarUrl":null})"));
  run(bridge_fetch_me(context(), "tok-1"));
  auto check = only_event<ev::SessionCheck>();
  EXPECT_EQ(check.token, "tok-1");
  ASSERT_TRUE(check.result) << check.result.error();
  EXPECT_EQ(*check.result, (proto::MeResponse{"u-1", "alice", "Alice", std::nullopt}));
  // The session was started before the event was sent.
  EXPECT_TRUE(has_session());

  // The started session contacts the same server, so this takes the first request and does not
  // insist on there being only one.
  const auto request = server.requests().front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
  EXPECT_EQ(request.header("Content-Type"), std::nullopt);
  EXPECT_TRUE(request.body.empty());
  // The new session connects to the same server.
  EXPECT_TRUE(server.accept_ws(std::chrono::seconds(10)));
}

// A reply without the avatarUrl key must be accepted just like one with null.
TEST_F(AccountOperations, ProfileWithoutAvatarKeyConnectsToo) {
  server.route("GET", "/api/auth/me",
               CannedResponse::json(200, R"({"userId":"u-1","username":"a","displayName":"A"})"));
  run(bridge_fetch_me(context(), "tok-1"));
  auto check = only_event<ev::SessionCheck>();
  ASSERT_TRUE(check.result) << check.result.error();
  EXPECT_EQ(check.result->avatar_url, std::nullopt);
  EXPECT_EQ(check.error_kind, std::nullopt);
  EXPECT_TRUE(has_session());
}

// A refused token must leave no session behind. The event carries the server's message together
// with the Auth kind, so the app can tell a refused token from other failures without reading the
// text.
TEST_F(AccountOperations, FailedProfileCheckConnectsNothing) {
  server.route("GET", "/api/auth/me",
               CannedResponse::json(401, R"({"code":"UNAUTHORIZED","message":"Session expired"})"));
  run(bridge_fetch_me(context(), "tok-old"));
  auto check = only_event<ev::SessionCheck>();
  EXPECT_EQ(check.token, "tok-old");
  EXPECT_EQ(check.result, std::unexpected(std::string("Session expired")));
  EXPECT_EQ(check.error_kind, core::ErrorKind::Auth);
  EXPECT_FALSE(has_session());
}

// A line break would end the header line early, so the token is refused while the request is being
// built and the server sees nothing.
TEST_F(AccountOperations, TokenWithLineBreakIsRefusedBeforeSending) {
  run(bridge_fetch_me(context(), "tok\n1"));
  EXPECT_EQ(only_failure<ev::SessionCheck>(), "failed to parse header value");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(has_session());
}

TEST_F(AccountOperations, LogoutSendsEmptyObjectAndDisconnects) {
  stand_in_session();
  server.route("POST", "/api/auth/logout", testing_support::empty_reply(204));
  run(bridge_logout(context(), "tok-1"));
  auto logged_out = only_event<ev::LoggedOut>();
  EXPECT_TRUE(logged_out.result);
  EXPECT_FALSE(logged_out.all_devices);
  EXPECT_EQ(state(), core::ConnectionState::Disconnected);

  const auto request = only_request();
  EXPECT_EQ(request.body, "{}");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
}

// Differs from the single logout in its request: no body at all, where that one sends "{}" with a
// content type. The reply "bye" is not JSON and still counts as success.
TEST_F(AccountOperations, LogoutAllSendsNoBodyAndNoContentType) {
  stand_in_session();
  server.route("POST", "/api/auth/logout-all", CannedResponse::text(200, "bye"));
  run(bridge_logout_all(context(), "tok-1"));
  auto logged_out = only_event<ev::LoggedOut>();
  EXPECT_TRUE(logged_out.result);
  EXPECT_TRUE(logged_out.all_devices);
  EXPECT_EQ(state(), core::ConnectionState::Disconnected);

  const auto request = only_request();
  EXPECT_EQ(request.target, "/api/auth/logout-all");
  EXPECT_TRUE(request.body.empty());
  EXPECT_EQ(request.header("Content-Type"), std::nullopt);
  EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
}

// The server drops the connection without answering. The error wording is left open and only has
// to be non-empty; the local session must end regardless.
TEST_F(AccountOperations, FailedLogoutStillDisconnects) {
  stand_in_session();
  server.route("POST", "/api/auth/logout", testing_support::hang_up_reply());
  run(bridge_logout(context(), "tok-1"));
  auto logged_out = only_event<ev::LoggedOut>();
  ASSERT_FALSE(logged_out.result);
  EXPECT_FALSE(logged_out.result.error().empty());
  EXPECT_EQ(state(), core::ConnectionState::Disconnected);

  // A token that cannot be sent fails before the network, and disconnects as well.
  stand_in_session();
  run(bridge_logout_all(context(), "tok\r\n"));
  EXPECT_EQ(only_failure<ev::LoggedOut>(), "failed to parse header value");
  EXPECT_EQ(state(), core::ConnectionState::Disconnected);
}

// Only the context's copy of the id is changed, while state() still reads the fixture's saved
// server. That server's session must stay Connected, which shows that the disconnect after a
// failed logout applies only to the server named in the context.
TEST_F(AccountOperations, LogoutOfARemovedServerDisconnectsNothing) {
  stand_in_session();
  auto gone = context();
  gone.server_id = "not-saved";
  run(bridge_logout(std::move(gone), "tok-1"));
  EXPECT_EQ(only_failure<ev::LoggedOut>(), "Server not found: not-saved");
  EXPECT_EQ(state(), core::ConnectionState::Connected);
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace korvel::desktop::bridge
