#include "core/engine/channels.hpp"

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/cancellation_state.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>
#include <condition_variable>
#include <unordered_map>
#include <utility>

namespace korvel::core::detail {

namespace asio = boost::asio;

struct WaitAccess {
  // Arms the waker of one wait; the id tells that wait apart from later ones, so that a
  // late timer or cancellation cannot end a wait it does not belong to.
  static std::uint64_t arm(WaitCore& core, std::move_only_function<void(Wake)> waiter) {
    core.waiter_ = std::move(waiter);
    return ++core.armed_;
  }

  static void disarm(WaitCore& core) { core.waiter_ = nullptr; }

  // Ends the wait `id` with `wake`, if it still waits.
  static void fire(WaitCore& core, std::uint64_t id, Wake wake) {
    std::unique_lock lock(core.mutex);
    if (core.armed_ != id || !core.waiter_) return;
    auto waiter = core.take_waiter();
    lock.unlock();
    waiter(wake);
  }
};

namespace {

// The coroutines of one execution context that wait in a channel. The channel holds only a
// key: the waiting coroutine itself is kept here, so that when the context shuts down (the
// run time goes) it is destroyed with the context's other work instead of living on in the
// channel, and a later send, or the last sender going, finds nothing to resume.
class ParkedWaits {
 public:
  using Resume = std::move_only_function<void(Wake)>;

  std::uint64_t park(Resume resume) {
    std::lock_guard lock(mutex_);
    const std::uint64_t key = ++last_key_;
    parked_.emplace(key, std::move(resume));
    return key;
  }

  // The wait of `key` if it is still parked; none once the context has shut down.
  Resume take(std::uint64_t key) {
    std::lock_guard lock(mutex_);
    const auto it = parked_.find(key);
    if (it == parked_.end()) return nullptr;
    Resume resume = std::move(it->second);
    parked_.erase(it);
    return resume;
  }

  // Destroys every wait still parked; their destructors run outside the lock.
  void shut_down() {
    std::unordered_map<std::uint64_t, Resume> dropped;
    {
      std::lock_guard lock(mutex_);
      dropped.swap(parked_);
    }
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, Resume> parked_;
  std::uint64_t last_key_ = 0;
};

class ParkedWaitsService : public asio::execution_context::service {
 public:
  static inline asio::execution_context::id id;

  explicit ParkedWaitsService(asio::execution_context& context)
      : asio::execution_context::service(context) {}

  const std::shared_ptr<ParkedWaits> waits = std::make_shared<ParkedWaits>();

 private:
  void shutdown() override { waits->shut_down(); }
};

// Holds only pointers into the waiting frame: GCC 12 destroys non-trivial temporaries of a
// full-expression that contains co_await twice, so nothing with a destructor may be one.
struct Arm {
  const std::shared_ptr<WaitCore>* core_ptr;
  const std::function<bool()>* ready;
  const std::optional<Clock::time_point>* deadline;
  std::shared_ptr<asio::steady_timer>* timer;

  template <class Handler>
  void operator()(Handler handler) const {
    const std::shared_ptr<WaitCore>& core = *core_ptr;
    const auto executor = asio::get_associated_executor(handler);
    auto slot = asio::get_associated_cancellation_slot(handler);
    std::shared_ptr<ParkedWaits> parked =
        asio::use_service<ParkedWaitsService>(asio::query(executor, asio::execution::context))
            .waits;
    std::unique_lock lock(core->mutex);
    if ((*ready)()) {
      lock.unlock();
      asio::post(executor,
                 [handler = std::move(handler)]() mutable { std::move(handler)(Wake::Ready); });
      return;
    }
    auto resume_on = asio::prefer(executor, asio::execution::outstanding_work.tracked);
    auto resume = [handler = std::move(handler), resume_on, slot](Wake wake) mutable {
      asio::post(resume_on, [handler = std::move(handler), slot, wake]() mutable {
        if (slot.is_connected()) slot.clear();
        std::move(handler)(wake);
      });
    };
    const std::uint64_t key = parked->park(std::move(resume));
    const auto id = WaitAccess::arm(*core, [parked = std::move(parked), key](Wake wake) {
      if (auto resume_parked = parked->take(key)) resume_parked(wake);
    });
    const std::weak_ptr<WaitCore> weak = core;
    if (slot.is_connected()) {
      slot.assign([weak, id](asio::cancellation_type) {
        if (auto locked = weak.lock()) WaitAccess::fire(*locked, id, Wake::Cancelled);
      });
    }
    if (*deadline) {
      *timer = std::make_shared<asio::steady_timer>(executor, **deadline);
      (*timer)->async_wait([weak, id](const boost::system::error_code& error) {
        if (error) return;
        if (auto locked = weak.lock()) WaitAccess::fire(*locked, id, Wake::TimedOut);
      });
    }
  }
};

}  // namespace

asio::awaitable<Wake> wait_until_ready(std::shared_ptr<WaitCore> core, std::function<bool()> ready,
                                       std::optional<Clock::time_point> deadline) {
  std::shared_ptr<asio::steady_timer> timer;
  const Arm arm{&core, &ready, &deadline, &timer};
  const Wake wake = co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(Wake)>(
      arm, asio::use_awaitable);
  if (timer) timer->cancel();
  // A cancellation that arrived after the wake-up but before this coroutine resumed still
  // wins: the caller then takes nothing out of the channel.
  const auto state = co_await asio::this_coro::cancellation_state;
  if (wake == Wake::Cancelled || state.cancelled() != asio::cancellation_type::none) {
    throw boost::system::system_error(asio::error::operation_aborted);
  }
  co_return wake;
}

Wake block_until_ready(const std::shared_ptr<WaitCore>& core, const std::function<bool()>& ready,
                       std::optional<Clock::time_point> deadline) {
  auto signal = std::make_shared<std::condition_variable>();
  std::unique_lock lock(core->mutex);
  while (!ready()) {
    WaitAccess::arm(*core, [signal](Wake) { signal->notify_all(); });
    if (deadline) {
      if (signal->wait_until(lock, *deadline) == std::cv_status::timeout && !ready()) {
        WaitAccess::disarm(*core);
        return Wake::TimedOut;
      }
    } else {
      signal->wait(lock);
    }
  }
  WaitAccess::disarm(*core);
  return Wake::Ready;
}

}  // namespace korvel::core::detail
