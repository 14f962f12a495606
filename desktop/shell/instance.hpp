#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace korvel::desktop {

// 64-bit FNV-1a over the bytes.
std::uint64_t fnv1a_64(std::string_view bytes);

// The directory as the operating system names it finally (GetFinalPathNameByHandleW on
// Windows, with its "\\?\" prefix; the resolved absolute path elsewhere) as UTF-8, or the
// path text unchanged when it cannot be resolved (a folder that does not exist).
std::string canonical_directory_text(const std::filesystem::path& directory);

// "Local\KorvelDesktop_" and 16 lower-case hex digits of FNV-1a over `canonical_text`
// with its ASCII letters lower-cased.
std::string instance_name_for_text(std::string_view canonical_text);

// The single-instance name of a data directory: one instance per canonical,
// ASCII-lower-cased data directory. Every platform uses this name for its lock.
std::string instance_name(const std::filesystem::path& data_directory);

// The process's hold on its data directory, made by the platform layer around its own
// lock (the named mutex's handle, a lock file). A self-update releases it just before it
// starts the new executable, so that the new process does not find this one still holding
// the lock and exit; the root view releases it when it is dropped. Any thread may call
// release(), any number of times; only the first call runs the release function.
class InstanceLock {
 public:
  // Takes the lock anew and gives its release function, or an empty one when another
  // process holds it by then.
  using Reclaim = std::move_only_function<std::move_only_function<void()>()>;

  explicit InstanceLock(std::move_only_function<void()> release_fn, Reclaim reclaim_fn = nullptr)
      : release_fn_(std::move(release_fn)), reclaim_fn_(std::move(reclaim_fn)) {}
  ~InstanceLock() { release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  void release();
  bool held() const;
  // After a release whose purpose failed (the relaunched executable did not start), this
  // process goes on running and takes its lock back, so that a later start still finds
  // it. True when the lock is held afterwards.
  bool reclaim();

 private:
  mutable std::mutex mutex_;
  std::move_only_function<void()> release_fn_;
  Reclaim reclaim_fn_;
};

}  // namespace korvel::desktop
