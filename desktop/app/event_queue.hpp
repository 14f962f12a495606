#pragma once

// The AppEvent channel: any thread sends without blocking into one mutex-guarded queue that
// the UI thread's tick drains whole. The app closes it when it is destroyed; every later
// send drops its event.

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "desktop/app/app_event.hpp"

namespace korvel::desktop::app {

class AppEventQueue {
 public:
  // False when the queue has been closed; the event is dropped then.
  bool push(AppEvent event);
  // Every event queued so far, in arrival order; none once closed.
  std::vector<AppEvent> take_all();
  // Drops what is queued and refuses every later push.
  void close();
  bool closed() const;
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<AppEvent> pending_;
  bool closed_ = false;
};

// A sending end: copies share the queue, and a copy outliving the app sends into nothing.
class AppEventSender {
 public:
  AppEventSender() = default;
  explicit AppEventSender(std::shared_ptr<AppEventQueue> queue) : queue_(std::move(queue)) {}

  // Never blocks and never fails visibly: a closed or missing queue drops the event.
  void send(AppEvent event) const {
    if (queue_) queue_->push(std::move(event));
  }

 private:
  std::shared_ptr<AppEventQueue> queue_;
};

}  // namespace korvel::desktop::app
