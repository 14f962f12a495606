// Reading the file of an upload within the upload limit.

#include "desktop/bridge/upload_source.hpp"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <utility>
#include <variant>

namespace korvel::desktop::bridge {

namespace {

// The size of one read. The buffer lies on the stack of the thread that reads, so a much larger
// value would weigh on that stack.
constexpr std::size_t kReadChunk = 64 * 1024;

std::unexpected<UploadReadFailure> too_large() {
  return std::unexpected(UploadReadFailure{true, {}});
}

std::unexpected<UploadReadFailure> unreadable(std::string reason) {
  return std::unexpected(UploadReadFailure{false, std::move(reason)});
}

// Too large wins over the kind and names the file for all three. Otherwise an attachment's text
// names the file and drops the reason, while the image texts give the reason and no name.
core::CoreError failure_error(const UploadReadFailure& failure, const std::string& file_name,
                              UploadKind kind) {
  if (failure.too_large) {
    return core::CoreError::validation(fmt::format(app::kFileTooLargeText, file_name));
  }
  switch (kind) {
    case UploadKind::Attachment:
      return core::CoreError::storage(fmt::format(app::kReadAttachmentFailedText, file_name));
    case UploadKind::Avatar:
      return core::CoreError::storage(fmt::format(app::kReadAvatarFailedText, failure.reason));
    case UploadKind::Banner:
      return core::CoreError::storage(fmt::format(app::kReadBannerFailedText, failure.reason));
  }
  // Reached only by a value outside the enumerators; it keeps every path returning.
  return core::CoreError::storage(failure.reason);
}

}  // namespace

std::expected<std::string, UploadReadFailure> read_upload_file(const std::filesystem::path& path,
                                                               std::uint64_t max_bytes) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error) return unreadable(error.message());
  // Checked before opening because on Linux a directory can be opened for reading and fails only
  // at the first read, which would lose the precise reason.
  if (std::filesystem::is_directory(status)) {
    return unreadable(std::make_error_code(std::errc::is_a_directory).message());
  }
  // The size decides before a byte is read; the reading checks again for a file that grows.
  const auto size = std::filesystem::file_size(path, error);
  // A size that cannot be determined is not a failure: the loop below enforces the limit by
  // itself.
  if (!error && size > max_bytes) return too_large();

  // The stream does not say why it failed to open, so errno is cleared first to keep an older
  // value from being reported. If it is still 0, EIO stands in.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int cause = errno != 0 ? errno : EIO;
    return unreadable(std::generic_category().message(cause));
  }
  std::string bytes;
  if (!error) bytes.reserve(static_cast<std::size_t>(size));
  std::array<char, kReadChunk> chunk{};
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    // Subtracting cannot wrap, as bytes never exceeds max_bytes. With a limit of 10 and 8 bytes
    // held, a read of 2 fits and one of 3 is refused before it is appended.
    if (got > max_bytes - bytes.size()) return too_large();
    bytes.append(chunk.data(), got);
  }
  // The end of the file also sets the fail bit, so only bad() tells a real read error from a
  // normal finish.
  if (in.bad()) return unreadable(std::generic_category().message(EIO));
  return bytes;
}

core::Task<core::CoreResult<std::string>> load_upload_source(app::UploadSource source,
                                                             std::string file_name, UploadKind kind,
                                                             std::uint64_t max_bytes) {
  if (auto* bytes = std::get_if<std::string>(&source)) {
    if (bytes->size() > max_bytes) {
      const UploadReadFailure over_limit{true, {}};
      co_return std::unexpected(failure_error(over_limit, file_name, kind));
    }
    co_return std::move(*bytes);
  }
  // Never on the UI thread, nor on a worker: a file may be large or on a slow disk.
  auto read = [path = std::get<std::filesystem::path>(std::move(source)), max_bytes] {
    return read_upload_file(path, max_bytes);
  };
  auto read_result = co_await core::run_blocking(std::move(read));
  if (!read_result) co_return std::unexpected(failure_error(read_result.error(), file_name, kind));
  co_return std::move(*read_result);
}

}  // namespace korvel::desktop::bridge
