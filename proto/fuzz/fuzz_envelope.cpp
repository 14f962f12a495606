// Arbitrary frames through the envelope reader; whatever reads is written back and must
// read again to the same op, seq, nonce and presence of d. (Payload numbers with a
// fraction need not survive bit for bit: the parser rounds long mantissas.)
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "proto/envelope.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view frame(reinterpret_cast<const char*>(data), size);
  auto envelope = korvel::proto::read_envelope(frame);
  if (!envelope) return 0;
  auto text = korvel::proto::write_envelope(*envelope);
  if (!text) std::abort();
  auto again = korvel::proto::read_envelope(*text);
  if (!again || again->op != envelope->op || again->seq != envelope->seq ||
      again->nonce != envelope->nonce || again->d.has_value() != envelope->d.has_value()) {
    std::abort();
  }
  return 0;
}
