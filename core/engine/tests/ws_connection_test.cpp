/*
 * Runs run_ws_connection on a background thread while the test thread plays the server, sending
 * scripted frames and reading the client's answers. A run is judged by its ConnectionOutcome, the
 * events in the log, the captured warnings, and the resume data and back-off delay it leaves
 * behind. The last two are fixture members that the run changes in place, so a test can start a
 * second run that carries on from the first, and should read them only after outcome() has
 * returned. Most tests use a TLS server; a small raw-socket server covers plain connections and
 * peers that stop answering. Tables drive the cases that differ only in data.
 */
#include "core/engine/ws_connection.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <future>
#include <memory>

#include "core/engine/diagnostics.hpp"
#include "core/engine/runtime.hpp"
#include "core/engine/tests/ws_test_support.hpp"
#include "core/engine/ws_socket.hpp"
#include "proto/envelope.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using korvel::testing::TestServer;
using korvel::testing::WsConnection;
using korvel::testing::WsReceived;
using ws_testing::event_frame;
using ws_testing::EventLog;
using ws_testing::hello_frame;
using ws_testing::identify_text;
using ws_testing::resume_text;
using ws_testing::send_command;
using ws_testing::server_state_frame;
using ws_testing::test_ca;
using ws_testing::trust_file;

// The heartbeat is an envelope in a text frame, separate from the Ping and Pong control frames of
// WebSocket itself.
constexpr std::string_view kPing = R"({"op":"PING"})";

// One connection run against the test server, with a recording reporter. Everything the run
// borrows is declared before the run time, so that it outlives the run's task.
class WsConnectionTest : public ::testing::Test {
 protected:
  // The initial delay of 1000 ms differs from the 8000 ms that `delay` starts with, so a test can
  // tell whether a run has reset the back-off.
  WsConnectionTest() {
    settings.url = server.ws_url();
    settings.token = "tok-1";
    settings.reconnect_initial_delay = 1000ms;
    settings.hello_timeout = 5s;
    settings.ca_bundle = trust_file().path();
  }

  // The sender may already be gone, and the future is no longer valid once outcome() has taken its
  // result, so both are checked. Waiting here keeps the members alive until the run has stopped
  // using them.
  ~WsConnectionTest() override {
    // A run that a failed assertion left going ends here.
    if (commands) commands->send(SessionCommand{SessionCommand::Shutdown{}});
    if (run.valid()) run.wait();
  }

  // May be called again once outcome() has returned the previous result. Assigning over the future
  // of a run that is still going would block, because a future from std::async waits for its
  // thread when it is released. Commands left in the channel stay there for the next run.
  void start() {
    auto task = run_ws_connection(settings, receiver, resume, delay, sink, report);
    run = std::async(std::launch::async, [this, task = std::move(task)]() mutable {
      return runtime.block_on(std::move(task));
    });
  }

  // Gives nullopt on a timeout, which equals no outcome, so a run that hangs fails the comparison
  // instead of blocking the test. get() uses up the future, so a result can be fetched only once
  // per start().
  std::optional<ConnectionOutcome> outcome(std::chrono::milliseconds timeout = 10s) {
    if (run.wait_for(timeout) != std::future_status::ready) return std::nullopt;
    return run.get();
  }

  void send(SessionCommand command) { commands->send(std::move(command)); }

  std::shared_ptr<WsConnection> accept() {
    auto ws = server.accept_ws(5s);
    EXPECT_NE(ws, nullptr) << "the client did not connect";
    return ws;
  }

  // The next text frame from the client; empty when none came.
  static std::string next_text(WsConnection& ws) {
    const WsReceived frame = ws.receive_text(5s);
    EXPECT_TRUE(frame.is_text()) << frame.describe();
    return frame.text;
  }

  // Accepts the connection, says HELLO and checks the answer.
  std::shared_ptr<WsConnection> accept_and_hello(const std::string& expected_answer,
                                                 std::string_view epoch = "e1") {
    // ASSERT macros return without a value and cannot be used in a function that has a result, so
    // a failed accept goes back as null and the calling test asserts on it.
    auto ws = accept();
    if (!ws) return ws;
    EXPECT_TRUE(ws->send_text(hello_frame(epoch)));
    EXPECT_EQ(next_text(*ws), expected_answer);
    return ws;
  }

  TestServer server{test_ca().issue_localhost()};
  SessionSettings settings;
  // Optional so that a test can destroy the sender and thereby close the channel.
  std::optional<UnboundedSender<SessionCommand>> commands;
  // The lambda runs while the members are being initialized and fills `commands` as a side effect,
  // so `commands` must be declared first; otherwise its own initialization would come later and
  // wipe the sender.
  UnboundedReceiver<SessionCommand> receiver = [this] {
    auto [in, out] = unbounded_channel<SessionCommand>();
    commands.emplace(std::move(in));
    return std::move(out);
  }();
  ResumeState resume;
  std::chrono::milliseconds delay = 8000ms;
  SessionEventSink sink{"s1", {}, 1};
  EventLog log;
  SessionReporter report = log.reporter();
  ScopedDiagnosticCapture diagnostics;
  Runtime runtime;
  // Declared last and so destroyed first: releasing the future waits for the thread that is still
  // inside runtime.block_on.
  std::future<ConnectionOutcome> run;
};

