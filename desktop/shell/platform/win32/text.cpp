#include "desktop/shell/platform/win32/text.hpp"

#include <cstdio>

namespace korvel::desktop::platform::win32 {

std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

unsigned long hresult_of(DWORD error) {
  return 0x80070000UL | (error & 0xFFFFUL);
}

namespace {

std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message;
  if (length > 0 && buffer != nullptr) message.assign(buffer, length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                              message.back() == L' ' || message.back() == L'\t')) {
    message.pop_back();
  }
  return narrow(message);
}

}  // namespace

std::string error_description(DWORD error) {
  const unsigned long hresult = hresult_of(error);
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", hresult);
  // Not every system resolves the HRESULT form; the plain error has the same message.
  std::string message = system_message(static_cast<DWORD>(hresult));
  if (message.empty()) message = system_message(error);
  if (message.empty()) return code;
  return message + " (" + code + ")";
}

}  // namespace korvel::desktop::platform::win32
