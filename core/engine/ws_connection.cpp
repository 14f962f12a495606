#include "core/engine/ws_connection.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>
#include <deque>
#include <exception>
#include <random>
#include <utility>
#include <vector>

#include "core/engine/diagnostics.hpp"
#include "core/engine/requests.hpp"
#include "core/engine/ws_socket.hpp"
#include "proto/events.hpp"
#include "proto/ops.hpp"
#include "proto/requests.hpp"

namespace korvel::core {

namespace asio = boost::asio;

namespace {

using Clock = std::chrono::steady_clock;

std::size_t random_below(std::size_t bound) {
  thread_local std::minstd_rand generator{std::random_device{}()};
  return std::uniform_int_distribution<std::size_t>(0, bound - 1)(generator);
}

// Whether `failure` is the cancellation of a branch that lost the race.
bool is_cancellation(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const boost::system::system_error& error) {
    return error.code() == asio::error::operation_aborted;
  } catch (...) {
    return false;
  }
}

// Waits for the first of two operations. The other one is cancelled, but when it had
// already completed by then its value is kept too: a receive from a channel never loses
// what it took. Both branches run on the caller's strand.
template <class A, class B>
Task<std::pair<std::optional<A>, std::optional<B>>> first_of(Task<A> a, Task<B> b) {
  const auto executor = co_await asio::this_coro::executor;
  auto op_a = asio::co_spawn(executor, std::move(a), asio::deferred);
  auto op_b = asio::co_spawn(executor, std::move(b), asio::deferred);
  auto group = asio::experimental::make_parallel_group(std::move(op_a), std::move(op_b));
  auto [order, failure_a, value_a, failure_b, value_b] =
      co_await group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  (void)order;
  std::pair<std::optional<A>, std::optional<B>> out;
  if (!failure_a) {
    out.first.emplace(std::move(value_a));
  } else if (!is_cancellation(failure_a)) {
    std::rethrow_exception(failure_a);
  }
  if (!failure_b) {
    out.second.emplace(std::move(value_b));
  } else if (!is_cancellation(failure_b)) {
    std::rethrow_exception(failure_b);
  }
  // Neither finished: the caller itself was cancelled.
  if (!out.first && !out.second) throw boost::system::system_error(asio::error::operation_aborted);
  co_return out;
}

Task<void> attempt_connect(std::shared_ptr<WsSocket> socket,
                           OneshotSender<std::optional<std::string>> done) {
  auto failure = co_await socket->connect();
  (void)done.send(std::move(failure));
}

// What the loop hands back to the reader for each message it has taken.
struct Credit {
  std::size_t bytes = 0;
};

// How many turns of the strand the loop gives the reader for the next message of a batch.
constexpr int kGatherTurns = 4;

// Reads the socket for the connection's loop, ahead of it while fewer than kReadAheadFrames
// messages of fewer than kReadAheadBytes together wait to be taken: what has arrived
// meanwhile the loop takes at once, as one batch for the engine. A server that sends faster
// than the engine applies is held back by the socket, not by memory.
Task<void> pump_frames(std::shared_ptr<WsSocket> socket, UnboundedSender<WsIncoming> inbox,
                       UnboundedReceiver<Credit> credits) {
  std::size_t frames = 0;
  std::size_t bytes = 0;
  const auto returned = [&](const Credit& credit) {
    --frames;
    bytes -= std::min(bytes, credit.bytes);
  };
  for (;;) {
    WsIncoming item = co_await socket->read();
    const bool ended = item.kind == WsIncoming::Kind::Ended;
    ++frames;
    bytes += item.data.size();
    if (!inbox.send(std::move(item)) || ended) co_return;
    for (;;) {
      auto credit = credits.try_receive();
      if (!credit) {
        if (credit.error() == TryRecvError::Closed) co_return;
        break;
      }
      returned(*credit);
    }
    while (frames >= kReadAheadFrames || bytes >= kReadAheadBytes) {
      auto credit = co_await credits.receive();
      if (!credit) co_return;
      returned(*credit);
    }
  }
}

class Connection {
 public:
  Connection(const SessionSettings& settings, UnboundedReceiver<SessionCommand>& commands,
             ResumeState& resume, std::chrono::milliseconds& backoff_delay,
             const SessionEventSink& sink, const SessionReporter& report)
      : settings_(settings),
        commands_(commands),
        resume_(resume),
        backoff_delay_(backoff_delay),
        sink_(sink),
        report_(report) {}

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Whatever way the run ends (an outcome, or the task being aborted), the socket is closed
  // and the reader stops.
  ~Connection() {
    if (socket_) socket_->abort();
  }

