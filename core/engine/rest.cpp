/*
 * Sends HTTP requests through pooled libcurl handles and builds the chat server's REST calls on
 * top of them. A REST call goes through rest_request, which makes the URL, headers and JSON body,
 * then through HttpClient to Pool::perform, which blocks while libcurl feeds the reply into a
 * Transfer through on_body and on_header. The finished HttpResponse is then turned into a typed
 * value, a binary reply or a CoreError. Copies of a client share one Pool, whose mutex guards the
 * list of idle handles. The process-wide TLS and libcurl set-up must run before the first handle
 * is made, so the build functions call ensure_tls_provider first.
 */
#include "core/engine/rest.hpp"

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/ssl.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <utility>

#include "proto/ascii.hpp"
#include "proto/json_read.hpp"
#include "proto/url.hpp"
#include "proto/utf8.hpp"

namespace korvel::core {

using proto::ascii_lower;
using proto::equals_ignoring_ascii_case;

namespace {

// Bounds what is kept between requests, not how many may run: if ten requests finish with no
// handle idle, eight handles are kept and two are closed.
constexpr std::size_t kIdleHandlesKept = 8;
// A long because curl_easy_setopt is variadic and reads this option as a long; an int could be
// read with the wrong size.
constexpr long kMaxRedirects = 10;

// Strips spaces and tabs only, so line ends stay. The result is a view into the caller's text and
// lives no longer than it.
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// RFC 9110 token characters.
bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Length of the run of token characters at the start of the text; 0 when it is empty or begins
// with another character, which callers treat as a missing token.
std::size_t token_length(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && is_token_char(text[n])) ++n;
  return n;
}

// type "/" subtype, then any number of "; name=value" (value a token or a quoted string).
bool is_mime_type(std::string_view text) {
  // The text is consumed from the front. For "text/plain; a=b", n is 4 and stops at the slash,
  // "plain" is taken next, and the loop then reads "; a=b". A bare "text" or "text/" fails before
  // the loop.
  std::size_t n = token_length(text);
  if (n == 0 || n >= text.size() || text[n] != '/') return false;
  text.remove_prefix(n + 1);
  n = token_length(text);
  if (n == 0) return false;
  text.remove_prefix(n);
  for (;;) {
    text = trim_blanks(text);
    // The end is accepted only here, before a semicolon, so "text/plain;" fails: after the
    // semicolon a name is required.
    if (text.empty()) return true;
    if (text.front() != ';') return false;
    text = trim_blanks(text.substr(1));
    n = token_length(text);
    if (n == 0 || n >= text.size() || text[n] != '=') return false;
    text.remove_prefix(n + 1);
    if (!text.empty() && text.front() == '"') {
      std::size_t i = 1;
      // A backslash skips the character after it, so an escaped quote does not close the string. A
      // backslash at the very end moves i past the size, which the check below rejects as an
      // unclosed string.
      for (; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
      if (i >= text.size()) return false;
      text.remove_prefix(i + 1);
    } else {
      n = token_length(text);
      if (n == 0) return false;
      text.remove_prefix(n);
    }
  }
}

// The charset parameter of a Content-Type value, unquoted and lower-cased.
std::optional<std::string> charset_of(std::string_view content_type) {
  // Starting at the first semicolon skips the media type itself; a value without parameters never
  // enters the loop. The first charset parameter found wins.
  std::size_t at = content_type.find(';');
  while (at != std::string_view::npos) {
    const std::size_t next = content_type.find(';', at + 1);
    const std::string_view param = trim_blanks(content_type.substr(
        at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
    const std::size_t eq = param.find('=');
    if (eq != std::string_view::npos &&
        equals_ignoring_ascii_case(trim_blanks(param.substr(0, eq)), "charset")) {
      std::string_view value = trim_blanks(param.substr(eq + 1));
      // The size check keeps a lone quote from being counted as both the opening and the closing
      // one.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      std::string label;
      // Lower case is needed because the label is later compared exactly with lower-case names:
      // charset="UTF-8" gives utf-8.
      for (char c : value) label.push_back(ascii_lower(c));
      return label;
    }
    at = next;
  }
  return std::nullopt;
}

// Appends one code point as one to four bytes. U8_APPEND leaves the length at 0 for a value that
// is not a valid code point, and nothing is appended then.
void append_utf8(std::string& out, UChar32 c) {
  std::array<std::uint8_t, 4> buffer{};
  std::int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer.data(), length, 4, c, error);
  (void)error;
  out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(length));
}

// Copies well-formed sequences unchanged and puts U+FFFD in place of each malformed one, so the
// result is valid UTF-8 for whatever bytes come in. The bytes 41 FF 42 become A, U+FFFD, B.
std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c;
    // U8_NEXT moves i past what it read even when the sequence is malformed, which is what ends
    // the loop on bad input; c is negative in that case.
    U8_NEXT(data, i, length, c);
    if (c < 0) {
      append_utf8(out, 0xFFFD);
    } else {
      out.append(
          bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return out;
}

// Labels that the web platform reads as windows-1252, whatever their name says.
bool is_windows_1252_label(std::string_view label) {
  // Matched exactly, so entries must be in lower case, as charset_of returns its labels.
  static constexpr std::array<std::string_view, 17> kLabels = {
      "ansi_x3.4-1968", "ascii",           "cp1252",     "cp819",     "csisolatin1",
      "ibm819",         "iso-8859-1",      "iso-ir-100", "iso8859-1", "iso88591",
      "iso_8859-1",     "iso_8859-1:1987", "l1",         "latin1",    "us-ascii",
      "windows-1252",   "x-cp1252"};
  return std::find(kLabels.begin(), kLabels.end(), label) != kLabels.end();
}

// Converts in two steps, from the named charset to UTF-16 and from there to UTF-8. Returns nullopt
// when ICU does not know the name or a step fails, and response_text then falls back to UTF-8.
std::optional<std::string> decode_with_icu(const char* converter_name, std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(converter_name, &status);
  if (U_FAILURE(status) || converter == nullptr) return std::nullopt;
  const UChar replacement = 0xFFFD;
  // ICU functions return at once when handed a failed status, so it is reset before each call to
  // keep an earlier failure from silently skipping a later step.
  status = U_ZERO_ERROR;
  ucnv_setSubstString(converter, &replacement, 1, &status);
  status = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
  std::u16string wide(bytes.size() * 2 + 16, u'\0');
  status = U_ZERO_ERROR;
  const std::int32_t wide_length =
      ucnv_toUChars(converter, wide.data(), static_cast<std::int32_t>(wide.size()), bytes.data(),
                    static_cast<std::int32_t>(bytes.size()), &status);
  // Closed before the status is looked at, so the failure path releases the converter too.
  ucnv_close(converter);
  if (U_FAILURE(status)) return std::nullopt;
  // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
  // units, so three per unit is enough; the string is cut to the real length afterwards.
  std::string out(static_cast<std::size_t>(wide_length) * 3 + 4, '\0');
  std::int32_t out_length = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<std::int32_t>(out.size()), &out_length, wide.data(),
                     wide_length, 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(out_length));
  return out;
}

// libcurl's own escaping of multipart names (the HTML form rules).
std::string escape_form_parameter(std::string_view text) {
  // Quotes and line breaks would end the quoted name or start a new header line in the part:
  // a"b.png becomes a%22b.png. A percent sign is left as it is.
  std::string out;
  for (char c : text) {
    if (c == '"') {
      out += "%22";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;

bool slist_append(Slist& list, const std::string& line) {
  // libcurl returns the head of the list, which is the old pointer unless the list was empty. On
  // failure it returns null and leaves the old list intact, still owned by the caller's Slist.
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) return false;
  // Ownership is let go before the reset because grown is usually the same pointer; reset alone
  // would free the list that was just extended.
  list.release();
  list.reset(grown);
  return true;
}

// What the two callbacks write to during one perform call. over_limit tells a body refused for its
// size from other write failures, since libcurl reports both with the same code.
struct Transfer {
  HttpResponse response;
  std::optional<std::uint64_t> max_body_bytes;
  bool over_limit = false;
};

// No exception may cross libcurl's C frames: a body too large for memory ends the transfer
// as a write failure instead.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  // The body never grows past the limit, so the subtraction cannot wrap. With a limit of 10 and 7
  // bytes held, a chunk of 3 is taken and a chunk of 4 is refused.
  if (transfer->max_body_bytes &&
      size * count > *transfer->max_body_bytes - transfer->response.body.size()) {
    // A reply without a length (chunked, or ended by closing) is cut off here.
    transfer->over_limit = true;
    // Returning fewer bytes than were offered makes libcurl stop the transfer with a write error.
    return 0;
  }
  try {
    transfer->response.body.append(data, size * count);
  } catch (const std::exception&) {
    return 0;
  }
  return size * count;
}

// Called once per header line. The function-level try serves the same end as the one in on_body: a
// failed allocation returns 0 and ends the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept try {
  auto* transfer = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new reply begins (after an interim reply or a redirect): only the last one counts.
    transfer->response.headers.clear();
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
    // Repeated names are kept as separate entries in the order received. The blank line that ends
    // the headers has no colon and adds nothing.
    transfer->response.headers.push_back(
        HttpHeader{std::string(trim_blanks(line.substr(0, colon))),
                   std::string(trim_blanks(line.substr(colon + 1)))});
  }
  return size * count;
} catch (const std::exception&) {
  return 0;
}

bool has_header(const HeaderMap& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const HttpHeader& header) {
    return equals_ignoring_ascii_case(header.name, name);
  });
}

