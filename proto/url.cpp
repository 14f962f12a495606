#include "proto/url.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "proto/ascii.hpp"
#include "proto/utf8.hpp"
#include "proto/whatwg_url.hpp"

namespace korvel::proto {
namespace {

using Failure = std::unexpected<ProtoError>;

Failure invalid(std::string message) {
  return Failure(ProtoError::invalid_url(std::move(message)));
}

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
// Whether `prefix` could be a URL scheme: a letter, then letters, digits, "+", "-", ".".
bool names_scheme(std::string_view prefix) {
  if (prefix.empty() || !is_ascii_alpha(prefix.front())) return false;
  return std::all_of(prefix.begin(), prefix.end(), [](char c) {
    return is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
  });
}

Failure unsupported_scheme(std::string_view scheme) {
  return invalid(fmt::format("Unsupported server URL scheme: {}:", ascii_lower(scheme)));
}

bool is_local_host(std::string_view host) {
  return std::any_of(LOCAL_HOSTS.begin(), LOCAL_HOSTS.end(), [&](std::string_view local) {
    return equals_ignoring_ascii_case(host, local);
  });
}

}  // namespace

std::string trim_trailing_slashes(std::string_view text) {
  const std::size_t end = text.find_last_not_of('/');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

std::string join_url_path(std::string_view base, std::string_view path) {
  std::string out = trim_trailing_slashes(base);
  if (path.empty()) return out;
  if (path.front() != '/') out += '/';
  out += path;
  return out;
}

ProtoResult<std::string> normalize_server_url(std::string_view address, bool allow_insecure_local) {
  const std::string_view trimmed = trim_white_space(address);
  if (trimmed.empty()) return invalid("Server address is required");

  std::string text;
  const std::size_t separator = trimmed.find("://");
  const std::string_view prefix = trimmed.substr(0, separator);
  if (separator != std::string_view::npos && names_scheme(prefix)) {
    const std::string scheme = ascii_lower(prefix);
    const std::string_view rest = trimmed.substr(separator + 3);
    if (scheme == "ws") {
      text = fmt::format("http://{}", rest);
    } else if (scheme == "wss") {
      text = fmt::format("https://{}", rest);
    } else if (scheme == "http" || scheme == "https") {
      text = trimmed;
    } else {
      return unsupported_scheme(scheme);
    }
  } else {
    // Without "://" a scheme-like prefix before ":" is a host only when a port follows.
    const std::size_t colon = trimmed.find(':');
    if (colon != std::string_view::npos && colon != 0 && names_scheme(trimmed.substr(0, colon))) {
      const std::string_view after = trimmed.substr(colon + 1);
      std::size_t digits = 0;
      while (digits < after.size() && is_ascii_digit(after[digits])) ++digits;
      const bool port = digits > 0 && (digits == after.size() || after[digits] == '/' ||
                                       after[digits] == '?' || after[digits] == '#');
      if (!port) return unsupported_scheme(trimmed.substr(0, colon));
    }
    auto probe = parse_web_url(fmt::format("http://{}", trimmed));
    if (!probe) return invalid(std::move(probe.error()));
    const bool insecure = allow_insecure_local && is_local_host(probe->host);
    text = fmt::format("{}://{}", insecure ? "http" : "https", trimmed);
  }

  text.resize(std::min(text.size(), text.find_first_of("?#")));

  auto url = parse_web_url(text);
  if (!url) return invalid(std::move(url.error()));
  if (url->scheme != "http" && url->scheme != "https") return unsupported_scheme(url->scheme);
  if (url->host.empty()) return invalid("Missing server host");
  // The address is stored and shown as it is; a password in it would be kept in the clear.
  if (!url->username.empty() || !url->password.empty()) {
    return invalid("A server address may not contain a user name or password");
  }
  return trim_trailing_slashes(url->href());
}

ProtoResult<std::string> rest_url(std::string_view address, std::string_view path) {
  auto base = normalize_server_url(address, false);
  if (!base) return base;
  return join_url_path(*base, path);
}

ProtoResult<std::string> ws_url_for_server(std::string_view address) {
  auto base = normalize_server_url(address, false);
  if (!base) return base;
  std::string_view rest = *base;
  std::string ws_base;
  if (rest.starts_with("https://")) {
    ws_base = fmt::format("wss://{}", rest.substr(8));
  } else if (rest.starts_with("http://")) {
    ws_base = fmt::format("ws://{}", rest.substr(7));
  } else {
    return invalid(fmt::format("Unsupported server URL: {}", *base));
  }
  return join_url_path(ws_base, "/ws");
}

}  // namespace korvel::proto
