#pragma once

#include <filesystem>
#include <system_error>

#include "core/model/error.hpp"

namespace korvel::core {

// Creates `dir` with every missing ancestor when its metadata cannot be read. An existing
// path is accepted whatever it is.
inline CoreResult<void> ensure_directory(const std::filesystem::path& dir) {
  std::error_code error;
  (void)std::filesystem::status(dir, error);
  if (!error) return {};
  if (!std::filesystem::create_directories(dir, error) && error) {
    return std::unexpected(io_error_to_storage(error));
  }
  return {};
}

}  // namespace korvel::core
