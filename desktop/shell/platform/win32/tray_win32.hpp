#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "desktop/shell/platform/tray.hpp"

namespace korvel::desktop::platform::win32 {

// The message the notification-area icon sends to the tray thread's hidden window; its
// lParam is the mouse message.
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;
// Command ids of the menu items, compared in this order.
inline constexpr UINT kTrayShowId = 1;
inline constexpr UINT kTrayHideId = 2;
inline constexpr UINT kTrayQuitId = 3;

class Win32Tray final : public Tray {
 public:
  Win32Tray(bool available, HWND window) : available_(available), window_(window) {}
  bool available() const override { return available_; }
  // The tray thread's hidden window, which receives the icon's and the menu's messages.
  HWND message_window() const { return window_; }

 private:
  bool available_;
  HWND window_;
};

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, R G B A
};

// Decodes a PNG into 8-bit RGBA (palettes expanded, grey spread over the three colours,
// 16-bit samples reduced, missing alpha made opaque). Needs COM on the calling thread.
std::optional<RgbaImage> decode_png_rgba(std::span<const unsigned char> png);

}  // namespace korvel::desktop::platform::win32
