#pragma once

#include <array>
#include <string>
#include <string_view>

#include "proto/error.hpp"

namespace korvel::proto {

// Hosts that may be reached over plain http when the address was typed without a scheme.
// Compared ignoring ASCII case with the host as the URL parser writes it.
inline constexpr std::array<std::string_view, 6> LOCAL_HOSTS = {
    "localhost", "127.0.0.1", "::1", "[::1]", "10.0.2.2", "10.0.3.2"};

// The canonical base URL of a server address as typed: "http://" or "https://", a host, no
// query, fragment, credentials or trailing "/". Every failure is InvalidUrl with a message
// for the user.
ProtoResult<std::string> normalize_server_url(std::string_view address, bool allow_insecure_local);

// `base` without its trailing "/" run, then "/" unless `path` is empty or starts with one,
// then `path` as it is.
std::string join_url_path(std::string_view base, std::string_view path);

// The URL of an API request such as "/api/auth/login" on the server at `address`.
ProtoResult<std::string> rest_url(std::string_view address, std::string_view path);

// The server's WebSocket URL: ws or wss for http or https, path "/ws".
ProtoResult<std::string> ws_url_for_server(std::string_view address);

std::string trim_trailing_slashes(std::string_view text);

}  // namespace korvel::proto
