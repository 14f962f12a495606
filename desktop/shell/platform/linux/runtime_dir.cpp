#include "desktop/shell/platform/linux/runtime_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace korvel::desktop::platform::linux_desktop {

std::optional<std::filesystem::path> runtime_directory() {
  if (const char* env = std::getenv("XDG_RUNTIME_DIR"); env != nullptr && env[0] == '/') {
    return std::filesystem::path(env);
  }
  const std::filesystem::path fallback = "/tmp/vessamy-runtime-" + std::to_string(getuid());
  ::mkdir(fallback.c_str(), 0700);
  // Someone else's folder, a link or one that others may enter would let them take over
  // or spoof the lock and the socket.
  struct stat info = {};
  if (::lstat(fallback.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    return std::nullopt;
  }
  return fallback;
}

std::string instance_file_stem(std::string_view name) {
  constexpr std::string_view kNamespace = "Local\\";
  if (name.starts_with(kNamespace)) name.remove_prefix(kNamespace.size());
  std::string stem(name);
  for (char& c : stem) {
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  }
  return stem;
}

}  // namespace korvel::desktop::platform::linux_desktop
