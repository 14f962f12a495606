// The community operations and invite creation against the test server's WebSocket: the
// exact request frames, and the reading of each reply into its event.

#include <gtest/gtest.h>

#include <functional>

#include "desktop/bridge/operations.hpp"
#include "desktop/bridge/tests/bridge_fixture.hpp"

namespace korvel::desktop::bridge {
namespace {

using testing_support::BridgeFixture;
namespace ev = app::app_event;

// The constructor connects before a test body runs, so each operation here finds a live session
// and gets as far as sending its request. Without that, an operation ends early with "Server is
// not connected", as the CommunityWithoutSession tests show.
class CommunityOperations : public BridgeFixture {
 protected:
  CommunityOperations() { connect_session(); }
};

// The operation is stored as a function, not as a ready task: the loop calls it with a new context
// for each row, so no task exists before its own exchange starts.
struct FrameCase {
  const char* name;
  std::function<core::Task<void>(OperationContext)> make;
  const char* frame;  // with the request id written as N
  std::uint8_t tag;   // of the event reported
};

// Compares each frame as text, so key order, left-out keys and escapes all count, which comparing
// parsed JSON would not show. The replies don't matter here; the tests further down read them.
TEST_F(CommunityOperations, RequestFramesKeepKeyOrder) {
  using O = std::optional<std::string>;
  using I = std::optional<std::int32_t>;
  // An absent optional leaves its key out, while a present one is sent as it is: O("") gives
  // "expiresAt":"" and I(5) gives "maxUses":5. An invite with neither still sends "d":{}, unlike
  // the bans and reports requests, which have no d. Tags repeat where two operations report the
  // same event type: fetching and resolving reports share 23, blocking and unblocking share 24.
  const FrameCase cases[] = {
      {"open dm", [](OperationContext c) { return bridge_open_dm(std::move(c), "u-2"); },
       R"({"op":"DM_OPEN","nonce":"N","d":{"userId":"u-2"}})", 20},
      {"bans: no d at all", [](OperationContext c) { return bridge_fetch_bans(std::move(c)); },
       R"({"op":"FETCH_BANS","nonce":"N"})", 22},
      {"reports: no d at all",
       [](OperationContext c) { return bridge_fetch_reports(std::move(c)); },
       R"({"op":"FETCH_REPORTS","nonce":"N"})", 23},
      {"resolve",
       [](OperationContext c) { return bridge_resolve_report(std::move(c), "r-1", "dismissed"); },
       R"({"op":"RESOLVE_REPORT","nonce":"N","d":{"reportId":"r-1","status":"dismissed"}})", 23},
      {"block", [](OperationContext c) { return bridge_block_user(std::move(c), "u-3"); },
       R"({"op":"BLOCK_USER","nonce":"N","d":{"userId":"u-3"}})", 24},
      {"unblock", [](OperationContext c) { return bridge_unblock_user(std::move(c), "u-3"); },
       R"({"op":"UNBLOCK_USER","nonce":"N","d":{"userId":"u-3"}})", 24},
      {"invite without limits",
       [](OperationContext c) { return bridge_create_invite(std::move(c), {}, {}); },
       R"({"op":"CREATE_INVITE","nonce":"N","d":{}})", 21},
      {"invite with a use limit",
       [](OperationContext c) { return bridge_create_invite(std::move(c), {}, I(5)); },
       R"({"op":"CREATE_INVITE","nonce":"N","d":{"maxUses":5}})", 21},
      {"invite with both",
       [](OperationContext c) {
         // The negative use limit goes out unclamped, and expiresAt is written before maxUses.
         return bridge_create_invite(std::move(c), O("2025-02-01T00:00:00Z"), I(-3));
       },
       R"({"op":"CREATE_INVITE","nonce":"N","d":{"expiresAt":"2025-02-01T00:00:00Z","maxUses":-3}})",
       21},
      {"invite with an empty expiry",
       [](OperationContext c) { return bridge_create_invite(std::move(c), O(""), {}); },
       R"({"op":"CREATE_INVITE","nonce":"N","d":{"expiresAt":""}})", 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Any reply carrying the request's id ends the operation, so one fixed ERROR serves all rows,
    // whatever they asked for.
    auto seen = exchange(c.make(context()), "ERROR", R"(,"d":{"code":"NOT_FOUND","message":"no"})");
    EXPECT_EQ(seen.frame, c.frame);
    // Taking all events also empties the queue for the next row. An operation that reported twice
    // would show up here as a size of 2.
    auto events = queue->take_all();
    // This has to stop the test, since front() on an empty vector is undefined.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().tag(), c.tag);
  }
}

// The reply holds nothing but the channel id. The other fields fall back to defaults: no
// participants, 0 unread and the level "all".
TEST_F(CommunityOperations, DmWithoutParticipantsIsAnEmptyConversation) {
  exchange(bridge_open_dm(context(), "u-2"), "DM_OPEN", R"(,"d":{"channelId":"dm-1"})");
  auto opened = only_event<ev::DmOpened>();
  // The streamed error() is evaluated only when the assertion fails, which is when the result
  // really holds an error. Stopping here also protects the dereferences below.
  ASSERT_TRUE(opened.result) << opened.result.error();
  EXPECT_EQ(opened.result->channel_id, "dm-1");
  EXPECT_TRUE(opened.result->participants.empty());
  EXPECT_EQ(opened.result->unread_count, 0u);
  EXPECT_EQ(opened.result->notification_level, "all");
}

TEST_F(CommunityOperations, DmParticipantsBecomeMembers) {
  exchange(bridge_open_dm(context(), "u-2"), "DM_OPEN",
           R"(,"d":{"channelId":"dm-1","participants":[{"userId":"u-2","username":"bob",)"
           R"("displayName":"Bob","status":1}]})");
  auto opened = only_event<ev::DmOpened>();
  ASSERT_TRUE(opened.result) << opened.result.error();
  ASSERT_EQ(opened.result->participants.size(), 1u);
  EXPECT_EQ(opened.result->participants[0].display_name, "Bob");
  // The wire carries the status as a number; 1 is read as Idle.
  EXPECT_EQ(opened.result->participants[0].status, core::UserStatus::Idle);
}

// Bans keep the order of the reply, and each may leave out optional fields: the first has no
// avatarUrl, the second no reason.
TEST_F(CommunityOperations, BanListIsReportedAsRead) {
  exchange(bridge_fetch_bans(context()), "FETCH_BANS",
           R"(,"d":{"bans":[{"userId":"u-5","username":"eve","displayName":"Eve","reason":"spam"},)"
           R"({"userId":"u-6","username":"mal","displayName":"Mal","avatarUrl":"/a.png"}]})");
  auto bans = only_event<ev::Bans>();
  ASSERT_TRUE(bans.result) << bans.result.error();
  ASSERT_EQ(bans.result->size(), 2u);
  EXPECT_EQ((*bans.result)[0].reason, "spam");
  EXPECT_EQ((*bans.result)[1].avatar_url, "/a.png");
  // An absent reason reads as nullopt, so it stays distinct from a reason that is an empty string.
  EXPECT_EQ((*bans.result)[1].reason, std::nullopt);
}

// Resolving is answered with a list of reports, not a bare acknowledgement, so it gives the same
// Reports event as fetching them.
TEST_F(CommunityOperations, ReportListAfterResolving) {
  exchange(bridge_resolve_report(context(), "r-1", "resolved"), "RESOLVE_REPORT",
           R"(,"d":{"reports":[{"id":"r-1","reporterName":"Ann","targetMessageId":"m-4",)"
           R"("messageChannelId":"c-1","reason":"rude","status":"resolved","createdAt":"t"}]})");
  auto reports = only_event<ev::Reports>();
  ASSERT_TRUE(reports.result) << reports.result.error();
  ASSERT_EQ(reports.result->size(), 1u);
  EXPECT_EQ(reports.result->front().status, "resolved");
  EXPECT_EQ(reports.result->front().target_message_id, "m-4");
}

// For FORBIDDEN the failure text is the server's message alone, without the code in front.
TEST_F(CommunityOperations, ResolveAnsweredWithErrorReportsItsText) {
  exchange(bridge_resolve_report(context(), "r-1", "resolved"), "ERROR",
           R"(,"d":{"code":"FORBIDDEN","message":"Moderators only"})");
  EXPECT_EQ(only_failure<ev::Reports>(), "Moderators only");
}

// A reply without blockedUserIds counts as a success with an empty list. The notice isn't in the
// reply: the operation supplies it, with its own wording for blocking and unblocking.
TEST_F(CommunityOperations, BlockedListWithoutIdsIsEmptyAndCarriesTheNotice) {
  exchange(bridge_block_user(context(), "u-3"), "BLOCK_USER", R"(,"d":{})");
  auto blocked = only_event<ev::BlockedUsers>();
  ASSERT_TRUE(blocked.result) << blocked.result.error();
  EXPECT_TRUE(blocked.result->empty());
  EXPECT_EQ(blocked.notice, "User blocked");

  exchange(bridge_unblock_user(context(), "u-3"), "UNBLOCK_USER",
           R"(,"d":{"blockedUserIds":["u-9","u-8"]})");
  auto unblocked = only_event<ev::BlockedUsers>();
  // The ids stay in the order the server sent them, "u-9" before "u-8"; nothing sorts them.
  EXPECT_EQ(unblocked.result, (std::vector<std::string>{"u-9", "u-8"}));
  EXPECT_EQ(unblocked.notice, "User unblocked");
}

// An explicit null for the expiry or the use limit reads as nullopt. The absent createdAt becomes
// an empty string and the absent useCount becomes 0.
TEST_F(CommunityOperations, InviteReplyDefaults) {
  exchange(bridge_create_invite(context(), {}, {}), "CREATE_INVITE",
           R"(,"d":{"code":"abc","createdBy":"u-me","expiresAt":null,"maxUses":null})");
  auto invite = only_event<ev::InviteCreated>();
  // The reply doesn't name a server, so the id comes from the operation's context.
  EXPECT_EQ(invite.server_id, server_id);
  ASSERT_TRUE(invite.result) << invite.result.error();
  // The values are positional: code, createdBy, createdAt, expiresAt, maxUses, useCount.
  // Reordering the struct's fields would change what this compares.
  EXPECT_EQ(*invite.result,
            (proto::InvitePayload{"abc", "u-me", "", std::nullopt, std::nullopt, 0}));
}

TEST_F(CommunityOperations, InviteReplyWithEveryField) {
  exchange(bridge_create_invite(context(), "2025-02-01T00:00:00Z", 5), "CREATE_INVITE",
           R"(,"d":{"code":"abc","createdBy":"u-me","createdAt":"2025-01-01T00:00:00Z",)"
           R"("expiresAt":"2025-02-01T00:00:00Z","maxUses":5,"useCount":2})");
  auto invite = only_event<ev::InviteCreated>();
  ASSERT_TRUE(invite.result) << invite.result.error();
  EXPECT_EQ(*invite.result, (proto::InvitePayload{"abc", "u-me", "2025-01-01T00:00:00Z",
                                                  "2025-02-01T00:00:00Z", 5, 2}));
}

// createdBy is required, unlike createdAt and useCount in the defaults test. The failure starts
// with the reply's op, and the text after that prefix is left unchecked.
TEST_F(CommunityOperations, InviteReplyWithoutCreatorFails) {
  exchange(bridge_create_invite(context(), {}, {}), "CREATE_INVITE", R"(,"d":{"code":"abc"})");
  const auto failure = only_failure<ev::InviteCreated>();
  EXPECT_TRUE(failure.starts_with("CREATE_INVITE: ")) << failure;
}

// Leaves out connect_session, so an operation ends by itself. That is why these tests use run,
// with no request to await or answer.
class CommunityWithoutSession : public BridgeFixture {};

// The notice says "User blocked" even though the block failed. A receiver therefore has to look at
// the result before it shows the notice.
TEST_F(CommunityWithoutSession, BlockingKeepsItsNoticeOnFailure) {
  run(bridge_block_user(context(), "u-3"));
  auto blocked = only_event<ev::BlockedUsers>();
  EXPECT_EQ(blocked.result, std::unexpected(std::string("Server is not connected")));
  EXPECT_EQ(blocked.notice, "User blocked");
}

TEST_F(CommunityWithoutSession, InviteFailsAtOnce) {
  run(bridge_create_invite(context(), {}, 5));
  EXPECT_EQ(only_failure<ev::InviteCreated>(), "Server is not connected");
}

}  // namespace
}  // namespace korvel::desktop::bridge
