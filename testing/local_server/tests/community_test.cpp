// The local server's answers to the community requests (direct messages, blocks, invites,
// bans, reports) read with the client's own reply readers, and its refusals.

#include <gtest/gtest.h>

#include "proto/events.hpp"
#include "proto/ops.hpp"
#include "proto/replies.hpp"
#include "proto/requests.hpp"
#include "testing/local_server/tests/local_server_fixture.hpp"

namespace korvel::local_server {
namespace {

namespace json = boost::json;
namespace op = proto::op;
using testing_support::LocalServerTest;

// Plays several signed-in users against one server and checks both what each is answered and what
// the others are sent. ClientSession::request matches a reply by its nonce, while next takes the
// oldest envelope of an op not yet taken and waits for it if needed, so one envelope never
// satisfies two waits. Requests sent as notices get no such wait, and the tests then use a later
// reply or a broadcast to know that the server has handled them. The user ids and counts come from
// the shipped fixture.
TEST_F(LocalServerTest, DirectMessagesReachOnlyTheirParticipants) {
  auto frank = session_of("frank");
  auto grace = session_of("grace");
  auto heidi = session_of("heidi");

  const proto::Envelope opened = frank->request(op::kDmOpen, proto::dm_open_payload("u-07"));
  EXPECT_EQ(opened.op, op::kDmCreated);
  auto dm = proto::decode_dm_created_payload(opened);
  ASSERT_TRUE(dm) << dm.error().display();
  ASSERT_EQ(dm->participants.size(), 2u);
  EXPECT_EQ(dm->participants[1].user_id, "u-07");
  // Opening it again finds the same conversation.
  EXPECT_EQ(
      proto::decode_dm_created_payload(frank->request(op::kDmOpen, proto::dm_open_payload("u-07")))
          ->channel_id,
      dm->channel_id);

  frank->request(op::kSendMessage,
                 proto::send_message_payload(dm->channel_id, "psst", std::nullopt, {}));
  // grace learns of the conversation before its first message; heidi of neither.
  EXPECT_EQ(proto::decode_dm_created_payload(grace->next(op::kDmCreated))->channel_id,
            dm->channel_id);
  EXPECT_EQ(proto::decode_message_payload(grace->next(op::kMessageCreate))->content, "psst");
  // Her own message also acts as a barrier: frames on one connection arrive in order, so anything
  // of the conversation sent to her earlier is already recorded once this reply is in.
  heidi->request(op::kSendMessage,
                 proto::send_message_payload("ch-random", "hello all", std::nullopt, {}));
  // This list also holds envelopes that next or request have already taken, so nothing she
  // received escapes the check.
  for (const auto& envelope : heidi->envelopes()) {
    if (envelope.op != op::kMessageCreate) continue;
    EXPECT_EQ(proto::decode_message_payload(envelope)->channel_id, "ch-random");
  }
  // An outsider who knows the channel id gets the same code as for a channel that doesn't exist
  // (see ch-nowhere below), so the answer doesn't reveal the conversation.
  const proto::Envelope peek =
      heidi->request(op::kFetchMessages,
                     proto::fetch_messages_payload(dm->channel_id, std::nullopt, std::nullopt, 5));
  EXPECT_EQ(proto::error_payload_or_default(peek).code, "NOT_FOUND");

  // Once grace blocks frank, his messages to her are refused.
  auto blocked = proto::decode_blocked_users_payload(
      grace->request(op::kBlockUser, proto::block_user_payload("u-06")));
  ASSERT_TRUE(blocked);
  // The reply carries the whole list after the change, not just the new entry, so grace must start
  // with nobody blocked.
  EXPECT_EQ(blocked->blocked_user_ids, std::vector<std::string>{"u-06"});
  const proto::Envelope refused = frank->request(
      op::kSendMessage, proto::send_message_payload(dm->channel_id, "hello?", std::nullopt, {}));
  EXPECT_EQ(refused.op, op::kError);
  EXPECT_EQ(proto::error_payload_or_default(refused).code, "BLOCKED");
  // Unblocking takes the same payload as blocking; only the op differs.
  auto unblocked = proto::decode_blocked_users_payload(
      grace->request(op::kUnblockUser, proto::block_user_payload("u-06")));
  ASSERT_TRUE(unblocked);
  EXPECT_TRUE(unblocked->blocked_user_ids.empty());
}

TEST_F(LocalServerTest, InvitesBansAndReportsAnswerWithTheirRecords) {
  auto alice = session_of("alice");
  auto bob = session_of("bob");

  auto invite = proto::decode_invite_payload(
      bob->request(op::kCreateInvite, proto::create_invite_payload(std::nullopt, 1)));
  ASSERT_TRUE(invite) << invite.error().display();
  EXPECT_EQ(invite->code.size(), 8u);
  EXPECT_EQ(invite->created_by, "bob");
  EXPECT_EQ(invite->max_uses, 1);
  EXPECT_EQ(invite->use_count, 0u);
  // The order matters: newcomer takes the use count from 0 to its limit of 1, and latecomer then
  // finds the code spent. Registering without a code would succeed, so it is the code that causes
  // the refusal.
  for (const char* name : {"newcomer", "latecomer"}) {
    auto made = call<proto::AuthResponse>(
        core::HttpMethod::Post, "/api/auth/register", std::nullopt,
        json::value(
            json::object{{"username", name}, {"password", "pw"}, {"inviteCode", invite->code}}));
    // The invite holds one use.
    EXPECT_EQ(made.has_value(), std::string_view(name) == "newcomer") << name;
  }

  // Sent without waiting for a reply. The fetch that follows goes over the same connection, so the
  // server reads the report first and its list must already include it.
  alice->send(
      proto::notice_envelope(op::kReportMessage, proto::report_message_payload("m-0200", "rude")));
  auto reports = proto::decode_reports_payload(alice->request(op::kFetchReports, std::nullopt));
  ASSERT_TRUE(reports) << reports.error().display();
  ASSERT_EQ(reports->reports.size(), 3u);  // two from the fixture
  EXPECT_EQ(reports->reports.back().reporter_name, "alice");
  EXPECT_EQ(reports->reports.back().target_message_id, "m-0200");
  EXPECT_EQ(reports->reports.back().status, "open");
  // The reply is the full list again, and the report is expected to keep its place at the end
  // after its status changes.
  auto resolved = proto::decode_reports_payload(alice->request(
      op::kResolveReport, proto::resolve_report_payload(reports->reports.back().id, "resolved")));
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->reports.back().status, "resolved");

