#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace korvel::desktop::platform {

// What the notification-area icon asks of the UI thread.
enum class TrayCommand : std::uint8_t { Show = 0, Hide = 1, Quit = 2 };

// The unbounded first-in-first-out channel from the tray to the UI thread: any thread
// posts, and the UI thread's tick takes every pending command, in the order posted.
class TrayCommandQueue {
 public:
  void post(TrayCommand command) {
    std::lock_guard lock(mutex_);
    pending_.push_back(command);
  }

  std::vector<TrayCommand> take_all() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<TrayCommand> pending_;
};

}  // namespace korvel::desktop::platform
