/*
 * Checks the engine's two channel kinds, the unbounded queue and the oneshot reply slot, between
 * plain threads and coroutines run by a Runtime. Most tests pair a sending thread with a receiving
 * coroutine that block_on() drives to its end, then compare values or the reason a receive gave
 * up: timed out, empty or closed. An end of a channel is closed by moving it into a variable in a
 * block of its own, which destroys it at the brace. The longer tests cover what is hard to see in
 * use: receives cancelled in a race with a timer, and waits that are destroyed with their run
 * time.
 */
#include "core/engine/channels.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/runtime.hpp"

namespace korvel::core {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Order is promised per producer, not between producers. The 4 threads send 2000 pairs each, and
// their streams may mix in any way.
TEST(UnboundedChannel, KeepsEachProducersOrderAndEndsWhenEverySenderIsGone) {
  Runtime runtime;
  auto [tx, rx] = unbounded_channel<std::pair<int, int>>();
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 2000;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    // Every thread owns a copy of the sender. The original is dropped after the loop; if it
    // stayed, the receive loop below would wait for ever once the 8000 pairs were in.
    producers.emplace_back([p, sender = tx] {
      for (int i = 0; i < kPerProducer; ++i) ASSERT_TRUE(sender.send({p, i}));
    });
  }
  { auto dropped = std::move(tx); }

  // The receiver is a parameter and not a capture: parameters live in the coroutine's frame,
  // captures in the lambda object.
  auto received = runtime.block_on([](UnboundedReceiver<std::pair<int, int>> receiver)
                                       -> Task<std::vector<std::pair<int, int>>> {
    std::vector<std::pair<int, int>> out;
    while (auto item = co_await receiver.receive()) out.push_back(*item);
    co_return out;
  }(std::move(rx)));
  for (auto& producer : producers) producer.join();

  ASSERT_EQ(received.size(), static_cast<std::size_t>(kProducers * kPerProducer));
  // next[p] is the number expected from producer p, so a lost, doubled or swapped value shows up
  // at the first pair that is off.
  std::vector<int> next(kProducers, 0);
  for (const auto& [p, i] : received) EXPECT_EQ(i, next[static_cast<std::size_t>(p)]++);
}

// Closed is reported only once the queue is drained: with the sender gone, a and b still come out
// first.
TEST(UnboundedChannel, PollingSeesEmptyValuesAndTheEnd) {
  auto [tx, rx] = unbounded_channel<std::string>();
  EXPECT_EQ(rx.try_receive(), std::unexpected(TryRecvError::Empty));
  ASSERT_TRUE(tx.send("a"));
  ASSERT_TRUE(tx.send("b"));
  { auto dropped = std::move(tx); }
  EXPECT_EQ(rx.try_receive(), "a");
  EXPECT_EQ(rx.try_receive(), "b");
  EXPECT_EQ(rx.try_receive(), std::unexpected(TryRecvError::Closed));
}

// There are two ways to close from the receiving side. Destroying the receiver refuses sends
// through every copy of the sender; close_for_senders() refuses new values but keeps those already
// queued.
TEST(UnboundedChannel, SendingIntoAChannelWithoutReceiverDropsTheValue) {
  auto [tx, rx] = unbounded_channel<int>();
  auto copy = tx;
  EXPECT_FALSE(copy.is_closed());
  { auto gone = std::move(rx); }
  EXPECT_TRUE(tx.is_closed());
  EXPECT_FALSE(tx.send(1));
  EXPECT_FALSE(copy.send(2));

  auto [tx2, rx2] = unbounded_channel<int>();
  ASSERT_TRUE(tx2.send(1));
  rx2.close_for_senders();
  EXPECT_FALSE(tx2.send(2));
  EXPECT_EQ(rx2.try_receive(), 1);  // queued before closing, still there
}