TEST_F(WsConnectionTest, IdentifiesAndWritesQueuedEnvelopesOnlyOnceTheSessionStands) {
  // Reaches the run while it connects: it waits, and the attempt goes on.
  send(send_command("FETCH_PINNED", "n-connect"));
  start();
  auto ws = accept();
  ASSERT_NE(ws, nullptr);
  const auto& upgrade = ws->upgrade_request();
  EXPECT_EQ(upgrade.target, "/ws");
  EXPECT_EQ(upgrade.tls_server_name, "localhost");
  EXPECT_EQ(upgrade.header("User-Agent"), std::nullopt);
  EXPECT_EQ(upgrade.header("Host"), fmt::format("localhost:{}", server.port()));

  // The second of three envelopes, each queued at a different stage: while connecting, before
  // HELLO, and after IDENTIFY but before the server state.
  send(send_command("FETCH_PINNED", "n-before-hello"));
  ASSERT_TRUE(ws->send_text(hello_frame("e1")));
  // IDENTIFY has to be the first text on the wire although two envelopes are already queued.
  EXPECT_EQ(next_text(*ws), identify_text());
  send(send_command("FETCH_PINNED", "n-identifying"));
  ASSERT_TRUE(ws->send_text(event_frame("PRESENCE_UPDATE", 3)));  // before the state: at once
  ASSERT_TRUE(log.wait_for(1));
  ASSERT_TRUE(ws->send_text(server_state_frame()));

  // The three come out in the order they were queued, whichever stage they were queued in.
  EXPECT_EQ(next_text(*ws), R"({"op":"FETCH_PINNED","nonce":"n-connect"})");
  EXPECT_EQ(next_text(*ws), R"({"op":"FETCH_PINNED","nonce":"n-before-hello"})");
  EXPECT_EQ(next_text(*ws), R"({"op":"FETCH_PINNED","nonce":"n-identifying"})");
  send(send_command("FETCH_PINNED", "n-live"));
  EXPECT_EQ(next_text(*ws), R"({"op":"FETCH_PINNED","nonce":"n-live"})");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"envelope:PRESENCE_UPDATE#3",
                                                   "envelope:SERVER_STATE", "state:Connected"}));

  send(SessionCommand{SessionCommand::Shutdown{}});
  EXPECT_EQ(outcome(), ConnectionOutcome::Stop);
  const WsReceived closed = ws->wait_closed(5s);
  // A close frame with code 0 means that the client sent a proper Close without a status code, as
  // opposed to merely ending the TCP connection.
  EXPECT_TRUE(closed.is_closed() && closed.close_frame && closed.close_code == 0)
      << closed.describe();
  EXPECT_EQ(delay, 1000ms);  // an established session resets the back-off
  // The epoch comes from HELLO and the 3 from the presence event, which counts even though it came
  // before the server state.
  EXPECT_EQ(resume, (ResumeState{"e1", 3}));
  EXPECT_TRUE(diagnostics.messages(kWsDiagnosticTarget).empty());
}

// Resume data in a table: nullptr for no epoch.
struct Resume {
  const char* epoch;
  std::uint64_t last_seq;

  // Turns a null epoch into nullopt. A row written as {} gives a null epoch and seq 0, the same as
  // ResumeState{}.
  ResumeState state() const {
    return ResumeState{epoch ? std::optional<std::string>(epoch) : std::nullopt, last_seq};
  }
};

struct ResumeChoiceCase {
  Resume before;
  const char* hello_epoch;
  bool resumes;  // else identifies
  Resume after;
};

// A resume needs a stored epoch equal to the one in HELLO and a last seq above zero. With {"e1",
// 9}, HELLO "e1" resumes and keeps 9, while HELLO "e2" identifies and leaves {"e2", 0}. A seq
// without an epoch, as in {nullptr, 9}, is of no use and is reset to 0.
const ResumeChoiceCase kResumeChoices[] = {
    {{nullptr, 0}, "e1", false, {"e1", 0}},
    {{"e1", 9}, "e1", true, {"e1", 9}},
    {{"e1", 9}, "e2", false, {"e2", 0}},
    {{"e1", 0}, "e1", false, {"e1", 0}},
    {{nullptr, 9}, "e1", false, {"e1", 0}},
    {{"E1", 9}, "e1", false, {"e1", 0}},  // the epoch is compared byte for byte
};

class ResumeChoice : public WsConnectionTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ResumeChoice, ResumesOnlyTheServerSessionItLastIdentifiedInto) {
  const auto& c = kResumeChoices[GetParam()];
  resume = c.before.state();
  start();
  const std::string answer = c.resumes ? resume_text(c.before.last_seq) : identify_text();
  auto ws = accept_and_hello(answer, c.hello_epoch);
  ASSERT_NE(ws, nullptr);
  // Shutdown comes before any RESUMED, and the resume data survives it, unlike a connection that
  // the server drops at the same point.
  send(SessionCommand{SessionCommand::Shutdown{}});
  EXPECT_EQ(outcome(), ConnectionOutcome::Stop);
  EXPECT_EQ(resume, c.after.state());
}

// The parameter is an index into the table and the end of the range is exclusive, so a row added
// to the table is run without any change here.
INSTANTIATE_TEST_SUITE_P(Choices, ResumeChoice,
                         ::testing::Range<std::size_t>(0, std::size(kResumeChoices)));

TEST_F(WsConnectionTest, ADroppedSessionResumesAndReplaysHeldEnvelopesInSeqOrder) {
  start();
  auto first = accept_and_hello(identify_text());
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->send_text(server_state_frame()));
  ASSERT_TRUE(first->send_text(event_frame("MESSAGE_CREATE", 5)));
  ASSERT_TRUE(first->send_text(event_frame("MESSAGE_CREATE", 9)));
  // Four lines: the server state, the Connected state that follows it, and the two messages.
  ASSERT_TRUE(log.wait_for(4));
  first->drop();
  EXPECT_EQ(outcome(), ConnectionOutcome::RetryAfterBackoff);
  EXPECT_EQ(resume, (ResumeState{"e1", 9}));

  log.clear();
  // Set away from the initial 1000 ms so that the check further down shows that RESUMED resets the
  // back-off, just as a server state does.
  delay = 4000ms;
  start();
  auto second = accept_and_hello(resume_text(9));
  ASSERT_NE(second, nullptr);
  send(send_command("FETCH_PINNED", "n-1"));  // waits for RESUMED
  // Sent out of order on purpose: the client holds them until RESUMED and then hands them over as
  // 10, 11, 12.
  for (const std::uint64_t seq : {12, 10, 11}) {
    ASSERT_TRUE(second->send_text(event_frame("MESSAGE_CREATE", seq)));
  }
  ASSERT_TRUE(second->send_text(event_frame("TYPING_START", std::nullopt)));
  // Only the envelope without a seq may show up here. It was sent after the three sequenced ones,
  // so they have already arrived and are being held.
  ASSERT_TRUE(log.wait_for(1));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"envelope:TYPING_START"});  // no seq: at once
  ASSERT_TRUE(second->send_text(event_frame("RESUMED", std::nullopt)));
  // Reading this frame is also the wait for the log check that follows, so the replay and the
  // Connected state must be reported before queued envelopes are written.
  EXPECT_EQ(next_text(*second), R"({"op":"FETCH_PINNED","nonce":"n-1"})");
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"envelope:TYPING_START", "envelope:MESSAGE_CREATE#10",
                                      "envelope:MESSAGE_CREATE#11", "envelope:MESSAGE_CREATE#12",
                                      "envelope:RESUMED", "state:Connected"}));
  EXPECT_EQ(delay, 1000ms);

  // Once resumed, sequenced envelopes are handed over as they come.
  ASSERT_TRUE(second->send_text(event_frame("MESSAGE_CREATE", 13)));
  ASSERT_TRUE(log.wait_for(7));
  second->drop();
  EXPECT_EQ(outcome(), ConnectionOutcome::RetryAfterBackoff);
  EXPECT_EQ(resume, (ResumeState{"e1", 13}));
}