  Task<ConnectionOutcome> run() {
    auto connected = co_await connect();
    if (connected) co_return *connected;
    auto outcome = co_await main_loop();
    // A Shutdown or the end of the channel taken by the last wait but not yet handled still
    // stops the session.
    if (stashed_command_) {
      const auto& command = *stashed_command_;
      if (!command || std::holds_alternative<SessionCommand::Shutdown>(command->value)) {
        outcome = ConnectionOutcome::Stop;
      }
    }
    co_return outcome;
  }

 private:
  enum Branch : std::size_t { kPing, kPong, kHello, kCommand, kIncoming, kBranchCount };

  // --- connecting ---------------------------------------------------------------------------

  // None once connected; otherwise how the run ends.
  Task<std::optional<ConnectionOutcome>> connect() {
    auto endpoint = parse_ws_url(settings_.url);
    if (!endpoint) co_return ConnectionOutcome::RetryAfterBackoff;
    const auto executor = co_await asio::this_coro::executor;
    WsSocketOptions options;
    options.ca_bundle = settings_.ca_bundle;
    socket_ = make_ws_socket(executor, std::move(*endpoint), std::move(options));

    auto [done, connected] = oneshot_channel<std::optional<std::string>>();
    auto attempt = attempt_connect(socket_, std::move(done));
    asio::co_spawn(executor, std::move(attempt), asio::detached);

    const auto deadline = deadline_after(Clock::now(), settings_.connect_timeout);
    for (;;) {
      auto command_wait = commands_.receive();
      auto connect_wait = connected.receive_until(deadline);
      auto [command, result] = co_await first_of(std::move(command_wait), std::move(connect_wait));
      if (command) {
        if (!*command) co_return ConnectionOutcome::Stop;  // every sender is gone
        if (auto* send = std::get_if<SessionCommand::Send>(&(*command)->value)) {
          // A healthy attempt goes on; the envelope is written once the session stands.
          queue_outgoing(std::move(send->envelope));
        } else {
          co_return ConnectionOutcome::Stop;
        }
      }
      if (result) {
        // A failure, the time-out, or an attempt that vanished.
        if (!*result || **result) co_return ConnectionOutcome::RetryAfterBackoff;
        co_return std::nullopt;
      }
    }
  }

  // --- the main loop ---------------------------------------------------------------------

  Task<ConnectionOutcome> main_loop() {
    const auto executor = co_await asio::this_coro::executor;
    auto [inbox_in, inbox_out] = unbounded_channel<WsIncoming>();
    auto [credits_in, credits_out] = unbounded_channel<Credit>();
    inbox_.emplace(std::move(inbox_out));
    credits_.emplace(std::move(credits_in));
    auto pump = pump_frames(socket_, std::move(inbox_in), std::move(credits_out));
    asio::co_spawn(executor, std::move(pump), asio::detached);

    hello_deadline_ = deadline_after(Clock::now(), settings_.hello_timeout);
    for (;;) {
      const Branch branch = co_await next_branch();
      std::optional<ConnectionOutcome> end;
      switch (branch) {
        case kPing:
          end = co_await send_ping();
          break;
        case kPong:
          report_warning(kWsDiagnosticTarget, "WebSocket PONG timeout; reconnecting");
          end = ConnectionOutcome::RetryAfterBackoff;
          break;
        case kHello:
          report_warning(kWsDiagnosticTarget, "WebSocket HELLO timeout; reconnecting");
          end = ConnectionOutcome::RetryAfterBackoff;
          break;
        case kCommand:
          end = co_await handle_command();
          break;
        case kIncoming:
          end = co_await handle_incoming();
          break;
        case kBranchCount:  // not a branch
          break;
      }
      if (end) co_return *end;
    }
  }

  std::optional<Clock::time_point> pong_deadline() const {
    if (!ping_sent_at_) return std::nullopt;
    return deadline_after(*ping_sent_at_, heartbeat_);
  }