// The receiver is passed by reference so that it survives for the next wait. This is sound because
// block_on() returns only when the coroutine has ended.
TEST(UnboundedChannel, ReceiveUntilGivesUpAtTheDeadlineButTakesQueuedValues) {
  Runtime runtime;
  auto [tx, rx] = unbounded_channel<int>();
  auto waited = runtime.block_on([](UnboundedReceiver<int>& receiver) -> Task<RecvResult<int>> {
    co_return co_await receiver.receive_until(Clock::now() + 30ms);
  }(rx));
  EXPECT_EQ(waited, std::unexpected(RecvError::TimedOut));

  ASSERT_TRUE(tx.send(7));
  auto queued = runtime.block_on([](UnboundedReceiver<int>& receiver) -> Task<RecvResult<int>> {
    // The deadline is already a second past, yet the queued 7 must be delivered: the queue is
    // looked at before the clock.
    co_return co_await receiver.receive_until(Clock::now() - 1s);
  }(rx));
  EXPECT_EQ(queued, 7);

  // The value arrives during the wait, so this one must be woken by the send, long before its ten
  // seconds are up.
  std::thread later([sender = tx] {
    std::this_thread::sleep_for(20ms);
    sender.send(8);
  });
  auto woken = runtime.block_on([](UnboundedReceiver<int>& receiver) -> Task<RecvResult<int>> {
    co_return co_await receiver.receive_until(Clock::now() + 10s);
  }(rx));
  // Joining also ends the thread's copy of the sender. Dropping tx then leaves no sender at all,
  // and the last receive gives Closed, not TimedOut.
  later.join();
  EXPECT_EQ(woken, 8);

  { auto dropped = std::move(tx); }
  auto closed = runtime.block_on([](UnboundedReceiver<int>& receiver) -> Task<RecvResult<int>> {
    co_return co_await receiver.receive_until(Clock::now() + 10s);
  }(rx));
  EXPECT_EQ(closed, std::unexpected(RecvError::Closed));
}

// A receive that loses a select against a timer must leave every value in the channel,
// even when the value arrives while the select is being decided.
TEST(UnboundedChannel, NoValueIsLostToACancelledReceive) {
  using namespace asio::experimental::awaitable_operators;
  Runtime runtime;
  auto [tx, rx] = unbounded_channel<int>();
  constexpr int kValues = 2000;
  std::atomic<int> taken{0};
  // Bursts of values, each followed by a pause once the receiver has caught up: the timer
  // wins the selects of the pauses, and the first value of a burst can arrive while a
  // select is being decided.
  std::thread producer([sender = tx, &taken] {
    for (int i = 0; i < kValues; ++i) {
      sender.send(i);
      // A burst is 8 values: after i = 7 the producer waits until 8 have been taken, after i = 15
      // until 16.
      if (i % 8 != 7) continue;
      // Bounded, so that lost values fail the test instead of stalling it.
      const auto give_up = Clock::now() + 2s;
      while (taken.load() < i + 1 && Clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      }
      // Longer than the longest timer below, 40 microseconds, so that the timer gets its chance to
      // win while the channel is empty.
      std::this_thread::sleep_for(std::chrono::microseconds(150));
    }
  });
  { auto dropped = std::move(tx); }

  struct Tally {
    std::vector<int> values;
    int timer_wins = 0;
  };
  // Counts what it takes in `count`, which paces the producer. The loop ends when a receive fails,
  // that is when the producer's sender is gone and the queue is empty.
  auto consume = [](UnboundedReceiver<int> receiver, std::atomic<int>& count) -> Task<Tally> {
    Tally out;
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (;;) {
      // Cycles through 0, 20 and 40 microseconds with the number of values taken. At 0 the timer
      // is ready at once, so it competes closely with a value that is just arriving.
      timer.expires_after(std::chrono::microseconds(out.values.size() % 3 * 20));
      auto select = receiver.receive() || timer.async_wait(asio::use_awaitable);
      auto winner = co_await std::move(select);
      // The alternatives follow the operands: 0 is the receive, 1 the timer. When the timer wins,
      // the receive was cancelled and must not have taken a value with it.
      if (winner.index() == 1) {
        ++out.timer_wins;
        continue;
      }
      auto value = std::get<0>(winner);
      if (!value) break;
      out.values.push_back(*value);
      ++count;
    }
    co_return out;
  };
  auto tally = runtime.block_on(consume(std::move(rx), taken));
  producer.join();

  // Fatal, because the loop below indexes up to kValues.
  ASSERT_EQ(tally.values.size(), static_cast<std::size_t>(kValues));
  for (int i = 0; i < kValues; ++i) EXPECT_EQ(tally.values[static_cast<std::size_t>(i)], i);
  // Without a single win of the timer no receive was cancelled, and the test would have shown
  // nothing.
  EXPECT_GT(tally.timer_wins, 0);
}

// The second send returns false because the slot takes one value. In the second half the sender is
// destroyed without sending, which must wake the waiting receiver with Closed.
TEST(OneshotChannel, DeliversOneValueOrTellsThatTheSenderWentAway) {
  Runtime runtime;
  auto receive = [](OneshotReceiver<std::string> receiver) -> Task<RecvResult<std::string>> {
    co_return co_await receiver.receive();
  };

  auto [tx, rx] = oneshot_channel<std::string>();
  std::thread sender([tx = std::move(tx)]() mutable {
    std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(tx.send("reply"));
    EXPECT_FALSE(tx.send("second"));
  });
  EXPECT_EQ(runtime.block_on(receive(std::move(rx))), "reply");
  sender.join();

  auto [tx2, rx2] = oneshot_channel<std::string>();
  std::thread dropper([tx = std::move(tx2)]() mutable {
    std::this_thread::sleep_for(10ms);
    auto gone = std::move(tx);
  });
  EXPECT_EQ(runtime.block_on(receive(std::move(rx2))), std::unexpected(RecvError::Closed));
  dropper.join();
}

