// The local server's WebSocket side, driven by the project's own client code: the engine
// connecting over ws://, reading SERVER_STATE into its snapshot and sending requests, and
// protocol-level sessions run by the connection task for what other users see.

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json/serialize.hpp>
#include <set>
#include <thread>

#include "core/engine/connections.hpp"
#include "core/engine/engine.hpp"
#include "core/engine/requests.hpp"
#include "proto/events.hpp"
#include "proto/ops.hpp"
#include "proto/replies.hpp"
#include "proto/requests.hpp"
#include "testing/local_server/tests/local_server_fixture.hpp"

namespace korvel::local_server {
namespace {

namespace json = boost::json;
namespace op = proto::op;
using testing_support::ClientSession;
using testing_support::fixture_json;
using testing_support::fixture_list;
using testing_support::fixture_message_ids;
using testing_support::kWait;
using testing_support::LocalServerTest;
using testing_support::text_of;
using namespace std::chrono_literals;

// The engine of one signed-in user, connected to the local server.
class EngineClient {
 public:
  // Sets up an engine with its own files, registers the listener, saves the server and then
  // connects. The listener must be in place before connect_server, or the first events could go by
  // unrecorded. Any step that fails throws, which ends the test that builds the client.
  EngineClient(core::Runtime& runtime, const std::string& base_url, const std::string& token) {
    core::EngineConfig config;
    // Both paths lie in this client's own temporary directory, so that engines in different tests
    // share no stored state.
    config.database_path = dir_ / "korvel-desktop.db";
    config.media_dir = dir_ / "media-cache";
    auto made = core::engine_new(std::move(config));
    if (!made) throw std::runtime_error(made.error().debug_text());
    engine = std::move(*made);
    core::add_engine_listener(*engine, [this](core::EngineEvent event) {
      // Events may arrive on another thread than the test's, so the list is changed under the
      // mutex that wait_for also takes.
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
      changed_.notify_all();
    });
    auto saved = core::add_saved_server(*engine, base_url, "Local");
    if (!saved) throw std::runtime_error(saved.error().debug_text());
    server_id = saved->id;
    core::Runtime::Enter enter(runtime);
    if (!core::connect_server(engine, server_id, token)) throw std::runtime_error("no connect");
  }

  ~EngineClient() {
    // The listener uses mutex_, changed_ and events_, which are declared after engine and so would
    // be destroyed before it. Disconnecting and letting go of the engine here, while they still
    // exist, keeps the listener from touching dead members.
    core::disconnect_all_servers(*engine);
    engine.reset();
  }

  // The first reported event of type E that satisfies `match`.
  template <class E>
  std::optional<E> wait_for(const std::function<bool(const E&)>& match = [](const E&) {
    return true;
  }) {
    // Looks through all events recorded so far and again after each new one, for at most kWait.
    // Events are not removed, so one that came before the call is found too, and two calls with
    // the same condition return the same event. `match` runs with the mutex held and must not call
    // wait_for itself.
    std::unique_lock lock(mutex_);
    std::optional<E> found;
    changed_.wait_for(lock, kWait, [&] {
      for (const auto& event : events_) {
        const E* typed = std::get_if<E>(&event.value);
        if (typed != nullptr && match(*typed)) {
          found = *typed;
          return true;
        }
      }
      return false;
    });
    // Marks the test as failed but does not stop it, so callers still have to test the result
    // before they use it.
    if (!found) ADD_FAILURE() << "the engine reported no such event";
    return found;
  }

  core::CoreResult<proto::Envelope> request(core::Runtime& runtime, proto::Envelope envelope) {
    // The envelope must carry a nonce. It is copied first because the envelope is moved away in
    // the next call, where the order in which arguments are evaluated is not fixed.
    const std::string nonce = *envelope.nonce;
    auto task = core::request_reply(engine, server_id, nonce, std::move(envelope));
    return runtime.block_on(std::move(task));
  }

