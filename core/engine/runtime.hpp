#pragma once

// The core run time: one asynchronous scheduler (an Asio io_context) run by exactly two
// worker threads, on which the engine's operations, the WebSocket sessions, the desktop's
// background operations and the update tasks run as C++20 coroutines, plus an on-demand
// pool of threads for blocking calls (SQLite, file I/O, libcurl transfers) that a coroutine
// awaits with `run_blocking` so that it never holds a worker up.
//
// Typical use from a thread outside the run time (the UI thread, a test):
//
//   korvel::core::Runtime runtime;
//   runtime.spawn(some_task());                      // fire and forget
//   auto value = runtime.block_on(other_task());     // wait for a result
//
// and inside a coroutine:
//
//   auto query_rows = [&] { return query(db); };
//   auto rows = co_await korvel::core::run_blocking(std::move(query_rows));
//
// GCC 12 destroys lambda and braced-aggregate temporaries twice when they appear in a
// full-expression that contains co_await (a double free as soon as they own anything): give
// every such argument a name first, as above, and never write
// `co_await f([x] { ... })` or `co_await f(Record{...})`.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/engine/task_handle.hpp"

namespace korvel::core {

using Executor = boost::asio::any_io_executor;
template <class T>
using Task = boost::asio::awaitable<T>;

// The run time's threads are named "korvel-desktop-core", cut to the longest prefix that
// Linux accepts: thread names hold at most 15 bytes (16 with the terminating zero).
inline constexpr std::string_view kRuntimeThreadName = "korvel-desktop-";
inline constexpr std::size_t kRuntimeWorkerThreads = 2;

class Runtime {
 public:
  // Starts the two worker threads.
  Runtime();
  // Stops the scheduler and joins the workers; then waits for blocking calls that are
  // already running (calls not yet started are dropped) and destroys every task that has
  // not finished. Must not be called from one of the run time's own threads.
  ~Runtime();

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The scheduler's executor (not a strand).
  Executor executor() const;

  // Starts a detached task on a strand of its own, so that the branches of a select
  // (awaitable operators, parallel groups) inside it never run at the same time. An
  // exception that escapes the task ends it silently.
  void spawn(Task<void> task);

  // As spawn, keeping a handle through which the task can be aborted.
  TaskHandle spawn_abortable(Task<void> task);

  // Runs `task` on the run time and waits for its result on the calling thread; an
  // exception of the task is rethrown here. Never call it from a worker thread: with two
  // workers, waiting there can starve the task it waits for.
  template <class T>
  T block_on(Task<T> task);

  // The run time whose worker is the calling thread, or whose `Enter` guard is active on
  // it; none elsewhere.
  static Runtime* current();

  // Makes `current()` name this run time on the calling thread for the guard's lifetime.
  class Enter {
   public:
    explicit Enter(Runtime& runtime);
    ~Enter();
    Enter(const Enter&) = delete;
    Enter& operator=(const Enter&) = delete;

   private:
    Runtime* previous_;
  };

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

namespace detail {

// Runs `job` on the blocking pool of the awaiting coroutine's scheduler and resumes the
// coroutine on its own executor once the job has returned.
Task<void> await_blocking(std::move_only_function<void()> job);

template <class T>
Task<void> fulfil(Task<T> task, std::promise<T>& promise) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      promise.set_value();
    } else {
      promise.set_value(co_await std::move(task));
    }
  } catch (...) {
    promise.set_exception(std::current_exception());
  }
}

}  // namespace detail

template <class T>
T Runtime::block_on(Task<T> task) {
  std::promise<T> promise;
  auto result = promise.get_future();
  spawn(detail::fulfil(std::move(task), promise));
  return result.get();
}

// Awaits a blocking call made on the blocking pool. `call` runs on a pool thread; an
// exception it throws is rethrown in the coroutine. The pool starts a thread whenever none
// is idle (up to 64) and lets a thread go after 10 s without work.
template <class F>
Task<std::invoke_result_t<F&>> run_blocking(F call) {
  using R = std::invoke_result_t<F&>;
  std::exception_ptr failure;
  // The job is a named local: GCC 12 destroys lambda and aggregate temporaries of a
  // full-expression that contains co_await twice.
  if constexpr (std::is_void_v<R>) {
    std::move_only_function<void()> job = [&] {
      try {
        call();
      } catch (...) {
        failure = std::current_exception();
      }
    };
    co_await detail::await_blocking(std::move(job));
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<R> result;
    std::move_only_function<void()> job = [&] {
      try {
        result.emplace(call());
      } catch (...) {
        failure = std::current_exception();
      }
    };
    co_await detail::await_blocking(std::move(job));
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*result);
  }
}

// `start + duration`; when that instant cannot be represented, `start` + 3600 s; when that
// cannot be represented either, `start` itself.
std::chrono::steady_clock::time_point deadline_after(std::chrono::steady_clock::time_point start,
                                                     std::chrono::steady_clock::duration duration);

}  // namespace korvel::core
