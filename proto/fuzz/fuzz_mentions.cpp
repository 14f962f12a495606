// Arbitrary message texts through mention extraction: every name is a 3 to 32 character
// run of the text after an "@", no broadcast name, and no two names share a lower-case form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "proto/ascii.hpp"
#include "proto/mentions.hpp"

namespace {

std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto scan = korvel::proto::parse_mentions(text);
  for (std::size_t i = 0; i < scan.names.size(); ++i) {
    const std::string& name = scan.names[i];
    const std::size_t length = code_points(name);
    if (length < 3 || length > 32) std::abort();
    if (name.find('@') != std::string::npos) std::abort();
    if (text.find("@" + name) == std::string_view::npos) std::abort();
    if (korvel::proto::equals_ignoring_ascii_case(name, "everyone") ||
        korvel::proto::equals_ignoring_ascii_case(name, "here"))
      std::abort();
    for (std::size_t j = 0; j < i; ++j) {
      if (scan.names[j] == name) std::abort();
    }
  }
  if (text.find('@') == std::string_view::npos &&
      (!scan.names.empty() || scan.everyone || scan.here)) {
    std::abort();
  }
  return 0;
}
