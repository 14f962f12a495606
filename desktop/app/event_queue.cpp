// The AppEvent channel's queue.
#include "desktop/app/event_queue.hpp"

namespace korvel::desktop::app {

bool AppEventQueue::push(AppEvent event) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  pending_.push_back(std::move(event));
  return true;
}

std::vector<AppEvent> AppEventQueue::take_all() {
  std::vector<AppEvent> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(pending_);
  }
  return taken;
}

void AppEventQueue::close() {
  std::vector<AppEvent> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(pending_);
  }
  // The events are destroyed outside the lock: destroying one may not call back here.
}

bool AppEventQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::size_t AppEventQueue::size() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace korvel::desktop::app
