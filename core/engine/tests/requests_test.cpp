#include "core/engine/requests.hpp"

#include <gtest/gtest.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/json/parse.hpp>
#include <future>
#include <regex>

#include "core/engine/connections.hpp"
#include "core/engine/tests/engine_fixture.hpp"
#include "proto/ops.hpp"
#include "proto/requests.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using testing_support::EngineFixture;
using testing_support::StandIn;

using Reply = CoreResult<proto::Envelope>;

// Adds the request helpers to EngineFixture, whose engine and runtime are used by the tests below.
// A helper that names no engine uses the one of the fixture; tests that need a short reply limit
// make their own.
class Requests : public EngineFixture {
 protected:
  // Starts request_reply on the run time; the future holds its outcome.
  std::future<Reply> start(const std::shared_ptr<Engine>& on, std::string server_id,
                           proto::Envelope request) {
    // The id is copied out before the request is moved. Reading it within the call below would
    // depend on the order in which arguments are evaluated, which C++ leaves open.
    std::string id = request.nonce.value_or("");
    auto task = request_reply(on, std::move(server_id), std::move(id), std::move(request));
    // block_on holds its thread until the task ends, so it runs on a thread of its own and leaves
    // the test thread free to play the server. The lambda is mutable because the task is moved out
    // of the capture. The destructor of a future from std::async waits for that thread, so a test
    // that gives up early still waits for its request to end.
    return std::async(std::launch::async, [this, task = std::move(task)]() mutable {
      return runtime.block_on(std::move(task));
    });
  }
  std::future<Reply> start(std::string server_id, proto::Envelope request) {
    return start(engine, std::move(server_id), std::move(request));
  }

  static proto::Envelope request(std::string op, std::string nonce) {
    return proto::envelope_new(op, nonce);
  }
  static proto::Envelope reply(std::string op, std::string nonce, std::string d = "{}") {
    auto envelope = proto::envelope_new(op, nonce);
    // The payload is written as JSON text; parse throws on malformed text, so a typing error in a
    // test shows up as a failure there.
    envelope.d = boost::json::parse(d);
    return envelope;
  }
  // Counts the entries of the pending table. The table is shared, so its pointer is copied under
  // the sessions lock and the lock is released before the table's mutex is taken; the two are
  // never held together here. The server id must be in the map, as at() throws otherwise.
  static std::size_t waiting(const StandIn&, const Engine& on, const std::string& server_id) {
    std::shared_ptr<PendingRequests> pending;
    {
      std::shared_lock lock(on.sessions.lock);
      pending = on.sessions.map.at(server_id).pending;
    }
    std::lock_guard lock(pending->mutex);
    return pending->waiting.size();
  }
};

TEST_F(Requests, AReplyIsMatchedToItsRequestByNonce) {
  auto session = connect("s1");
  auto outcome = start("s1", request("FETCH_PINNED", "n-1"));
  auto sent = session.next_sent();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->nonce, "n-1");

  session.deliver(reply("PINNED_MESSAGES", "other"));  // another request's reply
  session.deliver(reply("PINNED_MESSAGES", "n-1", R"({"messages":[]})"));

  const auto got = outcome.get();
  ASSERT_TRUE(got) << got.error().debug_text();
  EXPECT_EQ(got->op, "PINNED_MESSAGES");
  EXPECT_EQ(got->nonce, "n-1");
  EXPECT_EQ(waiting(session, *engine, "s1"), 0u);
}

