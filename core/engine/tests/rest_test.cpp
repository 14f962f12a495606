/*
 * Runs the REST helpers end to end against local HTTPS servers with certificates from a test
 * authority, which the client trusts through a PEM file. A test prepares canned responses, either
 * by route or as a queue, blocks on one helper call at a time, and then compares the returned
 * record or CoreError with what it expects. The servers record requests, accepted connections and
 * failed handshakes, so tests can also prove that something was not sent. The header rules are
 * checked directly, without a server.
 */
#include "core/engine/rest.hpp"

#include <gtest/gtest.h>

#include <boost/json/object.hpp>
#include <limits>
#include <string>
#include <thread>

#include "proto/replies.hpp"
#include "testing/test_server.hpp"
#include "testing/test_tls.hpp"

namespace korvel::core {
namespace {

using testing::CannedResponse;
using testing::RecordedRequest;
using testing::TempFile;
using testing::TestCa;
using testing::TestServer;
namespace json = boost::json;

// The authority is created on first use and shared by all tests of the program. The servers and
// the PEM file of the fixture are both derived from it, which is why the client accepts them.
const TestCa& test_ca() {
  static const TestCa ca;
  return ca;
}

constexpr const char* kAuthReply =
    R"({"token":"tok-1","userId":"u1","username":"alice","displayName":"Alice"})";

// Only the path goes into the options, so the file must still exist when the clients are built.
RestClientOptions trusting(const TempFile& bundle) {
  RestClientOptions options;
  options.ca_bundle = bundle.path();
  return options;
}

// Unwraps a result during set-up. An error becomes an exception carrying its text, which
// GoogleTest reports as a failure, instead of a read from an empty result.
template <class T>
T value_of(CoreResult<T> result) {
  if (!result) throw std::runtime_error(result.error().debug_text());
  return std::move(*result);
}

// Gives each test a fresh server, so recorded requests and connection counts start at zero. Calls
// block on the fixture's runtime, one after the other, which makes the order of the recorded
// requests predictable.
class RestOverTls : public ::testing::Test {
 protected:
  template <class T>
  T run(Task<T> task) {
    return runtime.block_on(std::move(task));
  }

  std::string address() const { return server.base_url(); }

  // The order of the members matters: the client is built from the path of the trust file and so
  // comes after it. Destruction runs in reverse, so the client goes before the runtime and the
  // server goes last.
  TestServer server{test_ca().issue_localhost()};
  TempFile trust{test_ca().certificate_pem()};
  Runtime runtime;
  RestClient client = value_of(build_rest_clients(trusting(trust)));
};

TEST_F(RestOverTls, SignInPostsTheRecordAsJsonWithoutTokenAndReadsTheReply) {
  server.route("POST", "/api/auth/login", CannedResponse::json(200, kAuthReply));
  // The quotes in the password show that the body is escaped as JSON. The pairs are expected on
  // the wire in the order given here.
  const json::value body = json::object{{"username", "alice"}, {"password", "pw \"1\""}};

  auto reply = run(rest_send_authorized<proto::AuthResponse>(
      client, HttpMethod::Post, address(), "/api/auth/login", std::nullopt, body));

  ASSERT_TRUE(reply) << reply.error().debug_text();
  EXPECT_EQ(*reply, (proto::AuthResponse{"tok-1", "u1", "alice", "Alice"}));
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/api/auth/login");
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].header("Authorization"), std::nullopt);
  EXPECT_EQ(seen[0].body, R"({"username":"alice","password":"pw \"1\""})");
}

