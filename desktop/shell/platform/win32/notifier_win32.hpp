#pragma once

#include <windows.h>
// windows.h first: shellapi.h needs its definitions.
#include <shellapi.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel::desktop::platform::win32 {

// The icon's id: the four bytes "KORV" read as a big-endian number.
inline constexpr UINT kNotificationIconId = 0x4B4F5256;
inline constexpr std::size_t kBalloonTitleUnits = 63;
inline constexpr std::size_t kBalloonBodyUnits = 255;

// The UTF-16 form of the text cut to at most `units` code units; a character whose two
// units would be split is left out whole.
std::wstring cut_utf16(std::string_view text, std::size_t units);

// The record that shows the balloon on the window's hidden icon: tip "Vessamy", the icon
// hidden, an information balloon with the cut title and body.
NOTIFYICONDATAW notification_icon_data(HWND window, std::string_view title, std::string_view body);

}  // namespace korvel::desktop::platform::win32
