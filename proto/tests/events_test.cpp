/*
 * Checks how event payloads are decoded from envelopes, with the exact values and error texts. One
 * parameterised suite runs the listed decoders through the two failures they share, a missing
 * payload and one of the wrong type. The decode tables then cover single records: which fields may
 * be absent or null, the positional form and the unknown or repeated keys. The last part covers
 * the two functions that answer with a fixed value when a payload can't be read, and the error
 * reader that works on plain text.
 */
#include "proto/events.hpp"

#include <gtest/gtest.h>

#include "proto/tests/wire_test_support.hpp"

namespace korvel::proto {
namespace {

using testing::envelope_of;
using testing::fails;
using testing::ReadCase;
using testing::reads;
using testing::with_payload;

// --- every decoder follows the one pattern
// --------------------------------------------------------

template <auto Decoder>
std::optional<ProtoError> failure_of(const Envelope& envelope) {
  // The decoders return different result types, so one table can't hold them directly. Each
  // instantiation wraps one decoder behind the same signature, drops the decoded value and keeps
  // the error; an empty optional means that decoding succeeded.
  auto r = Decoder(envelope);
  if (r) return std::nullopt;
  return r.error();
}

struct DecoderCase {
  const char* op;
  std::optional<ProtoError> (*decode)(const Envelope&);
  // The type name that the decoder's error text must quote after "expected struct".
  const char* record;
};

// gtest finds this overload through the argument's namespace and shows the op for a failed case in
// place of the raw bytes of the struct.
void PrintTo(const DecoderCase& c, std::ostream* os) {
  *os << c.op;
}

class DecoderPattern : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(DecoderPattern, MissingPayloadNamesTheOp) {
  for (const char* text : {R"({"op":"OP"})", R"({"op":"OP","d":null})"}) {
    std::string frame_text(text);
    // The search is case-sensitive, so it passes over the key "op" and hits the value "OP": for
    // HELLO the first text becomes {"op":"HELLO"}. A null d must give the same error as an absent
    // one.
    frame_text.replace(frame_text.find("OP"), 2, GetParam().op);
    auto error = GetParam().decode(envelope_of(frame_text));
    ASSERT_TRUE(error) << frame_text;
    EXPECT_EQ(error->kind, ProtoErrorKind::MissingPayload);
    EXPECT_EQ(error->display(), std::string("Missing payload for opcode ") + GetParam().op);
  }
}

TEST_P(DecoderPattern, UnreadablePayloadIsOpColonError) {
  // A bare 5 is neither an object nor an array, so it fits no record in either form. For HELLO the
  // text is "HELLO: invalid type: integer `5`, expected struct HelloPayload".
  const Envelope envelope = with_payload(GetParam().op, "5");
  auto error = GetParam().decode(envelope);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, ProtoErrorKind::Json);
  EXPECT_EQ(error->text, std::string(GetParam().op) +
                             ": invalid type: integer `5`, expected struct " + GetParam().record);
  ASSERT_TRUE(envelope.d) << "the envelope keeps its payload";
  // A decoder that moved the payload out of the envelope would fail here, even if its error text
  // were right.
  EXPECT_EQ(*envelope.d, json::value(5));
}

// The op in a row has to match the event only in the error text, since the decoder is picked by
// the row and takes the op from the envelope. The delete and unpin events decode into request
// records, so ROLE_DELETE must name DeleteRoleRequest and MESSAGE_UNPIN must name
// PinMessageRequest.
INSTANTIATE_TEST_SUITE_P(
    Events, DecoderPattern,
    ::testing::Values(
        DecoderCase{"HELLO", &failure_of<&decode_hello_payload>, "HelloPayload"},
        DecoderCase{"INVALID_SESSION", &failure_of<&decode_invalid_session_payload>,
                    "InvalidSessionPayload"},
        DecoderCase{"SERVER_STATE", &failure_of<&decode_server_state_payload>,
                    "ServerStatePayload"},
        DecoderCase{"ROLE_CREATE", &failure_of<&decode_role_payload>, "RolePayload"},
        DecoderCase{"ROLE_DELETE", &failure_of<&decode_role_delete>, "DeleteRoleRequest"},
        DecoderCase{"MEMBER_UPDATE", &failure_of<&decode_member_payload>, "MemberPayload"},
        DecoderCase{"MEMBER_LEAVE", &failure_of<&decode_member_leave_payload>,
                    "MemberLeavePayload"},
        DecoderCase{"MEMBER_ROLE_UPDATE", &failure_of<&decode_member_role_update_payload>,
                    "MemberRoleUpdatePayload"},
        DecoderCase{"PRESENCE_UPDATE", &failure_of<&decode_presence_update_payload>,
                    "PresenceUpdatePayload"},
        DecoderCase{"TYPING_STOP", &failure_of<&decode_typing_payload>, "TypingPayload"},
        DecoderCase{"USER_KICKED", &failure_of<&decode_user_kicked_payload>, "UserKickedPayload"},
        DecoderCase{"USER_BANNED", &failure_of<&decode_user_banned_payload>, "UserBannedPayload"},
        DecoderCase{"SERVER_UPDATE", &failure_of<&decode_server_update_payload>,
                    "ServerUpdatePayload"},
        DecoderCase{"CATEGORY_UPDATE", &failure_of<&decode_category_payload>, "CategoryPayload"},
        DecoderCase{"CATEGORY_DELETE", &failure_of<&decode_category_delete>,
                    "DeleteCategoryRequest"},
        DecoderCase{"CHANNEL_CREATE", &failure_of<&decode_channel_payload>, "ChannelPayload"},
        DecoderCase{"CHANNEL_DELETE", &failure_of<&decode_channel_delete>, "DeleteChannelRequest"},
        DecoderCase{"DM_CREATED", &failure_of<&decode_dm_created_payload>, "DmCreatedPayload"},
        DecoderCase{"CALL_STATE", &failure_of<&decode_call_state_payload>, "CallStatePayload"},
        DecoderCase{"MESSAGE_PIN", &failure_of<&decode_message_payload>, "MessagePayload"},
        DecoderCase{"MESSAGE_UNPIN", &failure_of<&decode_message_unpin>, "PinMessageRequest"},
        DecoderCase{"MESSAGE_DELETE", &failure_of<&decode_message_delete>, "DeleteMessageRequest"},
        DecoderCase{"MESSAGE_REACTION_UPDATE", &failure_of<&decode_reaction_update_payload>,
                    "MessageReactionUpdatePayload"},
        DecoderCase{"PINNED_MESSAGES", &failure_of<&decode_messages_response>, "MessagesResponse"},
        // A reply is named by the reply's own op, whatever the request was.
        DecoderCase{"SOMETHING_ELSE", &failure_of<&decode_blocked_users_payload>,
                    "BlockedUsersPayload"}));

// --- the event records ----------------------------------------------------------------------

DECODE_TABLE(HelloDecoding, HelloPayload, decode_hello_payload, "HELLO",
             reads(R"({"heartbeatInterval":41250,"resumeEpoch":"e1"})", HelloPayload{41250, "e1"}),
             reads(R"([18446744073709551615,""])", HelloPayload{18446744073709551615u, ""}),
             fails<HelloPayload>(R"({"heartbeatInterval":41250.5,"resumeEpoch":"e"})",
                                 "invalid type: floating point `41250.5`, expected u64"),
             fails<HelloPayload>(R"({"heartbeatInterval":-1,"resumeEpoch":"e"})",
                                 "invalid value: integer `-1`, expected u64"),
             fails<HelloPayload>(R"({"heartbeatInterval":"41250","resumeEpoch":"e"})",
                                 "invalid type: string \"41250\", expected u64"),
             fails<HelloPayload>(R"({"heartbeatInterval":41250})", "missing field `resumeEpoch`"),
             fails<HelloPayload>(R"({"heartbeatInterval":41250,"resumeEpoch":null})",
                                 "invalid type: null, expected a string"),
             fails<HelloPayload>(R"([41250])",
                                 "invalid length 1, expected struct HelloPayload with 2 elements"));

// Both fields are required, in the object form by key and in the positional form by count. An
// array that is too short fails on its length and not on a missing field.
DECODE_TABLE(InvalidSessionDecoding, InvalidSessionPayload, decode_invalid_session_payload,
             "INVALID_SESSION",
             reads(R"({"reason":"expired","resumable":true})",
                   InvalidSessionPayload{"expired", true}),
             reads(R"(["gone",false])", InvalidSessionPayload{"gone", false}),
             fails<InvalidSessionPayload>(R"({"reason":"x"})", "missing field `resumable`"),
             fails<InvalidSessionPayload>(R"(["x"])",
                                          "invalid length 1, expected struct "
                                          "InvalidSessionPayload with 2 elements"));

// An absent userId becomes the empty text, but a null one fails, so absent and null are not the
// same for a plain text field. The length message states the full number of fields: [] is told 2
// elements although ["c"] is enough. An array longer than the record fails too, unlike an object
// with an unknown key.
DECODE_TABLE(
    TypingDecoding, TypingPayload, decode_typing_payload, "TYPING_START",
    reads(R"({"channelId":"c"})", TypingPayload{"c", ""}),
    reads(R"({"channelId":"c","userId":"u","x":1})", TypingPayload{"c", "u"}),
    // A key repeated inside a payload takes its later value.
    reads(R"({"channelId":"a","userId":"u","channelId":"b"})", TypingPayload{"b", "u"}),
    reads(R"(["c"])", TypingPayload{"c", ""}),
    fails<TypingPayload>(R"({"channelId":"c","userId":null})",
                         "invalid type: null, expected a string"),
    fails<TypingPayload>(R"({"userId":"u"})", "missing field `channelId`"),
    fails<TypingPayload>(R"([])",
                         "invalid length 0, expected struct TypingPayload with 2 elements"),
    fails<TypingPayload>(R"(["c","u","x"])", "invalid length 3, expected fewer elements in array"));

// Status is the one field that must be present; userId may be absent but not null, and statusText
// may be either. Since status is the second element, ["u"] is too short while ["u",0] reads. The
// status goes by the rules of read_user_status: 1 is Idle, "DND" matches in any case, and null,
// being neither number nor text, gives the untagged enum message.
DECODE_TABLE(PresenceDecoding, PresenceUpdatePayload, decode_presence_update_payload,
             "PRESENCE_UPDATE",
             reads(R"({"status":1})", PresenceUpdatePayload{.status = UserStatus::Idle}),
             reads(R"({"userId":"u","status":"DND","statusText":null})",
                   PresenceUpdatePayload{.user_id = "u", .status = UserStatus::DoNotDisturb}),
             reads(R"({"userId":"u","status":3,"statusText":"brb"})",
                   PresenceUpdatePayload{"u", UserStatus::Offline, "brb"}),
             reads(R"(["u",0])", PresenceUpdatePayload{.user_id = "u"}),
             fails<PresenceUpdatePayload>(R"({"userId":"u"})", "missing field `status`"),
             fails<PresenceUpdatePayload>(R"({"userId":"u","status":"busy"})",
                                          "invalid UserStatus: busy"),
             fails<PresenceUpdatePayload>(R"({"userId":"u","status":null})",
                                          "data did not match any variant of untagged enum Raw"),
             fails<PresenceUpdatePayload>(R"({"userId":null,"status":0})",
                                          "invalid type: null, expected a string"),
             fails<PresenceUpdatePayload>(R"(["u"])",
                                          "invalid length 1, expected struct "
                                          "PresenceUpdatePayload with 3 elements"));

// Null is accepted for the list roleIds, where it means empty, but not for the text roleId, which
// may only be left out. A wrong element fails with its own type error, without its index in the
// list.
DECODE_TABLE(MemberRoleUpdateDecoding, MemberRoleUpdatePayload, decode_member_role_update_payload,
             "MEMBER_ROLE_UPDATE",
             reads(R"({"userId":"u"})", MemberRoleUpdatePayload{.user_id = "u"}),
             reads(R"({"userId":"u","roleIds":null})", MemberRoleUpdatePayload{.user_id = "u"}),
             reads(R"(["u","r",["r","s"]])", MemberRoleUpdatePayload{"u", "r", {"r", "s"}}),
             fails<MemberRoleUpdatePayload>(R"({"userId":"u","roleId":null})",
                                            "invalid type: null, expected a string"),
             fails<MemberRoleUpdatePayload>(R"({"userId":"u","roleIds":[1]})",
                                            "invalid type: integer `1`, expected a string"),
             fails<MemberRoleUpdatePayload>(R"([])",
                                            "invalid length 0, expected struct "
                                            "MemberRoleUpdatePayload with 3 elements"));

// The expected value of the rows that give only a channel, or give null for the other fields: the
// rest keeps its defaults.
MessagesResponse page() {
  return {.channel_id = "c"};
}

// Null is accepted for messages, aroundMessageId and hasMoreAfter but refused for hasMore. The
// long row is one JSON text split over two literals, and its message is in positional form, ending
// at the timestamp with later fields left at their defaults. In the row with {"id":"m"} the
// missing channelId is the message's own, since the outer record has one: inner errors come up
// without a path. Five elements fill the record, so a sixth fails.
DECODE_TABLE(
    MessagesDecoding, MessagesResponse, decode_messages_response, "MESSAGES",
    reads(R"({"channelId":"c"})", page()), reads(R"(["c"])", page()),
    reads(R"({"channelId":"c","messages":null,"aroundMessageId":null,"hasMoreAfter":null})",
          page()),
    reads(R"({"channelId":"c","messages":[[false,"m","c","a","A","x","t"]],"hasMore":true,)"
          R"("aroundMessageId":"m","hasMoreAfter":false})",
          MessagesResponse{.channel_id = "c",
                           .messages = {{.id = "m",
                                         .channel_id = "c",
                                         .author_id = "a",
                                         .author_name = "A",
                                         .content = "x",
                                         .timestamp = "t"}},
                           .has_more = true,
                           .around_message_id = "m",
                           .has_more_after = false}),
    fails<MessagesResponse>(R"({"channelId":"c","hasMore":null})",
                            "invalid type: null, expected a boolean"),
    fails<MessagesResponse>(R"({"channelId":"c","hasMoreAfter":"yes"})",
                            "invalid type: string \"yes\", expected a boolean"),
    fails<MessagesResponse>(R"({"channelId":"c","messages":[{"id":"m"}]})",
                            "missing field `channelId`"),
    fails<MessagesResponse>(R"([])",
                            "invalid length 0, expected struct MessagesResponse with 5 elements"),
    fails<MessagesResponse>(R"(["c",[],false,null,null,1])",
                            "invalid length 6, expected fewer elements in array"));

// The positional form wraps the whole record, so the list of ids is its first element: [["a","b"]]
// reads, while ["a"] offers a text where the list belongs. A second element is already one too
// many.
DECODE_TABLE(
    BlockedUsersDecoding, BlockedUsersPayload, decode_blocked_users_payload, "BLOCKED_USERS",
    reads(R"({})", BlockedUsersPayload{}), reads(R"([])", BlockedUsersPayload{}),
    reads(R"({"blockedUserIds":null})", BlockedUsersPayload{}),
    reads(R"([["a","b"]])", BlockedUsersPayload{{"a", "b"}}),
    fails<BlockedUsersPayload>(R"(["a"])", "invalid type: string \"a\", expected a sequence"),
    fails<BlockedUsersPayload>(R"([[],[]])", "invalid length 2, expected fewer elements in array"));

// With its single field optional, the empty object, the empty array and an explicit null all read
// as no banner. A value of another type still fails and is not taken as none.
DECODE_TABLE(ServerUpdateDecoding, ServerUpdatePayload, decode_server_update_payload,
             "SERVER_UPDATE", reads(R"({})", ServerUpdatePayload{}),
             reads(R"({"bannerUrl":null})", ServerUpdatePayload{}),
             reads(R"({"bannerUrl":"/b.png"})", ServerUpdatePayload{"/b.png"}),
             reads(R"([])", ServerUpdatePayload{}),
             fails<ServerUpdatePayload>(R"({"bannerUrl":1})",
                                        "invalid type: integer `1`, expected a string"));

// An unknown key is skipped together with its nested value. The reason may be absent, but the user
// may not, and the empty array is told the full count of 2 although one element would do.
DECODE_TABLE(UserBannedDecoding, UserBannedPayload, decode_user_banned_payload, "USER_BANNED",
             reads(R"({"userId":"u","note":{"x":[1]}})", UserBannedPayload{"u", std::nullopt}),
             reads(R"(["u","spam"])", UserBannedPayload{"u", "spam"}),
             fails<UserBannedPayload>(R"({"reason":"spam"})", "missing field `userId`"),
             fails<UserBannedPayload>(R"([])",
                                      "invalid length 0, expected struct UserBannedPayload with 2 "
                                      "elements"));

// For the optional reason, null and a short array both mean none; false is a wrong type and not
// another way to say none.
DECODE_TABLE(UserKickedDecoding, UserKickedPayload, decode_user_kicked_payload, "USER_KICKED",
             reads(R"({"userId":"u","reason":null})", UserKickedPayload{"u", std::nullopt}),
             reads(R"(["u"])", UserKickedPayload{"u", std::nullopt}),
             fails<UserKickedPayload>(R"({"userId":"u","reason":false})",
                                      "invalid type: boolean `false`, expected a string"));

// The participant in the positional row stops at its sixth element, the status, so its text, roles
// and join time keep their defaults. The expected value leaves out the status because Online is
// the default. In the last row the missing username belongs to the participant, as channelId is
// given.
DECODE_TABLE(DmCreatedDecoding, DmCreatedPayload, decode_dm_created_payload, "DM_CREATED",
             reads(R"({"channelId":"d"})", DmCreatedPayload{.channel_id = "d"}),
             reads(R"(["d",[[false,"u","ann","Ann",null,"online"]]])",
                   DmCreatedPayload{"d",
                                    {{.user_id = "u", .username = "ann", .display_name = "Ann"}}}),
             fails<DmCreatedPayload>(R"({"participants":[]})", "missing field `channelId`"),
             fails<DmCreatedPayload>(R"({"channelId":"d","participants":[{"userId":"u"}]})",
                                     "missing field `username`"));

// A record with one field still has both forms, and the array must hold exactly that one element.
DECODE_TABLE(MemberLeaveDecoding, MemberLeavePayload, decode_member_leave_payload, "MEMBER_LEAVE",
             reads(R"({"userId":"u"})", MemberLeavePayload{"u"}),
             reads(R"(["u"])", MemberLeavePayload{"u"}),
             fails<MemberLeavePayload>(R"({"userId":null})",
                                       "invalid type: null, expected a string"),
             fails<MemberLeavePayload>(R"(["u","v"])",
                                       "invalid length 2, expected fewer elements in array"));

// Keys are matched by case, so roleID counts as an unknown key and roleId as missing. The length
// message uses the singular "1 element" for a record with one field.
DECODE_TABLE(RoleDeleteDecoding, DeleteRoleRequest, decode_role_delete, "ROLE_DELETE",
             reads(R"({"roleId":"r"})", DeleteRoleRequest{"r"}),
             reads(R"(["r"])", DeleteRoleRequest{"r"}),
             fails<DeleteRoleRequest>(R"([])",
                                      "invalid length 0, expected struct DeleteRoleRequest with 1 "
                                      "element"),
             fails<DeleteRoleRequest>(R"({"roleID":"r"})", "missing field `roleId`"));

DECODE_TABLE(ChannelDeleteDecoding, DeleteChannelRequest, decode_channel_delete, "CHANNEL_DELETE",
             reads(R"({"channelId":"c"})", DeleteChannelRequest{"c"}),
             fails<DeleteChannelRequest>(R"({})", "missing field `channelId`"));

// A numeric id is refused and not turned into text.
DECODE_TABLE(CategoryDeleteDecoding, DeleteCategoryRequest, decode_category_delete,
             "CATEGORY_DELETE", reads(R"({"categoryId":"k"})", DeleteCategoryRequest{"k"}),
             fails<DeleteCategoryRequest>(R"({"categoryId":1})",
                                          "invalid type: integer `1`, expected a string"));

DECODE_TABLE(MessageDeleteDecoding, DeleteMessageRequest, decode_message_delete, "MESSAGE_DELETE",
             reads(R"(["m"])", DeleteMessageRequest{"m"}),
             fails<DeleteMessageRequest>(R"({})", "missing field `messageId`"));

// The event is read into the record of the pin request, which carries just the message id.
DECODE_TABLE(MessageUnpinDecoding, PinMessageRequest, decode_message_unpin, "MESSAGE_UNPIN",
             reads(R"({"messageId":"m"})", PinMessageRequest{"m"}),
             fails<PinMessageRequest>(R"({"messageId":null})",
                                      "invalid type: null, expected a string"));

// `added` has no default: an update without it fails, so it can't be mistaken for a removal, which
// is an explicit false.
DECODE_TABLE(ReactionUpdateDecoding, MessageReactionUpdatePayload, decode_reaction_update_payload,
             "MESSAGE_REACTION_UPDATE",
             reads(R"({"messageId":"m","channelId":"c","userId":"u","emoji":"x","added":false})",
                   MessageReactionUpdatePayload{"m", "c", "u", "x", false}),
             fails<MessageReactionUpdatePayload>(
                 R"({"messageId":"m","channelId":"c","userId":"u","emoji":"x"})",
                 "missing field `added`"));

// The lists that are not given stay empty; only the server name and the own user id accompany the
// members. The first row mixes both forms, an object whose member is an array, where the sixth
// element 2 is DoNotDisturb. The second shows a bad status deep in the list failing the whole
// state and not just dropping that member.
DECODE_TABLE(
    ServerStateDecoding, ServerStatePayload, decode_server_state_payload, "SERVER_STATE",
    reads(R"({"serverName":"S","yourUserId":"me","members":[[false,"u","ann","Ann",null,2]]})",
          ServerStatePayload{.server_name = "S",
                             .members = {{.user_id = "u",
                                          .username = "ann",
                                          .display_name = "Ann",
                                          .status = UserStatus::DoNotDisturb}},
                             .your_user_id = "me"}),
    fails<ServerStatePayload>(R"({"serverName":"S","yourUserId":"me","members":[{"userId":"u",)"
                              R"("username":"ann","displayName":"Ann","status":"away"}]})",
                              "invalid UserStatus: away"));

// --- the fixed fallbacks
// ---------------------------------------------------------------------------

struct FallbackCase {
  // Both fallback functions get this same frame, so each row needs two expected values, and at
  // least one of them is the fixed fallback in these rows.
  const char* frame;
  ErrorPayload error;
  InvalidSessionPayload invalid_session;
};

void PrintTo(const FallbackCase& c, std::ostream* os) {
  *os << c.frame;
}

class Fallbacks : public ::testing::TestWithParam<FallbackCase> {};

// These functions return a plain payload and not a result, so a caller can't tell a fallback from
// a payload that happens to hold the same text.
TEST_P(Fallbacks, NeverFail) {
  const Envelope envelope = envelope_of(GetParam().frame);
  EXPECT_EQ(error_payload_or_default(envelope), GetParam().error);
  EXPECT_EQ(invalid_session_or_default(envelope), GetParam().invalid_session);
}

const ErrorPayload kServerError{"ERROR", "Server error"};
// The fallback is not resumable, so an unreadable payload never reads as leave to resume.
const InvalidSessionPayload kInvalidSession{"Invalid session", false};

// The fallback replaces the whole record: {"code":"NOT_FOUND"} without a message gives the code
// "ERROR", not a mix of both. Empty text is a proper value, so ["","m"] reads as an error with an
// empty code. The same array is no invalid session, because "m" is not a boolean. A reason without
// resumable falls back as well, and its "expired" is lost.
INSTANTIATE_TEST_SUITE_P(
    Events, Fallbacks,
    ::testing::Values(
        FallbackCase{R"({"op":"ERROR"})", kServerError, kInvalidSession},
        FallbackCase{R"({"op":"ERROR","d":null})", kServerError, kInvalidSession},
        FallbackCase{R"({"op":"ERROR","d":{"code":"NOT_FOUND"}})", kServerError, kInvalidSession},
        FallbackCase{R"({"op":"ERROR","d":{"code":1,"message":"m"}})", kServerError,
                     kInvalidSession},
        FallbackCase{R"({"op":"ERROR","d":"boom"})", kServerError, kInvalidSession},
        FallbackCase{R"({"op":"ERROR","d":{"code":"NOT_FOUND","message":"No such channel"}})",
                     ErrorPayload{"NOT_FOUND", "No such channel"}, kInvalidSession},
        FallbackCase{R"({"op":"ERROR","d":["","m"]})", ErrorPayload{"", "m"}, kInvalidSession},
        FallbackCase{R"({"op":"INVALID_SESSION","d":{"reason":"expired"}})", kServerError,
                     kInvalidSession},
        FallbackCase{R"({"op":"INVALID_SESSION","d":{"reason":"expired","resumable":true}})",
                     kServerError, InvalidSessionPayload{"expired", true}}));

// Read straight from text, a repeated declared key fails, whereas the same repetition inside an
// envelope's payload takes the later value. Surrounding whitespace and unknown keys are still
// accepted.
TEST(ErrorPayloadText, DuplicateKeysFailFromText) {
  auto ok = read_error_payload_text(" {\"code\":\"X\",\"message\":\"m\",\"extra\":[1,{}]}\n");
  ASSERT_TRUE(ok) << ok.error().display();
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(*ok, (ErrorPayload{"X", "m"}));
  EXPECT_EQ(read_error_payload_text(R"({"code":"X","code":"Y","message":"m"})").error().display(),
            "duplicate field `code` at line 1 column 13");
  // Text after the value fails even when it is valid JSON itself: the second object starts at
  // column 28, after 26 characters and a space.
  EXPECT_EQ(read_error_payload_text(R"({"code":"X","message":"m"} {})").error().display(),
            "trailing characters at line 1 column 28");
  EXPECT_FALSE(read_error_payload_text(""));
  // Positions count lines across the whole text, nested objects included.
  EXPECT_EQ(read_error_payload_text("{\n \"code\":\"X\",\"n\":{\"a\":1,\n\"b\":2},\n\n"
                                    "  \"message\":\"m\",\n   \"code\":\"Y\"}")
                .error()
                .display(),
            "duplicate field `code` at line 6 column 4");
}

}  // namespace
}  // namespace korvel::proto
