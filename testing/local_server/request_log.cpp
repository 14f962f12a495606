// Writing the request log.
#include "testing/local_server/request_log.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "proto/ascii.hpp"
#include "proto/json_read.hpp"
#include "proto/utf8.hpp"
#include "testing/test_server.hpp"

namespace korvel::local_server {

namespace json = boost::json;

std::expected<std::unique_ptr<RequestLog>, std::string> RequestLog::open(
    const std::filesystem::path& path) {
  // An existing log is emptied on opening, so each file covers one run.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return std::unexpected("cannot write the log " + path.string());
  return std::unique_ptr<RequestLog>(new RequestLog(std::move(out)));
}

void RequestLog::write(const json::object& line) {
  std::string text = json::serialize(line);
  text.push_back('\n');
  // The text is built before locking; the lock then covers write and flush, so lines from
  // different threads cannot mix.
  std::lock_guard lock(mutex_);
  out_ << text;
  out_.flush();
}

// Walks objects and arrays at any depth. The key must match exactly, including case, and its whole
// value is replaced, even an object or array. Other scalars stay as they are.
void redact_key(json::value& value, std::string_view key) {
  if (json::object* object = value.if_object()) {
    for (auto& member : *object) {
      if (member.key() == key) {
        member.value() = kRedacted;
      } else {
        redact_key(member.value(), key);
      }
    }
  } else if (json::array* array = value.if_array()) {
    for (auto& element : *array) redact_key(element, key);
  }
}

json::value loggable_body(std::string_view body, std::string_view content_type) {
  if (body.empty()) return nullptr;
  // Lowercased just for this test; the original content type is passed to the parser, because a
  // multipart boundary is case-sensitive.
  if (proto::ascii_lower(content_type).starts_with("multipart/form-data")) {
    testing::RecordedRequest request;
    request.headers.emplace_back("Content-Type", std::string(content_type));
    request.body = std::string(body);
    auto parts = testing::parse_form_data(request);
    if (!parts) return json::object{{"bytes", body.size()}};
    json::array listed;
    for (const auto& part : *parts) {
      const std::string disposition =
          proto::to_valid_utf8(part.header("Content-Disposition").value_or(""));
      const std::string type = proto::to_valid_utf8(part.header("Content-Type").value_or(""));
      // A part's content is left out and its size stands in for it.
      listed.push_back(json::object{
          {"disposition", disposition}, {"contentType", type}, {"bytes", part.body.size()}});
    }
    return json::object{{"parts", std::move(listed)}};
  }
  boost::system::error_code error;
  // With an error code, malformed JSON is reported rather than thrown. The content type plays no
  // role here: a body of 12 is logged as a number.
  json::value parsed = json::parse(body, error);
  if (!error) {
    redact_key(parsed, "password");
    redact_key(parsed, "token");
    return parsed;
  }
  if (proto::is_valid_utf8(body)) return json::string(body);
  return json::object{{"bytes", body.size()}};
}

}  // namespace korvel::local_server