  bool ready(Branch branch, Clock::time_point now) {
    switch (branch) {
      case kPing:
        return next_ping_at_ && now >= *next_ping_at_;
      case kPong: {
        const auto deadline = pong_deadline();
        return deadline && now >= *deadline;
      }
      case kHello:
        return !hello_received_ && now >= hello_deadline_;
      case kCommand:
        if (!stashed_command_) {
          auto command = commands_.try_receive();
          if (command) {
            stashed_command_.emplace(std::move(*command));
          } else if (command.error() == TryRecvError::Closed) {
            stashed_command_.emplace(std::nullopt);
          }
        }
        return stashed_command_.has_value();
      case kIncoming:
        if (!stashed_incoming_) {
          auto incoming = inbox_->try_receive();
          if (incoming) {
            stashed_incoming_.emplace(std::move(*incoming));
          } else if (incoming.error() == TryRecvError::Closed) {
            stashed_incoming_.emplace();  // the reader is gone: the stream has ended
          }
        }
        return stashed_incoming_.has_value();
      case kBranchCount:
        break;
    }
    return false;
  }

  // The branch of this pass: the first ready one counting from a random start, so that none
  // can starve the others; when none is ready, waits until one is.
  Task<Branch> next_branch() {
    for (;;) {
      const auto now = Clock::now();
      const std::size_t start = random_below(kBranchCount);
      for (std::size_t i = 0; i < kBranchCount; ++i) {
        const auto branch = static_cast<Branch>((start + i) % kBranchCount);
        if (ready(branch, now)) co_return branch;
      }

      auto wake_at = Clock::time_point::max();
      if (next_ping_at_) wake_at = std::min(wake_at, *next_ping_at_);
      if (const auto deadline = pong_deadline()) wake_at = std::min(wake_at, *deadline);
      if (!hello_received_) wake_at = std::min(wake_at, hello_deadline_);
      auto command_wait = commands_.receive();
      auto incoming_wait = inbox_->receive_until(wake_at);
      auto [command, incoming] =
          co_await first_of(std::move(command_wait), std::move(incoming_wait));
      if (command) stashed_command_.emplace(std::move(*command));
      if (incoming) {
        if (*incoming) {
          stashed_incoming_.emplace(std::move(**incoming));
        } else if (incoming->error() == RecvError::Closed) {
          stashed_incoming_.emplace();
        }
        // Timed out: a deadline has come; the next pass finds it.
      }
    }
  }

  // --- branches ----------------------------------------------------------------------------

  Task<std::optional<ConnectionOutcome>> send_ping() {
    auto text = proto::write_op_only_envelope(proto::op::kPing);
    if (!text) co_return ConnectionOutcome::RetryAfterBackoff;
    const bool sent = co_await write(std::move(*text));
    if (!sent) co_return ConnectionOutcome::RetryAfterBackoff;
    const auto now = Clock::now();
    // The PONG deadline counts from the oldest PING still unanswered.
    if (!ping_sent_at_) ping_sent_at_ = now;
    next_ping_at_ = deadline_after(now, heartbeat_);
    co_return std::nullopt;
  }

  Task<std::optional<ConnectionOutcome>> handle_command() {
    auto command = std::move(*stashed_command_);
    stashed_command_.reset();
    if (command) {
      if (auto* send = std::get_if<SessionCommand::Send>(&command->value)) {
        if (!established_) {
          queue_outgoing(std::move(send->envelope));
          co_return std::nullopt;
        }
        auto text = proto::write_envelope(send->envelope);
        if (!text) co_return std::nullopt;  // dropped; its request times out
        const bool sent = co_await write(std::move(*text));
        if (!sent) co_return ConnectionOutcome::RetryAfterBackoff;
        co_return std::nullopt;
      }
    }
    // Shutdown, or every sender is gone.
    co_await socket_->close(kCloseTimeout);
    co_return ConnectionOutcome::Stop;
  }

  // The message a pass took, and every message that arrived with it (up to a batch): the
  // envelopes they hand over go to the engine together.
  Task<std::optional<ConnectionOutcome>> handle_incoming() {
    WsIncoming incoming = std::move(*stashed_incoming_);
    stashed_incoming_.reset();
    std::optional<ConnectionOutcome> end;
    for (std::size_t taken = 1;; ++taken) {
      if (incoming.kind == WsIncoming::Kind::Ended) {
        hand_over_arrived();
        // A resume that was cut off cannot be trusted: the next connection identifies.
        if (resume_pending_) resume_ = ResumeState{};
        co_return ConnectionOutcome::RetryAfterBackoff;
      }
      (void)credits_->send(Credit{incoming.data.size()});
      if (incoming.kind == WsIncoming::Kind::Text) {
        end = co_await handle_text(incoming.data);
        if (end) break;
      }
      if (taken >= kMaxBatchFrames) break;
      auto next = inbox_->try_receive();
      // The reader shares this strand: a few turns of it let the reader take a message that
      // has already arrived (a read from what the socket holds takes a turn or two, under
      // TLS more), where a read from the network would not end that soon.
      for (int turn = 0; turn < kGatherTurns && !next && next.error() == TryRecvError::Empty;
           ++turn) {
        co_await yield();
        next = inbox_->try_receive();
      }
      if (!next) {
        // The reader is gone: the stream has ended, which the next pass handles.
        if (next.error() == TryRecvError::Closed) stashed_incoming_.emplace();
        break;
      }
      incoming = std::move(*next);
    }
    hand_over_arrived();
    co_return end;
  }

