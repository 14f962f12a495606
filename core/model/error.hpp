#pragma once

#include <cstdint>
#include <expected>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace korvel::proto {
struct ProtoError;
struct ReadError;
}  // namespace korvel::proto

namespace korvel::core {

// Declaration order is part of the contract (tags 0 to 9).
enum class ErrorKind : std::uint8_t {
  Network,
  Auth,
  Forbidden,
  NotFound,
  Validation,
  Storage,
  Protocol,
  Disconnected,
  Timeout,
  Internal,
};

std::string_view error_kind_name(ErrorKind kind);

// The core's one error: a kind and the message the user sees.
class CoreError {
 public:
  CoreError(ErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  ErrorKind kind() const { return kind_; }
  const std::string& message() const { return message_; }

  // `Storage { message: "disk I/O error" }`: the kind's name and the message quoted, with
  // quotation marks, backslashes and control characters escaped.
  std::string debug_text() const;

  bool operator==(const CoreError&) const = default;

  static CoreError network(std::string m) { return {ErrorKind::Network, std::move(m)}; }
  static CoreError auth(std::string m) { return {ErrorKind::Auth, std::move(m)}; }
  static CoreError forbidden(std::string m) { return {ErrorKind::Forbidden, std::move(m)}; }
  static CoreError not_found(std::string m) { return {ErrorKind::NotFound, std::move(m)}; }
  static CoreError validation(std::string m) { return {ErrorKind::Validation, std::move(m)}; }
  static CoreError storage(std::string m) { return {ErrorKind::Storage, std::move(m)}; }
  static CoreError protocol(std::string m) { return {ErrorKind::Protocol, std::move(m)}; }
  static CoreError disconnected(std::string m) { return {ErrorKind::Disconnected, std::move(m)}; }
  static CoreError timeout(std::string m) { return {ErrorKind::Timeout, std::move(m)}; }
  static CoreError internal(std::string m) { return {ErrorKind::Internal, std::move(m)}; }

 private:
  ErrorKind kind_;
  std::string message_;
};

// Lets test failures show the error rather than its bytes.
void PrintTo(const CoreError& error, std::ostream* out);

template <class T>
using CoreResult = std::expected<T, CoreError>;

// Json -> Protocol with its text; MissingPayload -> Protocol "Missing payload for {op}";
// InvalidUrl -> Validation with its text.
CoreError proto_error_to_core(const proto::ProtoError& error);

// The HTTP client's description of its failure, unchanged.
CoreError http_error_to_core(std::string_view description);

// The database layer's description (SQLite's own message for a failed statement).
CoreError sqlite_error_to_core(std::string_view description);

// A pool check-out (or the pool's creation) that timed out, with the last connection
// error when the pool recorded one.
CoreError pool_error_to_storage(const std::optional<std::string>& last_connection_error);

// An operating-system I/O failure.
CoreError io_error_to_storage(const std::error_code& error);

// Reading stored model JSON fails as Storage ("{} at line {} column {}" when the reader
// knows the position); writing it fails as Internal.
CoreError json_error_to_storage(const proto::ReadError& error);
CoreError json_error_to_internal(std::string_view description);

}  // namespace korvel::core
