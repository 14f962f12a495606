/*
 * Checks how an HTTP reply becomes either a typed value or a CoreError. Statuses 200 to 299 send
 * the body to the JSON reader, whose failures become protocol errors naming the request path.
 * Other statuses go to the error reader: a body with a code and a message is sorted by its code,
 * and otherwise the status picks the kind while the trimmed body or a standard phrase supplies the
 * text. The tests call plain functions with fixed input, mostly from tables, and share no state.
 */
#include "core/engine/reply_reading.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvel::core {
namespace {

struct CodeCase {
  const char* code;
  ErrorKind kind;
  const char* message;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// CodeCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const CodeCase& c, std::ostream* os) {
  *os << '"' << c.code << '"';
}

class ServerErrorCodes : public ::testing::TestWithParam<CodeCase> {};

// The input message is the same for all rows, so a differing expected message can come only from
// the code.
TEST_P(ServerErrorCodes, Map) {
  EXPECT_EQ(map_server_error_code(GetParam().code, "the message"),
            CoreError(GetParam().kind, GetParam().message));
}

// Known codes pass the message through unchanged. An unknown code becomes a protocol error with
// the code put in front, so that it is not lost; an empty code has nothing to add and gets no
// prefix. Matching is exact: lower case or a leading blank makes a code unknown.
INSTANTIATE_TEST_SUITE_P(
    Rest, ServerErrorCodes,
    ::testing::Values(CodeCase{"UNAUTHORIZED", ErrorKind::Auth, "the message"},
                      CodeCase{"BANNED", ErrorKind::Forbidden, "the message"},
                      CodeCase{"BLOCKED", ErrorKind::Forbidden, "the message"},
                      CodeCase{"FORBIDDEN", ErrorKind::Forbidden, "the message"},
                      CodeCase{"INVITE_INVALID", ErrorKind::Forbidden, "the message"},
                      CodeCase{"INVITE_REQUIRED", ErrorKind::Forbidden, "the message"},
                      CodeCase{"NOT_FOUND", ErrorKind::NotFound, "the message"},
                      CodeCase{"BAD_REQUEST", ErrorKind::Validation, "the message"},
                      CodeCase{"USERNAME_TAKEN", ErrorKind::Validation, "the message"},
                      CodeCase{"INVALID_PAYLOAD", ErrorKind::Validation, "the message"},
                      CodeCase{"VALIDATION_ERROR", ErrorKind::Validation, "the message"},
                      CodeCase{"", ErrorKind::Protocol, "the message"},
                      CodeCase{"RATE_LIMITED", ErrorKind::Protocol, "RATE_LIMITED: the message"},
                      CodeCase{"unauthorized", ErrorKind::Protocol, "unauthorized: the message"},
                      CodeCase{" NOT_FOUND", ErrorKind::Protocol, " NOT_FOUND: the message"},
                      CodeCase{"ERROR", ErrorKind::Protocol, "ERROR: the message"}));

struct RestErrorCase {
  std::uint16_t status;
  std::string body;
  ErrorKind kind;
  std::string message;
};

void PrintTo(const RestErrorCase& c, std::ostream* os) {
  *os << c.status << " " << c.body;
}

// `n` letters with a blank on each side.
std::string padded_letters(std::size_t n) {
  // Two extra places hold the blanks, so n is the length that remains after trimming.
  std::string out(n + 2, 'x');
  out.front() = ' ';
  out.back() = ' ';
  return out;
}

class RestErrors : public ::testing::TestWithParam<RestErrorCase> {};

TEST_P(RestErrors, Read) {
  EXPECT_EQ(read_rest_error(GetParam().status, GetParam().body),
            CoreError(GetParam().kind, GetParam().message));
}

// Without a usable record, 400 and 422 give Validation, 401 Auth, 403 Forbidden and 404 NotFound;
// the other statuses listed give Network. A record needs both code and message, and a repeated key
// spoils it, but unknown keys such as retry do no harm. Trimming also removes multi-byte blanks,
// while bytes that are not valid UTF-8 are kept. A body that is empty after trimming, or longer
// than 250 bytes, gives way to the reason phrase, or to "HTTP 499" where the status has none.
INSTANTIATE_TEST_SUITE_P(
    Rest, RestErrors,
    ::testing::Values(
        // A readable error body decides, whatever the status.
        RestErrorCase{500, R"({"code":"NOT_FOUND","message":"No such file"})", ErrorKind::NotFound,
                      "No such file"},
        RestErrorCase{401, R"( {"code":"RATE_LIMITED","message":"slow down","retry":5} )",
                      ErrorKind::Protocol, "RATE_LIMITED: slow down"},
        RestErrorCase{400, R"({"code":"","message":"plain"})", ErrorKind::Protocol, "plain"},
        // Not an error record: the trimmed body, and the status decides the kind.
        RestErrorCase{404, R"({"code":"NOT_FOUND"})", ErrorKind::NotFound,
                      R"({"code":"NOT_FOUND"})"},
        RestErrorCase{500, R"({"code":"A","code":"B","message":"m"})", ErrorKind::Network,
                      R"({"code":"A","code":"B","message":"m"})"},
        RestErrorCase{403, "  \tYou shall not pass\r\n ", ErrorKind::Forbidden,
                      "You shall not pass"},
        RestErrorCase{400,
                      "\xe3\x80\x80\xc2\xa0"
                      "bad input\xe2\x80\xa8",
                      ErrorKind::Validation, "bad input"},
        RestErrorCase{502, "\xff\xfe gateway \xff", ErrorKind::Network, "\xff\xfe gateway \xff"},
        RestErrorCase{422, "", ErrorKind::Validation, "Unprocessable Entity"},
        RestErrorCase{503, " \n ", ErrorKind::Network, "Service Unavailable"},
        RestErrorCase{401, "", ErrorKind::Auth, "Unauthorized"},
        RestErrorCase{418, "", ErrorKind::Network, "I'm a teapot"},
        RestErrorCase{302, "", ErrorKind::Network, "Found"},
        RestErrorCase{499, "", ErrorKind::Network, "HTTP 499"},
        RestErrorCase{306, "", ErrorKind::Network, "HTTP 306"},
        RestErrorCase{600, "", ErrorKind::Network, "HTTP 600"},
        RestErrorCase{404, padded_letters(251), ErrorKind::NotFound, "Not Found"},
        RestErrorCase{404, padded_letters(250), ErrorKind::NotFound, std::string(250, 'x')},
        // 125 two-byte characters are 250 bytes; one more is too long.
        RestErrorCase{400,
                      [] {
                        std::string s;
                        // This makes 252 bytes but only 126 characters, so a limit counted in
                        // characters would wrongly let it through.
                        for (int i = 0; i < 126; ++i) s += "\xc3\xa9";
                        return s;
                      }(),
                      ErrorKind::Validation, "Bad Request"}));

TEST(ReasonPhrases, ExactlyTheStandardStatuses) {
  // The total catches a phrase added or dropped anywhere from 100 to 999, which the spot checks
  // below could miss. They in turn catch a swap that leaves the total at 52.
  int with_phrase = 0;
  for (int status = 100; status < 1000; ++status) {
    if (http_reason_phrase(static_cast<std::uint16_t>(status))) ++with_phrase;
  }
  EXPECT_EQ(with_phrase, 52);
  for (int status : {306, 419, 420, 427, 430, 432, 450, 452, 499, 509, 512, 599}) {
    EXPECT_FALSE(http_reason_phrase(static_cast<std::uint16_t>(status))) << status;
  }
  EXPECT_EQ(http_reason_phrase(0), std::nullopt);
  // Success has no phrase here, so 200 is not part of the 52.
  EXPECT_EQ(http_reason_phrase(200), std::nullopt);
  EXPECT_EQ(http_reason_phrase(431), "Request Header Fields Too Large");
  EXPECT_EQ(http_reason_phrase(451), "Unavailable For Legal Reasons");
  EXPECT_EQ(http_reason_phrase(511), "Network Authentication Required");
}

// --- JSON replies
// -------------------------------------------------------------------------------------

constexpr const char* kAuthBody =
    R"({"token":"tok","userId":"u","username":"ann","displayName":"Ann"})";

TEST(AuthReply, ReadsOnSuccessStatuses) {
  // 299 is the last status treated as success; 300 is tested as a failure further down.
  for (std::uint16_t status : {200, 201, 299}) {
    auto r = read_auth_reply(status, kAuthBody, "/api/auth/login");
    ASSERT_TRUE(r) << status << ": " << r.error().message();
    EXPECT_EQ(*r, (proto::AuthResponse{"tok", "u", "ann", "Ann"}));
  }
}

TEST(AuthReply, FailureNamesThePathAsGiven) {
  const char* body = R"({"token":"tok","userId":"u","username":"ann"})";
  for (const char* path : {"/api/auth/login", "/api/auth/register"}) {
    auto r = read_auth_reply(200, body, path);
    ASSERT_FALSE(r);
    // Column 2 is the first key, just after the opening brace, although the fault is a key that
    // never comes.
    EXPECT_EQ(r.error(), CoreError::protocol(std::string("Failed to parse JSON from ") + path +
                                             ": missing field `displayName` at line 1 column 2"));
  }
  // A repeated key is refused instead of letting the last value win. Columns count from 1: the
  // brace is 1, "token" fills 2 to 8, the colon is 9, "a" fills 10 to 12 and the comma is 13, so
  // the second key starts at 14.
  auto twice = read_auth_reply(
      200, R"({"token":"a","token":"b","userId":"u","username":"n","displayName":"N"})",
      "/api/auth/login");
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message(),
            "Failed to parse JSON from /api/auth/login: duplicate field `token` at line 1 column "
            "14");
}