  std::shared_ptr<core::Engine> engine;
  std::string server_id;

 private:
  ::korvel::testing::TempDir dir_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Grows only, in the order of arrival, and is guarded by mutex_.
  std::vector<core::EngineEvent> events_;
};

bool connected(const core::engine_event::ConnectionStateChanged& change) {
  return change.state == core::ConnectionState::Connected;
}

// Keeps the order of the list, so comparing two results checks the order of the entries as well as
// their ids.
template <class T, class F>
std::vector<std::string> ids_of(const std::vector<T>& list, F id) {
  std::vector<std::string> out;
  for (const auto& item : list) out.push_back(id(item));
  return out;
}

TEST_F(LocalServerTest, TheEngineReadsTheCommunityAndItsMessageTravels) {
  // bob joins before the message is sent, so that the push to other sessions can be seen further
  // down.
  auto bob = session_of("bob");
  EngineClient alice(runtime, server->base_url(), token_of("alice"));
  auto state = alice.wait_for<core::engine_event::SnapshotUpdated>();
  ASSERT_TRUE(state);
  ASSERT_TRUE(alice.wait_for<core::engine_event::ConnectionStateChanged>(&connected));
  const core::ServerSnapshot& snapshot = state->snapshot;

  const json::object& fixture = fixture_json();
  EXPECT_EQ(snapshot.server_name, text_of(fixture, "serverName"));
  EXPECT_EQ(snapshot.banner_url, text_of(fixture, "bannerUrl"));
  EXPECT_EQ(ids_of(snapshot.categories, [](const auto& c) { return c.id; }),
            ids_of(fixture_list("categories"), [](const auto* c) { return text_of(*c, "id"); }));
  // The sizes must agree before the loop, which uses one index for both lists.
  ASSERT_EQ(snapshot.channels.size(), fixture_list("channels").size());
  for (std::size_t i = 0; i < snapshot.channels.size(); ++i) {
    const auto& expected = *fixture_list("channels")[i];
    EXPECT_EQ(snapshot.channels[i].id, text_of(expected, "id"));
    EXPECT_EQ(snapshot.channels[i].category_id, text_of(expected, "categoryId"));
    // fixture_message_ids lists a channel's messages from oldest to newest, so its last entry is
    // the one the snapshot must name.
    EXPECT_EQ(snapshot.channels[i].last_message_id,
              fixture_message_ids(text_of(expected, "id")).back());
  }
  EXPECT_EQ(ids_of(snapshot.members, [](const auto& m) { return m.user_id; }),
            ids_of(fixture_list("users"), [](const auto* u) { return text_of(*u, "userId"); }));
  EXPECT_EQ(snapshot.members.size(), 50u);
  EXPECT_EQ(snapshot.members[39].status, core::UserStatus::Offline);  // as in the fixture
  EXPECT_EQ(snapshot.members[20].status, core::UserStatus::Idle);
  EXPECT_EQ(ids_of(snapshot.roles, [](const auto& r) { return r.id; }),
            ids_of(fixture_list("roles"), [](const auto* r) { return text_of(*r, "id"); }));
  EXPECT_EQ(snapshot.your_user_id, "u-01");
  EXPECT_EQ(snapshot.your_roles, (std::vector<std::string>{"r-admin", "r-member"}));
  EXPECT_EQ(snapshot.blocked_user_ids, std::vector<std::string>{"u-11"});
  EXPECT_TRUE(snapshot.effective_permissions.administrator);
  ASSERT_EQ(snapshot.dms.size(), 2u);
  EXPECT_EQ(snapshot.dms[0].channel_id, "dm-alice-bob");
  EXPECT_EQ(snapshot.dms[0].participants.size(), 2u);
  ASSERT_EQ(snapshot.calls.size(), 1u);
  EXPECT_EQ(snapshot.calls[0].participants.size(), 2u);

  auto payload = proto::send_message_payload("ch-general", "Hello **everyone**", "m-0018", {});
  proto::Envelope request = proto::request_envelope(op::kSendMessage, std::move(payload));
  // Kept aside because the request is moved into the call; the reply and the log entry are both
  // compared with it.
  const std::string nonce = *request.nonce;
  auto reply = alice.request(runtime, std::move(request));
  ASSERT_TRUE(reply) << reply.error().debug_text();
  // A reply and a push are told apart by these two fields: the reply repeats the nonce and has no
  // seq, while the push that bob gets has a seq and no nonce.
  EXPECT_EQ(reply->nonce, nonce);
  EXPECT_EQ(reply->seq, std::nullopt);
  auto sent = proto::decode_message_payload(*reply);
  ASSERT_TRUE(sent) << sent.error().display();
  EXPECT_EQ(sent->author_id, "u-01");
  EXPECT_EQ(sent->author_name, "Alice");
  EXPECT_EQ(sent->content, "Hello **everyone**");
  EXPECT_EQ(sent->reply_to_id, "m-0018");
  // The sender's own engine must report the message as well, matched by the id from the reply
  // because other messages could be reported too.
  EXPECT_TRUE(alice.wait_for<core::engine_event::MessageCreated>(
      [&](const auto& created) { return created.message.id == sent->id; }));

  // Every session hears of it, with the next seq.
  const proto::Envelope pushed = bob->next(op::kMessageCreate);
  EXPECT_TRUE(pushed.seq.has_value());
  EXPECT_EQ(pushed.nonce, std::nullopt);
  EXPECT_EQ(proto::decode_message_payload(pushed)->id, sent->id);

  // What the engine sent, as the log recorded it.
  std::set<std::string> subscribed;
  bool identify_logged = false;
  bool send_logged = false;
  for (const auto& line : log_lines()) {
    // Leaves out plain HTTP requests and bob's session (u-02), so that what remains on the
    // WebSocket is alice's. The kind is tested first, so "user" is looked up on WebSocket lines
    // only.
    if (line.at("kind") != "ws" || line.at("user") == "u-02") continue;
    const auto& d = line.at("d");
    if (line.at("op") == "IDENTIFY") {
      identify_logged = true;
      // The whole object is compared, so the real token may not appear here, nor any additional
      // field.
      EXPECT_EQ(d, (json::object{{"token", "<redacted>"}}));
    } else if (line.at("op") == "SUBSCRIBE") {
      subscribed.insert(std::string(d.at("channelId").as_string()));
    } else if (line.at("op") == "SEND_MESSAGE") {
      send_logged = true;
      EXPECT_EQ(line.at("nonce"), json::value(nonce));
      EXPECT_EQ(line.at("user"), "u-01");
      EXPECT_EQ(d, (json::object{{"channelId", "ch-general"},
                                 {"content", "Hello **everyone**"},
                                 {"replyToId", "m-0018"}}));
    }
  }
  EXPECT_TRUE(identify_logged);
  EXPECT_TRUE(send_logged);
  // The ids are collected in a set, so a channel subscribed to twice counts once, and a channel
  // left out makes the sizes differ.
  EXPECT_EQ(subscribed.size(), fixture_list("channels").size());
}

// Collects a whole channel page by page and compares it with the fixture, then asks for a page
// around one message, for the pinned messages and for a channel that does not exist.
TEST_F(LocalServerTest, PagesRunFromTheNewestBackToTheFirstMessage) {
  auto bob = session_of("bob");
  const std::vector<std::string> expected = fixture_message_ids("ch-general");
  // More than 100 messages at 50 a page means at least three pages, so one page has neighbours on
  // both sides.
  ASSERT_GT(expected.size(), 100u);

  std::vector<std::string> collected;
  // Empty for the first request, which asks for the newest page.
  std::optional<std::string> before;
  for (int page_number = 0;; ++page_number) {
    // Stops the loop with a failure if the server keeps reporting more pages.
    ASSERT_LT(page_number, 10);
    auto payload = proto::fetch_messages_payload("ch-general", before, std::nullopt, 50);
    const proto::Envelope reply = bob->request(op::kFetchMessages, std::move(payload));
    auto page = proto::decode_messages_response(reply);
    ASSERT_TRUE(page) << page.error().display();
    EXPECT_EQ(reply.op, op::kMessages);
    EXPECT_EQ(page->channel_id, "ch-general");
    // The first page holds the newest messages, so nothing follows it; each later page has newer
    // ones after it.
    EXPECT_EQ(page->has_more_after, page_number > 0);
    std::vector<std::string> ids = ids_of(page->messages, [](const auto& m) { return m.id; });
    ASSERT_FALSE(ids.empty());
    // Pages come newest first, but the ids inside a page run from old to new. Putting each page in
    // front therefore gives the channel's own order.
    collected.insert(collected.begin(), ids.begin(), ids.end());
    // The oldest id of this page is the limit for the next one, which must end just before it. A
    // repeated or skipped message would show in the comparison after the loop.
    before = ids.front();
    // The last page may be short, so the loop ends before the size is checked: 120 messages would
    // come as 50, 50 and 20.
    if (!page->has_more) break;
    EXPECT_EQ(ids.size(), 50u);
  }
  EXPECT_EQ(collected, expected);

  const std::string target = expected[60];
  auto around = proto::fetch_messages_payload("ch-general", std::nullopt, target, 20);
  auto page = proto::decode_messages_response(bob->request(op::kFetchMessages, std::move(around)));
  ASSERT_TRUE(page);
  const auto ids = ids_of(page->messages, [](const auto& m) { return m.id; });
  // A page of 20 around index 60 covers the indexes 50 to 69: ten messages before the target, the
  // target itself and nine after it. With more than 100 messages there are more on both sides, as
  // the two flags below must say.
  EXPECT_EQ(ids, std::vector<std::string>(expected.begin() + 50, expected.begin() + 70));
  EXPECT_EQ(page->around_message_id, target);
  EXPECT_TRUE(page->has_more);
  EXPECT_EQ(page->has_more_after, true);

  auto pinned = proto::decode_messages_response(
      bob->request(op::kFetchPinned, proto::fetch_pinned_payload("ch-general")));
  ASSERT_TRUE(pinned);
  std::vector<std::string> expected_pins;
  for (const auto* message : fixture_list("messages")) {
    // A message counts as pinned when the key is present; its value is not read. The expected ids
    // stay in the fixture's order, which the reply must follow.
    if (text_of(*message, "channelId") == "ch-general" && message->contains("pinned")) {
      expected_pins.push_back(text_of(*message, "id"));
    }
  }
  // An empty list would let a server that returns no pins pass.
  EXPECT_FALSE(expected_pins.empty());
  EXPECT_EQ(ids_of(pinned->messages, [](const auto& m) { return m.id; }), expected_pins);

  const proto::Envelope unknown =
      bob->request(op::kFetchMessages,
                   proto::fetch_messages_payload("ch-nowhere", std::nullopt, std::nullopt, 5));
  EXPECT_EQ(unknown.op, op::kError);
  EXPECT_EQ(proto::error_payload_or_default(unknown).code, "NOT_FOUND");
}

// Counts the matches in the fixture independently of the server, then holds the replies against
// these numbers.
TEST_F(LocalServerTest, SearchFindsMessagesIgnoringCaseNewestFirst) {
  auto carol = session_of("carol");
  std::size_t everywhere = 0;
  std::size_t in_general = 0;
  for (const auto* message : fixture_list("messages")) {
    std::string content = text_of(*message, "content");
    std::transform(content.begin(), content.end(), content.begin(), ::tolower);
    if (content.find("lighthouse") == std::string::npos) continue;
    ++everywhere;
    if (text_of(*message, "channelId") == "ch-general") ++in_general;
  }
  // Enough matches that a limit of 3 can cut the list. There may be at most 50 for the first
  // query, because it has to return them all.
  ASSERT_GT(everywhere, 5u);

  auto all = proto::decode_search_results_response(
      carol->request(op::kSearch, proto::search_payload("LightHouse", std::nullopt, 50)));
  ASSERT_TRUE(all) << all.error().display();
  EXPECT_EQ(all->query, "LightHouse");
  EXPECT_EQ(all->total_count, everywhere);
  ASSERT_EQ(all->messages.size(), everywhere);
  // With > as the order, timestamps may not rise from one message to the next; equal ones are
  // allowed.
  EXPECT_TRUE(
      std::is_sorted(all->messages.begin(), all->messages.end(),
                     [](const auto& a, const auto& b) { return a.timestamp > b.timestamp; }));

  auto few = proto::decode_search_results_response(
      carol->request(op::kSearch, proto::search_payload("lighthouse", "ch-general", 3)));
  ASSERT_TRUE(few);
  // The total counts every match in the channel, although the limit lets only three messages
  // through.
  EXPECT_EQ(few->total_count, in_general);
  EXPECT_EQ(few->messages.size(), 3u);
  // Holds because the fixture's newest match lies in ch-general; a newer match added to another
  // channel would break this line.
  EXPECT_EQ(few->messages[0].id, all->messages[0].id);

  // Three spaces are no query: the server must answer with an error and not with an empty result.
  const proto::Envelope blank =
      carol->request(op::kSearch, proto::search_payload("   ", std::nullopt, 10));
  EXPECT_EQ(blank.op, op::kError);
  EXPECT_EQ(proto::error_payload_or_default(blank).code, "BAD_REQUEST");
}

TEST_F(LocalServerTest, ChangesArePushedToTheOtherSessions) {
  auto alice = session_of("alice");
  auto bob = session_of("bob");
  auto dave = session_of("dave");

  // A notice gets no reply to wait for, so the event pushed to dave is the proof that the server
  // has acted on it.
  alice->send(proto::notice_envelope(op::kReactionAdd, proto::reaction_payload("m-0020", "🦀")));
  const auto reacted =
      proto::decode_reaction_update_payload(dave->next(op::kMessageReactionUpdate));
  ASSERT_TRUE(reacted);
  EXPECT_EQ(*reacted,
            (proto::MessageReactionUpdatePayload{"m-0020", "ch-general", "u-01", "🦀", true}));

  alice->send(proto::notice_envelope(op::kPinMessage, proto::pin_message_payload("m-0020")));
  const auto pinned = proto::decode_message_payload(dave->next(op::kMessagePin));
  ASSERT_TRUE(pinned);
  EXPECT_TRUE(pinned->pinned);
  // The pin event must carry the message as it is now, with the reaction just added as its last
  // one. back() needs a list that is not empty.
  ASSERT_FALSE(pinned->reactions.empty());
  EXPECT_EQ(pinned->reactions.back().emoji, "🦀");
  EXPECT_EQ(pinned->reactions.back().count, 1u);

  dave->send(proto::notice_envelope(op::kTypingStart, proto::typing_payload("ch-dev")));
  const auto typing = proto::decode_typing_payload(bob->next(op::kTypingStart));
  ASSERT_TRUE(typing);
  EXPECT_EQ(*typing, (proto::TypingPayload{"ch-dev", "u-04"}));

  // dave holds no role that may pin: the refusal goes to dave alone.
  dave->send(proto::notice_envelope(op::kPinMessage, proto::pin_message_payload("m-0021")));
  EXPECT_EQ(proto::error_payload_or_default(dave->next(op::kError)).code, "FORBIDDEN");

  // Sent as a request because the id in the reply is needed for the edit and the delete that
  // follow.
  const proto::Envelope sent = bob->request(
      op::kSendMessage, proto::send_message_payload("ch-dev", "typo hree", std::nullopt, {}));
  const std::string id = proto::decode_message_payload(sent)->id;
  bob->send(proto::notice_envelope(op::kEditMessage, proto::edit_message_payload(id, "typo here")));
  const auto edited = proto::decode_message_payload(dave->next(op::kMessageUpdate));
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->content, "typo here");
  EXPECT_TRUE(edited->edited);
  EXPECT_TRUE(edited->edited_at.has_value());
  // dave tries to change bob's message while it still exists; after the delete the refusal could
  // have another reason.
  dave->send(proto::notice_envelope(op::kEditMessage, proto::edit_message_payload(id, "mine")));
  EXPECT_EQ(proto::error_payload_or_default(dave->next(op::kError)).code, "FORBIDDEN");
  bob->send(proto::notice_envelope(op::kDeleteMessage, proto::delete_message_payload(id)));
  EXPECT_EQ(proto::decode_message_delete(dave->next(op::kMessageDelete))->message_id, id);

