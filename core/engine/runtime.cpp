#include "core/engine/runtime.hpp"

#include <pthread.h>

#include <atomic>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvel::core {

namespace asio = boost::asio;

namespace {

thread_local Runtime* current_runtime = nullptr;

void name_this_thread() {
  const std::string name(kRuntimeThreadName);
  pthread_setname_np(pthread_self(), name.c_str());
}

// The on-demand pool of threads for blocking calls, one per scheduler, kept as a service of
// the scheduler so that a coroutine finds it from its own executor. The scheduler shuts its
// services down in the reverse order of their creation, so this pool joins its threads while
// the scheduler can still take the completions they post.
class BlockingPool : public asio::execution_context::service {
 public:
  static inline asio::execution_context::id id;

  static constexpr std::size_t kMaxThreads = 64;
  static constexpr auto kKeepAlive = std::chrono::seconds(10);

  explicit BlockingPool(asio::execution_context& context)
      : asio::execution_context::service(context) {}

  ~BlockingPool() override { stop_and_join(); }

  void submit(std::move_only_function<void()> job) {
    std::unique_lock lock(mutex_);
    reap_exited();
    if (stopping_) return;  // dropped: the scheduler is going away
    jobs_.push_back(std::move(job));
    if (idle_ == 0 && threads_.size() < kMaxThreads) {
      threads_.emplace_back([this] { work(); });
    } else {
      wake_.notify_one();
    }
  }

 private:
  void shutdown() override { stop_and_join(); }

  void stop_and_join() {
    std::list<std::thread> threads;
    std::deque<std::move_only_function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      dropped.swap(jobs_);
      threads.swap(threads_);
      wake_.notify_all();
    }
    for (auto& thread : threads) thread.join();
    // Dropping a job destroys the coroutine that waits for it; that may run destructors
    // that touch this pool, so it happens outside the lock.
    dropped.clear();
  }

  // With `mutex_` held: joins the threads that left after their keep-alive ran out.
  void reap_exited() {
    for (const auto exited : exited_) {
      for (auto it = threads_.begin(); it != threads_.end(); ++it) {
        if (it->get_id() == exited) {
          it->join();
          threads_.erase(it);
          break;
        }
      }
    }
    exited_.clear();
  }

