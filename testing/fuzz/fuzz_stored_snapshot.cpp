// Arbitrary text through the local store's snapshot reader. No input may crash or hang; a
// failure is Storage with a message; a snapshot that reads is written back, and that text
// reads to the same snapshot (its connection state stored as Disconnected) and writes to
// the same text again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/model/snapshot.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvel::core;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto snapshot = read_server_snapshot(text);
  if (!snapshot) {
    if (snapshot.error().kind() != ErrorKind::Storage || snapshot.error().message().empty()) {
      std::abort();
    }
    return 0;
  }
  auto written = write_server_snapshot(*snapshot);
  if (!written) std::abort();
  auto again = read_server_snapshot(*written);
  if (!again) std::abort();
  ServerSnapshot stored = *snapshot;
  stored.connection_state = ConnectionState::Disconnected;
  if (!(*again == stored)) std::abort();
  auto rewritten = write_server_snapshot(*again);
  if (!rewritten || *rewritten != *written) std::abort();
  return 0;
}
