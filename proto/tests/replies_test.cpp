/*
 * Checks how reply payloads are decoded, first from parsed WebSocket values and then from the raw
 * text of HTTP bodies. The WebSocket half feeds tables of JSON, paired with either the expected
 * value or the exact error text, to one decoder per payload. The HTTP half sends its cases through
 * read_reply_text, so malformed text, duplicate keys and line and column positions come into play
 * too. A last table covers a bare unsigned 64-bit number sent as text. Error wording is compared
 * in full, so rewording a message in the readers breaks these cases.
 */
#include "proto/replies.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "proto/events.hpp"
#include "proto/tests/wire_test_support.hpp"

namespace korvel::proto {
namespace {

using testing::expect_outcome;
using testing::fails;
using testing::ReadCase;
using testing::reads;

// --- WebSocket replies
// ----------------------------------------------------------------------------

constexpr const char* kReport =
    R"({"id":"1","reporterName":"ann","reason":"spam","status":"open","createdAt":"t"})";

// The decoded twin of kReport, so the two must change together. The optional fields that kReport
// leaves out stay at their defaults here.
ReportPayload report() {
  return {.id = "1", .reporter_name = "ann", .reason = "spam", .status = "open", .created_at = "t"};
}

// A payload may be an object or a positional array, and a missing or null list reads as empty, so
// {}, [] and [null] all give the same value. ReportsPayload has one field, which makes [[],[]] one
// element too long. A report row has nine positions and the last, createdAt, is required: eight
// elements fail as too short and ten as too long, with different wording. Status is kept as sent,
// so "whatever" passes, and an empty createdAt is accepted.
DECODE_TABLE(
    ReportsDecoding, ReportsPayload, decode_reports_payload, "FETCH_REPORTS",
    reads(R"({})", ReportsPayload{}), reads(R"({"reports":null})", ReportsPayload{}),
    reads(R"([])", ReportsPayload{}), reads(R"([null])", ReportsPayload{}),
    reads(std::string(R"({"reports":[)") + kReport + "]}", ReportsPayload{{report()}}),
    reads(R"({"reports":[["1","ann",null,"m","body","c","spam","resolved","t"]]})",
          ReportsPayload{{{.id = "1",
                           .reporter_name = "ann",
                           .target_message_id = "m",
                           .message_content = "body",
                           .message_channel_id = "c",
                           .reason = "spam",
                           .status = "resolved",
                           .created_at = "t"}}}),
    reads(R"({"reports":[{"id":"1","reporterName":"ann","targetUserName":null,"reason":"r",)"
          R"("status":"whatever","createdAt":""}]})",
          ReportsPayload{
              {{.id = "1", .reporter_name = "ann", .reason = "r", .status = "whatever"}}}),
    fails<ReportsPayload>(R"([[],[]])", "invalid length 2, expected fewer elements in array"),
    fails<ReportsPayload>(R"("x")", "invalid type: string \"x\", expected struct ReportsPayload"),
    fails<ReportsPayload>(R"({"reports":{}})", "invalid type: map, expected a sequence"),
    fails<ReportsPayload>(R"({"reports":[{"id":"1","reporterName":"a","reason":"r",)"
                          R"("createdAt":"t"}]})",
                          "missing field `status`"),
    fails<ReportsPayload>(R"({"reports":[["1","ann",null,null,null,null,"spam","open"]]})",
                          "invalid length 8, expected struct ReportPayload with 9 elements"),
    fails<ReportsPayload>(R"({"reports":[["1","ann",null,null,null,null,"spam","open","t",1]]})",
                          "invalid length 10, expected fewer elements in array"));

// Trailing optional fields may be left off a positional row. Three elements fill userId, username
// and displayName and leave the avatar and reason unset, while two fail because displayName is
// required. The error then names the full length of 5, not the minimum of 3. A null displayName is
// refused as a wrong type; it is not treated as a missing field.
DECODE_TABLE(
    BansDecoding, BansPayload, decode_bans_payload, "FETCH_BANS", reads(R"({})", BansPayload{}),
    reads(R"({"bans":[["u","ann","Ann"]]})",
          BansPayload{{{.user_id = "u", .username = "ann", .display_name = "Ann"}}}),
    reads(R"({"bans":[{"userId":"u","username":"ann","displayName":"Ann","avatarUrl":"a",)"
          R"("reason":"spam"}]})",
          BansPayload{{{"u", "ann", "Ann", "a", "spam"}}}),
    fails<BansPayload>(R"({"bans":[["u","ann"]]})",
                       "invalid length 2, expected struct BannedUserPayload with 5 elements"),
    fails<BansPayload>(R"({"bans":[{"userId":"u","username":"ann","displayName":null}]})",
                       "invalid type: null, expected a string"),
    fails<BansPayload>(R"({"bans":5})", "invalid type: integer `5`, expected a sequence"));

// Expected from the short invite forms. The fields not set here keep their defaults, which is what
// absent keys, and null maxUses or expiresAt, must decode to.
InvitePayload invite() {
  return {.code = "abc", .created_by = "u"};
}

// Absent and null differ here. maxUses and expiresAt accept null, but createdAt and useCount fall
// back to a default only when the key is absent, so an explicit null fails. The integer limits are
// exact: maxUses is signed 32-bit, so -2147483648 reads and 2147483648, one past the maximum,
// fails. useCount reads 4294967295 and refuses -1. A positional invite needs at least code and
// createdBy, so ["abc"] is too short.
DECODE_TABLE(InviteDecoding, InvitePayload, decode_invite_payload, "CREATE_INVITE",
             reads(R"({"code":"abc","createdBy":"u"})", invite()),
             reads(R"(["abc","u"])", invite()),
             reads(R"({"code":"abc","createdBy":"u","maxUses":null,"expiresAt":null})", invite()),
             reads(R"({"code":"abc","createdBy":"u","createdAt":"t","expiresAt":"e","maxUses":-1,)"
                   R"("useCount":4294967295})",
                   InvitePayload{"abc", "u", "t", "e", -1, 4294967295u}),
             reads(R"(["abc","u","t",null,-2147483648,0])",
                   InvitePayload{"abc", "u", "t", std::nullopt, -2147483648, 0}),
             fails<InvitePayload>(R"({"code":"abc","createdBy":"u","createdAt":null})",
                                  "invalid type: null, expected a string"),
             fails<InvitePayload>(R"({"code":"abc","createdBy":"u","maxUses":2147483648})",
                                  "invalid value: integer `2147483648`, expected i32"),
             fails<InvitePayload>(R"({"code":"abc","createdBy":"u","useCount":null})",
                                  "invalid type: null, expected u32"),
             fails<InvitePayload>(R"({"code":"abc","createdBy":"u","useCount":-1})",
                                  "invalid value: integer `-1`, expected u32"),
             fails<InvitePayload>(
                 R"(["abc"])", "invalid length 1, expected struct InvitePayload with 6 elements"),
             fails<InvitePayload>(R"({"createdBy":"u"})", "missing field `code`"));

// Only query is required, so {"query":"hi"} reads while [] fails. In a positional message the
// boolean comes before the id; the expected value does not set it because false is its default.
// Object and positional messages may be mixed in one list, but a single bad element fails the
// whole reply: the second message has only an id, and channelId is the first missing field
// reported. totalCount may be absent but not null, and 4294967296 is one past the 32-bit maximum.
DECODE_TABLE(
    SearchDecoding, SearchResultsResponse, decode_search_results_response, "SEARCH",
    reads(R"({"query":"hi"})", SearchResultsResponse{.query = "hi"}),
    reads(R"(["hi",[[false,"m","c","a","A","hi there","t"]],1])",
          SearchResultsResponse{"hi",
                                {{.id = "m",
                                  .channel_id = "c",
                                  .author_id = "a",
                                  .author_name = "A",
                                  .content = "hi there",
                                  .timestamp = "t"}},
                                1}),
    fails<SearchResultsResponse>(R"({"query":"hi","totalCount":null})",
                                 "invalid type: null, expected u32"),
    fails<SearchResultsResponse>(R"({"query":"hi","totalCount":4294967296})",
                                 "invalid value: integer `4294967296`, expected u32"),
    fails<SearchResultsResponse>(R"({"query":"hi","messages":[[false,"m","c","a","A","x","t"],)"
                                 R"({"id":"m2"}]})",
                                 "missing field `channelId`"),
    fails<SearchResultsResponse>(R"([])",
                                 "invalid length 0, expected struct SearchResultsResponse with 3 "
                                 "elements"));

// The DM_OPEN reply is read exactly as the DM_CREATED event.
DECODE_TABLE(DmOpenReply, DmCreatedPayload, decode_dm_created_payload, "DM_OPEN",
             reads(R"({"channelId":"d"})", DmCreatedPayload{.channel_id = "d"}),
             fails<DmCreatedPayload>(R"({"participants":null})", "missing field `channelId`"));

// The list readers are called directly here, without an enclosing payload. Null gives an empty
// list, while a string or a boolean is an error that quotes the value it found.
TEST(ReplyLists, FollowTheListRule) {
  EXPECT_TRUE(read_report_payload_list(nullptr)->empty());
  EXPECT_TRUE(read_banned_user_payload_list(nullptr)->empty());
  EXPECT_EQ(read_report_payload_list(json::value("x")).error().display(),
            "invalid type: string \"x\", expected a sequence");
  EXPECT_EQ(read_banned_user_payload_list(json::value(true)).error().display(),
            "invalid type: boolean `true`, expected a sequence");
  auto bans =
      read_banned_user_payload_list(json::parse(R"([["u","n","N"],["v","m","M",null,"x"]])"));
  // Both assertions must come before the indexing below, which would be undefined on a failed read
  // or a shorter list.
  ASSERT_TRUE(bans);
  ASSERT_EQ(bans->size(), 2u);
  // The second row puts null in the fourth slot so that "x" lands in the fifth, which is reason.
  EXPECT_EQ((*bans)[1].reason, "x");
}

// --- HTTP reply bodies
// --------------------------------------------------------------------------------

template <class T>
void check_text(const ReadCase<T>& c) {
  // Starts from raw text, so syntax, trailing input and repeated keys are judged along with the
  // fields.
  expect_outcome(read_reply_text<T>(c.json), c);
}

// Three spellings must all give this value: the plain object, the padded object with an unknown
// key, and the positional array.
const AuthResponse kAuth{"tok", "u", "ann", "Ann"};

// Each reply type has its own fixture because ReadCase<T> is the gtest parameter type and differs
// per reply. The test bodies share check_text.
class AuthText : public ::testing::TestWithParam<ReadCase<AuthResponse>> {};
TEST_P(AuthText, Reads) {
  check_text(GetParam());
}

// The unknown key "extra" is skipped whole, and the "token" nested inside it does not count as a
// duplicate. Columns start at 1. The repeated token is reported at its opening quote: the brace
// and four members before it take 63 characters, hence column 64. The complete object is 65
// characters long, so the second brace is trailing input at column 66. A missing field is reported
// at column 2, just after the opening brace, and the length error for an array carries no
// position. Empty text ends at column 0.
INSTANTIATE_TEST_SUITE_P(
    Replies, AuthText,
    ::testing::Values(
        reads(R"({"token":"tok","userId":"u","username":"ann","displayName":"Ann"})", kAuth),
        reads(" \r\n\t{\"token\":\"tok\",\"userId\":\"u\",\"username\":\"ann\","
              "\"displayName\":\"Ann\",\"extra\":{\"token\":1,\"x\":[[[]]]}}\n ",
              kAuth),
        reads(R"(["tok","u","ann","Ann"])", kAuth),
        fails<AuthResponse>(R"({"token":"tok","userId":"u","username":"ann"})",
                            "missing field `displayName` at line 1 column 2"),
        fails<AuthResponse>(
            R"({"token":"a","userId":"u","username":"ann","displayName":"Ann","token":"b"})",
            "duplicate field `token` at line 1 column 64"),
        fails<AuthResponse>(
            R"({"token":"tok","userId":"u","username":"ann","displayName":"Ann"}{})",
            "trailing characters at line 1 column 66"),
        fails<AuthResponse>(R"(["tok","u","ann"])",
                            "invalid length 3, expected struct AuthResponse with 4 elements"),
        fails<AuthResponse>("", "EOF while parsing a value at line 1 column 0"),
        fails<AuthResponse>("<html>", "expected value at line 1 column 1")));

class AvatarText : public ::testing::TestWithParam<ReadCase<AvatarResponse>> {};
TEST_P(AvatarText, Reads) {
  check_text(GetParam());
}

// The one field is optional, so {} and [] both read as unset, but a bare null is not accepted as
// the whole reply. Three spaces are consumed before the input ends, which gives column 3. A
// repeated key fails even when its second value is null; it starts at column 18, after 17
// characters.
INSTANTIATE_TEST_SUITE_P(
    Replies, AvatarText,
    ::testing::Values(reads(R"({})", AvatarResponse{}),
                      reads(R"({"avatarUrl":null,"other":1})", AvatarResponse{}),
                      reads(R"([])", AvatarResponse{}),
                      reads(R"({"avatarUrl":"/a.png"})", AvatarResponse{"/a.png"}),
                      fails<AvatarResponse>("   ", "EOF while parsing a value at line 1 column 3"),
                      fails<AvatarResponse>("null",
                                            "invalid type: null, expected struct AvatarResponse"),
                      fails<AvatarResponse>(R"({"avatarUrl":"a","avatarUrl":null})",
                                            "duplicate field `avatarUrl` at line 1 column 18")));

class MeText : public ::testing::TestWithParam<ReadCase<MeResponse>> {};
TEST_P(MeText, Reads) {
  check_text(GetParam());
}

// The avatar is the last, optional position, so three elements are enough. displayName is required
// in the object form as well.
INSTANTIATE_TEST_SUITE_P(
    Replies, MeText,
    ::testing::Values(
        reads(R"(["u","ann","Ann"])", MeResponse{"u", "ann", "Ann", std::nullopt}),
        reads(R"({"userId":"u","username":"ann","displayName":"Ann","avatarUrl":"a"})",
              MeResponse{"u", "ann", "Ann", "a"}),
        fails<MeResponse>(R"({"userId":"u","username":"ann"})",
                          "missing field `displayName` at line 1 column 2")));

class UploadText : public ::testing::TestWithParam<ReadCase<UploadResponse>> {};
TEST_P(UploadText, Reads) {
  check_text(GetParam());
}

// Splices the size in verbatim, so a case can supply number spellings such as 1e3, or a quoted
// string, exactly as they would arrive.
std::string upload_with_size(std::string_view size) {
  return std::string(R"({"id":"f","filename":"a.png","contentType":"image/png","sizeBytes":)") +
         std::string(size) + R"(,"url":"/api/files/f"})";
}

// sizeBytes must be written as a non-negative integer. 1e3 is refused although its value is whole,
// and the error shows it as 1000.0. The largest 64-bit value, 18446744073709551615, reads exactly;
// one more no longer fits an integer, is taken as floating point, and fails with the rounded
// 1.8446744073709552e+19. These errors point to column 2 of the object, not to the size itself.
// All five positions are required in the array form.
INSTANTIATE_TEST_SUITE_P(
    Replies, UploadText,
    ::testing::Values(
        reads(upload_with_size("18446744073709551615"),
              UploadResponse{"f", "a.png", "image/png", 18446744073709551615u, "/api/files/f"}),
        reads(R"(["f","a.png","image/png",0,"/u"])",
              UploadResponse{"f", "a.png", "image/png", 0, "/u"}),
        fails<UploadResponse>(upload_with_size("-1"),
                              "invalid value: integer `-1`, expected u64 at line 1 column 2"),
        fails<UploadResponse>(
            upload_with_size("1.5"),
            "invalid type: floating point `1.5`, expected u64 at line 1 column 2"),
        fails<UploadResponse>(
            upload_with_size("1e3"),
            "invalid type: floating point `1000.0`, expected u64 at line 1 column 2"),
        fails<UploadResponse>(upload_with_size("\"12\""),
                              "invalid type: string \"12\", expected u64 at line 1 column 2"),
        fails<UploadResponse>(upload_with_size("18446744073709551616"),
                              "invalid type: floating point `1.8446744073709552e+19`, expected u64 "
                              "at line 1 column 2"),
        fails<UploadResponse>(R"(["f","a.png","image/png",0])",
                              "invalid length 4, expected struct UploadResponse with 5 elements")));

struct U64Case {
  const char* text;
  // Set when the text must parse. When it is empty, error holds the full expected message;
  // otherwise error is null and is not looked at.
  std::optional<std::uint64_t> want;
  const char* error;
};

// gtest finds this by argument-dependent lookup and shows the text in failures; without it the
// struct would be printed as raw bytes.
void PrintTo(const U64Case& c, std::ostream* os) {
  *os << c.text;
}

class U64Text : public ::testing::TestWithParam<U64Case> {};

TEST_P(U64Text, Reads) {
  auto r = parse_u64_text(GetParam().text);
  if (GetParam().want) {
    // Has to stop the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, *GetParam().want);
  } else {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), GetParam().error);
  }
}

// Surrounding JSON whitespace is allowed. 2.0 is refused because a decimal point makes it floating
// point, whatever its value. Type and range errors carry no position here, unlike the same errors
// for sizeBytes inside an object, but the end-of-input error does.
INSTANTIATE_TEST_SUITE_P(
    Replies, U64Text,
    ::testing::Values(U64Case{" \t\r\n42 ", 42u, nullptr},
                      U64Case{"18446744073709551615", 18446744073709551615u, nullptr},
                      U64Case{"0", 0u, nullptr},
                      U64Case{"-1", std::nullopt, "invalid value: integer `-1`, expected u64"},
                      U64Case{"2.0", std::nullopt,
                              "invalid type: floating point `2.0`, expected u64"},
                      U64Case{"true", std::nullopt, "invalid type: boolean `true`, expected u64"},
                      U64Case{"", std::nullopt, "EOF while parsing a value at line 1 column 0"}));

}  // namespace
}  // namespace korvel::proto