// A seq comes twice when a server retransmits, or when its resume replay overlaps what the
// client already saw; either way it is handed over once. A fresh IDENTIFY starts over.
TEST_F(WsConnectionTest, ASeqAlreadyHandedOverIsDroppedLiveAndInTheReplay) {
  start();
  auto first = accept_and_hello(identify_text());
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->send_text(server_state_frame()));
  using Seq = std::optional<std::uint64_t>;
  // Live rule: a seq passes only if it is higher than the last one handed over. Here 0 passes and
  // its repeat is dropped, 5 passes and its repeat is dropped, 4 is below 5 and is dropped, the
  // one without a seq passes, then 6 and 7 pass. The first 0 passing shows that "nothing seen yet"
  // is not the same as having seen 0.
  for (const Seq seq : {Seq(0), Seq(0), Seq(5), Seq(5), Seq(4), Seq(), Seq(6), Seq(7)}) {
    ASSERT_TRUE(first->send_text(event_frame("MESSAGE_CREATE", seq)));
  }
  // Dropped envelopes leave no line to count, so the test waits for the last one that must arrive;
  // everything sent before it has been dealt with by then.
  ASSERT_TRUE(log.wait_for_line("envelope:MESSAGE_CREATE#7"));
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"envelope:SERVER_STATE", "state:Connected",
                                      "envelope:MESSAGE_CREATE#0", "envelope:MESSAGE_CREATE#5",
                                      "envelope:MESSAGE_CREATE", "envelope:MESSAGE_CREATE#6",
                                      "envelope:MESSAGE_CREATE#7"}));
  first->drop();
  EXPECT_EQ(outcome(), ConnectionOutcome::RetryAfterBackoff);
  EXPECT_EQ(resume, (ResumeState{"e1", 7}));

  log.clear();
  start();
  auto second = accept_and_hello(resume_text(7));
  ASSERT_NE(second, nullptr);
  // The session resumed after 7, so 7 and 6 are old, and the second 9 repeats one that is already
  // held. That leaves 8 and 9, handed over in order at RESUMED.
  for (const std::uint64_t seq : {7, 9, 6, 8, 9}) {
    ASSERT_TRUE(second->send_text(event_frame("MESSAGE_CREATE", seq)));
  }
  ASSERT_TRUE(second->send_text(event_frame("RESUMED", std::nullopt)));
  // Replayed seqs count for the live check too: 9 was handed over in the replay, so it is dropped
  // here and only 10 passes.
  ASSERT_TRUE(second->send_text(event_frame("MESSAGE_CREATE", 9)));
  ASSERT_TRUE(second->send_text(event_frame("MESSAGE_CREATE", 10)));
  ASSERT_TRUE(log.wait_for_line("envelope:MESSAGE_CREATE#10"));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "envelope:MESSAGE_CREATE#8", "envelope:MESSAGE_CREATE#9",
                             "envelope:RESUMED", "state:Connected", "envelope:MESSAGE_CREATE#10"}));
  second->drop();
  EXPECT_EQ(outcome(), ConnectionOutcome::RetryAfterBackoff);
  EXPECT_EQ(resume, (ResumeState{"e1", 10}));

  // Another server session: IDENTIFY, and its seqs count from nothing again.
  log.clear();
  start();
  auto third = accept_and_hello(identify_text(), "e2");
  ASSERT_NE(third, nullptr);
  // Seq 1 is far below the 10 of the previous session, yet it passes because IDENTIFY cleared the
  // count.
  ASSERT_TRUE(third->send_text(event_frame("MESSAGE_CREATE", 1)));
  ASSERT_TRUE(log.wait_for_line("envelope:MESSAGE_CREATE#1"));
  send(SessionCommand{SessionCommand::Shutdown{}});
  EXPECT_EQ(outcome(), ConnectionOutcome::Stop);
  EXPECT_EQ(resume, (ResumeState{"e2", 1}));
}

// A server that answers RESUME with its whole state has not resumed: what was held back for
// the replay is superseded, and later envelopes must not wait for a RESUMED that never comes.
TEST_F(WsConnectionTest, ServerStateInAnswerToResumeEndsTheResume) {
  resume = ResumeState{"e1", 9};
  start();
  auto ws = accept_and_hello(resume_text(9));
  ASSERT_NE(ws, nullptr);
  // Held back for the resume and then discarded when the server state arrives, so it is missing
  // from the expected lines, while 11 is handed over at once.
  ASSERT_TRUE(ws->send_text(event_frame("MESSAGE_CREATE", 10)));
  ASSERT_TRUE(ws->send_text(server_state_frame()));
  ASSERT_TRUE(ws->send_text(event_frame("MESSAGE_CREATE", 11)));
  ASSERT_TRUE(log.wait_for(3));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"envelope:SERVER_STATE", "state:Connected",
                                                   "envelope:MESSAGE_CREATE#11"}));

  // No resume is pending any more, so a drop keeps the resume data.
  ws->drop();
  EXPECT_EQ(outcome(), ConnectionOutcome::RetryAfterBackoff);
  EXPECT_EQ(resume, (ResumeState{"e1", 11}));
}