// Prefers the text libcurl wrote for this transfer, which says more than the general text of the
// code. The buffer starts zeroed, so an empty one means nothing was written.
CoreError curl_failure(CURLcode code, const char* error_buffer) {
  if (error_buffer != nullptr && error_buffer[0] != '\0') return http_error_to_core(error_buffer);
  return http_error_to_core(curl_easy_strerror(code));
}

}  // namespace

std::string_view http_method_name(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get:
      return "GET";
    case HttpMethod::Post:
      return "POST";
    case HttpMethod::Put:
      return "PUT";
    case HttpMethod::Patch:
      return "PATCH";
    case HttpMethod::Delete:
      return "DELETE";
  }
  // Reached only for a value that no case above handles.
  return "GET";
}

// Accepts tab and printable ASCII. Line breaks, other control bytes and anything from 0x7F up are
// refused, so a value that passes cannot start another header line. An empty value passes.
bool is_valid_header_value(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
  });
}

// The first entry with the name wins, whatever its case. The view points into this response and
// must not outlive it or a change to its headers.
std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  for (const auto& entry : headers) {
    if (equals_ignoring_ascii_case(entry.name, name)) return std::string_view(entry.value);
  }
  return std::nullopt;
}

// --- the client ------------------------------------------------------------------------------

struct HttpClient::Pool {
  HttpClientOptions options;
  // Guards idle alone. The options are not written after construction, so perform reads them
  // without the lock.
  std::mutex mutex;
  std::vector<CURL*> idle;  // kept, with their open connections, for the next requests

