// Registration, sign-in, the session check and sign-out against the local server, through
// the core's REST helpers, and what the request log records of them.

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "testing/local_server/tests/local_server_fixture.hpp"

namespace korvel::local_server {
namespace {

namespace json = boost::json;
using CoreErrorKind = core::ErrorKind;
using core::HttpMethod;
using testing_support::LocalServerTest;
using testing_support::read_text_file;

// Runs account requests against a server that the test fixture starts anew for each test, so names
// registered and tokens ended in one test don't carry over to the next. The call and login helpers
// block until the reply is in and give either a decoded record or an error, which is how refusals
// are checked, while token_of throws when a sign-in fails. The registration payload leaves
// inviteCode out altogether when there is no invite.
json::value register_body(std::string_view username, std::string_view password,
                          std::optional<std::string_view> invite = std::nullopt) {
  json::object body{{"username", username}, {"password", password}, {"displayName", "Zed Zulu"}};
  if (invite) body["inviteCode"] = *invite;
  return body;
}

TEST_F(LocalServerTest, SignInChecksThePasswordAndTheTokenOpensTheProfile) {
  auto auth = login("alice", "alice-pass");
  ASSERT_TRUE(auth) << auth.error().debug_text();
  EXPECT_EQ(auth->user_id, "u-01");
  EXPECT_EQ(auth->username, "alice");
  EXPECT_EQ(auth->display_name, "Alice");
  EXPECT_EQ(auth->token.size(), 64u);
  EXPECT_NE(auth->token, token_of("alice"));  // every sign-in hands out a new token

  auto me = call<proto::MeResponse>(HttpMethod::Get, "/api/auth/me", auth->token);
  ASSERT_TRUE(me) << me.error().debug_text();
  EXPECT_EQ(me->user_id, "u-01");
  EXPECT_EQ(me->avatar_url, "/api/media/avatar-u-01.png");

  struct Refused {
    std::optional<std::string> token;
    const char* what;
  };
  // A request without a token and one with a token the server never issued must be refused alike,
  // down to the message.
  for (const Refused& refused : {Refused{std::nullopt, "no token"}, Refused{"nope", "unknown"}}) {
    auto denied = call<proto::MeResponse>(HttpMethod::Get, "/api/auth/me", refused.token);
    ASSERT_FALSE(denied) << refused.what;
    EXPECT_EQ(denied.error().kind(), CoreErrorKind::Auth) << refused.what;
    EXPECT_EQ(denied.error().message(), "Missing or invalid session token") << refused.what;
  }

  // This is bob's real password, so the refusal shows that a password is checked against the named
  // user and not merely against the known ones.
  auto wrong = login("alice", "bob-pass");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().kind(), CoreErrorKind::Auth);
  EXPECT_EQ(wrong.error().message(), "Invalid username or password");
  auto nobody = login("nobody", "x");
  ASSERT_FALSE(nobody);
  EXPECT_EQ(nobody.error().kind(), CoreErrorKind::Auth);
}

TEST_F(LocalServerTest, RegistrationTakesAnyNewNameOnce) {
  auto made = call<proto::AuthResponse>(HttpMethod::Post, "/api/auth/register", std::nullopt,
                                        register_body("zed", "any password at all"));
  ASSERT_TRUE(made) << made.error().debug_text();
  EXPECT_EQ(made->username, "zed");
  EXPECT_EQ(made->display_name, "Zed Zulu");
  EXPECT_NE(made->user_id, "");
  // Signing in with the same credentials shows that the account was kept, and the equal user id
  // that it is the same one.
  auto again = login("zed", "any password at all");
  ASSERT_TRUE(again) << again.error().debug_text();
  EXPECT_EQ(again->user_id, made->user_id);

  struct Case {
    json::value body;
    CoreErrorKind kind;
    const char* message;
  };
  // The rows lean on earlier state: ALICE collides with the fixture's alice because case is
  // ignored, and zed with the account registered above. A name of two spaces counts as missing.
  // Both yves rows must be refused without creating the account, since the name is used once more
  // below.
  const Case cases[] = {
      {register_body("ALICE", "x"), CoreErrorKind::Validation, "Username is already taken"},
      {register_body("zed", "y"), CoreErrorKind::Validation, "Username is already taken"},
      {register_body("  ", "y"), CoreErrorKind::Validation, "Username and password are required"},
      {register_body("yves", ""), CoreErrorKind::Validation, "Username and password are required"},
      {register_body("yves", "y", "NOPE"), CoreErrorKind::Forbidden, "Invite code is invalid"},
  };
  for (const Case& c : cases) {
    auto refused =
        call<proto::AuthResponse>(HttpMethod::Post, "/api/auth/register", std::nullopt, c.body);
    ASSERT_FALSE(refused) << json::serialize(c.body);
    EXPECT_EQ(refused.error().kind(), c.kind) << json::serialize(c.body);
    EXPECT_EQ(refused.error().message(), c.message) << json::serialize(c.body);
  }
  // Succeeds only if the refused attempts left yves free. The code is optional, as zed registered
  // without one, but a code that is given has to be valid.
  auto invited = call<proto::AuthResponse>(HttpMethod::Post, "/api/auth/register", std::nullopt,
                                           register_body("yves", "y", "WELCOME"));
  EXPECT_TRUE(invited) << invited.error().debug_text();
}

TEST_F(LocalServerTest, SignOutEndsTheToken) {
  // Two sign-ins of one user give two independent tokens, so ending the first must leave the
  // second working.
  const std::string first = token_of("bob");
  const std::string second = token_of("bob");
  auto task = core::rest_send_no_reply(*rest, HttpMethod::Post, server->base_url(),
                                       "/api/auth/logout", first, json::value(json::object{}));
  ASSERT_TRUE(runtime.block_on(std::move(task)));
  EXPECT_FALSE(call<proto::MeResponse>(HttpMethod::Get, "/api/auth/me", first));
  EXPECT_TRUE(call<proto::MeResponse>(HttpMethod::Get, "/api/auth/me", second));

  // Sent with the second token, which is still good here, and without a body, whereas the sign-out
  // above sends an empty JSON object.
  auto all = core::rest_send_no_reply(*rest, HttpMethod::Post, server->base_url(),
                                      "/api/auth/logout-all", second, std::nullopt);
  ASSERT_TRUE(runtime.block_on(std::move(all)));
  EXPECT_FALSE(call<proto::MeResponse>(HttpMethod::Get, "/api/auth/me", second));
}

TEST_F(LocalServerTest, TheLogHoldsEveryRequestWithoutItsSecrets) {
  // The sign-in inside token_of is itself a logged request and becomes the first line.
  const std::string token = token_of("carol");
  ASSERT_TRUE(call<proto::MeResponse>(HttpMethod::Get, "/api/auth/me", token));
  EXPECT_EQ(http(HttpMethod::Get, "/api/nothing-here").status, 404);

  // Reading straight after the last reply works only if each line is in the file by the time its
  // reply reaches the client.
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 3u);
  const json::object& sign_in = lines[0];
  EXPECT_EQ(sign_in.at("kind"), "http");
  EXPECT_EQ(sign_in.at("method"), "POST");
  EXPECT_EQ(sign_in.at("path"), "/api/auth/login");
  EXPECT_EQ(sign_in.at("status"), 200);
  // The user comes from the request's token, and a sign-in carries none, so this is null even
  // though the body names carol.
  EXPECT_EQ(sign_in.at("user"), nullptr);
  EXPECT_EQ(sign_in.at("body"), (json::object{{"username", "carol"}, {"password", "<redacted>"}}));
  EXPECT_TRUE(sign_in.at("time").as_string().ends_with("Z"));

  EXPECT_EQ(lines[1].at("path"), "/api/auth/me");
  EXPECT_EQ(lines[1].at("user"), "u-03");
  EXPECT_EQ(lines[1].at("body"), nullptr);
  EXPECT_EQ(lines[2].at("status"), 404);
  // Searches the raw text instead of parsed fields, so the token is found wherever in the file it
  // might turn up.
  EXPECT_EQ(read_text_file(log_path()).find(token), std::string::npos);
}

}  // namespace
}  // namespace korvel::local_server