TEST(OneshotChannel, ASenderLearnsThatTheReceiverIsGone) {
  auto [tx, rx] = oneshot_channel<int>();
  EXPECT_FALSE(tx.is_closed());
  { auto gone = std::move(rx); }
  EXPECT_TRUE(tx.is_closed());
  EXPECT_FALSE(tx.send(1));
}

// A timeout does not use up the receiver: the same one still gets the 5 sent afterwards.
TEST(OneshotChannel, ReceiveUntilTimesOutUnlessTheValueIsThere) {
  Runtime runtime;
  auto receive_by = [](OneshotReceiver<int>& receiver,
                       Clock::time_point deadline) -> Task<RecvResult<int>> {
    co_return co_await receiver.receive_until(deadline);
  };

  auto [tx, rx] = oneshot_channel<int>();
  EXPECT_EQ(runtime.block_on(receive_by(rx, Clock::now() + 20ms)),
            std::unexpected(RecvError::TimedOut));
  ASSERT_TRUE(tx.send(5));
  // The deadline has long passed, but the value is looked at first.
  EXPECT_EQ(runtime.block_on(receive_by(rx, Clock::now() - 1s)), 5);
  // The sender is still alive, but the one value has been taken, so the answer is Closed at once
  // and not a timeout.
  EXPECT_EQ(runtime.block_on(receive_by(rx, Clock::now() + 1s)),
            std::unexpected(RecvError::Closed));
}

// No Runtime exists here: blocking_receive() stops the calling thread itself. As with the
// coroutine form, a timed-out wait leaves the receiver usable for the next one.
TEST(OneshotChannel, APlainThreadCanWaitForTheValue) {
  auto [tx, rx] = oneshot_channel<bool>();
  EXPECT_EQ(rx.try_receive(), std::unexpected(TryRecvError::Empty));
  EXPECT_EQ(rx.blocking_receive(Clock::now() + 10ms), std::unexpected(RecvError::TimedOut));
  std::thread sender([tx = std::move(tx)]() mutable {
    std::this_thread::sleep_for(10ms);
    tx.send(true);
  });
  EXPECT_EQ(rx.blocking_receive(), true);
  sender.join();
  EXPECT_EQ(rx.try_receive(), std::unexpected(TryRecvError::Closed));
}

// A task still waiting in a channel when its run time goes is destroyed with the run time:
// the channel's other ends may outlive it, and neither a send nor the last sender going
// reaches the run time that is gone.
TEST(Channels, WaitsStillParkedWhenTheirRunTimeGoesAreDestroyedWithIt) {
  auto [tx, rx] = unbounded_channel<int>();
  auto [reply, reply_rx] = oneshot_channel<int>();
  // The count is 1 here and rises with each coroutine that holds a copy, so it tells later whether
  // their frames were destroyed.
  auto held = std::make_shared<int>(0);  // one more owner in each waiting frame
  std::atomic<int> waiting{0};
  {
    Runtime runtime;
    auto wait_unbounded = [](UnboundedReceiver<int> receiver, std::shared_ptr<int> keep,
                             std::atomic<int>& count) -> Task<void> {
      ++count;  // the wait is armed before the worker takes up anything else
      (void)co_await receiver.receive();
      (void)keep;
    };
    // The deadline is an hour away, so the timer cannot end this wait before the run time goes.
    auto wait_oneshot = [](OneshotReceiver<int> receiver, std::shared_ptr<int> keep,
                           std::atomic<int>& count) -> Task<void> {
      ++count;
      (void)co_await receiver.receive_until(Clock::now() + 1h);
      (void)keep;
    };
    runtime.spawn(wait_unbounded(std::move(rx), held, waiting));
    runtime.spawn(wait_oneshot(std::move(reply_rx), held, waiting));
    // Waits until both coroutines have started; ending the run time earlier would destroy tasks
    // that never waited.
    for (int i = 0; i < 5000 && waiting.load() < 2; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(waiting.load(), 2);
  }
  // Back to 1: both frames released their copies. The receivers lived in those frames too, so the
  // sends below find the channels closed.
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_FALSE(reply.send(1));
  EXPECT_FALSE(tx.send(2));
  { auto gone = std::move(tx); }
}

}  // namespace
}  // namespace korvel::core
