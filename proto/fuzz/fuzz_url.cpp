// Arbitrary text through the server address rules and the URL parser. A normalised address
// must have the promised shape and normalise to itself (the store keys servers by it), and
// whatever the parser accepts must read back from its own serialisation unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "proto/url.hpp"
#include "proto/whatwg_url.hpp"

namespace {

void check_address(std::string_view text, bool allow_insecure_local) {
  using namespace korvel::proto;
  auto normalized = normalize_server_url(text, allow_insecure_local);
  if (!normalized) {
    if (normalized.error().kind != ProtoErrorKind::InvalidUrl || normalized.error().text.empty()) {
      std::abort();
    }
    return;
  }
  const std::string_view url = *normalized;
  const bool http = url.starts_with("http://");
  if ((!http && !url.starts_with("https://")) || url.size() <= (http ? 7u : 8u) ||
      url.ends_with('/') || url.find_first_of("?#") != std::string_view::npos) {
    std::abort();
  }
  auto parsed = parse_web_url(url);
  if (!parsed || parsed->host.empty() || !parsed->username.empty() || !parsed->password.empty()) {
    std::abort();
  }
  for (const bool allow : {false, true}) {
    auto again = normalize_server_url(url, allow);
    if (!again || *again != url) std::abort();
  }
  auto ws = ws_url_for_server(url);
  if (!ws || !ws->ends_with("/ws") || !(ws->starts_with(http ? "ws://" : "wss://"))) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_address(text, false);
  check_address(text, true);

  auto parsed = korvel::proto::parse_web_url(text);
  if (parsed) {
    const std::string href = parsed->href();
    auto again = korvel::proto::parse_web_url(href);
    if (!again || !(*again == *parsed)) std::abort();
  } else if (parsed.error().empty()) {
    std::abort();
  }
  return 0;
}