TEST_F(RestOverTls, AuthorisedRequestsCarryTheBearerTokenAndNoBody) {
  server.route("GET", "/api/auth/me",
               CannedResponse::json(200, R"({"userId":"u1","username":"alice",)"
                                         R"("displayName":"Alice","avatarUrl":null})"));
  // The reply has no avatarUrl, only a member the record does not know. The unknown one is ignored
  // and the missing one reads as absent, so the result equals a default AvatarResponse.
  server.route("DELETE", "/api/avatar", CannedResponse::json(200, R"({"other":1})"));

  auto me = run(rest_send_authorized<proto::MeResponse>(client, HttpMethod::Get, address(),
                                                        "/api/auth/me", "tok-1", std::nullopt));
  auto avatar = run(rest_send_authorized<proto::AvatarResponse>(
      client, HttpMethod::Delete, address(), "/api/avatar", "tok-1", std::nullopt));

  ASSERT_TRUE(me) << me.error().debug_text();
  EXPECT_EQ(me->display_name, "Alice");
  EXPECT_EQ(me->avatar_url, std::nullopt);
  ASSERT_TRUE(avatar) << avatar.error().debug_text();
  EXPECT_EQ(*avatar, proto::AvatarResponse{});
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& request : seen) {
    EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
    // Content-Type describes a body, so a request without one must not carry it.
    EXPECT_EQ(request.header("Content-Type"), std::nullopt);
    EXPECT_EQ(request.body, "");
  }
  EXPECT_EQ(seen[1].method, "DELETE");
}

TEST(RestHeaders, ContentTypeThenAuthorizationAndOnlyPrintableValues) {
  // No token and an empty token differ: the first gives no Authorization header, the second gives
  // "Bearer " with nothing after it.
  EXPECT_EQ(rest_headers(std::nullopt, false), HeaderMap{});
  EXPECT_EQ(rest_headers("t", true),
            (HeaderMap{{"Content-Type", "application/json"}, {"Authorization", "Bearer t"}}));
  EXPECT_EQ(rest_headers("", false), (HeaderMap{{"Authorization", "Bearer "}}));
  // Spaces and tabs are kept as they are, hence two spaces after Bearer: one from the scheme, one
  // from the token.
  EXPECT_EQ(rest_headers(" spaced\ttab ", false),
            (HeaderMap{{"Authorization", "Bearer  spaced\ttab "}}));
  // A line feed, bytes beyond ASCII, the control character 0x01 and DEL (0x7f) are each refused. A
  // line feed in a header value would otherwise start a new header line.
  for (const char* token : {"line\nfeed", "caf\xc3\xa9", "nul\x01", "del\x7f"}) {
    EXPECT_EQ(rest_headers(token, true),
              std::unexpected(CoreError::validation("failed to parse header value")))
        << token;
  }
}

// Each of the four calls fails at a different step: the token, the address, the content type of
// the part, and the body. Counting accepted connections is stricter than counting requests, as it
// shows that no connection was even opened.
TEST_F(RestOverTls, FailuresBeforeSendingSendNothing) {
  auto bad_token = run(rest_send_authorized<proto::MeResponse>(
      client, HttpMethod::Get, address(), "/api/auth/me", "bad\ntoken", std::nullopt));
  auto bad_address = run(
      rest_send_no_reply(client, HttpMethod::Post, "", "/api/auth/logout", "tok", std::nullopt));
  // "png" has no slash and so is not a media type. It is refused rather than sent along or
  // replaced by a guess from the file name.
  auto bad_type = run(rest_upload_file<proto::UploadResponse>(client, address(), "/api/upload",
                                                              "tok", "a.png", "png", "bytes"));
  // JSON has no infinity: such a body cannot be written, so nothing goes out.
  const boost::json::value infinite =
      boost::json::object{{"value", std::numeric_limits<double>::infinity()}};
  auto bad_body = run(
      rest_send_no_reply(client, HttpMethod::Post, address(), "/api/auth/logout", "tok", infinite));

  EXPECT_EQ(bad_token, std::unexpected(CoreError::validation("failed to parse header value")));
  ASSERT_FALSE(bad_address);
  EXPECT_EQ(bad_address.error().kind(), ErrorKind::Validation);
  EXPECT_EQ(bad_type, std::unexpected(CoreError::validation("Invalid content type: png")));
  EXPECT_EQ(bad_body, std::unexpected(CoreError::protocol("number is not finite")));
  EXPECT_EQ(server.connections_accepted(), 0u);
}

// One error reply, given by status, Content-Type and body, and the CoreError that the helpers must
// make of it.
struct StatusCase {
  unsigned status;
  const char* content_type;  // empty: no Content-Type header
  std::string body;
  ErrorKind kind;
  std::string message;
};

