#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace korvel::proto {

enum class ProtoErrorKind : std::uint8_t { Json, MissingPayload, InvalidUrl };

// The wire layer's one error type. `text` is the JSON failure description, the op
// name (MissingPayload) or the address rule's message (InvalidUrl).
struct ProtoError {
  ProtoErrorKind kind = ProtoErrorKind::Json;
  std::string text;

  static ProtoError json(std::string text) { return {ProtoErrorKind::Json, std::move(text)}; }
  static ProtoError missing_payload(std::string op) {
    return {ProtoErrorKind::MissingPayload, std::move(op)};
  }
  static ProtoError invalid_url(std::string text) {
    return {ProtoErrorKind::InvalidUrl, std::move(text)};
  }

  // "JSON error: {}", "Missing payload for opcode {}" or "Invalid server URL: {}".
  std::string display() const;

  bool operator==(const ProtoError&) const = default;
};

template <class T>
using ProtoResult = std::expected<T, ProtoError>;

}  // namespace korvel::proto
