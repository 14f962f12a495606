#pragma once

// The local server's request log: one compact JSON object per line for every HTTP request
// and every WebSocket frame the server receives, written and flushed as it arrives, so that
// a test can read what a client sent while the server still runs.
//
//   {"time":"2025-03-01T08:00:00.000Z","kind":"http","method":"POST","path":"/api/auth/login",
//    "query":null,"user":null,"body":{"username":"alice","password":"<redacted>"},"status":200}
//   {"time":"...","kind":"ws","connection":1,"user":"u-01","op":"SEND_MESSAGE",
//    "nonce":"0b7e...","d":{"channelId":"ch-general","content":"hi"}}
//
// Secrets never reach the file: passwords and session tokens are written as "<redacted>" and
// the Authorization header is left out ("user" names whom its token belongs to).

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <expected>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace korvel::local_server {

inline constexpr std::string_view kRedacted = "<redacted>";

class RequestLog {
 public:
  // Creates or truncates the file.
  static std::expected<std::unique_ptr<RequestLog>, std::string> open(
      const std::filesystem::path& path);

  // Writes one line; safe from any thread.
  void write(const boost::json::object& line);

 private:
  explicit RequestLog(std::ofstream out) : out_(std::move(out)) {}
  std::mutex mutex_;
  std::ofstream out_;
};

// A request body as it goes into the log: JSON as parsed (with secrets redacted), a
// multipart form as the list of its parts without their contents, other UTF-8 text as a
// string, anything else as {"bytes": size}; null when empty.
boost::json::value loggable_body(std::string_view body, std::string_view content_type);

// Replaces the value of every key named `key` (at any depth) with "<redacted>".
void redact_key(boost::json::value& value, std::string_view key);

}  // namespace korvel::local_server
