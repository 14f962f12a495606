#include "desktop/shell/platform/win32/tray_win32.hpp"

#include <shellapi.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <future>
#include <system_error>

#include "desktop/shell/platform/embedded.hpp"
#include "desktop/shell/platform/win32/text.hpp"

namespace korvel::desktop::platform {

namespace win32 {

namespace {

template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (ptr_ != nullptr) ptr_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T** put() { return &ptr_; }
  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }

 private:
  T* ptr_ = nullptr;
};

constexpr UINT kIconId = 1;
constexpr wchar_t kWindowClass[] = L"VessamyTrayWindow";

struct TrayReady {
  bool available = false;
  HWND window = nullptr;
};

struct TrayStart {
  std::shared_ptr<TrayCommandQueue> commands;
  std::promise<TrayReady> ready;
};

// Owned by the tray thread for its whole life; the hidden window points at it.
struct TrayThreadState {
  std::shared_ptr<TrayCommandQueue> commands;
  HMENU menu = nullptr;
  HWND window = nullptr;
};

void open_menu(const TrayThreadState& state) {
  POINT at = {};
  GetCursorPos(&at);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(state.window);
  TrackPopupMenuEx(state.menu, TPM_RIGHTBUTTON, at.x, at.y, state.window, nullptr);
  PostMessageW(state.window, WM_NULL, 0, 0);
}

void on_tray_icon_event(const TrayThreadState& state, UINT mouse_message) {
  if (mouse_message == WM_LBUTTONUP) state.commands->post(TrayCommand::Show);
  // Releasing either button over the icon opens the menu, the left one after its show.
  if ((mouse_message == WM_LBUTTONUP || mouse_message == WM_RBUTTONUP) && state.menu != nullptr) {
    open_menu(state);
  }
}

void on_tray_menu_event(const TrayThreadState& state, UINT item) {
  if (item == kTrayShowId) {
    state.commands->post(TrayCommand::Show);
  } else if (item == kTrayHideId) {
    state.commands->post(TrayCommand::Hide);
  } else if (item == kTrayQuitId) {
    state.commands->post(TrayCommand::Quit);
  }
}

LRESULT CALLBACK tray_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<TrayThreadState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (state != nullptr) {
    if (message == kTrayCallbackMessage) {
      on_tray_icon_event(*state, static_cast<UINT>(LOWORD(lparam)));
      return 0;
    }
    if (message == WM_COMMAND && HIWORD(wparam) == 0) {
      on_tray_menu_event(*state, static_cast<UINT>(LOWORD(wparam)));
      return 0;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HICON icon_from_rgba(const RgbaImage& image) {
  BITMAPV5HEADER header = {};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(image.width);
  header.bV5Height = -static_cast<LONG>(image.height);  // top-down rows
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (color == nullptr || bits == nullptr) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    out[i + 0] = image.pixels[i + 2];
    out[i + 1] = image.pixels[i + 1];
    out[i + 2] = image.pixels[i + 0];
    out[i + 3] = image.pixels[i + 3];
  }
  HBITMAP mask =
      CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nullptr);
  ICONINFO info = {};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = color;
  HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
  if (mask != nullptr) DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

HWND create_message_window(TrayThreadState* state) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = tray_window_proc;
  window_class.hInstance = instance;
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);  // already registered by an earlier tray: fine
  return CreateWindowExW(0, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                         state);
}

void tray_thread(TrayStart start) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  TrayThreadState state;
  state.commands = std::move(start.commands);

  const std::wstring show_text = widen(kTrayShowText);
  const std::wstring hide_text = widen(kTrayHideText);
  const std::wstring quit_text = widen(kTrayQuitText);
  state.menu = CreatePopupMenu();
  if (state.menu != nullptr) {
    AppendMenuW(state.menu, MF_STRING, kTrayShowId, show_text.c_str());
    AppendMenuW(state.menu, MF_STRING, kTrayHideId, hide_text.c_str());
    AppendMenuW(state.menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(state.menu, MF_STRING, kTrayQuitId, quit_text.c_str());
  }

  HICON icon = nullptr;
  if (auto image = decode_png_rgba(tray_icon_png())) icon = icon_from_rgba(*image);
  if (icon == nullptr && state.menu != nullptr) {
    DestroyMenu(state.menu);
    state.menu = nullptr;
  }

  state.window = create_message_window(&state);
  bool available = false;
  NOTIFYICONDATAW data = {};
  if (icon != nullptr && state.window != nullptr) {
    data.cbSize = sizeof data;
    data.hWnd = state.window;
    data.uID = kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = icon;
    const std::wstring tip = widen(kTrayTooltip);
    tip.copy(data.szTip, (sizeof data.szTip / sizeof data.szTip[0]) - 1);
    available = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  }

  start.ready.set_value(TrayReady{available, state.window});

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  if (available) Shell_NotifyIconW(NIM_DELETE, &data);
  if (state.menu != nullptr) DestroyMenu(state.menu);
  if (icon != nullptr) DestroyIcon(icon);
  if (state.window != nullptr) DestroyWindow(state.window);
  if (SUCCEEDED(com)) CoUninitialize();
}

DWORD WINAPI tray_thread_entry(void* param) {
  std::unique_ptr<TrayStart> start(static_cast<TrayStart*>(param));
  tray_thread(std::move(*start));
  return 0;
}

}  // namespace

std::optional<RgbaImage> decode_png_rgba(std::span<const unsigned char> png) {
  ComRef<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put())))) {
    return std::nullopt;
  }
  ComRef<IStream> stream;
  *stream.put() = SHCreateMemStream(png.data(), static_cast<UINT>(png.size()));
  if (stream.get() == nullptr) return std::nullopt;
  ComRef<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.put()))) {
    return std::nullopt;
  }
  ComRef<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.put()))) return std::nullopt;
  ComRef<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return std::nullopt;
  }
  RgbaImage image;
  if (FAILED(converter->GetSize(&image.width, &image.height)) || image.width == 0 ||
      image.height == 0 || image.width > 4096 || image.height > 4096) {
    return std::nullopt;
  }
  const UINT stride = image.width * 4;
  image.pixels.resize(static_cast<std::size_t>(stride) * image.height);
  if (FAILED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(image.pixels.size()),
                                   image.pixels.data()))) {
    return std::nullopt;
  }
  return image;
}

}  // namespace win32

std::unique_ptr<Tray> start_tray(std::shared_ptr<TrayCommandQueue> commands) {
  auto start = std::make_unique<win32::TrayStart>();
  start->commands = std::move(commands);
  std::future<win32::TrayReady> ready = start->ready.get_future();
  constexpr SIZE_T kStackReservation = 2 * 1024 * 1024;
  HANDLE thread = CreateThread(nullptr, kStackReservation, win32::tray_thread_entry, start.get(),
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "tray thread");
  }
  start.release();  // the thread owns it now
  CloseHandle(thread);
  win32::TrayReady result;
  try {
    result = ready.get();
  } catch (const std::future_error&) {
    // The thread ended without reporting: no icon.
  }
  return std::make_unique<win32::Win32Tray>(result.available, result.window);
}

}  // namespace korvel::desktop::platform
