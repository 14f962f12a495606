#include "desktop/shell/instance.hpp"

#include <fmt/format.h>

#include <system_error>

#include "desktop/shell/text_util.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace korvel::desktop {

std::uint64_t fnv1a_64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

#ifdef _WIN32

std::string canonical_directory_text(const std::filesystem::path& directory) {
  HANDLE handle =
      CreateFileW(directory.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return path_to_utf8(directory);
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD length = 0;
  for (;;) {
    length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length < buffer.size()) break;
    buffer.resize(length + 1);
  }
  CloseHandle(handle);
  if (length == 0) return path_to_utf8(directory);
  // Unpaired surrogates become U+FFFD (no WC_ERR_INVALID_CHARS).
  const int size = WideCharToMultiByte(CP_UTF8, 0, buffer.data(), static_cast<int>(length), nullptr,
                                       0, nullptr, nullptr);
  if (size <= 0) return path_to_utf8(directory);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buffer.data(), static_cast<int>(length), out.data(), size,
                      nullptr, nullptr);
  return out;
}

#else

std::string canonical_directory_text(const std::filesystem::path& directory) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(directory, ec);
  if (ec) return path_to_utf8(directory);
  return path_to_utf8(canonical);
}

#endif

std::string instance_name_for_text(std::string_view canonical_text) {
  return fmt::format("Local\\KorvelDesktop_{:016x}", fnv1a_64(ascii_lower(canonical_text)));
}

std::string instance_name(const std::filesystem::path& data_directory) {
  return instance_name_for_text(canonical_directory_text(data_directory));
}

void InstanceLock::release() {
  std::move_only_function<void()> fn;
  {
    std::lock_guard lock(mutex_);
    fn = std::move(release_fn_);
    release_fn_ = nullptr;
  }
  if (fn) fn();
}

bool InstanceLock::reclaim() {
  std::lock_guard lock(mutex_);
  if (release_fn_) return true;
  if (!reclaim_fn_) return false;
  release_fn_ = reclaim_fn_();
  return static_cast<bool>(release_fn_);
}

bool InstanceLock::held() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(release_fn_);
}

}  // namespace korvel::desktop
