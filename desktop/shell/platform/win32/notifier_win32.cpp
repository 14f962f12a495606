// Desktop notifications as balloons of a hidden notification-area icon of the main window.
#include "desktop/shell/platform/win32/notifier_win32.hpp"

#include <cwchar>

#include "desktop/shell/platform/notifier.hpp"
#include "desktop/shell/platform/tray.hpp"
#include "desktop/shell/platform/win32/text.hpp"
#include "desktop/shell/platform/window.hpp"

namespace korvel::desktop::platform {
namespace win32 {

static_assert(sizeof(NOTIFYICONDATAW) == 976, "the whole record, balloon icon included");

std::wstring cut_utf16(std::string_view text, std::size_t units) {
  std::wstring wide = widen(text);
  if (wide.size() <= units) return wide;
  wide.resize(units);
  // A lead surrogate without its trail unit would show as a broken character.
  if (!wide.empty() && wide.back() >= 0xD800 && wide.back() <= 0xDBFF) wide.pop_back();
  return wide;
}

NOTIFYICONDATAW notification_icon_data(HWND window, std::string_view title, std::string_view body) {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = kNotificationIconId;
  data.uFlags = NIF_TIP | NIF_STATE | NIF_INFO;
  data.uCallbackMessage = 0;
  data.hIcon = nullptr;
  const std::wstring tip = widen(kTrayTooltip);
  std::wmemcpy(data.szTip, tip.c_str(), tip.size() + 1);
  data.dwState = NIS_HIDDEN;
  data.dwStateMask = NIS_HIDDEN;
  const std::wstring info = cut_utf16(body, kBalloonBodyUnits);
  std::wmemcpy(data.szInfo, info.c_str(), info.size() + 1);
  data.uTimeout = 0;
  const std::wstring info_title = cut_utf16(title, kBalloonTitleUnits);
  std::wmemcpy(data.szInfoTitle, info_title.c_str(), info_title.size() + 1);
  data.dwInfoFlags = NIIF_INFO;
  return data;
}

}  // namespace win32

std::expected<void, std::string> show_desktop_notification(std::string_view title,
                                                           std::string_view body) {
  HWND window = static_cast<HWND>(find_app_window(kMainWindowTitle));
  if (window == nullptr) return std::unexpected(std::string("The main window was not found"));
  NOTIFYICONDATAW data = win32::notification_icon_data(window, title, body);
  // The icon is added by the first balloon and kept for the life of the program.
  if (Shell_NotifyIconW(NIM_MODIFY, &data) || Shell_NotifyIconW(NIM_ADD, &data)) return {};
  return std::unexpected(std::string("The notification area refused the balloon"));
}

}  // namespace korvel::desktop::platform