TEST_F(Requests, ARequestWithoutReplyTimesOutAndALateReplyFindsNoWaiter) {
  // An engine of its own with a 50 ms reply limit. The envelope is taken before the result is
  // read, which shows that the request went out and that the missing reply alone ended it.
  auto quick = new_engine(50ms);
  auto session = connect(quick, "s1");
  auto outcome = start(quick, "s1", request("SEARCH", "n-late"));
  ASSERT_TRUE(session.next_sent());

  EXPECT_EQ(outcome.get(),
            std::unexpected(CoreError::timeout("Timed out waiting for server reply (n-late)")));
  EXPECT_EQ(waiting(session, *quick, "s1"), 0u);
  // Still applied as a server event, but there is no one left to complete.
  std::shared_ptr<PendingRequests> pending = active_session_handle(*quick, "s1")->pending;
  EXPECT_FALSE(complete_pending_request(*pending, "n-late", reply("SEARCH_RESULTS", "n-late")));
}

TEST_F(Requests, AReplyAlreadyThereWhenTheDeadlinePassesStillCounts) {
  auto quick = new_engine(1ms);
  auto session = connect(quick, "s1");
  // Looked up once, since the session is not replaced during the loop: all twenty rounds complete
  // their waiter through the same shared table.
  ActiveSession active = *active_session_handle(*quick, "s1");
  // The stand-in answers from the moment the request is queued, racing the 1 ms deadline:
  // whichever comes first, the outcome is the reply or the time-out, never a lost reply.
  for (int i = 0; i < 20; ++i) {
    // A new nonce in each round, race-0 to race-19, keeps the reply of one round from completing
    // the request of another.
    const std::string nonce = "race-" + std::to_string(i);
    auto outcome = start(quick, "s1", request("FETCH_BANS", nonce));
    ASSERT_TRUE(session.next_sent());
    // Completes the waiter directly, without the path through the session event sink. The result
    // is ignored because the waiter may already have timed out and left.
    complete_pending_request(*active.pending, nonce, reply("BANS", nonce));
    const auto got = outcome.get();
    if (got) {
      EXPECT_EQ(got->nonce, nonce);
    } else {
      EXPECT_EQ(got.error().kind(), ErrorKind::Timeout);
    }
  }
}

TEST_F(Requests, FailuresBeforeQueueingSendNothing) {
  EXPECT_EQ(start("unknown", request("FETCH_BANS", "n")).get(),
            std::unexpected(CoreError::disconnected("Server is not connected")));

  // In each state other than Connected a request is refused with the same error as for an unknown
  // server. The number of the state goes into the server id, so each round installs a session of
  // its own rather than replacing the one before.
  for (auto state : {ConnectionState::Connecting, ConnectionState::Reconnecting,
                     ConnectionState::Disconnected}) {
    auto session = connect("s-" + std::to_string(static_cast<int>(state)), state);
    EXPECT_EQ(start(session.sink.server_id, request("FETCH_BANS", "n")).get(),
              std::unexpected(CoreError::disconnected("Server is not connected")));
    EXPECT_TRUE(session.nothing_queued());
  }

  auto handleless = connect("s-handle");
  {
    // Changing the entry needs the exclusive lock. The scope ends before start, because the
    // request looks up the session on another thread and would otherwise wait for this lock.
    std::unique_lock lock(engine->sessions.lock);
    engine->sessions.map.at("s-handle").handle.reset();
  }
  EXPECT_EQ(start("s-handle", request("FETCH_BANS", "n")).get(),
            std::unexpected(CoreError::disconnected("Server has no active WebSocket")));

  // The state stays Connected and the handle stays in place, but the receiving end of the command
  // queue is moved into a local that is destroyed at once. The failure therefore comes from the
  // send itself, and the count below shows that the waiter does not outlive it.
  auto closed = connect("s-closed");
  { auto task_gone = std::move(closed.commands); }
  EXPECT_EQ(start("s-closed", request("FETCH_BANS", "n")).get(),
            std::unexpected(CoreError::disconnected("WebSocket session is closed")));
  EXPECT_EQ(waiting(closed, *engine, "s-closed"), 0u);
}

// Wraps a request as a Task<void> so that it can be spawned and aborted. The request is taken by
// value: it lives in the frame of this coroutine and ends with it.
Task<void> await_and_drop(Task<Reply> request) {
  (void)co_await std::move(request);
}