  Task<std::optional<ConnectionOutcome>> handle_text(const std::string& text) {
    auto read = proto::read_envelope(text);
    if (!read) {
      hand_over_arrived();
      report_warning(kWsDiagnosticTarget,
                     fmt::format("Ignoring malformed WS frame: {}", read.error().display()));
      co_return std::nullopt;
    }
    proto::Envelope envelope = std::move(*read);
    const std::string_view op = envelope.op;
    if (op == proto::op::kPong) {
      ping_sent_at_.reset();
      co_return std::nullopt;
    }
    const bool control = op == proto::op::kHello || op == proto::op::kResumed ||
                         op == proto::op::kServerState || op == proto::op::kReconnect ||
                         op == proto::op::kInvalidSession;
    if (!control) co_return co_await handle_event(std::move(envelope), text.size());
    // What arrived before a frame of the session protocol reaches the engine before it.
    hand_over_arrived();
    if (op == proto::op::kHello) co_return co_await handle_hello(envelope);
    if (op == proto::op::kResumed) co_return co_await handle_resumed(std::move(envelope));
    if (op == proto::op::kServerState) co_return co_await handle_server_state(std::move(envelope));
    if (op == proto::op::kReconnect) {
      co_await socket_->close(kCloseTimeout);
      co_return ConnectionOutcome::ReconnectNow;
    }
    co_return co_await handle_invalid_session(envelope);
  }

  Task<std::optional<ConnectionOutcome>> handle_hello(const proto::Envelope& envelope) {
    auto hello = proto::decode_hello_payload(envelope);
    if (!hello) co_return ConnectionOutcome::RetryAfterBackoff;
    hello_received_ = true;
    heartbeat_ = clamp_heartbeat(hello->heartbeat_interval);
    next_ping_at_ = deadline_after(Clock::now(), heartbeat_);

    const bool resume = resume_.last_seq != 0 && resume_.resume_epoch &&
                        *resume_.resume_epoch == hello->resume_epoch;
    proto::ProtoResult<std::string> text;
    if (resume) {
      resume_pending_ = true;
      text = proto::write_resume(settings_.token, hello->resume_epoch, resume_.last_seq);
    } else {
      resume_pending_ = false;
      resume_.resume_epoch = hello->resume_epoch;
      resume_.last_seq = 0;
      zero_seq_handed_over_ = false;
      text = proto::write_identify(settings_.token);
    }
    if (!text) co_return ConnectionOutcome::RetryAfterBackoff;
    const bool sent = co_await write(std::move(*text));
    if (!sent) {
      // A RESUME whose write failed was cut off as surely as one whose stream ended: the
      // server may have read it, so the next connection identifies.
      if (resume_pending_) resume_ = ResumeState{};
      co_return ConnectionOutcome::RetryAfterBackoff;
    }
    co_return std::nullopt;
  }

  Task<std::optional<ConnectionOutcome>> handle_resumed(proto::Envelope envelope) {
    resume_pending_ = false;
    established_ = true;
    backoff_delay_ = settings_.reconnect_initial_delay;
    std::stable_sort(held_.begin(), held_.end(),
                     [](const Held& a, const Held& b) { return a.seq < b.seq; });
    std::vector<Held> replay;
    replay.swap(held_);
    held_bytes_ = 0;
    for (auto& held : replay) {
      // The replay may overlap what the last connection already handed over, and may
      // repeat a seq within itself.
      if (already_handed_over(held.seq)) continue;
      note_handed_over(held.seq);
      hand_over(std::move(held.envelope));
    }
    hand_over(std::move(envelope));
    hand_over_arrived();
    report_(sink_, SessionEvent{SessionEvent::ConnectionState{ConnectionState::Connected}});
    co_return co_await flush_outgoing();
  }

