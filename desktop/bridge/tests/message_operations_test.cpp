// The message operations against the test server's WebSocket: the exact request frames with
// their key order and clamps, and the reading of each reply into its event.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

#include "desktop/bridge/operations.hpp"
#include "desktop/bridge/tests/bridge_fixture.hpp"

namespace korvel::desktop::bridge {
namespace {

using testing_support::BridgeFixture;
using Kind = app::MessagePageKind;
namespace ev = app::app_event;

// The largest possible limit, which shows that clamping holds at the top of the type's range and
// doesn't wrap.
constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// One message as a JSON object, used both as an element of a messages array and as the whole of d.
// It has no pinned key, so that field falls back to its default.
constexpr const char* kMessageD =
    R"({"id":"m-1","channelId":"c-1","authorId":"u-2","authorName":"Bob","content":"hi",)"
    R"("timestamp":"2025-01-01T10:00:00Z"})";

// Connects in the constructor, since all tests of this class need a session that can carry a
// request and its reply.
class MessageOperations : public BridgeFixture {
 protected:
  MessageOperations() { connect_session(); }
};

// Each row makes its task on demand from the context the loop passes in, so the table itself holds
// no running work.
struct FrameCase {
  const char* name;
  std::function<core::Task<void>(OperationContext)> make;
  const char* frame;  // with the request id written as N
  std::uint8_t tag;   // of the event reported
};

// Page limits are clamped to 1 through 100 and search limits to 1 through 50: 0 becomes 1 in both,
// while 250 becomes 100 for a page and 50 for a search. Limits within the range, such as 7 or 20,
// go out unchanged.
TEST_F(MessageOperations, RequestFramesKeepKeyOrderAndClampLimits) {
  using O = std::optional<std::string>;
  const FrameCase cases[] = {
      {"latest page",
       [](OperationContext c) {
         // The page kind never appears in a frame. On the wire, a latest page differs from an
         // older one only in having no "before" key.
         return bridge_fetch_messages(std::move(c), "c-1", {}, {}, {}, 50, Kind::Latest);
       },
       R"({"op":"FETCH_MESSAGES","nonce":"N","d":{"channelId":"c-1","limit":50}})", 16},
      {"older page",
       [](OperationContext c) {
         return bridge_fetch_messages(std::move(c), "c-1", O("m-1"), {}, {}, 50, Kind::Older);
       },
       R"({"op":"FETCH_MESSAGES","nonce":"N","d":{"channelId":"c-1","before":"m-1","limit":50}})",
       16},
      {"jump",
       [](OperationContext c) {
         // The message id is passed twice, as the centre of the page and as the jump target. The
         // frame carries it once, under "around"; the target is kept for the event.
         return bridge_fetch_messages(std::move(c), "c-1", {}, O("m-9"), O("m-9"), 50,
                                      Kind::Around);
       },
       R"({"op":"FETCH_MESSAGES","nonce":"N","d":{"channelId":"c-1","around":"m-9","limit":50}})",
       16},
      {"before and around",
       [](OperationContext c) {
         // Both anchors may be set at once. The operation doesn't choose between them but sends
         // both, "before" first.
         return bridge_fetch_messages(std::move(c), "c-1", O("m-1"), O("m-9"), {}, 7, Kind::Older);
       },
       R"({"op":"FETCH_MESSAGES","nonce":"N","d":{"channelId":"c-1","before":"m-1","around":"m-9","limit":7}})",
       16},
      {"page limit 0",
       [](OperationContext c) {
         return bridge_fetch_messages(std::move(c), "c-1", {}, {}, {}, 0, Kind::Latest);
       },
       R"({"op":"FETCH_MESSAGES","nonce":"N","d":{"channelId":"c-1","limit":1}})", 16},
      {"page limit 250",
       [](OperationContext c) {
         return bridge_fetch_messages(std::move(c), "c-1", {}, {}, {}, 250, Kind::Latest);
       },
       R"({"op":"FETCH_MESSAGES","nonce":"N","d":{"channelId":"c-1","limit":100}})", 16},
      {"page limit max",
       [](OperationContext c) {
         return bridge_fetch_messages(std::move(c), "c-1", {}, {}, {}, kMax32, Kind::Latest);
       },
       R"({"op":"FETCH_MESSAGES","nonce":"N","d":{"channelId":"c-1","limit":100}})", 16},
      {"plain message",
       [](OperationContext c) { return bridge_send_message(std::move(c), "c-1", "hi", {}, {}); },
       R"({"op":"SEND_MESSAGE","nonce":"N","d":{"channelId":"c-1","content":"hi"}})", 17},
      {"reply with attachments",
       [](OperationContext c) {
         // The quotes and the newline must be escaped in the frame: the raw string below expects a
         // backslash and an n, not a line break. Attachment ids keep the caller's order, "a-2"
         // before "a-1".
         return bridge_send_message(std::move(c), "c-1", "a \"b\"\n", O("m-3"),
                                    std::vector<std::string>{"a-2", "a-1"});
       },
       R"({"op":"SEND_MESSAGE","nonce":"N","d":{"channelId":"c-1","content":"a \"b\"\n","replyToId":"m-3","attachmentIds":["a-2","a-1"]}})",
       17},
      {"empty texts go out unchanged",
       [](OperationContext c) { return bridge_send_message(std::move(c), "", "", {}, {}); },
       R"({"op":"SEND_MESSAGE","nonce":"N","d":{"channelId":"","content":""}})", 17},
      {"pinned", [](OperationContext c) { return bridge_fetch_pinned(std::move(c), "c-1"); },
       R"({"op":"FETCH_PINNED","nonce":"N","d":{"channelId":"c-1"}})", 18},
      {"search of the server",
       [](OperationContext c) { return bridge_search(std::move(c), "cats", {}, 50); },
       R"({"op":"SEARCH","nonce":"N","d":{"query":"cats","limit":50}})", 19},
      {"search of a channel",
       [](OperationContext c) { return bridge_search(std::move(c), "cats", O("c-1"), 20); },
       R"({"op":"SEARCH","nonce":"N","d":{"query":"cats","channelId":"c-1","limit":20}})", 19},
      {"search limit 0", [](OperationContext c) { return bridge_search(std::move(c), "q", {}, 0); },
       R"({"op":"SEARCH","nonce":"N","d":{"query":"q","limit":1}})", 19},
      {"search limit 250",
       [](OperationContext c) { return bridge_search(std::move(c), "q", {}, 250); },
       R"({"op":"SEARCH","nonce":"N","d":{"query":"q","limit":50}})", 19},
      {"search limit max",
       [](OperationContext c) { return bridge_search(std::move(c), "q", {}, kMax32); },
       R"({"op":"SEARCH","nonce":"N","d":{"query":"q","limit":50}})", 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Any answer ends the operation; an ERROR is the shortest.
    auto seen =
        exchange(c.make(context()), "ERROR", R"(,"d":{"code":"BAD_REQUEST","message":"no"})");
    // The comparison covers the whole frame, so an extra key or a changed order fails even if the
    // JSON means the same.
    EXPECT_EQ(seen.frame, c.frame);
    auto events = queue->take_all();
    // Exactly one event per operation, also when the server refuses. The check has to stop the
    // test before front() is used.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().tag(), c.tag);
  }
}