// The ways a run can end. Those named WhileResuming happen after RESUME was sent and before
// RESUMED came; the distinction matters because it decides what is left of the resume data.
enum class Ending {
  ServerClose,
  Drop,
  DropWhileResuming,
  CloseWhileResuming,
  InvalidUtf8WhileResuming,
  HelloTimeout,
  PongTimeoutWhileResuming,
  Reconnect,
  InvalidSessionResumable,
  InvalidSessionFinal,
  InvalidSessionUnreadable,
  UnreadableHello,
  Shutdown,
  ChannelClosed,
};

struct EndingCase {
  Ending ending;
  ConnectionOutcome outcome;
  std::optional<bool> close_frame;  // none: not looked at (the server ended it)
  Resume after;  // from {"e1", 9} before the run; HELLO "e1" resumes, "e2" identifies
  std::vector<std::string> events;
  std::vector<std::string> warnings;
};

// When the server drops, closes or breaks the connection during a pending resume, the resume data
// is cleared and the next connection identifies. A heartbeat timeout at the same point keeps
// {"e1", 9}. Endings before a readable HELLO leave the old data untouched, endings after IDENTIFY
// leave {"e2", 0}, and INVALID_SESSION clears it whether or not it is resumable. Both timeouts end
// the connection without a Close frame and are the only endings that log a warning.
const EndingCase kEndings[] = {
    {Ending::ServerClose, ConnectionOutcome::RetryAfterBackoff, std::nullopt, {"e2", 0}, {}, {}},
    {Ending::Drop, ConnectionOutcome::RetryAfterBackoff, std::nullopt, {"e2", 0}, {}, {}},
    {Ending::DropWhileResuming,
     ConnectionOutcome::RetryAfterBackoff,
     std::nullopt,
     {nullptr, 0},
     {},
     {}},
    {Ending::CloseWhileResuming,
     ConnectionOutcome::RetryAfterBackoff,
     std::nullopt,
     {nullptr, 0},
     {},
     {}},
    {Ending::InvalidUtf8WhileResuming,
     ConnectionOutcome::RetryAfterBackoff,
     std::nullopt,
     {},
     {},
     {}},
    {Ending::HelloTimeout,
     ConnectionOutcome::RetryAfterBackoff,
     false,
     {"e1", 9},
     {},
     {"WebSocket HELLO timeout; reconnecting"}},
    {Ending::PongTimeoutWhileResuming,
     ConnectionOutcome::RetryAfterBackoff,
     false,
     {"e1", 9},
     {},
     {"WebSocket PONG timeout; reconnecting"}},
    {Ending::Reconnect, ConnectionOutcome::ReconnectNow, true, {"e2", 0}, {}, {}},
    {Ending::InvalidSessionResumable, ConnectionOutcome::ReconnectNow, true, {nullptr, 0}, {}, {}},
    {Ending::InvalidSessionFinal,
     ConnectionOutcome::Stop,
     true,
     {nullptr, 0},
     {"error:Token revoked"},
     {}},
    {Ending::InvalidSessionUnreadable,
     ConnectionOutcome::Stop,
     true,
     {nullptr, 0},
     {"error:Invalid session"},
     {}},
    {Ending::UnreadableHello, ConnectionOutcome::RetryAfterBackoff, false, {"e1", 9}, {}, {}},
    {Ending::Shutdown, ConnectionOutcome::Stop, true, {"e2", 0}, {}, {}},
    {Ending::ChannelClosed, ConnectionOutcome::Stop, true, {"e2", 0}, {}, {}},
};

class Endings : public WsConnectionTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(Endings, EachEndGivesItsOutcomeCloseFrameAndResumeData) {
  const auto& c = kEndings[GetParam()];
  resume = ResumeState{"e1", 9};
  // Short only for the case that waits for the timeout; the other cases get enough time for a slow
  // HELLO not to end them early.
  settings.hello_timeout = c.ending == Ending::HelloTimeout ? 100ms : 5s;
  start();
  auto ws = accept();
  ASSERT_NE(ws, nullptr);

  // Decides the epoch sent in HELLO: "e1" matches the stored data and leads to RESUME, "e2" leads
  // to IDENTIFY.
  const bool resuming =
      c.ending == Ending::DropWhileResuming || c.ending == Ending::CloseWhileResuming ||
      c.ending == Ending::InvalidUtf8WhileResuming || c.ending == Ending::PongTimeoutWhileResuming;
  if (c.ending == Ending::UnreadableHello) {
    // The interval is a string where a number is expected, so HELLO cannot be read and the run
    // ends without sending an answer.
    ASSERT_TRUE(ws->send_text(R"({"op":"HELLO","d":{"heartbeatInterval":"soon"}})"));
  } else if (c.ending != Ending::HelloTimeout) {
    // Has to be switched off before HELLO goes out, because the heartbeat starts with HELLO. The
    // interval of 50 ms makes the timeout come quickly, while 30000 ms keeps PINGs out of the
    // frames the other cases read.
    if (c.ending == Ending::PongTimeoutWhileResuming) ws->set_auto_pong(false);
    const std::uint64_t interval = c.ending == Ending::PongTimeoutWhileResuming ? 50 : 30000;
    ASSERT_TRUE(ws->send_text(hello_frame(resuming ? "e1" : "e2", interval)));
    EXPECT_EQ(next_text(*ws), resuming ? resume_text(9) : identify_text());
  }

