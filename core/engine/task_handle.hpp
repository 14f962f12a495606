#pragma once

// A handle on a task running on the core run time, through which it can be stopped.

#include <memory>

namespace korvel::core {

namespace detail {
struct TaskControl {
  virtual ~TaskControl() = default;
  virtual void abort() = 0;
  virtual bool finished() const = 0;
};
}  // namespace detail

// Copies share the task. An empty handle (default constructed) refers to no task: aborting
// it does nothing and it counts as finished.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<detail::TaskControl> control)
      : control_(std::move(control)) {}

  // Asks the task to stop: the operation it waits on ends at once and the task runs
  // nothing further past its next suspension point. Safe from any thread, any number of
  // times, also after the task has ended.
  void abort() const {
    if (control_) control_->abort();
  }

  // Whether the task has run to its end (or was aborted and has unwound, or was destroyed
  // unfinished with its run time). A handle may outlive its run time.
  bool finished() const { return !control_ || control_->finished(); }

 private:
  std::shared_ptr<detail::TaskControl> control_;
};

}  // namespace korvel::core