// Kind and target come from the call, because the reply says nothing about why the page was asked
// for. The unknown key "extra" is ignored, so a server may add fields without breaking the
// reading.
TEST_F(MessageOperations, PageReplyBecomesMessagePageWithKindAndTarget) {
  exchange(bridge_fetch_messages(context(), "c-1", {}, "m-1", "m-1", 50, Kind::Around),
           "FETCH_MESSAGES",
           std::string(R"(,"d":{"channelId":"c-1","messages":[)") + kMessageD +
               R"(],"hasMore":true,"aroundMessageId":"m-1","hasMoreAfter":false,"extra":1})");
  auto page = only_event<ev::MessagesPage>();
  EXPECT_EQ(page.server_id, server_id);
  EXPECT_EQ(page.kind, Kind::Around);
  EXPECT_EQ(page.target_message_id, "m-1");
  ASSERT_TRUE(page.result) << page.result.error();
  EXPECT_EQ(page.result->channel_id, "c-1");
  // Stops the test here, because the checks below index the first message.
  ASSERT_EQ(page.result->messages.size(), 1u);
  EXPECT_EQ(page.result->messages[0].id, "m-1");
  EXPECT_EQ(page.result->messages[0].author_name, "Bob");
  EXPECT_TRUE(page.result->has_more);
  EXPECT_EQ(page.result->around_message_id, "m-1");
  EXPECT_EQ(page.result->has_more_after, false);
}