// A JSON body with both code and message decides the error: a known code sets the kind even
// against the status (500 with NOT_FOUND gives NotFound), and another code gives Protocol with the
// code put before the message. Codes are case-sensitive, and an empty one adds no prefix.
// Otherwise the status sets the kind, and the message is the trimmed body if it has 1 to 250
// characters. With 251, or with no body, it is the reason phrase, or "HTTP 499" where the status
// has none.
const StatusCase kStatusCases[] = {
    {500, "application/json", R"({"code":"NOT_FOUND","message":"No such user"})",
     ErrorKind::NotFound, "No such user"},
    {400, "application/json", R"({"code":"RATE_LIMITED","message":"Slow down"})",
     ErrorKind::Protocol, "RATE_LIMITED: Slow down"},
    {401, "application/json", R"({"code":"unauthorized","message":"m"})", ErrorKind::Protocol,
     "unauthorized: m"},
    {409, "application/json", R"({"code":"","message":"Conflict here"})", ErrorKind::Protocol,
     "Conflict here"},
    {401, "application/json", R"({"code":"UNAUTHORIZED"})", ErrorKind::Auth,
     R"({"code":"UNAUTHORIZED"})"},
    {403, "text/plain", "  \n Not allowed here \t", ErrorKind::Forbidden, "Not allowed here"},
    {422, "", "", ErrorKind::Validation, "Unprocessable Entity"},
    {503, "", "", ErrorKind::Network, "Service Unavailable"},
    {499, "", "", ErrorKind::Network, "HTTP 499"},
    {404, "text/plain", std::string(251, 'x'), ErrorKind::NotFound, "Not Found"},
    {404, "text/plain", std::string(250, 'x'), ErrorKind::NotFound, std::string(250, 'x')},
    {302, "", "", ErrorKind::Network, "Found"},
};

// The parameter is an index into kStatusCases, from which both the reply to serve and the error to
// expect are read.
class RestErrorReplies : public RestOverTls, public ::testing::WithParamInterface<std::size_t> {
 protected:
  CannedResponse canned() const {
    const auto& c = kStatusCases[GetParam()];
    CannedResponse response;
    response.status = c.status;
    if (*c.content_type) response.headers = {{"Content-Type", c.content_type}};
    response.body = c.body;
    return response;
  }
  CoreError expected() const {
    return CoreError(kStatusCases[GetParam()].kind, kStatusCases[GetParam()].message);
  }
};

TEST_P(RestErrorReplies, EveryHelperReadsTheErrorTheSameWay) {
  // One copy of the reply for each of the four helpers. Queued replies do not depend on the path,
  // so the helpers can each call a different one.
  for (int i = 0; i < 4; ++i) server.enqueue(canned());

  auto sign_in = run(rest_send_authorized<proto::AuthResponse>(
      client, HttpMethod::Post, address(), "/api/auth/login", std::nullopt, json::object{}));
  auto sign_out = run(rest_send_no_reply(client, HttpMethod::Post, address(),
                                         "/api/auth/logout-all", "tok", std::nullopt));
  auto upload = run(rest_upload_file<proto::UploadResponse>(client, address(), "/api/upload", "tok",
                                                            "f.txt", "text/plain", "hello"));
  auto download = run(rest_download(client, address(), "/api/files/f1", "tok"));

  EXPECT_EQ(sign_in, std::unexpected(expected()));
  EXPECT_EQ(sign_out, std::unexpected(expected()));
  EXPECT_EQ(upload, std::unexpected(expected()));
  EXPECT_EQ(download, std::unexpected(expected()));
  // Four calls made four requests: no helper tries again, not even after a 503.
  EXPECT_EQ(server.requests().size(), 4u);
}

// Range leaves out its upper end, so with the twelve entries of the table the parameters run from
// 0 to 11.
INSTANTIATE_TEST_SUITE_P(Statuses, RestErrorReplies,
                         ::testing::Range<std::size_t>(0, std::size(kStatusCases)));

