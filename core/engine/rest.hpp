#pragma once

// The HTTP side of the core: a small HTTP client (libcurl, OpenSSL) and, on top of it, the
// shared building blocks of every call to a chat server's HTTP API.
//
// `HttpClient` is a shared handle (copies share one pool of connections) with a total
// time-out per request, from the start of the request, connecting included, until the
// whole reply body is read, and optional default headers:
//
//   auto client = HttpClient::build({.timeout = std::chrono::seconds(60),
//                                    .default_headers = {{"User-Agent", "Korvel-Desktop/1.0.0"}}});
//   HttpRequest get;
//   get.url = "https://updates.example/desktop-latest.json";
//   auto reply = co_await client->send(std::move(get));   // runs on the blocking pool
//
// Server certificates are verified, with host-name checking, against the system trust store
// or, when `ca_bundle` names a PEM file, against the certificates in that file alone.
// Redirects are followed only when a request asks for it (`follow_redirects`); the REST
// helpers below never follow one for a request that carries a session token or a body.
//
// Every failure is a CoreError; transport failures (name resolution, connection, TLS,
// time-out, a broken reply) are Network with libcurl's description.
//
// Call sites: build coroutine arguments as named locals, never as lambdas or braced
// aggregates inside the statement that holds the co_await (see runtime.hpp).

#include <boost/json/value.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/reply_reading.hpp"
#include "core/engine/runtime.hpp"
#include "core/model/error.hpp"
#include "proto/replies.hpp"

namespace korvel::core {

enum class HttpMethod : std::uint8_t { Get, Post, Put, Patch, Delete };
std::string_view http_method_name(HttpMethod method);

struct HttpHeader {
  std::string name;
  std::string value;

  bool operator==(const HttpHeader&) const = default;
};
using HeaderMap = std::vector<HttpHeader>;

// Whether `value` may be sent as a header value: only tab and the bytes 0x20 to 0x7E.
bool is_valid_header_value(std::string_view value);

// The one part of a multipart/form-data body.
struct MultipartFile {
  std::string field_name;
  std::string file_name;
  std::optional<std::string> content_type;  // none: the part has no Content-Type
  std::string bytes;
};

// A cap on a reply body: a reply that announces or delivers more than `max_bytes` ends the
// transfer there, and the request fails with `error`; nothing of the body is kept.
struct BodyLimit {
  std::uint64_t max_bytes = 0;
  CoreError error;
};

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  HeaderMap headers;                    // added after (and in place of) the default headers
  std::optional<std::string> body;      // sent as it is; none: no body
  std::optional<MultipartFile> file;    // a multipart body holding this part (POST)
  bool follow_redirects = false;        // at most 10, over http and https only
  std::optional<BodyLimit> body_limit;  // none: a body of any size
};

struct HttpResponse {
  std::uint16_t status = 0;
  HeaderMap headers;  // of the final reply, in order, values without surrounding blanks
  std::string body;   // the bytes as received

  // The first header of that name (compared ignoring ASCII case).
  std::optional<std::string_view> header(std::string_view name) const;
};

struct HttpClientOptions {
  std::chrono::milliseconds timeout{std::chrono::seconds(30)};
  HeaderMap default_headers;
  std::optional<std::filesystem::path> ca_bundle;  // none: the system trust store
};

class HttpClient {
 public:
  // Fails (Network) when a default header value is not a valid header value, or when
  // libcurl cannot make a handle.
  static CoreResult<HttpClient> build(HttpClientOptions options);

  // Sends on the blocking pool of the run time and resumes the caller with the reply.
  Task<CoreResult<HttpResponse>> send(HttpRequest request) const;
  // The same on the calling thread.
  CoreResult<HttpResponse> send_blocking(const HttpRequest& request) const;

  std::chrono::milliseconds timeout() const;

 private:
  struct Pool;
  explicit HttpClient(std::shared_ptr<Pool> pool) : pool_(std::move(pool)) {}
  std::shared_ptr<Pool> pool_;
};

// The reply body as text: decoded by the charset that the reply's Content-Type names, UTF-8
// when it names none or one that is not known; undecodable bytes become U+FFFD.
std::string response_text(const HttpResponse& reply);

// --- the chat server's HTTP API ------------------------------------------------------------

inline constexpr std::chrono::milliseconds kJsonClientTimeout = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds kTransferClientTimeout = std::chrono::seconds(120);

// The engine's two clients: json_client for requests with JSON replies (30 s),
// transfer_client for uploads and downloads (120 s).
struct RestClient {
  HttpClient json_client;
  HttpClient transfer_client;
};

struct RestClientOptions {
  std::chrono::milliseconds json_timeout = kJsonClientTimeout;
  std::chrono::milliseconds transfer_timeout = kTransferClientTimeout;
  std::optional<std::filesystem::path> ca_bundle;  // none: the system trust store
};

// The process-wide TLS and libcurl set-up, done once; later calls (from any thread) return
// at once, and a caller that arrives during the first call waits for it.
void ensure_tls_provider();

CoreResult<RestClient> build_rest_clients(const RestClientOptions& options = {});

// Content-Type "application/json" when `json`; Authorization "Bearer {token}" (the token
// unchanged) when a token is given. A token that makes an invalid header value fails with
// Validation "failed to parse header value".
CoreResult<HeaderMap> rest_headers(std::optional<std::string_view> token, bool json);

// A request with an optional JSON body (written compactly) whose reply is the record T;
// defined for AuthResponse, MeResponse, UploadResponse and AvatarResponse.
template <class T>
Task<CoreResult<T>> rest_send_authorized(RestClient client, HttpMethod method, std::string address,
                                         std::string path, std::optional<std::string> token,
                                         std::optional<boost::json::value> body);

// The same for replies that carry nothing the caller needs: 200 to 299 is success.
Task<CoreResult<void>> rest_send_no_reply(RestClient client, HttpMethod method, std::string address,
                                          std::string path, std::optional<std::string> token,
                                          std::optional<boost::json::value> body);

// A multipart upload of one part "file" (POST, transfer client) whose reply is the record T;
// defined for UploadResponse and AvatarResponse. The content type is trimmed; blank leaves
// the part without one, and one that is not a MIME type fails with Validation
// "Invalid content type: {content_type}" before anything is sent.
template <class T>
Task<CoreResult<T>> rest_upload_file(RestClient client, std::string address, std::string path,
                                     std::optional<std::string> token, std::string file_name,
                                     std::string content_type, std::string bytes);

struct BinaryReply {
  std::string bytes;
  std::string content_type;

  bool operator==(const BinaryReply&) const = default;
};

// GET of a file on the transfer client, read with read_binary_reply. With a token it is
// an authorised file download; without one, a public download with no headers at all,
// the only kind of REST request that follows redirects. With a limit, a longer reply fails
// with the limit's error.
Task<CoreResult<BinaryReply>> rest_download(RestClient client, std::string address,
                                            std::string path, std::optional<std::string> token,
                                            std::optional<BodyLimit> limit = std::nullopt);

// 200 to 299: the body and the first Content-Type as it came ("application/octet-stream"
// when there is none or it holds a byte other than tab and 0x20 to 0x7E). Otherwise the
// error of read_rest_error.
CoreResult<BinaryReply> read_binary_reply(const HttpResponse& reply);

// read_json_reply of the reply's status and text (see response_text).
template <class T>
CoreResult<T> read_json_reply(const HttpResponse& reply, std::string_view path) {
  return read_json_reply<T>(reply.status, response_text(reply), path);
}

}  // namespace korvel::core