  Task<std::optional<ConnectionOutcome>> handle_server_state(proto::Envelope envelope) {
    established_ = true;
    backoff_delay_ = settings_.reconnect_initial_delay;
    // The whole state ends a resume the server did not grant: it supersedes whatever was
    // held back for the replay, and later envelopes are handed over as they come.
    resume_pending_ = false;
    held_.clear();
    held_bytes_ = 0;
    hand_over(std::move(envelope));
    hand_over_arrived();
    report_(sink_, SessionEvent{SessionEvent::ConnectionState{ConnectionState::Connected}});
    co_return co_await flush_outgoing();
  }

  Task<std::optional<ConnectionOutcome>> handle_invalid_session(const proto::Envelope& envelope) {
    std::string reason = "Invalid session";
    bool resumable = false;
    if (auto payload = proto::decode_invalid_session_payload(envelope)) {
      reason = std::move(payload->reason);
      resumable = payload->resumable;
    }
    resume_ = ResumeState{};
    if (resumable) {
      co_await socket_->close(kCloseTimeout);
      co_return ConnectionOutcome::ReconnectNow;
    }
    report_(sink_, SessionEvent{SessionEvent::Error{std::move(reason)}});
    co_await socket_->close(kCloseTimeout);
    co_return ConnectionOutcome::Stop;
  }

  Task<std::optional<ConnectionOutcome>> handle_event(proto::Envelope envelope,
                                                      std::size_t frame_bytes) {
    if (resume_pending_ && envelope.seq) {
      if (held_.size() >= kMaxHeldEnvelopes || frame_bytes > kMaxHeldBytes - held_bytes_) {
        // More than a replay can hold: start over with a fresh session and its whole state.
        hand_over_arrived();
        resume_ = ResumeState{};
        co_await socket_->close(kCloseTimeout);
        co_return ConnectionOutcome::RetryAfterBackoff;
      }
      const std::uint64_t seq = *envelope.seq;
      held_.push_back(Held{seq, std::move(envelope)});
      held_bytes_ += frame_bytes;
      co_return std::nullopt;
    }
    if (envelope.seq) {
      // A retransmission: applying it again would repeat its effects (a second message,
      // unread count or notification).
      if (already_handed_over(*envelope.seq)) co_return std::nullopt;
      note_handed_over(*envelope.seq);
    }
    hand_over(std::move(envelope));
    co_return std::nullopt;
  }

  // --- helpers -----------------------------------------------------------------------------

  // Lets the other handlers queued on the strand run first.
  static Task<void> yield() {
    const auto executor = co_await asio::this_coro::executor;
    co_await asio::post(executor, asio::use_awaitable);
  }

  // The instant at which the loop would end the run if it could watch its deadlines: the
  // HELLO deadline until HELLO, and the PONG deadline of the oldest unanswered PING, or of
  // the next PING once it is due.
  Clock::time_point give_up_at() const {
    auto at = Clock::time_point::max();
    if (!hello_received_) at = std::min(at, hello_deadline_);
    if (const auto deadline = pong_deadline()) {
      at = std::min(at, *deadline);
    } else if (next_ping_at_) {
      at = std::min(at, deadline_after(*next_ping_at_, heartbeat_));
    }
    return at;
  }

  // Writes one text frame. The loop watches no deadline while it waits for a write, so a
  // server that stops taking data would hold the run for good: a write still under way at
  // give_up_at(), and at least one heartbeat interval after it began, closes the socket and
  // fails.
  Task<bool> write(std::string text) {
    const auto executor = co_await asio::this_coro::executor;
    auto watching = std::make_shared<bool>(true);
    const auto limit_at = std::max(give_up_at(), deadline_after(Clock::now(), heartbeat_));
    asio::steady_timer limit(executor, limit_at);
    const std::weak_ptr<WsSocket> weak = socket_;
    auto on_limit = [weak, watching](const boost::system::error_code& error) {
      if (error || !*watching) return;
      if (auto socket = weak.lock()) socket->abort();
    };
    limit.async_wait(std::move(on_limit));
    const bool sent = co_await socket_->write_text(std::move(text));
    *watching = false;
    limit.cancel();
    co_return sent;
  }

  // Whether a sequenced envelope with `seq` is not above the last seq handed over since
  // the last IDENTIFY. A last seq of 0 stands for none unless an envelope of seq 0 was
  // handed over on this connection.
  bool already_handed_over(std::uint64_t seq) const {
    if (resume_.last_seq == 0 && !zero_seq_handed_over_) return false;
    return seq <= resume_.last_seq;
  }