TEST_F(RestOverTls, ASuccessfulReplyThatIsNotTheRecordIsAProtocolError) {
  // displayName is missing. The status is 200, so the failure arises while reading the record, and
  // its message names both the path and the missing member.
  server.route("POST", "/api/auth/login",
               CannedResponse::json(200, R"({"token":"t","userId":"u","username":"n"})"));
  server.route("POST", "/api/auth/register", CannedResponse::json(200, "{} trailing"));

  auto missing = run(rest_send_authorized<proto::AuthResponse>(
      client, HttpMethod::Post, address(), "/api/auth/login", std::nullopt, json::object{}));
  auto trailing = run(rest_send_authorized<proto::AuthResponse>(
      client, HttpMethod::Post, address(), "/api/auth/register", std::nullopt, json::object{}));

  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::Protocol);
  EXPECT_TRUE(missing.error().message().starts_with("Failed to parse JSON from /api/auth/login: "))
      << missing.error().message();
  EXPECT_NE(missing.error().message().find("displayName"), std::string::npos);
  ASSERT_FALSE(trailing);
  EXPECT_TRUE(
      trailing.error().message().starts_with("Failed to parse JSON from /api/auth/register: "));
}

TEST_F(RestOverTls, RepliesAreDecodedByTheirCharset) {
  struct Case {
    const char* content_type;
    std::string body_name;  // bytes of displayName in the body
    std::string expected;   // UTF-8
  };
  // The byte 0xe9 is e acute in ISO-8859-1 and becomes c3 a9 in UTF-8; 0x80 is the euro sign in
  // windows-1252, whose name may stand in quotes. Without a charset, or with an unknown one, the
  // body is read as UTF-8, and bytes that are not valid there become U+FFFD (ef bf bd) instead of
  // failing the call.
  const Case cases[] = {
      {"application/json; charset=ISO-8859-1", "Ren\xe9", "Ren\xc3\xa9"},
      {"application/json; charset=\"windows-1252\"", "\x80uro",
       "\xe2\x82\xac"
       "uro"},
      {"application/json; charset=utf-8", "Ren\xc3\xa9", "Ren\xc3\xa9"},
      {"application/json", "bad\xff", "bad\xef\xbf\xbd"},
      {"application/json; charset=no-such-charset", "bad\xc3", "bad\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    CannedResponse response;
    response.headers = {{"Content-Type", c.content_type}};
    response.body = R"({"userId":"u","username":"n","displayName":")" + c.body_name + R"("})";
    server.enqueue(response);
    auto me = run(rest_send_authorized<proto::MeResponse>(client, HttpMethod::Get, address(),
                                                          "/api/auth/me", "t", std::nullopt));
    ASSERT_TRUE(me) << c.content_type << ": " << me.error().debug_text();
    EXPECT_EQ(me->display_name, c.expected) << c.content_type;
  }
}

TEST_F(RestOverTls, SignOutSendsItsRecordOrAnEmptyBodyAndIgnoresTheReply) {
  // One reply is empty and the other is not JSON. Both calls must still succeed, since only the
  // status counts here.
  server.route("POST", "/api/auth/logout", CannedResponse::json(204, ""));
  server.route("POST", "/api/auth/logout-all", CannedResponse::text(200, "not json at all"));

  auto one = run(rest_send_no_reply(client, HttpMethod::Post, address(), "/api/auth/logout", "tok",
                                    json::object{{"token", "tok"}}));
  auto all = run(rest_send_no_reply(client, HttpMethod::Post, address(), "/api/auth/logout-all",
                                    "tok", std::nullopt));

  EXPECT_TRUE(one) << one.error().debug_text();
  EXPECT_TRUE(all) << all.error().debug_text();
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].body, R"({"token":"tok"})");
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
  EXPECT_EQ(seen[1].body, "");
  // A POST without a body states its length as 0, so the server need not guess whether one
  // follows.
  EXPECT_EQ(seen[1].header("Content-Length"), "0");
  EXPECT_EQ(seen[1].header("Content-Type"), std::nullopt);
  EXPECT_EQ(seen[1].header("Authorization"), "Bearer tok");
}

