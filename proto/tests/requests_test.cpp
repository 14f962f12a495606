/*
 * Checks the JSON that clients send, by comparing exact text. The first part runs a table of
 * payload builders and compares only the "d" object. The second wraps payloads in envelopes and
 * checks whole frames, including when a nonce is present. The last test covers the helpers that
 * put keys into an object. Because strings are compared, key order, omitted keys and spacing are
 * all part of what is fixed here, and reordering the puts in a builder fails a case.
 */
#include "proto/requests.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "proto/ops.hpp"

namespace korvel::proto {
namespace {

struct PayloadCase {
  const char* name;
  // A callable, so the payload is built inside the test body and not while the table is being set
  // up.
  std::function<json::object()> build;
  const char* d;  // the exact written payload
};

void PrintTo(const PayloadCase& c, std::ostream* os) {
  *os << c.name;
}

class RequestPayloads : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(RequestPayloads, ExactText) {
  // Compared as text, not as parsed JSON, so {"a":1,"b":2} and {"b":2,"a":1} would count as
  // different.
  EXPECT_EQ(write_json_value(GetParam().build()), GetParam().d) << GetParam().name;
}

// Sets two flags and relies on the others defaulting to false. kModeratorFlags spells out the same
// state, so both must change together.
RolePermissions moderator() {
  RolePermissions p;
  p.kick_members = true;
  p.send_messages = true;
  return p;
}

// All twelve flags are written, false ones included, in this fixed order.
constexpr const char* kModeratorFlags =
    R"({"administrator":false,"manageChannels":false,"manageRoles":false,"kickMembers":true,)"
    R"("banMembers":false,"manageMessages":false,"sendMessages":true,"readMessages":false,)"
    R"("attachFiles":false,"addReactions":false,"mentionEveryone":false,"createInvites":false})";

// The caller passes the text up to and including "permissions":, and the final brace closes the
// outer object.
std::string with_flags(const char* before) {
  return std::string(before) + kModeratorFlags + "}";
}

// Needs static storage: the captureless lambda in the table makes a span over it only when the
// case runs.
const std::vector<std::string> kAttachments = {"f1", "f2"};

// An unset optional leaves its key out, while an empty one is written: no status text gives no
// statusText, but "" gives "statusText":"". Attachments follow the same rule, with an empty span
// giving []. isPrivate is written even when false. Limits are clamped, not rejected: fetches to 1
// through 100, so 0 becomes 1 and 250 becomes 100, and searches to 1 through 50, so 80 becomes 50.
// The largest 64-bit limit also gives 100, so it must not be narrowed before clamping. The emoji
// case avoids a raw string because \x escapes are not processed there.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestPayloads,
    ::testing::Values(
        PayloadCase{"typing", [] { return typing_payload("c"); },
                    R"({"channelId":"c","userId":""})"},
        PayloadCase{"presence", [] { return presence_update_payload("", UserStatus::Idle, {}); },
                    R"({"userId":"","status":1})"},
        PayloadCase{"presence text",
                    [] { return presence_update_payload("me", UserStatus::DoNotDisturb, "busy"); },
                    R"({"userId":"me","status":2,"statusText":"busy"})"},
        PayloadCase{"presence empty text",
                    [] { return presence_update_payload("me", UserStatus::Offline, ""); },
                    R"({"userId":"me","status":3,"statusText":""})"},
        PayloadCase{"notification pref", [] { return notification_pref_payload("c", "muted"); },
                    R"({"channelId":"c","level":"muted"})"},
        PayloadCase{"role assignment", [] { return role_assignment_payload("u", "r"); },
                    R"({"userId":"u","roleId":"r"})"},
        PayloadCase{"create role", [] { return create_role_payload("Mod", "#00ff00", {}); },
                    R"({"name":"Mod","color":"#00ff00"})"},
        PayloadCase{"edit role id only", [] { return edit_role_payload("r", {}, {}, {}); },
                    R"({"roleId":"r"})"},
        PayloadCase{"edit role color", [] { return edit_role_payload("r", {}, "#123456", {}); },
                    R"({"roleId":"r","color":"#123456"})"},
        PayloadCase{"delete role", [] { return delete_role_payload("r"); }, R"({"roleId":"r"})"},
        PayloadCase{"create channel",
                    [] { return create_channel_payload("general", {}, {}, false); },
                    R"({"name":"general","isPrivate":false})"},
        PayloadCase{"create channel full",
                    [] { return create_channel_payload("ops", "k", "Ops talk", true); },
                    R"({"name":"ops","categoryId":"k","topic":"Ops talk","isPrivate":true})"},
        PayloadCase{"edit channel bare", [] { return edit_channel_payload("c", {}, {}); },
                    R"({"channelId":"c"})"},
        PayloadCase{"edit channel topic", [] { return edit_channel_payload("c", {}, ""); },
                    R"({"channelId":"c","topic":""})"},
        PayloadCase{"delete channel", [] { return delete_channel_payload("c"); },
                    R"({"channelId":"c"})"},
        PayloadCase{"create category", [] { return create_category_payload("Cat"); },
                    R"({"name":"Cat"})"},
        PayloadCase{"edit message", [] { return edit_message_payload("m", "new \"text\"\n"); },
                    R"({"messageId":"m","content":"new \"text\"\n"})"},
        PayloadCase{"delete message", [] { return delete_message_payload("m"); },
                    R"({"messageId":"m"})"},
        PayloadCase{"pin", [] { return pin_message_payload("m"); }, R"({"messageId":"m"})"},
        PayloadCase{"reaction", [] { return reaction_payload("m", "\xf0\x9f\x91\x8d"); },
                    "{\"messageId\":\"m\",\"emoji\":\"\xf0\x9f\x91\x8d\"}"},
        PayloadCase{"report message", [] { return report_message_payload("m", "spam"); },
                    R"({"messageId":"m","reason":"spam"})"},
        PayloadCase{"report user", [] { return report_user_payload("u", ""); },
                    R"({"userId":"u","reason":""})"},
        PayloadCase{"kick without reason", [] { return moderation_payload("u", {}); },
                    R"({"userId":"u"})"},
        PayloadCase{"ban with reason", [] { return moderation_payload("u", "spam"); },
                    R"({"userId":"u","reason":"spam"})"},
        PayloadCase{"unban", [] { return unban_user_payload("u"); }, R"({"userId":"u"})"},
        PayloadCase{"dm close", [] { return dm_close_payload("d"); }, R"({"channelId":"d"})"},
        PayloadCase{"send message", [] { return send_message_payload("c", "hi", {}, {}); },
                    R"({"channelId":"c","content":"hi"})"},
        PayloadCase{
            "send reply with files",
            [] { return send_message_payload("c", "hi", "p", std::span(kAttachments)); },
            R"({"channelId":"c","content":"hi","replyToId":"p","attachmentIds":["f1","f2"]})"},
        PayloadCase{
            "send with no files",
            [] { return send_message_payload("c", "", {}, std::span<const std::string>()); },
            R"({"channelId":"c","content":"","attachmentIds":[]})"},
        PayloadCase{"fetch 0", [] { return fetch_messages_payload("c", {}, {}, 0); },
                    R"({"channelId":"c","limit":1})"},
        PayloadCase{"fetch 250", [] { return fetch_messages_payload("c", "m1", {}, 250); },
                    R"({"channelId":"c","before":"m1","limit":100})"},
        PayloadCase{"fetch around", [] { return fetch_messages_payload("c", "b", "a", 50); },
                    R"({"channelId":"c","before":"b","around":"a","limit":50})"},
        PayloadCase{"fetch huge",
                    [] { return fetch_messages_payload("c", {}, {}, 18446744073709551615u); },
                    R"({"channelId":"c","limit":100})"},
        PayloadCase{"fetch pinned", [] { return fetch_pinned_payload("c"); },
                    R"({"channelId":"c"})"},
        PayloadCase{"search 80", [] { return search_payload("q", {}, 80); },
                    R"({"query":"q","limit":50})"},
        PayloadCase{"search 0 in channel", [] { return search_payload("q", "c", 0); },
                    R"({"query":"q","channelId":"c","limit":1})"},
        PayloadCase{"search 50", [] { return search_payload("q", {}, 50); },
                    R"({"query":"q","limit":50})"},
        PayloadCase{"dm open", [] { return dm_open_payload("u"); }, R"({"userId":"u"})"},
        PayloadCase{"block", [] { return block_user_payload("u"); }, R"({"userId":"u"})"},
        PayloadCase{"resolve report", [] { return resolve_report_payload("r", "dismissed"); },
                    R"({"reportId":"r","status":"dismissed"})"},
        PayloadCase{"invite bare", [] { return create_invite_payload({}, {}); }, R"({})"},
        PayloadCase{"invite -1", [] { return create_invite_payload({}, -1); }, R"({"maxUses":-1})"},
        PayloadCase{"invite full",
                    [] { return create_invite_payload("2030-01-01T00:00:00Z", 2147483647); },
                    R"({"expiresAt":"2030-01-01T00:00:00Z","maxUses":2147483647})"}));

// Permissions come after the other keys in both builders. The empty color is written in the create
// case, while the edit case leaves out its unset color.
TEST(RequestPayloads, RolePermissionsGoLastInFixedOrder) {
  EXPECT_EQ(write_json_value(create_role_payload("Mod", "", moderator())),
            with_flags(R"({"name":"Mod","color":"","permissions":)"));
  EXPECT_EQ(write_json_value(edit_role_payload("r", "Mod", {}, moderator())),
            with_flags(R"({"roleId":"r","name":"Mod","permissions":)"));
}

// --- whole frames
// -----------------------------------------------------------------------------------

TEST(RequestFrames, ConnectionFrames) {
  // The quote inside the token must come out escaped, or it would end the JSON string early.
  EXPECT_EQ(*write_identify("t\"k"), R"({"op":"IDENTIFY","d":{"token":"t\"k"}})");
  // The arguments are token, epoch, sequence, but the frame writes lastSeq before resumeEpoch.
  // 4294967296 is the first value that does not fit in 32 bits, so a narrowed sequence number
  // would show up as 0.
  EXPECT_EQ(*write_resume("tok", "epoch-1", 4294967296u),
            R"({"op":"RESUME","d":{"token":"tok","lastSeq":4294967296,"resumeEpoch":"epoch-1"}})");
  // The largest 64-bit sequence must be written digit for digit, not as a signed or floating-point
  // number.
  EXPECT_EQ(
      *write_resume("tok", "e", 18446744073709551615u),
      R"({"op":"RESUME","d":{"token":"tok","lastSeq":18446744073709551615,"resumeEpoch":"e"}})");
  // With no payload the "d" key is left out altogether, not written as null.
  EXPECT_EQ(*write_op_only_envelope(op::kPing), R"({"op":"PING"})");
}