TEST(AuthReply, ErrorStatusGoesToRestErrorUnread) {
  // The body would be a valid login reply, but status 400 keeps it from being read as one. Having
  // no code and message, it becomes the error text whole.
  auto r = read_auth_reply(400, kAuthBody, "/api/auth/login");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), CoreError::validation(kAuthBody));
  // 199 lies just below the success range, and the code in the body decides the kind.
  auto coded =
      read_auth_reply(199, R"({"code":"USERNAME_TAKEN","message":"Taken"})", "/api/auth/register");
  ASSERT_FALSE(coded);
  EXPECT_EQ(coded.error(), CoreError::validation("Taken"));
  auto redirect = read_auth_reply(300, "", "/api/auth/login");
  ASSERT_FALSE(redirect);
  EXPECT_EQ(redirect.error(), CoreError::network("Multiple Choices"));
}

// A row fills either want or error. The error text is read only when want is empty, so success
// rows may leave it null.
struct AvatarCase {
  const char* path;
  const char* body;
  std::optional<proto::AvatarResponse> want;
  const char* error;
};

void PrintTo(const AvatarCase& c, std::ostream* os) {
  *os << c.path << " " << c.body;
}

class AvatarReplies : public ::testing::TestWithParam<AvatarCase> {};

TEST_P(AvatarReplies, Read) {
  auto r = read_avatar_reply(200, GetParam().body, GetParam().path);
  if (GetParam().want) {
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, *GetParam().want);
  } else {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), CoreError::protocol(GetParam().error));
  }
}

