/*
 * Turns an HTTP status and body into either a typed reply record or a CoreError. A status from 200
 * to 299 sends the body to the JSON reader; any other goes to read_rest_error, which prefers an
 * error record in the body and otherwise builds a message from the body text, the reason phrase or
 * the bare number. The error code table and the status table are separate: the first is used when
 * the server names a code, the second only when it does not. The functions keep no state, so calls
 * may come in any order.
 */
#include "core/engine/reply_reading.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "proto/events.hpp"
#include "proto/utf8.hpp"

namespace korvel::core {

namespace {

// Counts bytes after trimming, not characters: 250 bytes hold only 125 two-byte characters. A text
// of exactly 250 bytes is still shown, while one of 251 gives way to the reason phrase as a whole
// and is not cut, so no character is split.
constexpr std::size_t kMaxBodyMessageBytes = 250;

// Consulted only when the body held no error record. Every status without a case of its own counts
// as Network, so 409 and 429 land there just as 500 does.
ErrorKind kind_for_status(std::uint16_t status) {
  switch (status) {
    case 400:
    case 422:
      return ErrorKind::Validation;
    case 401:
      return ErrorKind::Auth;
    case 403:
      return ErrorKind::Forbidden;
    case 404:
      return ErrorKind::NotFound;
    default:
      return ErrorKind::Network;
  }
}

// The size is written out and must change with the entries. Too small a number does not compile;
// too large a one fills the rest with status 0 and an empty phrase, which a lookup of 0 would then
// find.
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 52> kReasonPhrases = {{
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Entity"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
}};

}  // namespace

// Known codes pass the message on unchanged and show the code only through the error kind.
// Comparison is case-sensitive, so "not_found" is an unknown code and ends up as Protocol.
CoreError map_server_error_code(std::string_view code, std::string message) {
  if (code == "UNAUTHORIZED") return CoreError::auth(std::move(message));
  if (code == "BANNED" || code == "BLOCKED" || code == "FORBIDDEN" || code == "INVITE_INVALID" ||
      code == "INVITE_REQUIRED") {
    return CoreError::forbidden(std::move(message));
  }
  if (code == "NOT_FOUND") return CoreError::not_found(std::move(message));
  if (code == "BAD_REQUEST" || code == "USERNAME_TAKEN" || code == "INVALID_PAYLOAD" ||
      code == "VALIDATION_ERROR") {
    return CoreError::validation(std::move(message));
  }
  // Without this case the format below would yield a message that starts with a bare colon. With a
  // code, "SLOW_MODE" and "Wait" become "SLOW_MODE: Wait".
  if (code.empty()) return CoreError::protocol(std::move(message));
  return CoreError::protocol(fmt::format("{}: {}", code, message));
}

std::optional<std::string_view> http_reason_phrase(std::uint16_t status) {
  for (const auto& [code, phrase] : kReasonPhrases) {
    if (code == status) return phrase;
  }
  return std::nullopt;
}

CoreError read_rest_error(std::uint16_t status, std::string_view body) {
  if (auto payload = proto::read_error_payload_text(body)) {
    // Moving the message out leaves the code intact, which matters because the code is passed as a
    // view into the same payload. A reply of status 500 with code NOT_FOUND thus becomes NotFound,
    // not Network.
    return map_server_error_code(payload->code, std::move(payload->message));
  }
  const std::string_view trimmed = proto::trim_white_space(body);
  std::string message;
  // A 404 with a blank body reads "Not Found", a 502 with a 3000-byte page reads "Bad Gateway",
  // and a 599 without a body reads "HTTP 599". The text is copied since the trimmed view points
  // into the caller's body.
  if (!trimmed.empty() && trimmed.size() <= kMaxBodyMessageBytes) {
    message = std::string(trimmed);
  } else if (auto phrase = http_reason_phrase(status)) {
    message = std::string(*phrase);
  } else {
    message = fmt::format("HTTP {}", status);
  }
  return CoreError(kind_for_status(status), std::move(message));
}

template <class T>
CoreResult<T> read_json_reply(std::uint16_t status, std::string_view body, std::string_view path) {
  // Both ends of the range count as success. A 204 with an empty body therefore still goes to the
  // JSON reader, and whether it passes is decided there.
  if (status < 200 || status > 299) return std::unexpected(read_rest_error(status, body));
  auto record = proto::read_reply_text<T>(body);
  if (!record) {
    return std::unexpected(CoreError::protocol(
        fmt::format("Failed to parse JSON from {}: {}", path, record.error().display())));
  }
  return std::move(*record);
}

// The template body lives in this source file, so other files can link only against the
// instantiations listed here. A new reply type needs its own entry.
template CoreResult<proto::AuthResponse> read_json_reply<proto::AuthResponse>(std::uint16_t,
                                                                              std::string_view,
                                                                              std::string_view);
template CoreResult<proto::MeResponse> read_json_reply<proto::MeResponse>(std::uint16_t,
                                                                          std::string_view,
                                                                          std::string_view);
template CoreResult<proto::UploadResponse> read_json_reply<proto::UploadResponse>(std::uint16_t,
                                                                                  std::string_view,
                                                                                  std::string_view);
template CoreResult<proto::AvatarResponse> read_json_reply<proto::AvatarResponse>(std::uint16_t,
                                                                                  std::string_view,
                                                                                  std::string_view);

CoreResult<proto::AuthResponse> read_auth_reply(std::uint16_t status, std::string_view body,
                                                std::string_view path) {
  return read_json_reply<proto::AuthResponse>(status, body, path);
}

CoreResult<proto::AvatarResponse> read_avatar_reply(std::uint16_t status, std::string_view body,
                                                    std::string_view path) {
  return read_json_reply<proto::AvatarResponse>(status, body, path);
}

}  // namespace korvel::core