  void note_handed_over(std::uint64_t seq) {
    resume_.last_seq = std::max(resume_.last_seq, seq);
    if (seq == 0) zero_seq_handed_over_ = true;
  }

  // Envelopes for the engine wait until the messages that arrived together are read, then
  // go as one batch (at most kMaxBatchFrames), all in one go without a wait between them.
  void hand_over(proto::Envelope envelope) {
    arrived_.push_back(std::move(envelope));
    if (arrived_.size() >= kMaxBatchFrames) hand_over_arrived();
  }

  void hand_over_arrived() {
    const std::size_t count = arrived_.size();
    for (std::size_t i = 0; i < count; ++i) {
      report_(sink_, SessionEvent{SessionEvent::Envelope{std::move(arrived_[i]), i + 1 < count}});
    }
    arrived_.clear();
  }

  void queue_outgoing(proto::Envelope envelope) {
    if (outgoing_.size() >= kMaxOutgoingEnvelopes) return;
    outgoing_.push_back(std::move(envelope));
  }

  // Writes the envelopes queued before the session stood, oldest first.
  Task<std::optional<ConnectionOutcome>> flush_outgoing() {
    while (!outgoing_.empty()) {
      proto::Envelope envelope = std::move(outgoing_.front());
      outgoing_.pop_front();
      auto text = proto::write_envelope(envelope);
      if (!text) continue;
      const bool sent = co_await write(std::move(*text));
      if (!sent) {
        outgoing_.clear();
        co_return ConnectionOutcome::RetryAfterBackoff;
      }
    }
    co_return std::nullopt;
  }

  struct Held {
    std::uint64_t seq = 0;
    proto::Envelope envelope;
  };

  const SessionSettings& settings_;
  UnboundedReceiver<SessionCommand>& commands_;
  ResumeState& resume_;
  std::chrono::milliseconds& backoff_delay_;
  const SessionEventSink& sink_;
  const SessionReporter& report_;

  std::shared_ptr<WsSocket> socket_;
  std::optional<UnboundedReceiver<WsIncoming>> inbox_;
  std::optional<UnboundedSender<Credit>> credits_;
  // What a wait took from the command channel or the reader but no pass has handled yet;
  // a stashed command of none is the end of the channel.
  std::optional<std::optional<SessionCommand>> stashed_command_;
  std::optional<WsIncoming> stashed_incoming_;

  std::chrono::milliseconds heartbeat_ = kDefaultHeartbeat;
  std::optional<Clock::time_point> next_ping_at_;
  std::optional<Clock::time_point> ping_sent_at_;
  Clock::time_point hello_deadline_;
  bool hello_received_ = false;
  bool established_ = false;
  bool resume_pending_ = false;
  // Whether an envelope of seq 0 was handed over since the last IDENTIFY of this connection
  // (the resume data cannot tell it from none).
  bool zero_seq_handed_over_ = false;
  std::vector<Held> held_;
  std::size_t held_bytes_ = 0;
  std::deque<proto::Envelope> outgoing_;
  std::vector<proto::Envelope> arrived_;  // to hand over, in arrival order
};

}  // namespace

std::chrono::milliseconds clamp_heartbeat(std::uint64_t interval_ms) {
  const auto low = static_cast<std::uint64_t>(kMinHeartbeat.count());
  const auto high = static_cast<std::uint64_t>(kMaxHeartbeat.count());
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::clamp(interval_ms, low, high)));
}

Task<ConnectionOutcome> run_ws_connection(const SessionSettings& settings,
                                          UnboundedReceiver<SessionCommand>& commands,
                                          ResumeState& resume,
                                          std::chrono::milliseconds& backoff_delay,
                                          const SessionEventSink& sink,
                                          const SessionReporter& report) {
  Connection connection(settings, commands, resume, backoff_delay, sink, report);
  co_return co_await connection.run();
}

Task<ConnectionOutcome> run_ws_connection(const SessionSettings& settings,
                                          UnboundedReceiver<SessionCommand>& commands,
                                          ResumeState& resume,
                                          std::chrono::milliseconds& backoff_delay,
                                          const SessionEventSink& sink) {
  const SessionReporter report = handle_session_event;
  co_return co_await run_ws_connection(settings, commands, resume, backoff_delay, sink, report);
}

}  // namespace korvel::core