TEST_F(Requests, AnAbandonedRequestLeavesTheTableWhileAnotherKeepsWaiting) {
  auto session = connect("s1");
  auto kept = start("s1", request("FETCH_BANS", "n-kept"));
  ASSERT_TRUE(session.next_sent());
  // The task that awaits the request is aborted before any reply came, as when the view
  // abandons a background operation.
  auto abandoned_request = request_reply(engine, "s1", "n-gone", request("SEARCH", "n-gone"));
  auto awaiting = await_and_drop(std::move(abandoned_request));
  TaskHandle task = runtime.spawn_abortable(std::move(awaiting));
  ASSERT_TRUE(session.next_sent());
  EXPECT_EQ(waiting(session, *engine, "s1"), 2u);

  task.abort();
  // abort does not wait for the task to end, so its end is polled for, with a thousand sleeps of 1
  // ms at the most. Only then is the table counted: the entry for n-gone must be gone while n-kept
  // still waits.
  for (int i = 0; i < 1000 && !task.finished(); ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(task.finished());

  EXPECT_EQ(waiting(session, *engine, "s1"), 1u);
  session.deliver(reply("BANS", "n-kept", R"({"bans":[]})"));
  EXPECT_TRUE(kept.get());
  EXPECT_EQ(waiting(session, *engine, "s1"), 0u);
}

TEST_F(Requests, ASecondWaiterWithTheSameIdTakesThePlaceOfTheFirst) {
  auto session = connect("s1");
  auto first = start("s1", request("DM_OPEN", "same"));
  ASSERT_TRUE(session.next_sent());
  auto second = start("s1", request("DM_OPEN", "same"));
  ASSERT_TRUE(session.next_sent());

  // Nothing has been delivered yet: the first request ends because the second took its place under
  // the same id. The one reply that follows then belongs to the second.
  EXPECT_EQ(first.get(),
            std::unexpected(CoreError::disconnected("Connection closed before reply arrived")));
  session.deliver(reply("DM_CREATED", "same"));
  const auto got = second.get();
  ASSERT_TRUE(got) << got.error().debug_text();
  EXPECT_EQ(got->op, "DM_CREATED");
}

TEST_F(Requests, AnErrorReplyEndsItsRequestAndAnUnclaimedErrorIsReported) {
  auto session = connect("s1");
  auto outcome = start("s1", request("CREATE_INVITE", "n-err"));
  ASSERT_TRUE(session.next_sent());
  // Forgets what connecting has broadcast, so that the comparisons below see just the events
  // caused by the ERROR envelopes.
  clear_events();

  session.deliver(reply("ERROR", "n-err", R"({"code":"FORBIDDEN","message":"No invites"})"));
  EXPECT_EQ(outcome.get(), std::unexpected(CoreError::forbidden("No invites")));
  // An error that a waiter claims goes to that waiter alone and is not broadcast as well.
  EXPECT_TRUE(events().empty());

  session.deliver(reply("ERROR", "nobody", R"({"code":"RATE_LIMITED","message":"Slow"})"));
  // With neither nonce nor payload no waiter can match, and the event falls back to the code ERROR
  // and the text "Server error".
  auto without_payload = proto::envelope_new("ERROR", std::nullopt);
  session.deliver(without_payload);
  EXPECT_EQ(events(),
            (std::vector<EngineEvent>{{engine_event::ServerError{"s1", "RATE_LIMITED", "Slow"}},
                                      {engine_event::ServerError{"s1", "ERROR", "Server error"}}}));
}

TEST_F(Requests, WaitingRequestsEndWithTheReasonTheirSessionEnded) {
  // Connected again: the old session's requests end with "Reconnecting", and the old task
  // gets Shutdown and is aborted.
  auto aborted = std::make_shared<std::atomic<bool>>(false);
  // The flag is passed as a parameter, not captured: a coroutine keeps its parameters in its
  // frame, while captures stay in the lambda object.
  auto old_task = [](std::shared_ptr<std::atomic<bool>> flag) -> Task<void> {
    // Its destructor sets the flag when the coroutine frame is torn down. The timer runs for an
    // hour, so within the test that can only come from an abort.
    struct Mark {
      std::shared_ptr<std::atomic<bool>> flag;
      ~Mark() { *flag = true; }
    } mark{std::move(flag)};
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, 1h);
    co_await timer.async_wait(boost::asio::use_awaitable);
  };
  auto spawned = old_task(aborted);
  auto first = connect(engine, "s1", ConnectionState::Connected,
                       runtime.spawn_abortable(std::move(spawned)));
  auto replaced = start("s1", request("FETCH_BANS", "n1"));
  ASSERT_TRUE(first.next_sent());
  auto second = connect("s1");
  EXPECT_EQ(replaced.get(), std::unexpected(CoreError::disconnected("Reconnecting")));
  // The FETCH_BANS command has already been taken from this queue, so the next one is what
  // replacing the session put there.
  auto shutdown = first.next_command();
  ASSERT_TRUE(shutdown);
  EXPECT_TRUE(std::holds_alternative<SessionCommand::Shutdown>(shutdown->value));
  for (int i = 0; i < 1000 && !*aborted; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(*aborted);

  // A connection run ends: "WebSocket disconnected".
  auto dropped = start("s1", request("FETCH_BANS", "n2"));
  ASSERT_TRUE(second.next_sent());
  handle_session_event(second.sink, SessionEvent{SessionEvent::Disconnected{}});
  EXPECT_EQ(dropped.get(), std::unexpected(CoreError::disconnected("WebSocket disconnected")));
}

// Stands for a session task that does not end by itself within the test.
Task<void> wait_an_hour() {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, 1h);
  co_await timer.async_wait(boost::asio::use_awaitable);
}

