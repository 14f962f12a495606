#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace korvel::desktop::platform {

// What this process holds while it is the one instance of its data directory: the named
// mutex on Windows, a locked file in the user's runtime directory elsewhere. Dropping it
// lets a later start succeed; it may be dropped on any thread.
class InstanceGuard {
 public:
  virtual ~InstanceGuard() = default;
};

struct InstanceClaim {
  enum class Outcome {
    Only,            // this process holds `guard`
    AlreadyRunning,  // another process holds the name
    Failed,          // the name could not be claimed at all
  };
  Outcome outcome = Outcome::Failed;
  std::unique_ptr<InstanceGuard> guard;
};

// Claims the single-instance name ("Local\KorvelDesktop_" and 16 hex digits).
InstanceClaim claim_single_instance(std::string_view name);

// Run by a start that found the name taken: brings the running instance's main window to
// the front. On Windows this looks for a top-level window with exactly that title whose
// window class begins with `window_class_prefix` (the UI framework's class for top-level
// windows; an empty prefix takes any class) and raises it here; elsewhere it asks the
// running instance over a local socket to raise its own window. Nothing happens when that
// instance has not opened its window yet.
void raise_running_instance(std::string_view name, std::string_view window_class_prefix,
                            std::string_view window_title);

// Where a later start's request to raise the window is received, for as long as the
// returned object lives. Listening starts once the main window exists; the Windows build
// needs none (a later start raises the window itself) and gets a null object.
class RaiseRequests {
 public:
  virtual ~RaiseRequests() = default;
};
std::unique_ptr<RaiseRequests> listen_for_raise_requests(std::string_view name,
                                                         std::function<void()> raise);

}  // namespace korvel::desktop::platform