// The reply lacks channelId and hasMore and can't be read as a page. The event still needs kind
// and target, so that the receiver can tell which load failed, for example a jump and not a
// scroll.
TEST_F(MessageOperations, FailedPageStillCarriesKindAndTarget) {
  exchange(bridge_fetch_messages(context(), "c-1", {}, "m-1", "m-1", 50, Kind::Around),
           "FETCH_MESSAGES", R"(,"d":{"messages":[]})");
  auto page = only_event<ev::MessagesPage>();
  EXPECT_EQ(page.kind, Kind::Around);
  EXPECT_EQ(page.target_message_id, "m-1");
  ASSERT_FALSE(page.result);
  // Just the prefix is compared; the rest is the reader's own description of the problem.
  EXPECT_TRUE(page.result.error().starts_with("FETCH_MESSAGES: ")) << page.result.error();
}

// Here d is the message object itself, not an object with a message inside, so the same text that
// serves as a list element above is used whole.
TEST_F(MessageOperations, SentMessageIsReadFromDItself) {
  exchange(bridge_send_message(context(), "c-1", "hi", {}, {}), "SEND_MESSAGE",
           std::string(R"(,"d":)") + kMessageD);
  auto sent = only_event<ev::MessageSent>();
  ASSERT_TRUE(sent.result) << sent.result.error();
  EXPECT_EQ(sent.result->id, "m-1");
  EXPECT_EQ(sent.result->channel_id, "c-1");
  EXPECT_EQ(sent.result->content, "hi");
  // The reply has no pinned key, and that reads as false.
  EXPECT_FALSE(sent.result->pinned);
}

// The reply claims the channel "other", yet the event keeps "c-1" from the call, so the result
// lands where it was asked for. The result is a plain list, and hasMore is dropped.
TEST_F(MessageOperations, PinnedKeepsTheChannelAskedFor) {
  exchange(
      bridge_fetch_pinned(context(), "c-1"), "FETCH_PINNED",
      std::string(R"(,"d":{"channelId":"other","hasMore":true,"messages":[)") + kMessageD + "]}");
  auto pinned = only_event<ev::PinnedMessages>();
  EXPECT_EQ(pinned.channel_id, "c-1");
  ASSERT_TRUE(pinned.result) << pinned.result.error();
  ASSERT_EQ(pinned.result->size(), 1u);
  EXPECT_EQ(pinned.result->front().id, "m-1");
}

// Absent messages and an absent totalCount are not errors: they read as an empty list and 0.
TEST_F(MessageOperations, SearchReplyWithoutMessagesOrCountIsEmpty) {
  exchange(bridge_search(context(), "cats", {}, 50), "SEARCH", R"(,"d":{"query":"cats"})");
  auto results = only_event<ev::SearchResults>();
  ASSERT_TRUE(results.result) << results.result.error();
  EXPECT_EQ(results.result->query, "cats");
  EXPECT_TRUE(results.result->messages.empty());
  EXPECT_EQ(results.result->total_count, 0u);
}

// The query is the one field a search reply can't do without, as the test above passes with
// nothing else. Having totalCount doesn't help.
TEST_F(MessageOperations, SearchReplyWithoutQueryFails) {
  exchange(bridge_search(context(), "cats", {}, 50), "SEARCH", R"(,"d":{"totalCount":3})");
  const auto failure = only_failure<ev::SearchResults>();
  EXPECT_TRUE(failure.starts_with("SEARCH: ")) << failure;
}

}  // namespace
}  // namespace korvel::desktop::bridge
