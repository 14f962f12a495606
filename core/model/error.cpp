/*
 * Maps the failures of the protocol, HTTP, database and file layers onto CoreError, and renders a
 * CoreError as one line of escaped text. Each mapping picks the kind and carries the lower layer's
 * description into the message, so callers above deal with a single error type.
 */
#include "core/model/error.hpp"

#include <fmt/format.h>

#include <ostream>

#include "proto/error.hpp"
#include "proto/json_read.hpp"

namespace korvel::core {

// The switch has no default, which lets a compiler warn when a new kind lacks a case. The return
// after it covers a value cast from outside the enum.
std::string_view error_kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Network:
      return "Network";
    case ErrorKind::Auth:
      return "Auth";
    case ErrorKind::Forbidden:
      return "Forbidden";
    case ErrorKind::NotFound:
      return "NotFound";
    case ErrorKind::Validation:
      return "Validation";
    case ErrorKind::Storage:
      return "Storage";
    case ErrorKind::Protocol:
      return "Protocol";
    case ErrorKind::Disconnected:
      return "Disconnected";
    case ErrorKind::Timeout:
      return "Timeout";
    case ErrorKind::Internal:
      return "Internal";
  }
  return "Internal";
}

std::string CoreError::debug_text() const {
  std::string out(error_kind_name(kind_));
  out.append(" { message: \"");
  for (std::size_t i = 0; i < message_.size(); ++i) {
    const char ch = message_[i];
    // Plain char may be signed, in which case bytes from 0x80 up would be negative and the
    // comparisons below would go wrong.
    const auto c = static_cast<unsigned char>(ch);
    // U+0080 to U+009F, the C1 controls, are the UTF-8 pairs C2 80 to C2 9F.
    if (c == 0xC2 && i + 1 < message_.size()) {
      const auto next = static_cast<unsigned char>(message_[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", next);
        // Skips the second byte, which would otherwise be copied as a stray continuation byte.
        ++i;
        continue;
      }
    }
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\0':
        out.append("\\0");
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", c);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.append("\" }");
  return out;
}

void PrintTo(const CoreError& error, std::ostream* out) {
  *out << error.debug_text();
}

CoreError proto_error_to_core(const proto::ProtoError& error) {
  switch (error.kind) {
    case proto::ProtoErrorKind::Json:
      return CoreError::protocol(error.text);
    case proto::ProtoErrorKind::MissingPayload:
      return CoreError::protocol("Missing payload for " + error.text);
    case proto::ProtoErrorKind::InvalidUrl:
      return CoreError::validation(error.text);
  }
  return CoreError::protocol(error.text);
}

CoreError http_error_to_core(std::string_view description) {
  return CoreError::network(std::string(description));
}

CoreError sqlite_error_to_core(std::string_view description) {
  return CoreError::storage(std::string(description));
}

// Without a recorded error the message is the bare timeout text; with "disk full" it becomes
// "timed out waiting for connection: disk full".
CoreError pool_error_to_storage(const std::optional<std::string>& last_connection_error) {
  std::string message = "timed out waiting for connection";
  if (last_connection_error) {
    message.append(": ");
    message.append(*last_connection_error);
  }
  return CoreError::storage(std::move(message));
}

CoreError io_error_to_storage(const std::error_code& error) {
  return CoreError::storage(error.message());
}

CoreError json_error_to_storage(const proto::ReadError& error) {
  return CoreError::storage(error.display());
}

CoreError json_error_to_internal(std::string_view description) {
  return CoreError::internal(std::string(description));
}

}  // namespace korvel::core