TEST_F(RestOverTls, AnUploadIsOnePartNamedFileWithExactlyTheGivenContentType) {
  struct Case {
    std::string content_type;
    std::optional<std::string> part_type;
  };
  // Blanks around the type are trimmed and its parameters are kept. A type that is empty or all
  // blanks means that the part has no Content-Type at all.
  const Case cases[] = {{" image/png\t", "image/png"},
                        {"", std::nullopt},
                        {"   ", std::nullopt},
                        {"text/plain; charset=utf-8", "text/plain; charset=utf-8"}};
  // The length is given because the data holds two NUL bytes: built from the pointer alone, the
  // string would end after the first 8 of its 16 bytes.
  const std::string bytes("\x89PNG\r\n\x1a\n\0\0binary", 16);
  for (const auto& c : cases) {
    server.enqueue(
        CannedResponse::json(200, R"({"id":"a1","filename":"photo.png","contentType":"image/png",)"
                                  R"("sizeBytes":16,"url":"/api/files/a1"})"));
    // The name ends in ".png": a part without a given type must still have none.
    auto uploaded = run(rest_upload_file<proto::UploadResponse>(
        client, address(), "/api/upload", "tok", "photo.png", c.content_type, bytes));
    ASSERT_TRUE(uploaded) << uploaded.error().debug_text();
    EXPECT_EQ(uploaded->size_bytes, 16u);

    // The server keeps the requests of earlier rounds too; the last one belongs to this round.
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    EXPECT_TRUE(request.header("Content-Type")->starts_with("multipart/form-data; boundary="));
    // The body is taken apart by the boundary named in the header, so the test does not depend on
    // how the client chooses it.
    const auto parts = testing::parse_form_data(request);
    ASSERT_TRUE(parts.has_value());
    ASSERT_EQ(parts->size(), 1u);
    EXPECT_EQ((*parts)[0].header("Content-Disposition"),
              R"(form-data; name="file"; filename="photo.png")");
    EXPECT_EQ((*parts)[0].header("Content-Type"), c.part_type) << '"' << c.content_type << '"';
    EXPECT_EQ((*parts)[0].body, bytes);
  }
}

TEST_F(RestOverTls, AvatarUploadReadsTheAvatarReply) {
  // The member "extra" is not part of the record and must not make the reading fail.
  server.route("POST", "/api/avatar",
               CannedResponse::json(200, R"({"avatarUrl":"/avatars/u1.png","extra":true})"));
  auto avatar = run(rest_upload_file<proto::AvatarResponse>(client, address(), "/api/avatar", "tok",
                                                            "me.png", "image/png", "png-bytes"));
  ASSERT_TRUE(avatar) << avatar.error().debug_text();
  EXPECT_EQ(avatar->avatar_url, "/avatars/u1.png");
}

TEST_F(RestOverTls, DownloadsGiveTheBytesAndTheirContentType) {
  struct Case {
    std::optional<std::string> content_type;
    std::string expected;
  };
  // The header is handed on unchanged, parameters included. When it is missing, or holds bytes
  // beyond ASCII, the type falls back to application/octet-stream.
  const Case cases[] = {{"image/png", "image/png"},
                        {"text/plain; charset=ISO-8859-1", "text/plain; charset=ISO-8859-1"},
                        {std::nullopt, "application/octet-stream"},
                        {"image/p\xc3\xa9ng", "application/octet-stream"}};
  // The length is needed because the first byte is NUL. The bytes are not valid UTF-8 either, so
  // the comparison also shows that downloads skip the charset decoding of JSON replies, even when
  // the header names ISO-8859-1.
  const std::string bytes("\0\x01\xfe\xff", 4);
  for (const auto& c : cases) {
    CannedResponse response;
    if (c.content_type) response.headers = {{"Content-Type", *c.content_type}};
    response.body = bytes;
    server.enqueue(response);
    auto file = run(rest_download(client, address(), "/api/files/f-1", "tok"));
    ASSERT_TRUE(file) << file.error().debug_text();
    EXPECT_EQ(*file, (BinaryReply{bytes, c.expected}));
  }
  const auto seen = server.requests();
  EXPECT_EQ(seen.back().target, "/api/files/f-1");
  EXPECT_EQ(seen.back().header("Authorization"), "Bearer tok");
}

TEST_F(RestOverTls, PublicDownloadsSendNoHeadersOfTheirOwn) {
  server.route("GET", "/avatars/u1.png", CannedResponse::text(200, "img"));
  // Passing no token is what marks a download as public.
  auto file = run(rest_download(client, address(), "/avatars/u1.png", std::nullopt));
  ASSERT_TRUE(file) << file.error().debug_text();
  const auto request = server.requests().back();
  EXPECT_EQ(request.header("Authorization"), std::nullopt);
  EXPECT_EQ(request.header("Content-Type"), std::nullopt);
}