  switch (c.ending) {
    case Ending::ServerClose:
    case Ending::CloseWhileResuming:
      ws->send_close(1000, "bye");
      break;
    case Ending::Drop:
    case Ending::DropWhileResuming:
      ws->drop();
      break;
    case Ending::InvalidUtf8WhileResuming:
      // The byte 0xff never occurs in UTF-8, so this text frame is invalid at the WebSocket level
      // and ends the connection, whereas text that is merely not an envelope is skipped.
      ASSERT_TRUE(ws->send_text("{\"op\":\"\xff\"}"));
      break;
    case Ending::PongTimeoutWhileResuming:
      EXPECT_EQ(next_text(*ws), kPing);
      // A Pong control frame does not count as the PONG envelope, so the heartbeat deadline still
      // runs out.
      ASSERT_TRUE(ws->send_pong("not a PONG envelope"));
      break;
    case Ending::Reconnect:
      ASSERT_TRUE(ws->send_text(event_frame("RECONNECT", std::nullopt)));
      break;
    case Ending::InvalidSessionResumable:
      ASSERT_TRUE(ws->send_text(R"({"op":"INVALID_SESSION","d":{"reason":"x","resumable":true}})"));
      break;
    case Ending::InvalidSessionFinal:
      ASSERT_TRUE(ws->send_text(
          R"({"op":"INVALID_SESSION","d":{"reason":"Token revoked","resumable":false}})"));
      break;
    case Ending::InvalidSessionUnreadable:
      // Without a payload there is neither a reason nor a resumable flag. The run treats that as
      // final and reports a fixed text in place of the server's reason.
      ASSERT_TRUE(ws->send_text(R"({"op":"INVALID_SESSION"})"));
      break;
    case Ending::Shutdown:
      send(SessionCommand{SessionCommand::Shutdown{}});
      break;
    case Ending::ChannelClosed:
      // Destroying the sender closes the command channel, and the run ends just as it does on
      // Shutdown.
      commands.reset();
      break;
    case Ending::HelloTimeout:
    case Ending::UnreadableHello:
      break;
  }

