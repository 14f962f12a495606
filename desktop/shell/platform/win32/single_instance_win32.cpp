/*
 * Uses a named mutex to tell whether the program already runs, and window search to raise the
 * instance that does. The mutex is never waited on: its existence is the signal, so the guard must
 * live as long as the claim should hold.
 */
#include <windows.h>

#include "desktop/shell/platform/single_instance.hpp"
#include "desktop/shell/platform/win32/text.hpp"
#include "desktop/shell/platform/window.hpp"

namespace korvel::desktop::platform {

namespace {

class MutexGuard final : public InstanceGuard {
 public:
  explicit MutexGuard(HANDLE mutex) : mutex_(mutex) {}
  ~MutexGuard() override { CloseHandle(mutex_); }
  MutexGuard(const MutexGuard&) = delete;
  MutexGuard& operator=(const MutexGuard&) = delete;

 private:
  HANDLE mutex_;
};

}  // namespace

InstanceClaim claim_single_instance(std::string_view name) {
  const std::wstring wide = win32::widen(name);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
  // Read at once, before another call can overwrite it: for an existing name CreateMutexW still
  // returns a handle, and only this code tells the cases apart.
  const DWORD error = GetLastError();
  if (mutex == nullptr || mutex == INVALID_HANDLE_VALUE)
    return {InstanceClaim::Outcome::Failed, {}};
  if (error == ERROR_ALREADY_EXISTS) {
    // A handle kept here would keep the name taken even after the first instance ended.
    CloseHandle(mutex);
    return {InstanceClaim::Outcome::AlreadyRunning, {}};
  }
  return {InstanceClaim::Outcome::Only, std::make_unique<MutexGuard>(mutex)};
}

void raise_running_instance(std::string_view /*name*/, std::string_view window_class_prefix,
                            std::string_view window_title) {
  const std::wstring prefix = win32::widen(window_class_prefix);
  const std::wstring title = win32::widen(window_title);
  // The framework's class name carries suffixes for the window's traits, so the class is
  // matched by its beginning.
  for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, title.c_str()); window != nullptr;
       window = FindWindowExW(nullptr, window, nullptr, title.c_str())) {
    wchar_t class_name[256] = {};
    const int length = GetClassNameW(window, class_name, 256);
    // A length of 0 means the class name could not be read, and the search goes on to the next
    // window with this title.
    if (length > 0 &&
        std::wstring_view(class_name, static_cast<std::size_t>(length)).starts_with(prefix)) {
      bring_window_to_front(window);
      return;
    }
  }
  // A running instance that has not opened its window yet leaves nothing to raise.
}

std::unique_ptr<RaiseRequests> listen_for_raise_requests(std::string_view /*name*/,
                                                         std::function<void()> /*raise*/) {
  // A later start raises the window itself through raise_running_instance, so there are no
  // requests to listen for here.
  return nullptr;
}

}  // namespace korvel::desktop::platform
