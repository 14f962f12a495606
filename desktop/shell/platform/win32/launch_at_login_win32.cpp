/*
 * Adds or removes the current user's startup entry in the registry's Run key. Both operations open
 * the key through one helper, make a single change and close the key before they look at the
 * status, so a failure does not leak the handle.
 */
#include <windows.h>

#include "desktop/shell/platform/launch_at_login.hpp"

namespace korvel::desktop::platform {

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"Vessamy";

std::string status_text(LSTATUS status) {
  return "WIN32_ERROR(" + std::to_string(static_cast<unsigned long>(status)) + ")";
}

// Creates the key when it is absent. The access covers setting and deleting values but not reading
// them, and the caller must close the handle.
std::expected<HKEY, std::string> open_run_key() {
  HKEY key = nullptr;
  const LSTATUS status =
      RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    return std::unexpected("Failed to open Windows startup key: " + status_text(status));
  }
  return key;
}

}  // namespace

std::expected<void, std::string> register_launch_at_login(const std::filesystem::path& executable) {
  auto key = open_run_key();
  if (!key) return std::unexpected(key.error());
  // The quotes keep a path with spaces together as one program name.
  const std::wstring data = L"\"" + executable.wstring() + L"\"";
  // The size is in bytes and includes the terminator: 12 characters with quotes give (12 + 1) * 2
  // = 26.
  const LSTATUS status =
      RegSetValueExW(*key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(*key);
  if (status != ERROR_SUCCESS) {
    return std::unexpected("Failed to save startup entry: " + status_text(status));
  }
  return {};
}

std::expected<void, std::string> unregister_launch_at_login() {
  auto key = open_run_key();
  if (!key) return std::unexpected(key.error());
  const LSTATUS status = RegDeleteValueW(*key, kRunValue);
  RegCloseKey(*key);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    return std::unexpected("Failed to remove startup entry: " + status_text(status));
  }
  return {};
}

}  // namespace korvel::desktop::platform