  EXPECT_EQ(outcome(), c.outcome);
  // Looked at only where the client ended the connection: true expects a Close frame, false
  // expects the connection to end without one.
  if (c.close_frame) {
    const WsReceived closed = ws->wait_closed(5s);
    ASSERT_TRUE(closed.is_closed()) << closed.describe();
    EXPECT_EQ(closed.close_frame, *c.close_frame) << closed.describe();
  }
  EXPECT_EQ(resume, c.after.state());
  EXPECT_EQ(log.lines(), c.events);
  EXPECT_EQ(diagnostics.messages(kWsDiagnosticTarget), c.warnings);
  if (c.ending == Ending::HelloTimeout) {
    EXPECT_TRUE(ws->received_texts().empty());  // not even a PING
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, Endings, ::testing::Range<std::size_t>(0, std::size(kEndings)));

TEST_F(WsConnectionTest, HeartbeatPingsFromHelloOnAndEachPongClearsTheDeadline) {
  start();
  auto ws = accept();
  ASSERT_NE(ws, nullptr);
  // No PING before HELLO.
  EXPECT_TRUE(ws->receive_text(200ms).timed_out());
  EXPECT_TRUE(ws->received_texts().empty());

  // heartbeatInterval 0 is clamped to 50 ms; the server's automatic PONGs keep it alive
  // over many intervals.
  ASSERT_TRUE(ws->send_text(hello_frame("e1", 0)));
  EXPECT_EQ(next_text(*ws), identify_text());
  ASSERT_TRUE(ws->send_text(server_state_frame()));
  // One limit of five seconds shared by both polling loops below.
  const auto until = std::chrono::steady_clock::now() + 5s;
  // Six answered PINGs at 50 ms apart take about 300 ms, several times the PONG deadline, so a
  // PONG that failed to clear it would have ended the run by now.
  while (ws->auto_pongs_sent() < 6 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GE(ws->auto_pongs_sent(), 6u);
  EXPECT_TRUE(ws->is_open());
  EXPECT_TRUE(diagnostics.messages(kWsDiagnosticTarget).empty());

  // A WebSocket Ping is answered with a Pong of the same payload.
  ASSERT_TRUE(ws->send_ping("p-1"));
  while (ws->received_pongs().empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(ws->received_pongs(), std::vector<std::string>{"p-1"});

  // Withheld PONGs end the connection one interval after the oldest unanswered PING.
  ws->set_auto_pong(false);
  EXPECT_EQ(outcome(), ConnectionOutcome::RetryAfterBackoff);
  EXPECT_EQ(diagnostics.messages(kWsDiagnosticTarget),
            std::vector<std::string>{"WebSocket PONG timeout; reconnecting"});
  // IDENTIFY comes first and nothing but PING envelopes follows, so the answer to the WebSocket
  // Ping did not go out as text.
  const auto texts = ws->received_texts();
  EXPECT_EQ(texts.front(), identify_text());
  EXPECT_TRUE(
      std::all_of(texts.begin() + 1, texts.end(), [](const auto& t) { return t == kPing; }));
}

// Values are in milliseconds: 49 is raised to 50 and 10000000 is lowered to 3600000. UINT64_MAX
// must give the upper bound, so the comparison has to come before any conversion to a signed
// duration, where it would turn negative and end up at the lower bound.
TEST(HeartbeatClamp, KeepsHelloIntervalsWithinFiftyMillisecondsAndOneHour) {
  EXPECT_EQ(clamp_heartbeat(0), 50ms);
  EXPECT_EQ(clamp_heartbeat(49), 50ms);
  EXPECT_EQ(clamp_heartbeat(50), 50ms);
  EXPECT_EQ(clamp_heartbeat(30000), 30000ms);
  EXPECT_EQ(clamp_heartbeat(3600000), 3600000ms);
  EXPECT_EQ(clamp_heartbeat(10000000), 3600000ms);
  EXPECT_EQ(clamp_heartbeat(UINT64_MAX), 3600000ms);
}

TEST_F(WsConnectionTest, MalformedTextIsLoggedAndSkippedAndBinaryIsIgnored) {
  start();
  auto ws = accept_and_hello(identify_text());
  ASSERT_NE(ws, nullptr);
  // Of the three frames that are not handed over, the two text frames each log a warning and the
  // binary one logs nothing. Frames are dealt with in order, so once envelope 6 is in the log,
  // both warnings have been captured.
  ASSERT_TRUE(ws->send_text("not json"));
  ASSERT_TRUE(ws->send_binary(R"({"op":"MESSAGE_CREATE","seq":4})"));
  ASSERT_TRUE(ws->send_text(R"({"seq":5})"));  // JSON, but not an envelope
  ASSERT_TRUE(ws->send_text(event_frame("MESSAGE_CREATE", 6)));
  ASSERT_TRUE(log.wait_for(1));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"envelope:MESSAGE_CREATE#6"});
  const auto warnings = diagnostics.messages(kWsDiagnosticTarget);
  ASSERT_EQ(warnings.size(), 2u);
  // Built from the parser's own error, so the test follows changes in its wording; only the "JSON
  // error: " prefix is pinned further down.
  EXPECT_EQ(warnings[0],
            "Ignoring malformed WS frame: " + proto::read_envelope("not json").error().display());
  EXPECT_EQ(warnings[1], "Ignoring malformed WS frame: " +
                             proto::read_envelope(R"({"seq":5})").error().display());
  EXPECT_TRUE(warnings[0].starts_with("Ignoring malformed WS frame: JSON error: "));
  EXPECT_TRUE(ws->is_open());
  send(SessionCommand{SessionCommand::Shutdown{}});
  EXPECT_EQ(outcome(), ConnectionOutcome::Stop);
  EXPECT_EQ(resume, (ResumeState{"e1", 6}));
}

TEST_F(WsConnectionTest, QueuesAtMostTheLimitBeforeTheSessionStands) {
  // Queues five envelopes more than the limit before the run starts. The earliest ones are kept,
  // from n-0 up to the limit, and the last five are dropped.
  for (std::size_t i = 0; i < kMaxOutgoingEnvelopes + 5; ++i) {
    send(send_command("FETCH_PINNED", fmt::format("n-{}", i)));
  }
  start();
  auto ws = accept_and_hello(identify_text());
  ASSERT_NE(ws, nullptr);
  ASSERT_TRUE(ws->send_text(server_state_frame()));
  for (std::size_t i = 0; i < kMaxOutgoingEnvelopes; ++i) {
    // ASSERT stops at the first mismatch; otherwise each missing frame would cost another wait of
    // five seconds.
    ASSERT_EQ(next_text(*ws), fmt::format(R"({{"op":"FETCH_PINNED","nonce":"n-{}"}})", i));
  }
  // Arriving straight after the last kept envelope, it shows that the surplus ones were dropped
  // and not just delayed.
  send(send_command("FETCH_PINNED", "n-live"));
  EXPECT_EQ(next_text(*ws), R"({"op":"FETCH_PINNED","nonce":"n-live"})");
}

TEST_F(WsConnectionTest, AReplayLargerThanTheHeldLimitStartsAFreshSession) {
  resume = ResumeState{"e1", 9};
  start();
  auto ws = accept_and_hello(resume_text(9));
  ASSERT_NE(ws, nullptr);
  // The <= sends one envelope more than may be held. Their seqs start at 10, above the 9 resumed
  // from, so none is dropped as a repeat and each one counts towards the limit.
  for (std::size_t i = 0; i <= kMaxHeldEnvelopes; ++i) {
    ASSERT_TRUE(ws->send_text(event_frame("MESSAGE_CREATE", 10 + i)));
  }
  EXPECT_EQ(outcome(), ConnectionOutcome::RetryAfterBackoff);
  const WsReceived closed = ws->wait_closed(5s);
  EXPECT_TRUE(closed.is_closed() && closed.close_frame) << closed.describe();
  // Had {"e1", 9} been kept, the next connection would ask for the same replay and run over the
  // limit again.
  EXPECT_EQ(resume, ResumeState{});  // the next connection identifies
  EXPECT_TRUE(log.lines().empty());
}

enum class Refusal { Upgrade, UntrustedCa, WrongHost, ClosedPort, SilentServer, BadUrl };

struct ConnectFailureCase {
  Refusal refusal;
};

const ConnectFailureCase kConnectFailures[] = {
    {Refusal::Upgrade},    {Refusal::UntrustedCa},  {Refusal::WrongHost},
    {Refusal::ClosedPort}, {Refusal::SilentServer}, {Refusal::BadUrl},
};

class ConnectFailure : public WsConnectionTest,
                       public ::testing::WithParamInterface<std::size_t> {};

// A failed attempt leaves no event and no warning. The resume data and the delay of 8000 ms stay
// as they were, since only an established session resets the back-off.
TEST_P(ConnectFailure, EndsTheRunSilentlyForTheBackoff) {
  const auto& c = kConnectFailures[GetParam()];
  const korvel::testing::TestCa other_ca("Other CA");
  const korvel::testing::TempFile other_trust(other_ca.certificate_pem());
  std::optional<TestServer> other_host;
  ws_testing::SilentListener silent;
  // Bounds the SilentServer case, which would otherwise have nothing to end its attempt.
  settings.connect_timeout = 300ms;
  switch (c.refusal) {
    case Refusal::Upgrade:
      server.set_upgrade_handler([](const korvel::testing::RecordedRequest&) {
        return std::optional(korvel::testing::CannedResponse::text(403, "no"));
      });
      break;
    case Refusal::UntrustedCa:
      settings.ca_bundle = other_trust.path();
      break;
    case Refusal::WrongHost:
      // The issuing CA is the one in the client's bundle, so only the host name in the certificate
      // can make the check fail.
      other_host.emplace(test_ca().issue({"other.example"}, {}));
      settings.url = other_host->ws_url();
      break;
    case Refusal::ClosedPort: {
      std::uint16_t port = 0;
      {
        // Takes a port the system has just handed out and releases it at the end of the scope,
        // which leaves a port where nothing is listening.
        const ws_testing::SilentListener gone;
        port = gone.port();
      }
      settings.url = fmt::format("wss://localhost:{}/ws", port);
      break;
    }
    case Refusal::SilentServer:
      // The system completes the TCP connection for a listening socket even if nobody accepts it,
      // so the client gets as far as the TLS handshake and waits there until connect_timeout.
      settings.url = fmt::format("wss://localhost:{}/ws", silent.port());
      break;
    case Refusal::BadUrl:
      // The scheme is refused by the URL parser, yet the outcome is the same retry as for a
      // network failure.
      settings.url = "https://localhost/ws";
      break;
  }
  resume = ResumeState{"e1", 9};
  start();
  EXPECT_EQ(outcome(), ConnectionOutcome::RetryAfterBackoff);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(diagnostics.messages(kWsDiagnosticTarget).empty());
  EXPECT_EQ(resume, (ResumeState{"e1", 9}));
  EXPECT_EQ(delay, 8000ms);
  EXPECT_EQ(server.ws_connections_accepted(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Failures, ConnectFailure,
                         ::testing::Range<std::size_t>(0, std::size(kConnectFailures)));

TEST_F(WsConnectionTest, ShutdownWhileConnectingStopsWithoutWaitingForTheAttempt) {
  ws_testing::SilentListener silent;
  settings.url = fmt::format("wss://localhost:{}/ws", silent.port());
  // Far longer than the five seconds allowed for the outcome, so the test can pass only if
  // Shutdown abandons the attempt.
  settings.connect_timeout = 60s;
  send(send_command("FETCH_PINNED", "n-1"));  // queued; the attempt goes on
  start();
  // Still running after 200 ms: the queued envelope alone does not end the attempt.
  EXPECT_EQ(run.wait_for(200ms), std::future_status::timeout);
  send(SessionCommand{SessionCommand::Shutdown{}});
  EXPECT_EQ(outcome(5s), ConnectionOutcome::Stop);
  EXPECT_TRUE(log.lines().empty());
}

// --- plain "ws" -----------------------------------------------------------------------------

// A WebSocket server without TLS on a raw socket: just enough of the protocol to upgrade one
// connection, send short unmasked text frames and read the client's short masked ones.
class PlainWsServer {
 public:
  std::uint16_t port() const { return listener_.port(); }

  // Accepts one connection and answers its upgrade; gives the request's text.
  std::string accept_upgrade() {
    // Polling first bounds the wait to five seconds, because accept() itself would block for ever
    // if the client never came. All failures here give an empty string.
    pollfd waiting{listener_.fd(), POLLIN, 0};
    if (::poll(&waiting, 1, 5000) != 1) return {};
    fd_ = ::accept(listener_.fd(), nullptr, nullptr);
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
      std::array<unsigned char, 1024> chunk{};
      if (!read_some(chunk.data(), chunk.size(), request)) return {};
    }
    const std::string marker = "Sec-WebSocket-Key: ";
    const auto at = request.find(marker);
    if (at == std::string::npos) return {};
    const auto key_at = at + marker.size();
    const std::string key = request.substr(key_at, request.find("\r\n", key_at) - key_at);
    write_all(
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
        "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
        accept_key(key) + "\r\n\r\n");
    return request;
  }

  void send_text(std::string_view text) {
    std::string frame;
    // 0x81 is the final-fragment bit together with opcode 1, text.
    frame.push_back(static_cast<char>(0x81));
    // The length goes into a single byte with the mask bit clear, so the text may have at most 125
    // bytes; larger values there announce an extended length.
    frame.push_back(static_cast<char>(text.size()));
    frame.append(text);
    write_all(frame);
  }

  // The payload of the client's next frame; its opcode in `last_opcode`.
  std::string read_frame() {
    std::string bytes;
    std::array<unsigned char, 256> chunk{};
    // A client frame has two header bytes, a four-byte mask key and then the payload. The low
    // seven bits of the second byte give the length, so a payload of 5 bytes needs 11 bytes in
    // all. Only lengths up to 125 are understood, and `bytes` lasts for one call, so the client
    // should have just one frame under way at a time.
    while (bytes.size() < 2 ||
           bytes.size() < std::size_t{6} + (static_cast<unsigned char>(bytes[1]) & 0x7fu)) {
      if (!read_some(chunk.data(), chunk.size(), bytes)) return {};
    }
    last_opcode = static_cast<unsigned char>(bytes[0]) & 0x0f;
    const std::size_t length = static_cast<unsigned char>(bytes[1]) & 0x7f;
    std::string payload = bytes.substr(6, length);
    // Undoes the client's masking: payload byte i was XORed with key byte i % 4, and the key
    // starts at offset 2.
    for (std::size_t i = 0; i < length; ++i)
      payload[i] = static_cast<char>(payload[i] ^ bytes[2 + i % 4]);
    return payload;
  }

  // Resetting the descriptor to -1 lets the destructor call this again after a test has already
  // closed the connection.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  unsigned last_opcode = 0;

  // Declaring the deleted copy constructor removes the implicit default one, so it is asked for
  // here. A copy would close the same descriptor twice.
  PlainWsServer() = default;
  PlainWsServer(const PlainWsServer&) = delete;
  PlainWsServer& operator=(const PlainWsServer&) = delete;
  ~PlainWsServer() { close(); }

 private:
  static std::string accept_key(const std::string& key) {
    // The WebSocket standard has the server append this fixed GUID to the client's key and return
    // the Base64 of the SHA-1 hash; the client refuses the upgrade if the value does not match.
    // The 20-byte digest encodes to 28 characters and a terminating zero, which fits the buffer.
    const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    std::array<unsigned char, SHA_DIGEST_LENGTH> digest{};
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
    std::array<unsigned char, 64> encoded{};
    const int length = EVP_EncodeBlock(encoded.data(), digest.data(), digest.size());
    return std::string(reinterpret_cast<const char*>(encoded.data()),
                       static_cast<std::size_t>(length));
  }

  // Appends whatever one recv() returns, possibly only part of a frame, so callers loop until they
  // have enough. False means five seconds without data, a closed connection or an error.
  bool read_some(unsigned char* buffer, std::size_t size, std::string& into) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, 5000) != 1) return false;
    const ssize_t got = ::recv(fd_, buffer, size, 0);
    if (got <= 0) return false;
    into.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
    return true;
  }

  void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
      // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
      // closed connection into an error return; without it SIGPIPE would end the whole test
      // process.
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
  }

  ws_testing::SilentListener listener_;
  int fd_ = -1;
};

