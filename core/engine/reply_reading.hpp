#pragma once

// Reading the replies of the server's HTTP API, and the one table from server error codes
// to core error kinds (also used for the WebSocket ERROR op).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/error.hpp"
#include "proto/replies.hpp"

namespace korvel::core {

// Codes compared byte for byte; an unknown code becomes Protocol "{code}: {message}", the
// empty code Protocol with the message alone.
CoreError map_server_error_code(std::string_view code, std::string message);

// The standard reason phrase of an HTTP status outside 200 to 299, if it has one.
std::optional<std::string_view> http_reason_phrase(std::uint16_t status);

// The error of a reply whose status is outside 200 to 299. A body that reads as an error
// record decides the error whatever the status; otherwise the trimmed body (1 to 250
// bytes), the reason phrase or "HTTP {status}" is the message and the status the kind.
CoreError read_rest_error(std::uint16_t status, std::string_view body);

// A reply record from a reply's status and whole body text; `path` is the request's API
// path as the caller gave it, named in "Failed to parse JSON from {path}: {error}".
// Defined for AuthResponse, MeResponse, UploadResponse and AvatarResponse.
template <class T>
CoreResult<T> read_json_reply(std::uint16_t status, std::string_view body, std::string_view path);

CoreResult<proto::AuthResponse> read_auth_reply(std::uint16_t status, std::string_view body,
                                                std::string_view path);
CoreResult<proto::AvatarResponse> read_avatar_reply(std::uint16_t status, std::string_view body,
                                                    std::string_view path);

}  // namespace korvel::core
