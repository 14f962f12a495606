#pragma once

// The two channels of the core run time:
//
// - `unbounded_channel<T>()`: a multi-producer, single-consumer queue without a bound.
//   Sending never waits and works from any thread; a send into a channel whose receiver is
//   gone fails and drops the value. The receiver sees the end of the channel once every
//   sender is gone and the queue is empty.
// - `oneshot_channel<T>()`: one value, sent at most once. A receiver whose sender is
//   dropped without a value learns that the channel closed.
//
// Receiving is a coroutine (`co_await rx.receive()`), optionally bounded by a deadline, or
// a non-waiting poll (`try_receive`), or for a oneshot a blocking wait on a plain thread.
//
// A waiting receive takes part in Asio's per-operation cancellation, so it can be one
// branch of a select (awaitable operators, parallel groups). A receive that is cancelled
// throws `operation_aborted` and leaves the queue untouched: no value is lost to a branch
// that did not win. That guarantee needs the receiving coroutine to run on a strand (every
// task that `Runtime::spawn` starts does).
//
// Arguments of coroutine calls are named locals throughout the engine (see runtime.hpp on
// GCC 12 and temporaries next to co_await).

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace korvel::core {

enum class RecvError : std::uint8_t { Closed, TimedOut };
template <class T>
using RecvResult = std::expected<T, RecvError>;

enum class TryRecvError : std::uint8_t { Empty, Closed };
template <class T>
using TryRecvResult = std::expected<T, TryRecvError>;

namespace detail {

using Clock = std::chrono::steady_clock;

enum class Wake : std::uint8_t { Ready, TimedOut, Cancelled };

// The waiting side shared by both channels: the channel's state is guarded by `mutex`, and
// at most one receiver waits at a time.
class WaitCore {
 public:
  std::mutex mutex;

  // With `mutex` held, after making the state ready: removes the waiting receiver's
  // waker. Call the result (when it holds one) with Wake::Ready after unlocking.
  std::move_only_function<void(Wake)> take_waiter() {
    auto waiter = std::move(waiter_);
    waiter_ = nullptr;
    return waiter;
  }

 private:
  friend struct WaitAccess;
  std::move_only_function<void(Wake)> waiter_;
  std::uint64_t armed_ = 0;
};

// Suspends the calling coroutine until `ready` (called with core->mutex held) holds, the
// deadline passes, or the wait is cancelled (throws operation_aborted).
boost::asio::awaitable<Wake> wait_until_ready(std::shared_ptr<WaitCore> core,
                                              std::function<bool()> ready,
                                              std::optional<Clock::time_point> deadline);

// The same for a plain thread.
Wake block_until_ready(const std::shared_ptr<WaitCore>& core, const std::function<bool()>& ready,
                       std::optional<Clock::time_point> deadline);

inline void wake(std::move_only_function<void(Wake)> waiter) {
  if (waiter) waiter(Wake::Ready);
}

template <class T>
struct UnboundedState : WaitCore {
  std::deque<T> items;
  std::size_t senders = 1;
  bool receiver_closed = false;
};

template <class T>
struct OneshotState : WaitCore {
  std::optional<T> value;
  bool sender_done = false;  // sent, or dropped without a value
  bool receiver_gone = false;
};

}  // namespace detail

template <class T>
class UnboundedSender;
template <class T>
class UnboundedReceiver;
template <class T>
class OneshotSender;
template <class T>
class OneshotReceiver;

template <class T>
std::pair<UnboundedSender<T>, UnboundedReceiver<T>> unbounded_channel();
template <class T>
std::pair<OneshotSender<T>, OneshotReceiver<T>> oneshot_channel();

template <class T>
class UnboundedSender {
 public:
  UnboundedSender(const UnboundedSender& other) : state_(other.state_) { retain(); }
  UnboundedSender(UnboundedSender&& other) noexcept = default;
  UnboundedSender& operator=(UnboundedSender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~UnboundedSender() { release(); }

  // Queues `value`; false (the value dropped) when the receiver is gone or closed.
  bool send(T value) const {
    std::unique_lock lock(state_->mutex);
    if (state_->receiver_closed) return false;
    state_->items.push_back(std::move(value));
    auto waiter = state_->take_waiter();
    lock.unlock();
    detail::wake(std::move(waiter));
    return true;
  }

  bool is_closed() const {
    std::lock_guard lock(state_->mutex);
    return state_->receiver_closed;
  }

 private:
  template <class U>
  friend std::pair<UnboundedSender<U>, UnboundedReceiver<U>> unbounded_channel();

  explicit UnboundedSender(std::shared_ptr<detail::UnboundedState<T>> state)
      : state_(std::move(state)) {}

  void retain() {
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }

  void release() {
    if (!state_) return;
    std::unique_lock lock(state_->mutex);
    if (--state_->senders != 0) return;
    auto waiter = state_->take_waiter();
    lock.unlock();
    detail::wake(std::move(waiter));
  }

  std::shared_ptr<detail::UnboundedState<T>> state_;
};

template <class T>
class UnboundedReceiver {
 public:
  UnboundedReceiver(UnboundedReceiver&&) noexcept = default;
  UnboundedReceiver& operator=(UnboundedReceiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  UnboundedReceiver(const UnboundedReceiver&) = delete;
  UnboundedReceiver& operator=(const UnboundedReceiver&) = delete;
  // Closes the channel and drops every value still queued.
  ~UnboundedReceiver() { close(); }

  // The next value; none once every sender is gone and the queue is empty.
  boost::asio::awaitable<std::optional<T>> receive() {
    auto state = state_;
    for (;;) {
      {
        std::lock_guard lock(state->mutex);
        if (auto value = take(*state)) co_return value;
        if (state->senders == 0) co_return std::nullopt;
      }
      std::shared_ptr<detail::WaitCore> core = state;
      auto ready = ready_check(state.get());
      co_await detail::wait_until_ready(std::move(core), std::move(ready), std::nullopt);
    }
  }

  // As receive, giving up at `deadline` (a value already queued then is still taken).
  boost::asio::awaitable<RecvResult<T>> receive_until(detail::Clock::time_point deadline) {
    auto state = state_;
    for (;;) {
      {
        std::lock_guard lock(state->mutex);
        if (auto value = take(*state)) co_return std::move(*value);
        if (state->senders == 0) co_return std::unexpected(RecvError::Closed);
      }
      std::shared_ptr<detail::WaitCore> core = state;
      auto ready = ready_check(state.get());
      const auto wake =
          co_await detail::wait_until_ready(std::move(core), std::move(ready), deadline);
      if (wake == detail::Wake::TimedOut) {
        std::lock_guard lock(state->mutex);
        if (auto value = take(*state)) co_return std::move(*value);
        if (state->senders == 0) co_return std::unexpected(RecvError::Closed);
        co_return std::unexpected(RecvError::TimedOut);
      }
    }
  }

  // A queued value without waiting: Empty when there is none yet, Closed when there will be
  // none any more.
  TryRecvResult<T> try_receive() {
    std::lock_guard lock(state_->mutex);
    if (auto value = take(*state_)) return std::move(*value);
    if (state_->senders == 0) return std::unexpected(TryRecvError::Closed);
    return std::unexpected(TryRecvError::Empty);
  }

  // Makes every later send fail; values already queued can still be received.
  void close_for_senders() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->receiver_closed = true;
  }

 private:
  template <class U>
  friend std::pair<UnboundedSender<U>, UnboundedReceiver<U>> unbounded_channel();

  explicit UnboundedReceiver(std::shared_ptr<detail::UnboundedState<T>> state)
      : state_(std::move(state)) {}

  static std::optional<T> take(detail::UnboundedState<T>& state) {
    if (state.items.empty()) return std::nullopt;
    std::optional<T> value(std::move(state.items.front()));
    state.items.pop_front();
    return value;
  }

  static std::function<bool()> ready_check(detail::UnboundedState<T>* state) {
    return [state] { return !state->items.empty() || state->senders == 0; };
  }

  void close() {
    if (!state_) return;
    std::deque<T> dropped;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_closed = true;
      dropped.swap(state_->items);
    }
  }

  std::shared_ptr<detail::UnboundedState<T>> state_;
};

template <class T>
std::pair<UnboundedSender<T>, UnboundedReceiver<T>> unbounded_channel() {
  auto state = std::make_shared<detail::UnboundedState<T>>();
  return {UnboundedSender<T>(state), UnboundedReceiver<T>(state)};
}

template <class T>
class OneshotSender {
 public:
  OneshotSender(OneshotSender&&) noexcept = default;
  OneshotSender& operator=(OneshotSender&& other) noexcept {
    if (this != &other) {
      finish();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  OneshotSender(const OneshotSender&) = delete;
  OneshotSender& operator=(const OneshotSender&) = delete;
  // A sender dropped without sending closes the channel.
  ~OneshotSender() { finish(); }

  // Delivers `value`; false (the value dropped) when the receiver is gone. A sender sends
  // at most once; later calls fail.
  bool send(T value) {
    if (!state_) return false;
    std::unique_lock lock(state_->mutex);
    if (state_->receiver_gone || state_->sender_done) return false;
    state_->value.emplace(std::move(value));
    state_->sender_done = true;
    auto waiter = state_->take_waiter();
    lock.unlock();
    detail::wake(std::move(waiter));
    return true;
  }

  // Whether the receiver is gone, so that a value would be dropped.
  bool is_closed() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->receiver_gone;
  }

 private:
  template <class U>
  friend std::pair<OneshotSender<U>, OneshotReceiver<U>> oneshot_channel();

  explicit OneshotSender(std::shared_ptr<detail::OneshotState<T>> state)
      : state_(std::move(state)) {}

  void finish() {
    if (!state_) return;
    std::unique_lock lock(state_->mutex);
    if (state_->sender_done) return;
    state_->sender_done = true;
    auto waiter = state_->take_waiter();
    lock.unlock();
    detail::wake(std::move(waiter));
  }

  std::shared_ptr<detail::OneshotState<T>> state_;
};

template <class T>
class OneshotReceiver {
 public:
  OneshotReceiver(OneshotReceiver&&) noexcept = default;
  OneshotReceiver& operator=(OneshotReceiver&& other) noexcept {
    if (this != &other) {
      leave();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  OneshotReceiver(const OneshotReceiver&) = delete;
  OneshotReceiver& operator=(const OneshotReceiver&) = delete;
  ~OneshotReceiver() { leave(); }

  // The value, or Closed when the sender was dropped without one (or it was taken before).
  boost::asio::awaitable<RecvResult<T>> receive() {
    auto state = state_;
    for (;;) {
      {
        std::lock_guard lock(state->mutex);
        if (auto result = settled(*state)) co_return std::move(*result);
      }
      std::shared_ptr<detail::WaitCore> core = state;
      auto ready = ready_check(state.get());
      co_await detail::wait_until_ready(std::move(core), std::move(ready), std::nullopt);
    }
  }

  // As receive, giving up at `deadline`. A value that is there when the deadline passes
  // still counts.
  boost::asio::awaitable<RecvResult<T>> receive_until(detail::Clock::time_point deadline) {
    auto state = state_;
    for (;;) {
      {
        std::lock_guard lock(state->mutex);
        if (auto result = settled(*state)) co_return std::move(*result);
      }
      std::shared_ptr<detail::WaitCore> core = state;
      auto ready = ready_check(state.get());
      const auto wake =
          co_await detail::wait_until_ready(std::move(core), std::move(ready), deadline);
      if (wake == detail::Wake::TimedOut) {
        std::lock_guard lock(state->mutex);
        if (auto result = settled(*state)) co_return std::move(*result);
        co_return std::unexpected(RecvError::TimedOut);
      }
    }
  }

  // Waits on a plain thread (never on a worker of the run time), without a time-out when
  // `deadline` is none.
  RecvResult<T> blocking_receive(std::optional<detail::Clock::time_point> deadline = {}) {
    detail::block_until_ready(state_, ready_check(state_.get()), deadline);
    std::lock_guard lock(state_->mutex);
    if (auto result = settled(*state_)) return std::move(*result);
    return std::unexpected(RecvError::TimedOut);
  }

  TryRecvResult<T> try_receive() {
    std::lock_guard lock(state_->mutex);
    if (auto result = settled(*state_)) {
      if (*result) return std::move(**result);
      return std::unexpected(TryRecvError::Closed);
    }
    return std::unexpected(TryRecvError::Empty);
  }

 private:
  template <class U>
  friend std::pair<OneshotSender<U>, OneshotReceiver<U>> oneshot_channel();

  explicit OneshotReceiver(std::shared_ptr<detail::OneshotState<T>> state)
      : state_(std::move(state)) {}

  // With the mutex held: the outcome when there is one.
  static std::optional<RecvResult<T>> settled(detail::OneshotState<T>& state) {
    if (state.value) {
      RecvResult<T> result(std::move(*state.value));
      state.value.reset();
      return result;
    }
    if (state.sender_done) return RecvResult<T>(std::unexpected(RecvError::Closed));
    return std::nullopt;
  }

  static std::function<bool()> ready_check(detail::OneshotState<T>* state) {
    return [state] { return state->sender_done; };
  }

  void leave() {
    if (!state_) return;
    std::optional<T> dropped;
    std::lock_guard lock(state_->mutex);
    state_->receiver_gone = true;
    dropped.swap(state_->value);
  }

  std::shared_ptr<detail::OneshotState<T>> state_;
};

template <class T>
std::pair<OneshotSender<T>, OneshotReceiver<T>> oneshot_channel() {
  auto state = std::make_shared<detail::OneshotState<T>>();
  return {OneshotSender<T>(state), OneshotReceiver<T>(state)};
}

}  // namespace korvel::core