TEST_F(WsConnectionTest, AWsUrlConnectsWithoutTls) {
  PlainWsServer plain;
  settings.url = fmt::format("ws://127.0.0.1:{}/ws", plain.port());
  start();
  const std::string upgrade = plain.accept_upgrade();
  EXPECT_TRUE(upgrade.starts_with("GET /ws HTTP/1.1\r\n")) << upgrade;
  EXPECT_NE(upgrade.find(fmt::format("Host: 127.0.0.1:{}\r\n", plain.port())), std::string::npos)
      << upgrade;
  plain.send_text(hello_frame("e1"));
  EXPECT_EQ(plain.read_frame(), identify_text());
  // Ends the TCP connection without a Close frame, which the client treats like any dropped
  // connection.
  plain.close();
  EXPECT_EQ(outcome(), ConnectionOutcome::RetryAfterBackoff);
  EXPECT_EQ(resume, (ResumeState{"e1", 0}));
}

// A server that never answers the Close frame cannot hold the session task.
TEST_F(WsConnectionTest, AnUnansweredCloseIsGivenUpAfterItsBound) {
  PlainWsServer plain;
  settings.url = fmt::format("ws://127.0.0.1:{}/ws", plain.port());
  start();
  ASSERT_FALSE(plain.accept_upgrade().empty());
  plain.send_text(hello_frame("e1"));
  EXPECT_EQ(plain.read_frame(), identify_text());
  send(SessionCommand{SessionCommand::Shutdown{}});
  // read_frame() gives an empty string for an empty payload and for a failed read alike, so the
  // opcode check below is what proves that a Close frame came.
  EXPECT_EQ(plain.read_frame(), "");
  EXPECT_EQ(plain.last_opcode, 0x8u);  // Close, without code or reason
  // The server never answers the Close, so the run ends only when its own bound expires; the extra
  // four seconds are slack for a slow machine.
  EXPECT_EQ(outcome(kCloseTimeout + 4s), ConnectionOutcome::Stop);
}