TEST(RequestFrames, SubscribeAndMarkRead) {
  auto subscribe = build_subscribe_envelope("c1");
  ASSERT_TRUE(subscribe);
  // These two ops are sent without a nonce, and the client sets no sequence number; the written
  // frame below shows that unset members leave no key behind.
  EXPECT_FALSE(subscribe->nonce);
  EXPECT_FALSE(subscribe->seq);
  EXPECT_EQ(*write_envelope(*subscribe), R"({"op":"SUBSCRIBE","d":{"channelId":"c1"}})");
  auto mark = build_mark_read_envelope("c1", "m9");
  ASSERT_TRUE(mark);
  EXPECT_EQ(*write_envelope(*mark),
            R"({"op":"MARK_READ","d":{"channelId":"c1","messageId":"m9"}})");
}

TEST(RequestFrames, NoticesCarryNoNonce) {
  // A notice is the payload wrapped under its op with nothing added, so the whole frame can be
  // predicted. Compare the request test below, where a nonce appears.
  EXPECT_EQ(*write_envelope(notice_envelope(op::kTypingStart, typing_payload("c"))),
            R"({"op":"TYPING_START","d":{"channelId":"c","userId":""}})");
  EXPECT_EQ(*write_envelope(notice_envelope(op::kKickUser, moderation_payload("u", {}))),
            R"({"op":"KICK_USER","d":{"userId":"u"}})");
}