  alice->send(proto::notice_envelope(op::kBanUser, proto::moderation_payload("u-11", "spam")));
  // The ban goes out on alice's connection and the list is fetched on bob's, so nothing orders the
  // two until bob has seen the broadcast.
  EXPECT_EQ(proto::decode_user_banned_payload(bob->next(op::kUserBanned))->user_id, "u-11");
  auto bans = proto::decode_bans_payload(bob->request(op::kFetchBans, std::nullopt));
  ASSERT_TRUE(bans) << bans.error().display();
  // One ban comes from the fixture; the new one is appended at index 1.
  ASSERT_EQ(bans->bans.size(), 2u);
  EXPECT_EQ(bans->bans[1].username, "mallory");
  EXPECT_EQ(bans->bans[1].reason, "spam");
  // The password is the right one, so the refusal is Forbidden because of the ban, not Auth as for
  // a wrong password.
  auto banned = login("mallory", "mallory-pass");
  ASSERT_FALSE(banned);
  EXPECT_EQ(banned.error().kind(), core::ErrorKind::Forbidden);
}

TEST_F(LocalServerTest, RefusalsComeBackAsErrorsWithTheRequestsNonce) {
  auto dave = session_of("dave");
  struct Case {
    std::string op;
    std::optional<json::object> d;
    const char* code;
  };
  // INVALID_PAYLOAD stands for a payload of the wrong shape, such as a missing channelId or a
  // number in its place. BAD_REQUEST covers an unknown op and well-formed payloads whose values
  // are refused, such as empty content without attachments.
  const Case cases[] = {
      {"FLY_AWAY", json::object{}, "BAD_REQUEST"},
      {"FETCH_MESSAGES", json::object{{"limit", 5}}, "INVALID_PAYLOAD"},
      {"FETCH_MESSAGES", json::object{{"channelId", 5}}, "INVALID_PAYLOAD"},
      {"FETCH_PINNED", json::object{{"channelId", "ch-nowhere"}}, "NOT_FOUND"},
      {"FETCH_BANS", std::nullopt, "FORBIDDEN"},
      {"FETCH_REPORTS", std::nullopt, "FORBIDDEN"},
      {"SEND_MESSAGE", json::object{{"channelId", "ch-general"}, {"content", ""}}, "BAD_REQUEST"},
      {"SEND_MESSAGE",
       json::object{
           {"channelId", "ch-general"}, {"content", "x"}, {"attachmentIds", json::array{"f-nope"}}},
       "BAD_REQUEST"},
      {"DM_OPEN", json::object{{"userId", "u-04"}}, "BAD_REQUEST"},
  };
  // All cases share one session, so each refusal must also leave the connection open for the next.
  for (const Case& c : cases) {
    proto::Envelope request = proto::request_envelope(c.op, c.d);
    // Copied before the envelope is moved into send, after which its nonce can't be relied on.
    const std::string nonce = *request.nonce;
    dave->send(std::move(request));
    const proto::Envelope reply = dave->reply_to(nonce);
    EXPECT_EQ(reply.op, op::kError) << c.op;
    EXPECT_EQ(proto::error_payload_or_default(reply).code, c.code) << c.op;
  }
}

}  // namespace
}  // namespace korvel::local_server