  void work() {
    name_this_thread();
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!jobs_.empty()) {
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        continue;
      }
      if (stopping_) return;
      ++idle_;
      const bool woken =
          wake_.wait_for(lock, kKeepAlive, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      if (!woken) {
        exited_.push_back(std::this_thread::get_id());
        return;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::move_only_function<void()>> jobs_;
  std::list<std::thread> threads_;
  std::vector<std::thread::id> exited_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

using Strand = asio::strand<asio::io_context::executor_type>;

class SpawnedTask final : public detail::TaskControl,
                          public std::enable_shared_from_this<SpawnedTask> {
 public:
  SpawnedTask(Strand strand, std::shared_ptr<std::atomic<bool>> runtime_alive)
      : runtime_alive_(std::move(runtime_alive)), strand_(std::move(strand)) {}

  void abort() override {
    if (!runtime_alive_->load()) return;
    std::lock_guard lock(mutex_);
    if (!strand_) return;  // the task is gone
    asio::post(*strand_, [self = shared_from_this()] {
      self->signal_.emit(asio::cancellation_type::terminal);
    });
  }

  bool finished() const override { return finished_.load(); }

  // Runs on the task's strand once the task has ended.
  void mark_finished() {
    signal_.slot().clear();
    finished_.store(true);
  }

  // Runs when the task's completion handler goes: once the task has ended, or when the run
  // time destroys the task unfinished. The strand and the cancellation handler belong to the
  // run time and must not outlive it, whereas a TaskHandle may.
  void release() {
    std::optional<Strand> dropped;
    std::lock_guard lock(mutex_);
    signal_.slot().clear();
    dropped.swap(strand_);
    finished_.store(true);
  }

  asio::cancellation_slot slot() { return signal_.slot(); }

 private:
  std::shared_ptr<std::atomic<bool>> runtime_alive_;
  std::mutex mutex_;
  std::optional<Strand> strand_;
  asio::cancellation_signal signal_;
  std::atomic<bool> finished_{false};
};

// The completion handler of an abortable task; however it goes, invoked or destroyed with
// its run time, it releases what the task's control holds of the run time.
class TaskDone {
 public:
  explicit TaskDone(std::shared_ptr<SpawnedTask> control) : control_(std::move(control)) {}
  TaskDone(TaskDone&&) noexcept = default;
  TaskDone(const TaskDone&) = delete;
  TaskDone& operator=(const TaskDone&) = delete;
  TaskDone& operator=(TaskDone&&) = delete;
  ~TaskDone() {
    if (control_) control_->release();
  }

  void operator()(std::exception_ptr) { control_->mark_finished(); }

 private:
  std::shared_ptr<SpawnedTask> control_;
};

}  // namespace

struct Runtime::Impl {
  asio::io_context scheduler{static_cast<int>(kRuntimeWorkerThreads)};
  asio::executor_work_guard<asio::io_context::executor_type> keep_running =
      asio::make_work_guard(scheduler);
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  std::vector<std::thread> workers;
};

Runtime::Runtime() : impl_(std::make_unique<Impl>()) {
  asio::use_service<BlockingPool>(impl_->scheduler);
  for (std::size_t i = 0; i < kRuntimeWorkerThreads; ++i) {
    impl_->workers.emplace_back([this] {
      name_this_thread();
      current_runtime = this;
      for (;;) {
        try {
          impl_->scheduler.run();
          return;
        } catch (...) {
          // A handler that throws ends only itself; the worker goes on.
        }
      }
    });
  }
}

Runtime::~Runtime() {
  impl_->alive->store(false);
  impl_->keep_running.reset();
  impl_->scheduler.stop();
  for (auto& worker : impl_->workers) worker.join();
}

Executor Runtime::executor() const {
  return impl_->scheduler.get_executor();
}

void Runtime::spawn(Task<void> task) {
  asio::co_spawn(asio::make_strand(impl_->scheduler), std::move(task), [](std::exception_ptr) {});
}

TaskHandle Runtime::spawn_abortable(Task<void> task) {
  auto strand = asio::make_strand(impl_->scheduler);
  auto control = std::make_shared<SpawnedTask>(strand, impl_->alive);
  TaskDone done(control);
  asio::co_spawn(strand, std::move(task),
                 asio::bind_cancellation_slot(control->slot(), std::move(done)));
  return TaskHandle(control);
}

Runtime* Runtime::current() {
  return current_runtime;
}

Runtime::Enter::Enter(Runtime& runtime) : previous_(current_runtime) {
  current_runtime = &runtime;
}

Runtime::Enter::~Enter() {
  current_runtime = previous_;
}

namespace detail {

namespace {

// Holds only pointers into the awaiting frame: GCC 12 destroys non-trivial temporaries of a
// full-expression that contains co_await twice, so nothing with a destructor may be one.
struct SubmitBlocking {
  BlockingPool* pool;
  std::move_only_function<void()>* job;

  template <class Handler>
  void operator()(Handler handler) const {
    auto resume_on = asio::prefer(asio::get_associated_executor(handler),
                                  asio::execution::outstanding_work.tracked);
    pool->submit([job = std::move(*job), handler = std::move(handler),
                  resume_on = std::move(resume_on)]() mutable {
      job();
      job = nullptr;
      asio::post(resume_on, std::move(handler));
    });
  }
};

}  // namespace

Task<void> await_blocking(std::move_only_function<void()> job) {
  const auto executor = co_await asio::this_coro::executor;
  auto& pool = asio::use_service<BlockingPool>(asio::query(executor, asio::execution::context));
  const SubmitBlocking submit{&pool, &job};
  co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(submit,
                                                                        asio::use_awaitable);
}

}  // namespace detail

std::chrono::steady_clock::time_point deadline_after(std::chrono::steady_clock::time_point start,
                                                     std::chrono::steady_clock::duration duration) {
  using Clock = std::chrono::steady_clock;
  const auto room = Clock::time_point::max() - start;
  if (duration <= room) return start + duration;
  const Clock::duration hour = std::chrono::hours(1);
  if (hour <= room) return start + hour;
  return start;
}

}  // namespace korvel::core