  explicit Pool(HttpClientOptions o) : options(std::move(o)) {}
  ~Pool() {
    for (CURL* handle : idle) curl_easy_cleanup(handle);
  }

  // Takes the handle given back last, or makes a new one when none is idle, so a request does not
  // wait for another one's handle. May return null. The handle leaves the list because libcurl
  // allows a handle in just one thread at a time.
  CURL* take() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        CURL* handle = idle.back();
        idle.pop_back();
        return handle;
      }
    }
    return curl_easy_init();
  }

  void give_back(CURL* handle) {
    // Clears the options, which point at locals of the perform call that is ending, before another
    // thread can take the handle. A reset keeps the open connections, and they are why handles are
    // pooled.
    curl_easy_reset(handle);
    std::lock_guard lock(mutex);
    if (idle.size() < kIdleHandlesKept) {
      idle.push_back(handle);
      return;
    }
    curl_easy_cleanup(handle);
  }

  CoreResult<HttpResponse> perform(const HttpRequest& request);
};

// Runs one request on the calling thread. An HTTP error status is not a failure here: a 404 comes
// back as a response, and callers judge the status. Errors mean that the request could not be
// built, the transfer failed or the body went over its limit.
CoreResult<HttpResponse> HttpClient::Pool::perform(const HttpRequest& request) {
  CURL* handle = take();
  if (handle == nullptr)
    return std::unexpected(http_error_to_core("failed to create an HTTP handle"));
  // Gives the handle back on every way out, including the early returns while the request is being
  // built.
  struct Return {
    Pool* pool;
    CURL* handle;
    ~Return() { pool->give_back(handle); }
  } give_back_on_exit{this, handle};

  Transfer transfer;
  if (request.body_limit) transfer.max_body_bytes = request.body_limit->max_bytes;
  std::array<char, CURL_ERROR_SIZE> error_buffer{};
  Slist headers;
  Mime mime;
  const std::string method(http_method_name(request.method));

  // libcurl keeps the pointers for the callback data, error buffer, header list and post body
  // without copying what they point to, so these must live until curl_easy_perform returns.
  // Numeric options have to be passed as long or curl_off_t, because the call is variadic.
  auto set = [&](CURLoption option, auto value) { return curl_easy_setopt(handle, option, value); };
  set(CURLOPT_ERRORBUFFER, error_buffer.data());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
  set(CURLOPT_WRITEFUNCTION, &on_body);
  set(CURLOPT_WRITEDATA, &transfer);
  set(CURLOPT_HEADERFUNCTION, &on_header);
  set(CURLOPT_HEADERDATA, &transfer);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.ca_bundle) set(CURLOPT_CAINFO, options.ca_bundle->c_str());
  // on_body enforces the same limit as bytes arrive. That matters for a limit of 0 as well, which
  // libcurl takes as no limit.
  if (request.body_limit) {
    // A reply whose Content-Length is over the limit fails before its body is read.
    set(CURLOPT_MAXFILESIZE_LARGE,
        static_cast<curl_off_t>(std::min<std::uint64_t>(request.body_limit->max_bytes,
                                                        std::numeric_limits<curl_off_t>::max())));
  }
  if (request.follow_redirects) {
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  } else {
    set(CURLOPT_FOLLOWLOCATION, 0L);
  }

  HeaderMap all_headers;
  // A request's own header replaces a default of the same name, compared without case, so the
  // server does not get both.
  for (const auto& header : options.default_headers) {
    if (!has_header(request.headers, header.name)) all_headers.push_back(header);
  }
  all_headers.insert(all_headers.end(), request.headers.begin(), request.headers.end());

  // A file goes before a body: when both are set the body is not sent. libcurl sends a form as a
  // POST, so the method is not looked at here.
  if (request.file) {
    mime.reset(curl_mime_init(handle));
    curl_mimepart* part = mime ? curl_mime_addpart(mime.get()) : nullptr;
    if (part == nullptr) return std::unexpected(http_error_to_core("failed to build the form"));
    curl_mime_data(part, request.file->bytes.data(), request.file->bytes.size());
    // The disposition is written here, not from a part file name, so that libcurl never
    // guesses a content type from the name: a part has exactly the type it is given.
    Slist part_headers;
    if (!slist_append(part_headers,
                      fmt::format("Content-Disposition: form-data; name=\"{}\"; filename=\"{}\"",
                                  escape_form_parameter(request.file->field_name),
                                  escape_form_parameter(request.file->file_name)))) {
      return std::unexpected(http_error_to_core("failed to build the form"));
    }
    // The final 1 hands the header list to the part, which frees it with the form; release keeps
    // the Slist from freeing it a second time.
    curl_mime_headers(part, part_headers.release(), 1);
    if (request.file->content_type) curl_mime_type(part, request.file->content_type->c_str());
    set(CURLOPT_MIMEPOST, mime.get());
  } else if (request.body) {
    set(CURLOPT_POSTFIELDS, request.body->data());
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    set(CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (request.method == HttpMethod::Post) {
    // An empty POST: Content-Length 0 and none of libcurl's form content type.
    set(CURLOPT_POSTFIELDS, "");
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    // The loop below turns this empty value into a bare "Content-Type:", which is the form that
    // suppresses libcurl's own header. A type set by the request or the defaults is left alone.
    if (!has_header(all_headers, "Content-Type")) all_headers.push_back({"Content-Type", ""});
  } else if (request.method == HttpMethod::Get) {
    set(CURLOPT_HTTPGET, 1L);
  } else {
    set(CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  for (const auto& header : all_headers) {
    // "Name:" with nothing after it removes a header libcurl would add by itself.
    const std::string line = header.value.empty() && header.name == "Content-Type"
                                 ? header.name + ":"
                                 : header.name + ": " + header.value;
    if (!slist_append(headers, line)) {
      return std::unexpected(http_error_to_core("failed to build the request headers"));
    }
  }
  // No "Expect: 100-continue" round trip before a body.
  if (!slist_append(headers, "Expect:")) {
    return std::unexpected(http_error_to_core("failed to build the request headers"));
  }
  set(CURLOPT_HTTPHEADER, headers.get());

  const CURLcode code = curl_easy_perform(handle);
  // Looked at before the general failure, because going over the limit also gives a failing code;
  // the caller gets the error it supplied with the limit instead of a transport message.
  if (request.body_limit && (transfer.over_limit || code == CURLE_FILESIZE_EXCEEDED)) {
    return std::unexpected(request.body_limit->error);
  }
  if (code != CURLE_OK) return std::unexpected(curl_failure(code, error_buffer.data()));
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  transfer.response.status = static_cast<std::uint16_t>(status);
  return std::move(transfer.response);
}

CoreResult<HttpClient> HttpClient::build(HttpClientOptions options) {
  // Has to come before curl_easy_init below, which would otherwise set libcurl up by itself.
  ensure_tls_provider();
  for (const auto& header : options.default_headers) {
    if (!is_valid_header_value(header.value)) {
      return std::unexpected(http_error_to_core("failed to parse header value"));
    }
  }
  auto pool = std::make_shared<Pool>(std::move(options));
  // Making one handle now reports a failure when the client is built instead of on its first
  // request. It joins the idle list without the lock because no other thread has the pool yet.
  CURL* first = curl_easy_init();
  if (first == nullptr)
    return std::unexpected(http_error_to_core("failed to create an HTTP handle"));
  pool->idle.push_back(first);
  return HttpClient(std::move(pool));
}

Task<CoreResult<HttpResponse>> HttpClient::send(HttpRequest request) const {
  // The closure owns the request and a share of the pool, so the blocking call does not depend on
  // this client staying alive.
  auto call = [pool = pool_, request = std::move(request)] { return pool->perform(request); };
  co_return co_await run_blocking(std::move(call));
}

CoreResult<HttpResponse> HttpClient::send_blocking(const HttpRequest& request) const {
  return pool_->perform(request);
}

std::chrono::milliseconds HttpClient::timeout() const {
  return pool_->options.timeout;
}

// Decodes by the charset in Content-Type, or as UTF-8 when there is none or ICU cannot decode it.
// It has no failure result: bad bytes turn into U+FFFD. With charset=ISO-8859-1 the body is read
// as windows-1252, so byte 0x93 becomes a curly quote, not a control character.
std::string response_text(const HttpResponse& reply) {
  const auto content_type = reply.header("Content-Type");
  const auto label = content_type ? charset_of(*content_type) : std::nullopt;
  if (label && *label != "utf-8" && *label != "utf8" && *label != "unicode-1-1-utf-8") {
    const char* converter = is_windows_1252_label(*label) ? "windows-1252" : label->c_str();
    if (auto text = decode_with_icu(converter, reply.body)) return std::move(*text);
  }
  return decode_utf8_lossy(reply.body);
}

// --- the chat server's HTTP API ------------------------------------------------------------

void ensure_tls_provider() {
  // Concurrent callers wait for the first one to finish, so none goes on to make a handle while
  // the set-up is still running.
  static std::once_flag once;
  std::call_once(once, [] {
    OPENSSL_init_ssl(0, nullptr);
    // A failure here leaves libcurl to initialise itself on first use, as it can.
    (void)curl_global_init(CURL_GLOBAL_DEFAULT);
  });
}

// The two clients differ in their time-out: the JSON calls use the first, uploads and downloads
// the second. Each has its own pool, and the first error is returned.
CoreResult<RestClient> build_rest_clients(const RestClientOptions& options) {
  ensure_tls_provider();
  auto json = HttpClient::build(
      {.timeout = options.json_timeout, .default_headers = {}, .ca_bundle = options.ca_bundle});
  if (!json) return std::unexpected(json.error());
  auto transfer = HttpClient::build(
      {.timeout = options.transfer_timeout, .default_headers = {}, .ca_bundle = options.ca_bundle});
  if (!transfer) return std::unexpected(transfer.error());
  return RestClient{std::move(*json), std::move(*transfer)};
}

CoreResult<HeaderMap> rest_headers(std::optional<std::string_view> token, bool json) {
  HeaderMap headers;
  if (json) headers.push_back({"Content-Type", "application/json"});
  if (token) {
    std::string value = "Bearer " + std::string(*token);
    // A token with a line break or a non-ASCII byte ends here as a validation error, before a
    // request is made.
    if (!is_valid_header_value(value)) {
      return std::unexpected(CoreError::validation("failed to parse header value"));
    }
    headers.push_back({"Authorization", std::move(value)});
  }
  return headers;
}

namespace {

// Steps 1 to 5 shared by every REST request: URL, headers, body, no redirects.
CoreResult<HttpRequest> rest_request(HttpMethod method, std::string_view address,
                                     std::string_view path, const std::optional<std::string>& token,
                                     const std::optional<boost::json::value>& body) {
  auto url = proto::rest_url(address, path);
  if (!url) return std::unexpected(proto_error_to_core(url.error()));
  std::optional<std::string_view> token_view;
  if (token) token_view = *token;
  // Whether a body is present decides the JSON content type, not what it holds: a body that is
  // JSON null still counts as one.
  auto headers = rest_headers(token_view, body.has_value());
  if (!headers) return std::unexpected(headers.error());
  HttpRequest request;
  request.method = method;
  request.url = std::move(*url);
  request.headers = std::move(*headers);
  if (body) {
    auto text = proto::write_json_value(*body);
    if (!text) return std::unexpected(proto_error_to_core(text.error()));
    request.body = std::move(*text);
  }
  // The session token and request bodies (passwords) never follow a redirect: another
  // origin, or plain http, would receive them.
  request.follow_redirects = false;
  return request;
}

}  // namespace

// Parameters are taken by value because the coroutine suspends in send; references to a caller's
// temporaries could be gone on resumption. The token may be absent, and the request then has no
// Authorization header. The status is not checked here: read_json_reply gets the whole response
// and the path.
template <class T>
Task<CoreResult<T>> rest_send_authorized(RestClient client, HttpMethod method, std::string address,
                                         std::string path, std::optional<std::string> token,
                                         std::optional<boost::json::value> body) {
  auto request = rest_request(method, address, path, token, body);
  if (!request) co_return std::unexpected(request.error());
  auto reply = co_await client.json_client.send(std::move(*request));
  if (!reply) co_return std::unexpected(reply.error());
  co_return read_json_reply<T>(*reply, path);
}

Task<CoreResult<void>> rest_send_no_reply(RestClient client, HttpMethod method, std::string address,
                                          std::string path, std::optional<std::string> token,
                                          std::optional<boost::json::value> body) {
  auto request = rest_request(method, address, path, token, body);
  if (!request) co_return std::unexpected(request.error());
  auto reply = co_await client.json_client.send(std::move(*request));
  if (!reply) co_return std::unexpected(reply.error());
  // The body of a successful reply is ignored. Redirects are not followed for this request, so a
  // 3xx status also ends as an error below.
  if (reply->status >= 200 && reply->status <= 299) co_return CoreResult<void>{};
  co_return std::unexpected(read_rest_error(reply->status, response_text(*reply)));
}

template <class T>
Task<CoreResult<T>> rest_upload_file(RestClient client, std::string address, std::string path,
                                     std::optional<std::string> token, std::string file_name,
                                     std::string content_type, std::string bytes) {
  // Without a JSON body no Content-Type is set, which leaves libcurl free to write the multipart
  // type with its boundary.
  auto request = rest_request(HttpMethod::Post, address, path, token, std::nullopt);
  if (!request) co_return std::unexpected(request.error());
  MultipartFile file;
  file.field_name = "file";
  file.file_name = std::move(file_name);
  // A view into content_type, so that string must stay unchanged until the copy below. An empty or
  // blank type is allowed and leaves the part without one; a malformed one fails before anything
  // is sent.
  const std::string_view trimmed = proto::trim_white_space(content_type);
  if (!trimmed.empty()) {
    if (!is_mime_type(trimmed)) {
      co_return std::unexpected(
          CoreError::validation(fmt::format("Invalid content type: {}", content_type)));
    }
    file.content_type = std::string(trimmed);
  }
  file.bytes = std::move(bytes);
  request->file = std::move(file);
  auto reply = co_await client.transfer_client.send(std::move(*request));
  if (!reply) co_return std::unexpected(reply.error());
  co_return read_json_reply<T>(*reply, path);
}

Task<CoreResult<BinaryReply>> rest_download(RestClient client, std::string address,
                                            std::string path, std::optional<std::string> token,
                                            std::optional<BodyLimit> limit) {
  auto request = rest_request(HttpMethod::Get, address, path, token, std::nullopt);
  if (!request) co_return std::unexpected(request.error());
  // A public file carries nothing secret; it may live behind a redirect.
  request->follow_redirects = !token.has_value();
  // Without a limit the whole body is collected in memory, whatever its size.
  request->body_limit = std::move(limit);
  auto reply = co_await client.transfer_client.send(std::move(*request));
  if (!reply) co_return std::unexpected(reply.error());
  co_return read_binary_reply(*reply);
}

CoreResult<BinaryReply> read_binary_reply(const HttpResponse& reply) {
  if (reply.status < 200 || reply.status > 299) {
    return std::unexpected(read_rest_error(reply.status, response_text(reply)));
  }
  BinaryReply out;
  const auto content_type = reply.header("Content-Type");
  // A missing type, or one with bytes outside printable ASCII and tab, becomes the generic binary
  // type. A header that is present but empty is kept as an empty string.
  out.content_type = content_type && is_valid_header_value(*content_type)
                         ? std::string(*content_type)
                         : std::string("application/octet-stream");
  out.bytes = reply.body;
  return out;
}

// The templates are defined in this source file, so other files can link only against the types
// instantiated here. A call with a new reply type needs its own line below.
template Task<CoreResult<proto::AuthResponse>> rest_send_authorized<proto::AuthResponse>(
    RestClient, HttpMethod, std::string, std::string, std::optional<std::string>,
    std::optional<boost::json::value>);
template Task<CoreResult<proto::MeResponse>> rest_send_authorized<proto::MeResponse>(
    RestClient, HttpMethod, std::string, std::string, std::optional<std::string>,
    std::optional<boost::json::value>);
template Task<CoreResult<proto::UploadResponse>> rest_send_authorized<proto::UploadResponse>(
    RestClient, HttpMethod, std::string, std::string, std::optional<std::string>,
    std::optional<boost::json::value>);
template Task<CoreResult<proto::AvatarResponse>> rest_send_authorized<proto::AvatarResponse>(
    RestClient, HttpMethod, std::string, std::string, std::optional<std::string>,
    std::optional<boost::json::value>);
template Task<CoreResult<proto::UploadResponse>> rest_upload_file<proto::UploadResponse>(
    RestClient, std::string, std::string, std::optional<std::string>, std::string, std::string,
    std::string);
template Task<CoreResult<proto::AvatarResponse>> rest_upload_file<proto::AvatarResponse>(
    RestClient, std::string, std::string, std::optional<std::string>, std::string, std::string,
    std::string);

}  // namespace korvel::core
