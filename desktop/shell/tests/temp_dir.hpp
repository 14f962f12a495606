#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "desktop/shell/fs_util.hpp"

namespace korvel::desktop::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("vessamy-shell-" + std::to_string(random()) + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string read_text(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  EXPECT_TRUE(bytes.has_value()) << path;
  return bytes.value_or("");
}

inline void write_text(const std::filesystem::path& path, std::string_view text) {
  ASSERT_TRUE(write_file_durably(path, text).has_value()) << path;
}

}  // namespace korvel::desktop::testing
