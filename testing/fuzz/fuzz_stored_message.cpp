// Arbitrary text through the local store's cached-message reader. No input may crash or
// hang; a failure is Storage with a message; a message that reads is written back, and
// that text reads to the same message and writes to the same text again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/model/message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvel::core;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto message = read_cached_message(text);
  if (!message) {
    if (message.error().kind() != ErrorKind::Storage || message.error().message().empty()) {
      std::abort();
    }
    return 0;
  }
  auto written = write_cached_message(*message);
  if (!written) std::abort();
  auto again = read_cached_message(*written);
  if (!again || !(*again == *message)) std::abort();
  auto rewritten = write_cached_message(*again);
  if (!rewritten || *rewritten != *written) std::abort();
  return 0;
}