// The URL may be missing or null, and an empty array also counts as a reply without one, but a
// bare null does not. For input that ends early the column is the number of characters read, 0 for
// an empty body and 2 for two blanks. In "{}{}" the second object starts at column 3.
INSTANTIATE_TEST_SUITE_P(
    Rest, AvatarReplies,
    ::testing::Values(
        AvatarCase{"/api/avatar", "{}", proto::AvatarResponse{}, nullptr},
        AvatarCase{"/api/avatar", R"({"avatarUrl":null,"size":3})", proto::AvatarResponse{},
                   nullptr},
        AvatarCase{"/api/server/banner", " [] ", proto::AvatarResponse{}, nullptr},
        AvatarCase{"/api/server/banner", R"({"avatarUrl":"/b.png"})",
                   proto::AvatarResponse{"/b.png"}, nullptr},
        AvatarCase{"/api/avatar", "", std::nullopt,
                   "Failed to parse JSON from /api/avatar: EOF while parsing a value at line 1 "
                   "column 0"},
        AvatarCase{"/api/server/banner", "  ", std::nullopt,
                   "Failed to parse JSON from /api/server/banner: EOF while parsing a value at "
                   "line 1 column 2"},
        AvatarCase{"/api/avatar", "null", std::nullopt,
                   "Failed to parse JSON from /api/avatar: invalid type: null, expected struct "
                   "AvatarResponse"},
        AvatarCase{"/api/avatar", "{}{}", std::nullopt,
                   "Failed to parse JSON from /api/avatar: trailing characters at line 1 column "
                   "3"}));

TEST(JsonReply, MeAndUploadByTheSameSteps) {
  // An array is read by position, in the order of the fields, and the final null fills the
  // optional one.
  auto me = read_json_reply<proto::MeResponse>(200, R"(["u","ann","Ann",null])", "/api/auth/me");
  ASSERT_TRUE(me);
  EXPECT_EQ(*me, (proto::MeResponse{"u", "ann", "Ann", std::nullopt}));
  auto expired = read_json_reply<proto::MeResponse>(
      401, R"({"code":"UNAUTHORIZED","message":"Session expired"})", "/api/auth/me");
  ASSERT_FALSE(expired);
  EXPECT_EQ(expired.error(), CoreError::auth("Session expired"));

  // A number in quotes is not converted. The reported column is again that of the first key, not
  // of the bad value.
  auto upload = read_json_reply<proto::UploadResponse>(
      200, R"({"id":"f","filename":"a","contentType":"t","sizeBytes":"12","url":"u"})",
      "/api/upload");
  ASSERT_FALSE(upload);
  EXPECT_EQ(upload.error(),
            CoreError::protocol("Failed to parse JSON from /api/upload: invalid type: string "
                                "\"12\", expected u64 at line 1 column 2"));
}

}  // namespace
}  // namespace korvel::core