TEST_F(Requests, ASessionTaskStartsOutsideTheLockAndIsAbortedWhenShutDownBeforeItIsAttached) {
  // A task on one of the run time's workers runs at once and reports before its starter
  // returns; the report takes the sessions lock.
  std::optional<StandIn> session;
  // The starter reports from inside the call, on the same thread. If install_session held the
  // sessions lock while calling it, the report would wait for that lock forever. The session is an
  // optional because its queue and sink exist only once the starter is called.
  install_session(engine, "s1", std::nullopt,
                  [&](UnboundedReceiver<SessionCommand> commands, SessionEventSink sink) {
                    session.emplace(StandIn{std::move(commands), std::move(sink)});
                    session->report(ConnectionState::Connecting);
                    return TaskHandle{};
                  });
  ASSERT_TRUE(session);
  EXPECT_EQ(connection_state_of(*engine, "s1"), ConnectionState::Connecting);

  // Disconnected while its task is starting: the task is aborted once it is attached.
  TaskHandle task;
  install_session(engine, "s1", std::nullopt,
                  [&](UnboundedReceiver<SessionCommand>, SessionEventSink) {
                    // At this point there is no handle to abort yet. The shutdown has to be
                    // noticed when the returned handle is attached; the copy kept in the outer
                    // variable lets the test watch the task end.
                    disconnect_server(*engine, "s1");
                    task = runtime.spawn_abortable(wait_an_hour());
                    return task;
                  });
  for (int i = 0; i < 1000 && !task.finished(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(task.finished());
  EXPECT_EQ(connection_state_of(*engine, "s1"), ConnectionState::Disconnected);
}

TEST_F(Requests, ASessionThatEndsForGoodIsAnnouncedBySessionErrorAlone) {
  auto session = connect("s1");
  auto outcome = start("s1", request("FETCH_BANS", "n1"));
  ASSERT_TRUE(session.next_sent());
  clear_events();

  // The error ends the request, drops the handle and sets the state to Disconnected. The two
  // reports after it describe the same end and must add no further event.
  handle_session_event(session.sink, SessionEvent{SessionEvent::Error{"Session expired"}});
  handle_session_event(session.sink, SessionEvent{SessionEvent::Disconnected{}});
  session.report(ConnectionState::Disconnected);

  EXPECT_EQ(outcome.get(), std::unexpected(CoreError::disconnected("Session expired")));
  EXPECT_EQ(events(),
            (std::vector<EngineEvent>{{engine_event::SessionError{"s1", "Session expired"}}}));
  EXPECT_EQ(connection_state_of(*engine, "s1"), ConnectionState::Disconnected);
  std::shared_lock lock(engine->sessions.lock);
  EXPECT_EQ(engine->sessions.map.at("s1").handle, nullptr);
}

TEST_F(Requests, ReportsOfAReplacedSessionChangeNothing) {
  auto old_session = connect("s1");
  auto new_session = connect("s1", ConnectionState::Connecting);
  clear_events();

  // The old sink still works but belongs to a session that has been replaced, so neither its state
  // nor its error may touch the entry of the new one.
  old_session.report(ConnectionState::Connected);
  handle_session_event(old_session.sink, SessionEvent{SessionEvent::Error{"gone"}});
  auto waiting_new = start("s1", request("FETCH_BANS", "n"));  // fails: still Connecting

  EXPECT_EQ(connection_state_of(*engine, "s1"), ConnectionState::Connecting);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(waiting_new.get(), std::unexpected(CoreError::disconnected("Server is not connected")));

  // The state of the current session is broadcast only when it changes.
  new_session.report(ConnectionState::Connected);
  new_session.report(ConnectionState::Connected);
  new_session.report(ConnectionState::Reconnecting);
  EXPECT_EQ(events(),
            (std::vector<EngineEvent>{
                {engine_event::ConnectionStateChanged{"s1", ConnectionState::Connected}},
                {engine_event::ConnectionStateChanged{"s1", ConnectionState::Reconnecting}}}));
}

TEST_F(Requests, ARequestWithANewIdSendsOnlyTheOpAndTheNonce) {
  auto session = connect("s1");
  // The nonce is made inside the call, so the test learns it from the sent envelope and answers
  // with it.
  auto task = request_with_new_id(engine, "s1", "FETCH_BANS");
  auto outcome = std::async(std::launch::async, [this, task = std::move(task)]() mutable {
    return runtime.block_on(std::move(task));
  });
  auto sent = session.next_sent();
  ASSERT_TRUE(sent);
  ASSERT_TRUE(sent->nonce);
  // The form of a random UUID, version 4: the third group starts with 4 and the fourth with 8, 9,
  // a or b.
  EXPECT_TRUE(std::regex_match(
      *sent->nonce,
      std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(proto::write_envelope(*sent), R"({"op":"FETCH_BANS","nonce":")" + *sent->nonce + "\"}");
  session.deliver(reply("BANS", *sent->nonce, R"({"bans":[]})"));
  EXPECT_TRUE(outcome.get());
}

TEST_F(Requests, EnvelopesOfAnotherGenerationAreDroppedEvenWithAWaiter) {
  auto old_session = connect("s1");
  auto new_session = connect("s1");
  auto outcome = start("s1", request("FETCH_BANS", "n1"));
  ASSERT_TRUE(new_session.next_sent());
  // The nonce matches a waiter, yet the envelope comes through the sink of the replaced session
  // and is dropped; the count stays at 1. The same reply through the new session then completes
  // the request.
  old_session.deliver(reply("BANS", "n1"));
  EXPECT_EQ(waiting(new_session, *engine, "s1"), 1u);
  new_session.deliver(reply("BANS", "n1"));
  EXPECT_TRUE(outcome.get());
}

}  // namespace
}  // namespace korvel::core
