// The failure texts that every WebSocket operation shares: a server that is not connected,
// a closed session, the time-out, a disconnect while waiting, ERROR replies, a reply without
// payload and an unreadable one; and the one report, also into a closed queue.

#include <gtest/gtest.h>

#include "desktop/bridge/operations.hpp"
#include "desktop/bridge/tests/bridge_fixture.hpp"

namespace korvel::desktop::bridge {
namespace {

using testing_support::BridgeFixture;
namespace ev = app::app_event;

// Makes no connection of its own, because the tests need different states: no session, a closed
// one or a live one.
class OperationFrame : public BridgeFixture {};

// The connection count shows that the operation doesn't try to connect by itself; it fails before
// any traffic.
TEST_F(OperationFrame, NotConnectedFailsAtOnceWithoutSending) {
  run(bridge_fetch_pinned(context(), "c-1"));
  EXPECT_EQ(only_failure<ev::PinnedMessages>(), "Server is not connected");
  EXPECT_EQ(server.connections_accepted(), 0u);
}

// A session that exists but is closed gives a different text from having no session at all.
TEST_F(OperationFrame, ClosedSessionFailsWithoutWaiting) {
  stand_in_session(/*closed=*/true);
  run(bridge_fetch_bans(context()));
  EXPECT_EQ(only_failure<ev::Bans>(), "WebSocket session is closed");
}

TEST_F(OperationFrame, NoReplyTimesOutNamingTheRequestId) {
  // The engine with the short time-out is made before the session, so that the operation below
  // waits 300 ms and not the usual time.
  make_engine(std::chrono::milliseconds(300));
  connect_session();
  start(bridge_fetch_pinned(context(), "c-1"));
  // Takes the request off the server but never answers it. Its nonce is needed for the expected
  // text.
  const auto seen = next_request();
  finish();
  EXPECT_EQ(only_failure<ev::PinnedMessages>(),
            "Timed out waiting for server reply (" + seen.nonce + ")");
}

TEST_F(OperationFrame, DisconnectWhileWaitingEndsTheOperation) {
  connect_session();
  start(bridge_open_dm(context(), "u-2"));
  // Waits until the request has arrived. Disconnecting earlier could end the operation before it
  // sent anything, with another failure text.
  next_request();
  core::disconnect_server(*engine, server_id);
  finish();
  EXPECT_EQ(only_failure<ev::DmOpened>(), "Disconnected");
}

// FORBIDDEN shows just its message, while RATE_LIMITED keeps its code in front. An empty code adds
// no prefix, and a message of blanks is replaced by "Operation failed."
TEST_F(OperationFrame, RepliesThatFail) {
  connect_session();
  struct Case {
    const char* reply_op;
    // Spliced into the reply after its other keys, hence the leading comma. An empty string gives
    // a reply with no d, which fails in the same way as a null d.
    const char* answer;
    const char* text;  // the failure text; a trailing "*" matches any rest
  };
  const Case cases[] = {
      {"ERROR", R"(,"d":{"code":"FORBIDDEN","message":"No access"})", "No access"},
      {"ERROR", R"(,"d":{"code":"RATE_LIMITED","message":"Slow down"})", "RATE_LIMITED: Slow down"},
      {"ERROR", R"(,"d":{"code":"","message":"Bare"})", "Bare"},
      {"ERROR", R"(,"d":{"code":"BAD_REQUEST","message":"  "})", "Operation failed."},
      {"FETCH_PINNED", "", "Missing payload for FETCH_PINNED"},
      // The reply's op names the failure, whatever was asked.
      {"SOMETHING_ELSE", "", "Missing payload for SOMETHING_ELSE"},
      {"FETCH_PINNED", R"(,"d":null)", "Missing payload for FETCH_PINNED"},
      {"FETCH_PINNED", R"(,"d":"text")", "FETCH_PINNED: *"},
      {"FETCH_PINNED", R"(,"d":{"messages":[{"id":1}]})", "FETCH_PINNED: *"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reply_op) + c.answer);
    exchange(bridge_fetch_pinned(context(), "c-1"), c.reply_op, c.answer);
    auto pinned = only_event<ev::PinnedMessages>();
    EXPECT_EQ(pinned.server_id, server_id);
    EXPECT_EQ(pinned.channel_id, "c-1");
    ASSERT_FALSE(pinned.result);
    const std::string expected = c.text;
    if (expected.ends_with("*")) {
      EXPECT_TRUE(pinned.result.error().starts_with(expected.substr(0, expected.size() - 1)))
          << pinned.result.error();
      // For "FETCH_PINNED: *" the pattern is 15 characters and the prefix 14, so the error must
      // have at least 16: some detail has to follow the prefix.
      EXPECT_GT(pinned.result.error().size(), expected.size());
    } else {
      EXPECT_EQ(pinned.result.error(), expected);
    }
  }
}

// The operation must end even if nobody can receive its event; run would not return otherwise.
TEST_F(OperationFrame, ClosedQueueDropsTheEventAndTheOperationEnds) {
  queue->close();
  run(bridge_fetch_reports(context()));
  EXPECT_TRUE(queue->take_all().empty());
}

TEST_F(OperationFrame, TwoOperationsAnswerInTheOrderTheirRepliesCome) {
  connect_session();
  start(bridge_fetch_bans(context()));
  // The first request is taken before the second operation starts, so it's certain which request
  // belongs to which.
  auto first = next_request();
  auto later =
      std::async(std::launch::async, [this] { runtime.block_on(bridge_fetch_reports(context())); });
  auto second = next_request();
  reply(second, "FETCH_REPORTS", R"(,"d":{})");
  // The second operation has to finish, and so queue its event, before the first is answered.
  // Otherwise the two events could come in either order.
  ASSERT_EQ(later.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  reply(first, "FETCH_BANS", R"(,"d":{})");
  finish();
  auto events = queue->take_all();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<ev::Reports>(events[0].value));
  EXPECT_TRUE(std::holds_alternative<ev::Bans>(events[1].value));
}

}  // namespace
}  // namespace korvel::desktop::bridge