  // Every pushed event took the next seq, in order.
  std::vector<std::uint64_t> seqs;
  // Replies and other envelopes without a seq are passed over.
  for (const auto& envelope : dave->envelopes()) {
    if (envelope.seq) seqs.push_back(*envelope.seq);
  }
  ASSERT_GE(seqs.size(), 6u);
  EXPECT_TRUE(std::is_sorted(seqs.begin(), seqs.end()));
  // Sorted allows equal neighbours, so this second check is needed to show that each seq is larger
  // than the one before.
  EXPECT_EQ(std::adjacent_find(seqs.begin(), seqs.end()), seqs.end());
}

TEST_F(LocalServerTest, ResumeReplaysWhatTheSessionMissed) {
  const std::string token = token_of("erin");
  // Posts a message in the name of u-04 over HTTP, so no second session is needed. The ASSERT
  // inside leaves the lambda only; the test itself would go on.
  auto push = [&](std::string_view content) {
    const std::string body = json::serialize(
        json::object{{"channelId", "ch-random"}, {"authorId", "u-04"}, {"content", content}});
    ASSERT_EQ(http(core::HttpMethod::Post, "/test/push", body).status, 200);
  };

  ClientSession first(runtime, server->ws_url(), token);
  first.next(op::kServerState);
  push("seen live");
  EXPECT_EQ(proto::decode_message_payload(first.next(op::kMessageCreate))->content, "seen live");
  // The session is stopped before its resume state is read, so that last_seq cannot move on in
  // between.
  first.stop();
  const core::ResumeState kept = first.resume_state();
  ASSERT_TRUE(kept.resume_epoch.has_value());
  ASSERT_GT(kept.last_seq, 0u);

  // Sent while erin has no running session, which makes it the one message that the resume must
  // deliver.
  push("missed");
  ClientSession resumed(runtime, server->ws_url(), token, kept);
  // Once RESUMED is here, the loop looks at what has arrived so far, so the server must replay
  // missed events before it sends RESUMED.
  resumed.next(op::kResumed);
  std::vector<std::string> replayed;
  for (const auto& envelope : resumed.envelopes()) {
    if (envelope.op == op::kServerState) ADD_FAILURE() << "identified instead of resuming";
    if (envelope.op == op::kMessageCreate) {
      replayed.push_back(proto::decode_message_payload(envelope)->content);
      EXPECT_GT(*envelope.seq, kept.last_seq);
    }
  }
  // Comparing the whole list also shows that "seen live" is not delivered a second time.
  EXPECT_EQ(replayed, std::vector<std::string>{"missed"});

  // A sequence number the server never gave cannot be resumed: identify afresh.
  ClientSession stale(runtime, server->ws_url(), token,
                      core::ResumeState{kept.resume_epoch, kept.last_seq + 1000});
  // ReconnectNow together with an emptied resume state means that the next attempt starts without
  // the old epoch and seq, so it identifies and does not try the same resume again.
  EXPECT_EQ(stale.wait_end(), core::ConnectionOutcome::ReconnectNow);
  EXPECT_EQ(stale.resume_state(), core::ResumeState{});
}

TEST_F(LocalServerTest, PresenceFollowsTheSessions) {
  // bob has to be connected first, because each check here reads what the server pushes to him.
  auto bob = session_of("bob");
  {
    // The inner block sets how long this session lives: its start must bring the Online event and
    // its end the Offline one.
    auto quinn = session_of("quinn");  // offline in the fixture
    auto online = proto::decode_presence_update_payload(bob->next(op::kPresenceUpdate));
    ASSERT_TRUE(online);
    EXPECT_EQ(*online, (proto::PresenceUpdatePayload{"u-41", proto::UserStatus::Online, {}}));
    quinn->send(proto::notice_envelope(
        op::kPresenceUpdate,
        proto::presence_update_payload("u-41", proto::UserStatus::DoNotDisturb, "focus")));
    auto busy = proto::decode_presence_update_payload(bob->next(op::kPresenceUpdate));
    ASSERT_TRUE(busy);
    EXPECT_EQ(*busy,
              (proto::PresenceUpdatePayload{"u-41", proto::UserStatus::DoNotDisturb, "focus"}));
  }
  // quinn's session was destroyed at the end of the block, without any notice of leaving, so the
  // server has to work out the change from the closed connection.
  auto gone = proto::decode_presence_update_payload(bob->next(op::kPresenceUpdate));
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->user_id, "u-41");
  EXPECT_EQ(gone->status, proto::UserStatus::Offline);
}