// The session token must never reach another origin or travel over plain http: a redirect
// of an authorised request is reported as the reply it is, not followed.
TEST_F(RestOverTls, RedirectsOfAuthorisedRequestsAreNotFollowed) {
  // Its certificate comes from the same authority as that of the first server. A redirect that was
  // followed would therefore succeed and be recorded, rather than be hidden by a failing
  // handshake.
  TestServer elsewhere(test_ca().issue_localhost());
  elsewhere.route("GET", "/api/auth/me",
                  CannedResponse::json(200, R"({"userId":"u","username":"n","displayName":"d"})"));
  elsewhere.route("GET", "/api/files/f1", CannedResponse::text(200, "stolen"));
  elsewhere.route("GET", "/avatars/a.png", CannedResponse::text(200, "public image"));
  const std::string other_origin = elsewhere.base_url();
  // The same port, addressed without TLS. A client that followed this would still show up in the
  // count of accepted connections.
  const std::string plain_http = "http://127.0.0.1:" + std::to_string(elsewhere.port());

  server.route("GET", "/api/auth/me", CannedResponse::redirect(other_origin + "/api/auth/me"));
  server.route("GET", "/api/files/f1", CannedResponse::redirect(plain_http + "/api/files/f1"));
  // A handler is used here because the status has to be changed. With 307 a client that follows
  // repeats the method and the body, whereas after a 302 a POST is commonly turned into a GET.
  server.route("POST", "/api/auth/login", [&](const RecordedRequest&) {
    CannedResponse response = CannedResponse::redirect(other_origin + "/api/auth/login");
    response.status = 307;  // would resend the password
    return response;
  });
  server.route("GET", "/avatars/a.png", CannedResponse::redirect(other_origin + "/avatars/a.png"));

  auto me = run(rest_send_authorized<proto::MeResponse>(client, HttpMethod::Get, address(),
                                                        "/api/auth/me", "secret", std::nullopt));
  auto file = run(rest_download(client, address(), "/api/files/f1", "secret"));
  // This call has no token, but its body holds the password, so its redirect is not followed
  // either.
  auto sign_in = run(rest_send_authorized<proto::AuthResponse>(client, HttpMethod::Post, address(),
                                                               "/api/auth/login", std::nullopt,
                                                               json::object{{"password", "pw"}}));

  // The redirect is read like other error replies: the body gives no message, so the reason phrase
  // of the status is used, with the kind Network.
  EXPECT_EQ(me, std::unexpected(CoreError::network("Found")));
  EXPECT_EQ(file, std::unexpected(CoreError::network("Found")));
  EXPECT_EQ(sign_in, std::unexpected(CoreError::network("Temporary Redirect")));
  // Checked before the public download below, which does connect to the other server.
  EXPECT_EQ(elsewhere.connections_accepted(), 0u);

  // A public image carries nothing secret and may live behind a redirect.
  auto image = run(rest_download(client, address(), "/avatars/a.png", std::nullopt));
  ASSERT_TRUE(image) << image.error().debug_text();
  EXPECT_EQ(image->bytes, "public image");
  // The download above was followed to the other server, and it is the first request to arrive
  // there.
  ASSERT_EQ(elsewhere.requests().size(), 1u);
  EXPECT_EQ(elsewhere.requests()[0].header("Authorization"), std::nullopt);
}

TEST_F(RestOverTls, AServerWhoseCertificateNamesAnotherHostIsRefused) {
  // The certificate is signed by the authority the client trusts; only the host name and the
  // address in it are wrong. The refusal can therefore come from nothing but the comparison of
  // names.
  TestServer impostor(test_ca().issue({"wrong.example"}, {"10.9.8.7"}));
  impostor.route("GET", "/api/auth/me", CannedResponse::json(200, "{}"));

  auto me = run(rest_send_authorized<proto::MeResponse>(
      client, HttpMethod::Get, impostor.base_url(), "/api/auth/me", "secret", std::nullopt));

  ASSERT_FALSE(me);
  EXPECT_EQ(me.error().kind(), ErrorKind::Network);
  // The message must name the host that was asked for, so that a user can tell which address did
  // not match.
  EXPECT_NE(me.error().message().find("localhost"), std::string::npos) << me.error().message();
  // The client connected, saw the certificate and sent nothing.
  EXPECT_EQ(impostor.connections_accepted(), 1u);
  EXPECT_TRUE(impostor.requests().empty());
}

