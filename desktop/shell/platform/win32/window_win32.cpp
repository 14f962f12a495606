#include <windows.h>

#include <string>

#include "desktop/shell/platform/win32/text.hpp"
#include "desktop/shell/platform/window.hpp"

namespace korvel::desktop::platform {

namespace {

struct WindowSearch {
  HWND found = nullptr;
  std::string wanted_title;
  DWORD wanted_process = 0;
};

BOOL CALLBACK find_app_window_proc(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search->wanted_process) return TRUE;
  wchar_t title[256] = {};
  const int length = GetWindowTextW(window, title, 256);
  if (length <= 0) return TRUE;
  if (win32::narrow(std::wstring_view(title, static_cast<std::size_t>(length))) !=
      search->wanted_title) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

}  // namespace

NativeWindow find_app_window(std::string_view title) {
  WindowSearch search{nullptr, std::string(title), GetCurrentProcessId()};
  // EnumWindows also reports failure when the callback stops it early; the search result is
  // what counts.
  EnumWindows(find_app_window_proc, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void bring_window_to_front(NativeWindow native) {
  HWND window = static_cast<HWND>(native);
  if (window == nullptr) return;
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  // Windows refuses the foreground to a process that is not in the foreground itself,
  // unless its thread shares the input state of the thread that owns the foreground.
  HWND foreground = GetForegroundWindow();
  if (foreground != nullptr) {
    const DWORD owner = GetWindowThreadProcessId(foreground, nullptr);
    const DWORD self = GetCurrentThreadId();
    if (owner != 0 && owner != self) {
      const BOOL attached = AttachThreadInput(owner, self, TRUE);
      SetForegroundWindow(window);
      if (attached) AttachThreadInput(owner, self, FALSE);
      return;
    }
  }
  SetForegroundWindow(window);
}

void hide_window(NativeWindow native) {
  if (native != nullptr) ShowWindow(static_cast<HWND>(native), SW_HIDE);
}

}  // namespace korvel::desktop::platform