TEST_F(LocalServerTest, PingsAreAnsweredWithPongsAndLogged) {
  // Starts a second server, because the heartbeat interval is set at the start; 50 ms keeps the
  // test short. It has its own log, so the count below holds this server's traffic alone.
  LocalServerOptions options;
  options.fixture = default_fixture_path();
  options.log_path = dir / "heartbeat.jsonl";
  options.heartbeat_interval_ms = 50;
  auto fast = LocalServer::start(options);
  ASSERT_TRUE(fast) << fast.error();
  // Signs in at this server directly, as the token has to come from the server that will check it.
  json::object credentials{{"username", "olivia"}, {"password", "olivia-pass"}};
  auto task = core::rest_send_authorized<proto::AuthResponse>(
      *rest, core::HttpMethod::Post, (*fast)->base_url(), "/api/auth/login", std::nullopt,
      json::value(std::move(credentials)));
  auto auth = runtime.block_on(std::move(task));
  ASSERT_TRUE(auth) << auth.error().debug_text();

  ClientSession olivia(runtime, (*fast)->ws_url(), auth->token);
  olivia.next(op::kServerState);
  // Without PONGs the connection would give up one period after its first PING.
  auto pings = [&] {
    const std::string log = testing_support::read_text_file(*options.log_path);
    std::size_t count = 0;
    for (auto at = log.find(R"("op":"PING")"); at != std::string::npos;
         at = log.find(R"("op":"PING")", at + 1)) {
      ++count;
    }
    return count;
  };
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  // Five PINGs at 50 ms take about a quarter of a second, well past the point where an unanswered
  // one would have ended the connection. The deadline keeps a silent client from holding up the
  // test for good.
  while (pings() < 5 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GE(pings(), 5u);
  EXPECT_TRUE(olivia.running());
}

TEST_F(LocalServerTest, AnUnknownTokenEndsTheSession) {
  ClientSession stranger(runtime, server->ws_url(), "not-a-token");
  EXPECT_EQ(stranger.wait_session_error(), "Invalid session token");
  // Stop, unlike the ReconnectNow of a failed resume, means no further attempt: the same token
  // would be refused again.
  EXPECT_EQ(stranger.wait_end(), core::ConnectionOutcome::Stop);
}

}  // namespace
}  // namespace korvel::local_server