// A server that stops reading cannot hold the session task in a write: the write is given
// up when the heartbeat would have ended the connection.
TEST_F(WsConnectionTest, AServerThatStopsReadingEndsTheRunWithinTheHeartbeat) {
  PlainWsServer plain;
  settings.url = fmt::format("ws://127.0.0.1:{}/ws", plain.port());
  start();
  ASSERT_FALSE(plain.accept_upgrade().empty());
  // The interval of 200 ms keeps the expected end well within the ten seconds that outcome()
  // waits.
  plain.send_text(hello_frame("e1", 200));
  EXPECT_EQ(plain.read_frame(), identify_text());
  plain.send_text(server_state_frame());
  ASSERT_TRUE(log.wait_for(2));  // SERVER_STATE, then Connected: the session stands

  // Far more than the socket buffers of both ends hold, and the server reads none of it.
  proto::Envelope big = proto::envelope_new("SEND_MESSAGE", "n-big");
  big.d = boost::json::value(std::string(64u * 1024 * 1024, 'x'));
  send(SessionCommand{SessionCommand::Send{std::move(big)}});
  // The session stood and no resume was pending, so the run asks for a retry and keeps its resume
  // data.
  EXPECT_EQ(outcome(), ConnectionOutcome::RetryAfterBackoff);
  EXPECT_EQ(resume, (ResumeState{"e1", 0}));
}

TEST_F(WsConnectionTest, AcceptsAServerStateBeyondBeastsDefaultLimitButNotBeyondItsOwn) {
  start();
  auto ws = accept_and_hello(identify_text());
  ASSERT_NE(ws, nullptr);
  const std::string big(20u * 1024 * 1024, 'x');  // Beast's default limit is 16 MB
  ASSERT_TRUE(ws->send_text(R"({"op":"SERVER_STATE","d":{"serverName":"Big","yourUserId":"u",)"
                            R"("serverDescription":")" +
                            big + R"("}})"));
  ASSERT_TRUE(log.wait_for(2));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"envelope:SERVER_STATE", "state:Connected"}));

  // One byte over the limit is enough. The result of the send is ignored because the client may
  // end the connection before it has taken the whole message.
  const std::string too_big(kWsMaxMessageBytes + 1, 'x');
  (void)ws->send_text(too_big);
  EXPECT_EQ(outcome(), ConnectionOutcome::RetryAfterBackoff);
  EXPECT_EQ(log.lines().size(), 2u);
}

struct UrlCase {
  const char* url;
  std::optional<WsEndpoint> endpoint;
};

const UrlCase kUrls[] = {
    {"wss://chat.example/ws", WsEndpoint{true, "chat.example", 443, "/ws", "chat.example"}},
    {"wss://chat.example:8443/base/ws",
     WsEndpoint{true, "chat.example", 8443, "/base/ws", "chat.example:8443"}},
    {"ws://127.0.0.1:3000/ws", WsEndpoint{false, "127.0.0.1", 3000, "/ws", "127.0.0.1:3000"}},
    {"ws://[::1]:80/ws", WsEndpoint{false, "::1", 80, "/ws", "[::1]"}},
    {"wss://[::1]/ws", WsEndpoint{true, "::1", 443, "/ws", "[::1]"}},
    {"wss://host", WsEndpoint{true, "host", 443, "/", "host"}},
    {"https://chat.example/ws", std::nullopt},
    {"wss://user@chat.example/ws", std::nullopt},
    {"wss://:443/ws", std::nullopt},
    {"wss://chat.example:0/ws", std::nullopt},
    {"wss://chat.example:65536/ws", std::nullopt},
    {"wss://chat.example:x/ws", std::nullopt},
    {"wss://[::1/ws", std::nullopt},
};

class WsUrl : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WsUrl, TakesTheServerUrlApart) {
  const auto& c = kUrls[GetParam()];
  EXPECT_EQ(parse_ws_url(c.url), c.endpoint) << c.url;
}

INSTANTIATE_TEST_SUITE_P(Urls, WsUrl, ::testing::Range<std::size_t>(0, std::size(kUrls)));

}  // namespace
}  // namespace korvel::core
