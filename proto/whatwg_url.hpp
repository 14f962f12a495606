#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::proto {

// An http or https URL as the WHATWG URL Standard parses it, every component already in
// its serialised form.
struct WebUrl {
  std::string scheme;                 // "http" or "https", lower case
  std::string username;               // percent-encoded
  std::string password;               // percent-encoded
  std::string host;                   // ASCII domain, dotted IPv4 address or "[IPv6]"
  std::optional<std::uint16_t> port;  // none for the scheme's default port
  std::string path;                   // "/" and the segments joined by "/"
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // The URL serialiser's output.
  std::string href() const;

  bool operator==(const WebUrl&) const = default;
};

// Parses an absolute URL of the special schemes http and https without a base URL. The
// failure is a short description meant to be shown to the user ("invalid port number").
// Bytes that are not UTF-8 read as U+FFFD.
std::expected<WebUrl, std::string> parse_web_url(std::string_view input);

}  // namespace korvel::proto
