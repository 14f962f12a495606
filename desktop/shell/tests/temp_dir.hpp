#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "desktop/shell/fs_util.hpp"
#include "testing/temp_dir.hpp"

namespace korvel::desktop::testing {

using ::korvel::testing::TempDir;

inline std::string read_text(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  EXPECT_TRUE(bytes.has_value()) << path;
  return bytes.value_or("");
}

inline void write_text(const std::filesystem::path& path, std::string_view text) {
  ASSERT_TRUE(write_file_durably(path, text).has_value()) << path;
}

}  // namespace korvel::desktop::testing