TEST_F(RestOverTls, AServerSignedByAnUnknownAuthorityIsRefused) {
  // A second authority, which is in neither the test bundle nor the system store. The name in the
  // certificate is right this time, so the chain is what fails.
  const TestCa stranger("Unknown Test CA");
  TestServer unknown(stranger.issue_localhost());
  unknown.route("GET", "/api/auth/me", CannedResponse::json(200, "{}"));
  // Without options the clients use the certificates of the system. The stranger must be refused
  // there as well, not just with a bundle of our own.
  auto system_store = value_of(build_rest_clients());

  auto with_test_ca = run(rest_send_authorized<proto::MeResponse>(
      client, HttpMethod::Get, unknown.base_url(), "/api/auth/me", "secret", std::nullopt));
  auto with_system_store = run(rest_send_authorized<proto::MeResponse>(
      system_store, HttpMethod::Get, unknown.base_url(), "/api/auth/me", "secret", std::nullopt));

  for (const auto& result : {with_test_ca, with_system_store}) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::Network);
    EXPECT_NE(result.error().message().find("certificate"), std::string::npos)
        << result.error().message();
  }
  EXPECT_TRUE(unknown.requests().empty());
  // The chain is refused inside the handshake, which the server sees fail just after.
  for (int i = 0; i < 200 && unknown.failed_handshakes() < 2; ++i) {
    // At most 200 sleeps of 10 ms, about two seconds. The client can return before the server
    // thread has counted its failed handshake, so checking at once would be a race.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One for each of the two clients.
  EXPECT_EQ(unknown.failed_handshakes(), 2u);
}

TEST_F(RestOverTls, ARequestThatOutlastsTheClientTimeOutFails) {
  RestClientOptions options = trusting(trust);
  // The server holds its answer back for 1500 ms, well beyond this limit of 200 ms, so a slow
  // machine does not change the outcome. The other options are those of the fixture's client.
  options.json_timeout = std::chrono::milliseconds(200);
  auto impatient = value_of(build_rest_clients(options));
  CannedResponse slow = CannedResponse::json(200, kAuthReply);
  slow.delay = std::chrono::milliseconds(1500);
  server.enqueue(slow);

  auto reply = run(rest_send_authorized<proto::AuthResponse>(
      impatient, HttpMethod::Post, address(), "/api/auth/login", std::nullopt, json::object{}));

  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind(), ErrorKind::Network);
  // A time-out has no kind of its own here: it arrives as Network, and only the text tells it
  // apart.
  EXPECT_NE(reply.error().message().find("timed out"), std::string::npos)
      << reply.error().message();
}

TEST_F(RestOverTls, ClientDefaultHeadersGoWithEveryRequest) {
  // Builds an HttpClient directly instead of going through the REST helpers, so the headers seen
  // by the server come from the client's own options.
  HttpClientOptions options;
  options.timeout = std::chrono::seconds(60);
  options.default_headers = {{"User-Agent", "Korvel-Desktop/1.0.0"}};
  options.ca_bundle = trust.path();
  auto updater = value_of(HttpClient::build(options));
  server.route("GET", "/desktop-latest.json", CannedResponse::json(200, "{}"));

  HttpRequest request;
  request.url = address() + "/desktop-latest.json";
  auto reply = run(updater.send(std::move(request)));

  ASSERT_TRUE(reply) << reply.error().debug_text();
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->header("content-type"), "application/json");
  EXPECT_EQ(server.requests().back().header("User-Agent"), "Korvel-Desktop/1.0.0");

  // A default header with a line feed is refused when the client is built, before a request exists
  // that could carry it.
  options.default_headers = {{"User-Agent", "bad\nagent"}};
  EXPECT_FALSE(HttpClient::build(options));
}

}  // namespace
}  // namespace korvel::core
