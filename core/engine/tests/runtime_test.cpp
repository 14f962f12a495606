/*
 * Each test drives a Runtime from the outside and judges it by what its tasks leave behind: thread
 * ids, flags, thrown exceptions and handle states. Work enters through block_on, which hands a
 * task's result or exception back to the calling thread, or through spawn and spawn_abortable,
 * which leave the test to wait on a latch or poll a flag. The lambda coroutines write to locals of
 * the test, so the test has to wait for them before it reads those locals. The last test needs no
 * run time and checks the arithmetic of deadline_after alone.
 */
#include "core/engine/runtime.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <barrier>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <latch>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/channels.hpp"

namespace korvel::core {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

std::string this_thread_name() {
  // Linux thread names hold at most 15 characters and a terminating zero, and pthread_getname_np
  // fails on a smaller buffer.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

TEST(Runtime, RunsTasksOnExactlyTwoNamedWorkers) {
  Runtime runtime;
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::set<std::string> names;
  // Both workers must be busy at once for either task to pass the barrier.
  std::barrier both(2);
  // Counts the two tasks that meet at the barrier and the 64 that do not.
  std::latch done(66);
  // The captures live in the lambda object and not in the coroutine frames, so `record` must stay
  // in scope until the tasks have finished with them.
  auto record = [&](bool meet) -> Task<void> {
    if (meet) both.arrive_and_wait();
    {
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
      names.insert(this_thread_name());
    }
    // Counting down after both inserts means that once wait() returns, the sets are complete and
    // can be read without the mutex.
    done.count_down();
    co_return;
  };
  runtime.spawn(record(true));
  runtime.spawn(record(true));
  for (int i = 0; i < 64; ++i) runtime.spawn(record(false));
  done.wait();

  EXPECT_EQ(threads.size(), kRuntimeWorkerThreads);
  EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
  EXPECT_EQ(names, std::set<std::string>{"korvel-desktop-"});
  EXPECT_EQ(std::string(kRuntimeThreadName).size(), 15u);
}

TEST(Runtime, BlockingCallsRunOnTheirOwnThreadsWithoutHoldingTheWorkers) {
  Runtime runtime;
  // Eight calls that only return once all eight run at the same time: the pool must grow
  // past the two workers, and the workers must stay free to start every call.
  constexpr int kCalls = 8;
  std::latch all_running(kCalls);
  std::atomic<int> on_worker{0};
  auto task = [&](int i) -> Task<int> {
    // Read before the co_await, while the task is still on the worker that starts the call.
    const auto worker = std::this_thread::get_id();
    auto call = [&, i] {
      if (std::this_thread::get_id() == worker) ++on_worker;
      all_running.arrive_and_wait();
      return i * 10;
    };
    const int value = co_await run_blocking(std::move(call));
    co_return value;
  };
  std::vector<std::future<int>> results;
  for (int i = 0; i < kCalls; ++i) {
    // block_on holds its caller until the task ends, so each call needs a thread of its own; made
    // one after another, the first would wait at the latch for ever.
    results.push_back(std::async(std::launch::async, [&, i] { return runtime.block_on(task(i)); }));
  }
  for (int i = 0; i < kCalls; ++i) EXPECT_EQ(results[static_cast<std::size_t>(i)].get(), i * 10);
  EXPECT_EQ(on_worker.load(), 0);
}

TEST(Runtime, FailuresReachTheWaitingCaller) {
  Runtime runtime;
  auto blocking_failure = []() -> Task<int> {
    auto call = []() -> int { throw std::runtime_error("disk"); };
    co_return co_await run_blocking(call);
  };
  EXPECT_THROW(runtime.block_on(blocking_failure()), std::runtime_error);
  auto void_call = []() -> Task<void> {
    auto call = [] { throw std::logic_error("bad"); };
    co_await run_blocking(call);
  };
  EXPECT_THROW(runtime.block_on(void_call()), std::logic_error);
  auto failing_task = []() -> Task<std::string> {
    throw std::invalid_argument("task");
    // Never reached, but it makes the lambda a coroutine, so that the throw happens inside the
    // task.
    co_return "";
  };
  EXPECT_THROW(runtime.block_on(failing_task()), std::invalid_argument);
}

TEST(Runtime, AnAbortedTaskStopsAtItsWaitAndRunsNothingFurther) {
  Runtime runtime;
  auto [tx, rx] = unbounded_channel<int>();
  std::atomic<bool> started{false};
  std::atomic<bool> ran_past{false};
  // Taken by value, the receiver belongs to the coroutine frame and is destroyed with it, which is
  // what makes the later send return false.
  auto task = [&](UnboundedReceiver<int> receiver) -> Task<void> {
    started = true;
    co_await receiver.receive();
    ran_past = true;
  };
  TaskHandle handle = runtime.spawn_abortable(task(std::move(rx)));
  while (!started) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(handle.finished());
  handle.abort();
  // abort() does not wait for the task to end, so the test polls for two seconds or a little more.
  for (int i = 0; i < 2000 && !handle.finished(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(handle.finished());
  EXPECT_FALSE(tx.send(1));  // the task's receiver went with it
  EXPECT_FALSE(ran_past);
  handle.abort();  // a second abort of an ended task does nothing

  auto sleeper = [&]() -> Task<void> {
    asio::steady_timer timer(co_await asio::this_coro::executor, 1h);
    co_await timer.async_wait(asio::use_awaitable);
    ran_past = true;
  };
  TaskHandle sleeping = runtime.spawn_abortable(sleeper());
  std::this_thread::sleep_for(5ms);
  sleeping.abort();
  for (int i = 0; i < 2000 && !sleeping.finished(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(sleeping.finished());
  EXPECT_FALSE(ran_past);
  // A handle that never had a task counts as finished.
  EXPECT_TRUE(TaskHandle().finished());
}

// A handle may be kept, aborted and dropped after its run time has gone (a session's handle
// lives in the engine): the task went with the run time and counts as finished.
TEST(Runtime, AHandleMayOutliveItsRunTime) {
  TaskHandle handle;
  {
    // The inner scope destroys the run time while the task still waits on its one-hour timer, so
    // destruction must not wait for the task.
    Runtime runtime;
    std::atomic<bool> started{false};
    auto sleeper = [&]() -> Task<void> {
      asio::steady_timer timer(co_await asio::this_coro::executor, 1h);
      started = true;
      co_await timer.async_wait(asio::use_awaitable);
    };
    handle = runtime.spawn_abortable(sleeper());
    for (int i = 0; i < 2000 && !started; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(handle.finished());
  }
  EXPECT_TRUE(handle.finished());
  handle.abort();
  handle = TaskHandle();
}

TEST(Runtime, CurrentNamesTheRuntimeOfWorkersAndEnteredThreads) {
  Runtime runtime;
  EXPECT_EQ(Runtime::current(), nullptr);
  // Runs as a task, so it sees what a worker sees, while the test's own thread has no current run
  // time until it enters one.
  auto probe = []() -> Task<Runtime*> { co_return Runtime::current(); };
  EXPECT_EQ(runtime.block_on(probe()), &runtime);
  {
    Runtime::Enter entered(runtime);
    EXPECT_EQ(Runtime::current(), &runtime);
  }
  EXPECT_EQ(Runtime::current(), nullptr);
}

TEST(DeadlineAfter, SaturatesWhenTheSumCannotBeRepresented) {
  using Clock = std::chrono::steady_clock;
  const auto now = Clock::now();
  const auto max = Clock::time_point::max();
  const Clock::duration hour = 1h;
  struct Case {
    Clock::time_point start;
    Clock::duration duration;
    Clock::time_point expected;
  };
  // A sum past the clock's maximum falls back to start plus one hour, and to start itself when
  // even that does not fit. From max - 2h, adding 3h overflows, so the result is max - 1h; from
  // max - 30min, one hour overflows too, so the start comes back.
  const Case cases[] = {
      {now, 15s, now + 15s},
      {now, Clock::duration::zero(), now},
      {now, Clock::duration::max(), now + hour},
      {max - 2 * hour, 3 * hour, max - hour},
      {max - 30min, 1h, max - 30min},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(deadline_after(c.start, c.duration), c.expected);
  }
}

}  // namespace
}  // namespace korvel::core