TEST(RequestFrames, RequestsCarryAFreshNonce) {
  const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  // Passing nullopt says the op has no payload, so the frame has a nonce but no "d".
  const Envelope bans = request_envelope(op::kFetchBans, std::nullopt);
  ASSERT_TRUE(bans.nonce);
  EXPECT_TRUE(std::regex_match(*bans.nonce, uuid)) << *bans.nonce;
  // The nonce differs on each run, so the expected text is assembled from the envelope's own
  // value. The pattern check above keeps this from passing with a malformed one.
  EXPECT_EQ(*write_envelope(bans), R"({"op":"FETCH_BANS","nonce":")" + *bans.nonce + "\"}");

  const Envelope search = request_envelope(op::kSearch, search_payload("q", {}, 10));
  ASSERT_TRUE(search.nonce);
  // Two requests in a row must not share a nonce.
  EXPECT_NE(*search.nonce, *bans.nonce);
  EXPECT_FALSE(search.seq);
  // Fixes the key order of a full request: op, then nonce, then d.
  EXPECT_EQ(*write_envelope(search),
            R"({"op":"SEARCH","nonce":")" + *search.nonce + R"(","d":{"query":"q","limit":10}})");
}

// --- the object-building steps
// ------------------------------------------------------------------------

TEST(ObjectBuilding, PutsKeepFirstPlace) {
  // Traces overwriting: a, b and c are added in that order, then a changes from "1" to "2" and b
  // from true to "x". Both keep their original places, so the output order stays a, b, c, even
  // when the value changes type.
  json::object out;
  json_put_string(out, "a", "1");
  json_put_bool(out, "b", true);
  // This helper writes null for an unset value. The payload builders above leave such keys out, so
  // it cannot stand in for their handling of optionals.
  json_put_opt_string(out, "c", std::nullopt);
  json_put_string(out, "a", "2");
  json_put_opt_string(out, "b", "x");
  EXPECT_EQ(write_json_value(out), R"({"a":"2","b":"x","c":null})");
}

}  // namespace
}  // namespace korvel::proto
