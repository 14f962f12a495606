/*
 * Checks the TLS test server from the outside, with a libcurl client for HTTP and a Beast client
 * for WebSocket. Both clients trust one certificate authority shared by the whole test program,
 * and most tests get a fresh server whose certificate it signed. A typical test scripts the server
 * first, lets a client act, and then compares what the client got with what the server recorded.
 * The later tests cover certificates, temporary files, WebSocket frames and closing, and what a
 * stopping server does to clients still connected.
 */
#include "testing/test_server.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/test_tls.hpp"

namespace korvel::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using namespace std::chrono_literals;

// Made on first use and then kept, so the certificates given to servers and the trust given to
// clients come from the same key. A second `TestCa` would have another key, and its certificates
// would fail verification here.
const TestCa& test_ca() {
  static const TestCa ca;
  return ca;
}

// Static because libcurl gets only the path and reads the file later, when it connects; the file
// has to exist until the last transfer is over.
const TempFile& trust_file() {
  static const TempFile file(test_ca().certificate_pem());
  return file;
}

// --- a libcurl client -------------------------------------------------------------------

struct Fetched {
  CURLcode code = CURLE_OK;
  // Stays 0 when no status line arrived, which the tests for hung-up and timed-out transfers rely
  // on.
  long status = 0;
  std::string body;
  std::string headers;  // the reply's header block as received
};

// Owns one libcurl easy handle and its header list. Options, headers and open connections stay
// with the handle from one `fetch` to the next, so a test that wants a clean start or a new
// connection makes another `Curl`.
class Curl {
 public:
  explicit Curl(const std::filesystem::path& ca = trust_file().path()) : handle_(curl_easy_init()) {
    // Keeps libcurl from using signals for its time-outs, which matters because one test runs a
    // transfer on a second thread.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, 10000L);
    // Replaces libcurl's default CA bundle, so a server certificate passes only if it chains to
    // this file. libcurl copies the string, so `ca` need not outlive the call.
    curl_easy_setopt(handle_, CURLOPT_CAINFO, ca.c_str());
  }
  ~Curl() {
    // The handle goes first because it still points to the header list, which libcurl does not
    // copy.
    curl_easy_cleanup(handle_);
    curl_slist_free_all(headers_);
  }
  Curl(const Curl&) = delete;
  Curl& operator=(const Curl&) = delete;

  CURL* get() const { return handle_; }

  void add_header(const std::string& line) {
    // The first append turns the null list into a real one, so the option is set again after each
    // append.
    headers_ = curl_slist_append(headers_, line.c_str());
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
  }

  // Blocks until the transfer ends. Transport failures are returned in `code` and do not throw, so
  // callers check it before they trust the rest.
  Fetched fetch(const std::string& url) {
    Fetched out;
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &append);
    // These targets live in the local `out`, so each call has to set them again before the
    // transfer starts.
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &out.body);
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &append);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, &out.headers);
    out.code = curl_easy_perform(handle_);
    // Read even after a failure: a reply cut off in its body has a status of 200 together with
    // CURLE_PARTIAL_FILE.
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &out.status);
    return out;
  }

 private:
  // Serves both body and headers; libcurl may call it many times per transfer, so it appends. The
  // data is not null-terminated, and returning any other count than the one received would abort
  // the transfer.
  static std::size_t append(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
  }

  CURL* handle_;
  curl_slist* headers_ = nullptr;
};

// --- a small WebSocket client -------------------------------------------------------------

struct ClientRead {
  beast::error_code error;
  std::string data;
  bool binary = false;
};

// Every operation runs the client's own scheduler until it completes or its time-out passes.
class WsClient {
 public:
  // Trusts only the given CA, loaded from memory. Without `verify_peer` the handshake would
  // succeed with any certificate.
  explicit WsClient(const std::string& ca_pem = test_ca().certificate_pem()) {
    tls_.add_certificate_authority(asio::buffer(ca_pem));
    tls_.set_verify_mode(asio::ssl::verify_peer);
  }

  beast::error_code connect(const TestServer& server, const std::string& target = "/ws",
                            const std::string& host = "localhost",
                            beast::http::response<beast::http::string_body>* reply = nullptr) {
    // Replaces any earlier stream, since a TLS stream cannot be used again after it was closed.
    ws_.emplace(context_, tls_);
    // Beast calls this only while a read is in progress, so Pongs show up in `pongs_` after a
    // later `read`. Beast answers Pings by itself.
    ws_->control_callback([this](websocket::frame_type kind, beast::string_view payload) {
      if (kind == websocket::frame_type::pong) pongs_.emplace_back(payload.data(), payload.size());
    });
    auto& tcp_layer = beast::get_lowest_layer(*ws_);
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), server.port());
    auto error = run([&](auto done) { tcp_layer.async_connect(endpoint, done); });
    if (error) return error;
    // SSL_set_tlsext_host_name, without the macro's C cast.
    SSL_ctrl(ws_->next_layer().native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME,
             TLSEXT_NAMETYPE_host_name, const_cast<char*>(host.c_str()));
    // Has to be set before the handshake. It checks the certificate's names against `host`, which
    // the chain verification alone does not do.
    ws_->next_layer().set_verify_callback(asio::ssl::host_name_verification(host));
    error = run([&](auto done) {
      ws_->next_layer().async_handshake(asio::ssl::stream_base::client, done);
    });
    if (error) return error;
    // Takes effect only for a handshake started afterwards; the header lets a test see that the
    // client's own request headers reach the server.
    ws_->set_option(websocket::stream_base::decorator(
        [](websocket::request_type& request) { request.set("X-Test-Client", "yes"); }));
    beast::http::response<beast::http::string_body> ignored;
    return run([&](auto done) {
      ws_->async_handshake(reply ? *reply : ignored, host + ":" + std::to_string(server.port()),
                           target, done);
    });
  }

  beast::error_code write(std::string_view text) {
    ws_->text(true);
    // The buffer only refers to `text`, which is enough because `run` does not return before the
    // write has completed.
    return run([&](auto done) { ws_->async_write(asio::buffer(text), done); });
  }

  // Returns one whole message. Control frames that arrive ahead of it are handled on the way, and
  // a close frame ends the read with `websocket::error::closed`.
  ClientRead read(std::chrono::milliseconds timeout = 5s) {
    beast::flat_buffer buffer;
    ClientRead out;
    out.error = run([&](auto done) { ws_->async_read(buffer, done); }, timeout);
    out.data = beast::buffers_to_string(buffer.data());
    out.binary = ws_->got_binary();
    return out;
  }

  beast::error_code close(websocket::close_reason reason) {
    return run([&](auto done) { ws_->async_close(reason, done); });
  }

  websocket::close_reason reason() const { return ws_->reason(); }
  const std::vector<std::string>& pongs() const { return pongs_; }

 private:
  using Stream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

  // Turns an asynchronous operation into a blocking one: `start` launches it with a handler that
  // stores the error, and the loop drives the scheduler until that handler has run. The handler
  // writes to the local `result`, so no path may leave while the operation is pending.
  template <class Start>
  beast::error_code run(Start start, std::chrono::milliseconds timeout = 5s) {
    std::optional<beast::error_code> result;
    // The extra parameters absorb what some operations pass besides the error, such as the byte
    // count of a read or write.
    start([&](beast::error_code error, auto&&...) { result = error; });
    // A scheduler that ran out of work in the previous call stays stopped, and `run_one_until`
    // would then return 0 at once.
    context_.restart();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!result && context_.run_one_until(deadline) > 0) {
    }
    if (!result) {
      // At the time-out, closing the socket makes the pending operation complete with an error.
      // The loop below waits for that handler, so that it does not write to `result` after this
      // function returned. The connection is gone afterwards; only another `connect` makes the
      // client usable again.
      beast::get_lowest_layer(*ws_).close();
      context_.restart();
      while (!result && context_.run_one() > 0) {
      }
      return asio::error::timed_out;
    }
    return *result;
  }

  // Declared before the stream, which therefore is destroyed first, while its scheduler and TLS
  // context still exist.
  asio::io_context context_;
  asio::ssl::context tls_{asio::ssl::context::tls_client};
  std::optional<Stream> ws_;
  std::vector<std::string> pongs_;
};

// GoogleTest builds the fixture anew for each test, so routes, recorded requests and connection
// counts start empty.
class TestServerTest : public ::testing::Test {
 protected:
  TestServer server{test_ca().issue_localhost()};
};

// --- HTTP ---------------------------------------------------------------------------------

TEST_F(TestServerTest, AnswersAsScriptedAndRecordsWhatItReceived) {
  server.route("POST", "/api/echo", [](const RecordedRequest& request) {
    // The body is inserted without escaping: "hello" becomes {"got":"hello"}, while a body with
    // quotes would give broken JSON.
    CannedResponse response = CannedResponse::json(201, R"({"got":")" + request.body + R"("})");
    response.headers.emplace_back("X-Raw", "caf\xc3\xa9");
    return response;
  });
  server.enqueue(CannedResponse::text(418, "queued once"));
  server.route("GET", "/boom", [](const RecordedRequest&) -> CannedResponse {
    throw std::runtime_error("handler failed");
  });

  Curl curl;
  curl.add_header("X-Custom: one");
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, "hello");
  const Fetched posted = curl.fetch(server.base_url() + "/api/echo?x=1&y=2");
  // Setting POSTFIELDS turned the handle to POST, and that would last for the following fetches
  // without this.
  curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
  const Fetched queued = curl.fetch(server.base_url() + "/elsewhere");
  // Same request as before, but the single queued reply is used up, so it falls through to 404.
  const Fetched missing = curl.fetch(server.base_url() + "/elsewhere");
  const Fetched thrown = curl.fetch(server.base_url() + "/boom");

  ASSERT_EQ(posted.code, CURLE_OK) << curl_easy_strerror(posted.code);
  EXPECT_EQ(posted.status, 201);
  EXPECT_EQ(posted.body, R"({"got":"hello"})");
  EXPECT_NE(posted.headers.find("Content-Type: application/json\r\n"), std::string::npos);
  EXPECT_NE(posted.headers.find("X-Raw: caf\xc3\xa9\r\n"), std::string::npos);
  EXPECT_EQ(queued.status, 418);
  EXPECT_EQ(queued.body, "queued once");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "");
  // An exception in a handler reaches the client as a 500 with its message as the body, and the
  // server goes on working.
  EXPECT_EQ(thrown.status, 500);
  EXPECT_EQ(thrown.body, "handler failed");

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/api/echo?x=1&y=2");
  EXPECT_EQ(seen[0].path(), "/api/echo");
  // Sent as "X-Custom"; the lookup ignores case.
  EXPECT_EQ(seen[0].header("x-custom"), "one");
  EXPECT_EQ(seen[0].header("Content-Length"), "5");
  EXPECT_EQ(seen[0].body, "hello");
  EXPECT_EQ(seen[0].tls_server_name, "localhost");
  EXPECT_EQ(seen[1].method, "GET");
  EXPECT_EQ(seen[1].body, "");
}

TEST_F(TestServerTest, ServesKeepAliveAndOneRequestPerConnectionClients) {
  server.route("GET", "/a", CannedResponse::text(200, "a"));
  CannedResponse closing = CannedResponse::text(200, "b");
  closing.close = true;
  server.route("GET", "/closing", closing);

  Curl keep_alive;
  for (const char* path : {"/a", "/a", "/closing", "/a"}) {
    const Fetched reply = keep_alive.fetch(server.base_url() + path);
    ASSERT_EQ(reply.code, CURLE_OK) << path << ": " << curl_easy_strerror(reply.code);
  }
  // Its connections are separate from those of `keep_alive`, and the header keeps libcurl from
  // reusing them, so its two requests arrive on connections 3 and 4.
  Curl one_shot;
  one_shot.add_header("Connection: close");
  for (int i = 0; i < 2; ++i) {
    const Fetched reply = one_shot.fetch(server.base_url() + "/a");
    ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
    EXPECT_EQ(reply.body, "a");
  }

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 6u);
  std::vector<std::size_t> connections;
  for (const auto& request : seen) connections.push_back(request.connection);
  // The reply to "/closing" ends its connection; "Connection: close" ends each one.
  EXPECT_EQ(connections, (std::vector<std::size_t>{1, 1, 1, 2, 3, 4}));
  EXPECT_EQ(server.connections_accepted(), 4u);
}

TEST_F(TestServerTest, SplitsMultipartUploadsAndAnswersExpectContinueAtOnce) {
  server.route("POST", "/api/upload", CannedResponse::json(200, "{}"));
  std::string image(3000, '\0');
  // The values wrap around at 256, so index 37 gives 259 - 256 = 3. As 7 is odd, all 256 byte
  // values occur, including zero and line ends, which a splitter that treats the body as text
  // would trip over.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7);

  Curl curl;
  curl_mime* form = curl_mime_init(curl.get());
  curl_mimepart* file = curl_mime_addpart(form);
  curl_mime_name(file, "file");
  curl_mime_filename(file, "photo.png");
  curl_mime_type(file, "image/png");
  // The explicit size is needed because the image contains zero bytes; its first byte already is
  // one.
  curl_mime_data(file, image.data(), image.size());
  curl_mimepart* note = curl_mime_addpart(form);
  curl_mime_name(note, "note");
  curl_mime_data(note, "plain words", CURL_ZERO_TERMINATED);
  curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form);
  // Were "100 Continue" never sent, libcurl would wait out this minute and time out first.
  curl.add_header("Expect: 100-continue");
  curl_easy_setopt(curl.get(), CURLOPT_EXPECT_100_TIMEOUT_MS, 60000L);
  const Fetched reply = curl.fetch(server.base_url() + "/api/upload");
  // The handle uses the form during the transfer, so it can be freed only after `fetch`.
  curl_mime_free(form);

  ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("Expect"), "100-continue");
  const auto parts = parse_form_data(seen[0]);
  ASSERT_TRUE(parts.has_value());
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].header("Content-Disposition"),
            R"(form-data; name="file"; filename="photo.png")");
  EXPECT_EQ((*parts)[0].header("Content-Type"), "image/png");
  EXPECT_EQ((*parts)[0].body, image);
  EXPECT_EQ((*parts)[1].header("Content-Disposition"), R"(form-data; name="note")");
  EXPECT_EQ((*parts)[1].header("Content-Type"), std::nullopt);
  EXPECT_EQ((*parts)[1].body, "plain words");
}

// One scripted reply and what libcurl should make of it.
struct MisbehaviourCase {
  const char* name;
  CannedResponse response;
  long client_timeout_ms;
  std::vector<CURLcode> codes;  // any of these
  long status;                  // when the transfer succeeds
};

CannedResponse delayed(std::chrono::milliseconds delay) {
  CannedResponse response = CannedResponse::text(200, "late");
  response.delay = delay;
  return response;
}

// No status or body is set, as the client is to get no answer at all.
CannedResponse hung_up() {
  CannedResponse response;
  response.hang_up = true;
  return response;
}

// For replies that a well-formed response could not express, such as a Content-Length that does
// not match the body.
CannedResponse raw(std::string bytes) {
  CannedResponse response;
  response.raw = std::move(bytes);
  return response;
}

// The delays and time-outs are chosen to leave no doubt about who gives up first: 300 ms against
// 10000 ms, then 5 s against 300 ms. The short body has 5 of the 10 announced bytes. The redirect
// is reported as 302 and its target never contacted, because libcurl follows redirects only when
// told to.
const MisbehaviourCase kMisbehaviours[] = {
    {"held back, then answered", delayed(300ms), 10000, {CURLE_OK}, 200},
    {"held back past the client's time-out", delayed(5s), 300, {CURLE_OPERATION_TIMEDOUT}, 0},
    {"hung up", hung_up(), 10000, {CURLE_GOT_NOTHING, CURLE_RECV_ERROR}, 0},
    {"body shorter than announced",
     raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort"),
     10000,
     {CURLE_PARTIAL_FILE},
     200},
    {"redirect", CannedResponse::redirect("https://localhost:1/else"), 10000, {CURLE_OK}, 302},
};

// The parameter is an index into `kMisbehaviours`, and the fixture still supplies the server.
class Misbehaviour : public TestServerTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(Misbehaviour, ReachesTheClientAsScripted) {
  const MisbehaviourCase& c = kMisbehaviours[GetParam()];
  SCOPED_TRACE(c.name);
  server.route("GET", "/x", c.response);

  Curl curl;
  // Overrides the 10000 ms set by the constructor.
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, c.client_timeout_ms);
  const Fetched reply = curl.fetch(server.base_url() + "/x");

  EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), reply.code), c.codes.end())
      << curl_easy_strerror(reply.code);
  EXPECT_EQ(reply.status, c.status);
  if (c.status == 302) {
    EXPECT_NE(reply.headers.find("Location: https://localhost:1/else\r\n"), std::string::npos);
  }
  // Holds for the failed transfers too: the server records a request whether or not the client
  // gets its reply.
  EXPECT_EQ(server.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Replies, Misbehaviour,
                         ::testing::Range<std::size_t>(0, std::size(kMisbehaviours)));

struct CertificateCase {
  const char* name;
  int certificate;  // 0 localhost by the test CA, 1 another host by it, 2 localhost by a stranger
  const char* host;
  CURLcode code;
  // libcurl checks the host name only after the handshake, which the server then saw succeed.
  std::size_t failed_handshakes;
};

// In the third case the chain is fine and only the name is wrong, so the client leaves after a
// completed handshake. In the last one the client rejects the chain during the handshake, and the
// server counts a failure.
const CertificateCase kCertificates[] = {
    {"trusted, by name", 0, "localhost", CURLE_OK, 0},
    {"trusted, by address", 0, "127.0.0.1", CURLE_OK, 0},
    {"issued for another host", 1, "localhost", CURLE_PEER_FAILED_VERIFICATION, 0},
    {"issued by an unknown CA", 2, "localhost", CURLE_PEER_FAILED_VERIFICATION, 1},
};

// Not based on `TestServerTest`, since each case needs a server with its own certificate.
class CertificateCheck : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CertificateCheck, OnlyTheTrustedCertificateForTheHostPasses) {
  const CertificateCase& c = kCertificates[GetParam()];
  SCOPED_TRACE(c.name);
  // Has its own key and is absent from `trust_file()`, so the certificate names the right host but
  // has an unknown issuer.
  static const TestCa stranger("Unknown Test CA");
  const TestCertificate certificate = c.certificate == 0   ? test_ca().issue_localhost()
                                      : c.certificate == 1 ? test_ca().issue({"wrong.example"}, {})
                                                           : stranger.issue_localhost();
  TestServer server(certificate);
  server.route("GET", "/", CannedResponse::text(200, "hi"));

  Curl curl;
  const Fetched reply = curl.fetch(server.base_url(c.host) + "/");

  EXPECT_EQ(reply.code, c.code) << curl_easy_strerror(reply.code);
  // The client checks the certificate before it sends anything, so a rejected server must not have
  // seen a request.
  EXPECT_EQ(server.requests().size(), c.code == CURLE_OK ? 1u : 0u);
  EXPECT_EQ(server.failed_handshakes(), c.failed_handshakes);
}

INSTANTIATE_TEST_SUITE_P(Certificates, CertificateCheck,
                         ::testing::Range<std::size_t>(0, std::size(kCertificates)));

TEST(TempFileTest, HoldsItsContentsForTheOwnerAloneUntilItGoes) {
  std::filesystem::path path;
  {
    const TempFile first(test_ca().certificate_pem());
    const TempFile second(test_ca().certificate_pem());
    // Copied, because the object and its path are gone when the last check runs.
    path = first.path();
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(path.extension(), ".pem");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), test_ca().certificate_pem());
    // Only the bits of group and others are compared; what the owner may do is left open.
    const auto permissions = std::filesystem::status(path).permissions();
    EXPECT_EQ(
        permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
        std::filesystem::perms::none);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// --- WebSocket ----------------------------------------------------------------------------

TEST_F(TestServerTest, WebSocketFramesGoBothWaysAndPingsAreAnsweredUnlessWithheld) {
  WsClient client;
  ASSERT_FALSE(client.connect(server, "/ws?v=1"));
  auto ws = server.accept_ws(5s);
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(ws->upgrade_request().target, "/ws?v=1");
  EXPECT_EQ(ws->upgrade_request().header("X-Test-Client"), "yes");
  EXPECT_EQ(ws->upgrade_request().tls_server_name, "localhost");
  EXPECT_TRUE(ws->is_open());

  ASSERT_TRUE(ws->send_text(R"({"op":"HELLO"})"));
  EXPECT_EQ(client.read().data, R"({"op":"HELLO"})");
  ASSERT_FALSE(client.write(R"({"op":"PING"})"));
  EXPECT_EQ(client.read().data, R"({"op":"PONG"})");
  ASSERT_FALSE(client.write(R"({"op":"IDENTIFY"})"));
  // The PING was answered by the connection and is not handed to the test.
  EXPECT_EQ(ws->receive_text(5s).text, R"({"op":"IDENTIFY"})");

  // From here on a PING is handed to the test like other text and gets no answer.
  ws->set_auto_pong(false);
  ASSERT_FALSE(client.write(R"({"op":"PING"})"));
  const WsReceived ping = ws->receive_text(5s);
  EXPECT_TRUE(ping.is_text()) << ping.describe();
  EXPECT_EQ(ping.text, R"({"op":"PING"})");
  // Frames arrive in order, so this text serves as a marker: a PONG sent by mistake would be read
  // in its place, and no waiting is needed to prove its absence.
  ASSERT_TRUE(ws->send_text("after"));
  EXPECT_EQ(client.read().data, "after");  // and no PONG before it

  EXPECT_TRUE(ws->receive_text(50ms).timed_out());
  // The log also holds the first PING, which was answered automatically and never came out of
  // `receive_text`.
  EXPECT_EQ(
      ws->received_texts(),
      (std::vector<std::string>{R"({"op":"PING"})", R"({"op":"IDENTIFY"})", R"({"op":"PING"})"}));
  EXPECT_EQ(ws->auto_pongs_sent(), 1u);
  EXPECT_EQ(server.ws_connections_accepted(), 1u);
}

TEST_F(TestServerTest, WebSocketControlBinaryAndMalformedFramesReachTheClient) {
  WsClient client;
  ASSERT_FALSE(client.connect(server));
  auto ws = server.accept_ws(5s);
  ASSERT_NE(ws, nullptr);

  ASSERT_TRUE(ws->send_ping("beat"));
  ASSERT_TRUE(ws->send_pong("unasked"));
  // The length is given because the first byte is zero and would otherwise end the string.
  ASSERT_TRUE(ws->send_binary(std::string("\0\x01", 2)));
  const ClientRead binary = client.read();  // the client answers the Ping while it reads
  EXPECT_TRUE(binary.binary);
  EXPECT_EQ(binary.data, std::string("\0\x01", 2));
  // The server's Ping "beat" is not in the list, as the client's callback keeps Pongs only.
  EXPECT_EQ(client.pongs(), (std::vector<std::string>{"unasked"}));
  // The client's Pong went out before this frame, so the server has read it by now.
  ASSERT_FALSE(client.write("sync"));
  EXPECT_EQ(ws->receive_text(5s).text, "sync");
  EXPECT_EQ(ws->received_pongs(), (std::vector<std::string>{"beat"}));

  // The byte 0xff cannot occur in UTF-8, so the client's read fails and it closes with code 1007,
  // which the server then reports.
  ASSERT_TRUE(ws->send_text("\xff\xfe not UTF-8"));
  EXPECT_TRUE(client.read().error);
  const WsReceived end = ws->wait_closed(5s);
  ASSERT_TRUE(end.is_closed()) << end.describe();
  EXPECT_EQ(end.close_code, 1007);  // the client found the text invalid
}

TEST_F(TestServerTest, ServerCloseHandshakeCarriesCodeAndReason) {
  WsClient client;
  ASSERT_FALSE(client.connect(server));
  auto ws = server.accept_ws(5s);
  ASSERT_NE(ws, nullptr);

  ws->send_close(4000, "bye");
  // This read is also what makes the client answer the close frame; without it `wait_closed` would
  // have nothing to report.
  EXPECT_EQ(client.read().error, websocket::error::closed);
  EXPECT_EQ(client.reason().code, 4000);
  EXPECT_EQ(std::string(client.reason().reason.data(), client.reason().reason.size()), "bye");

  const WsReceived end = ws->wait_closed(5s);
  ASSERT_TRUE(end.is_closed()) << end.describe();
  EXPECT_TRUE(end.close_frame);  // the client's answer
  EXPECT_FALSE(ws->is_open());
  EXPECT_FALSE(ws->send_text("too late"));
}

TEST_F(TestServerTest, ClientCloseFramesAreReportedWithTheirCode) {
  const struct {
    websocket::close_reason reason;
    // A close frame without a code is reported as 0.
    std::uint16_t code;
  } cases[] = {{websocket::close_reason(websocket::close_code::none), 0},
               {websocket::close_reason(websocket::close_code::normal, "done"), 1000}};
  for (const auto& c : cases) {
    WsClient client;
    ASSERT_FALSE(client.connect(server));
    auto ws = server.accept_ws(5s);
    ASSERT_NE(ws, nullptr);
    ASSERT_FALSE(client.write("last words"));

    // Returns without error only once the server has answered the close frame.
    EXPECT_FALSE(client.close(c.reason));

    // Text received before the close is still delivered, and the close is reported after it.
    EXPECT_EQ(ws->receive_text(5s).text, "last words");
    const WsReceived end = ws->receive_text(5s);
    ASSERT_TRUE(end.is_closed()) << end.describe();
    EXPECT_TRUE(end.close_frame);
    EXPECT_EQ(end.close_code, c.code);
    EXPECT_EQ(end.close_reason, c.code == 0 ? "" : "done");
    EXPECT_TRUE(ws->receive_text(10ms).is_closed());  // it stays closed
  }
}

TEST_F(TestServerTest, DropEndsTheConnectionWithoutACloseFrame) {
  WsClient client;
  ASSERT_FALSE(client.connect(server));
  auto ws = server.accept_ws(5s);
  ASSERT_NE(ws, nullptr);

  ws->drop();

  EXPECT_FALSE(ws->is_open());
  const ClientRead read = client.read();
  EXPECT_TRUE(read.error);
  // `closed` would mean a completed close handshake; a dropped connection has to end with some
  // other error.
  EXPECT_NE(read.error, websocket::error::closed) << read.error.message();
  const WsReceived end = ws->wait_closed(5s);
  ASSERT_TRUE(end.is_closed()) << end.describe();
  EXPECT_FALSE(end.close_frame);
}

TEST_F(TestServerTest, ARefusedUpgradeGetsTheScriptedReply) {
  // A returned reply refuses the upgrade and is sent in its place.
  server.set_upgrade_handler([](const RecordedRequest&) -> std::optional<CannedResponse> {
    return CannedResponse::text(503, "not now");
  });
  WsClient client;
  beast::http::response<beast::http::string_body> reply;

  EXPECT_EQ(client.connect(server, "/ws", "localhost", &reply), websocket::error::upgrade_declined);

  EXPECT_EQ(reply.result_int(), 503u);
  // A refused upgrade must not turn up as a connection, so the short wait ends with null.
  EXPECT_EQ(server.accept_ws(50ms), nullptr);
  EXPECT_EQ(server.ws_connections_accepted(), 0u);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("Upgrade"), "websocket");
}

TEST(TestServerLifetime, StoppingEndsOpenConnectionsAndHeldReplies) {
  // Held by pointer so that the test decides when the server is destroyed, while `ws` and both
  // clients live on.
  auto server = std::make_unique<TestServer>(test_ca().issue_localhost());
  server->route("GET", "/slow", delayed(60s));
  WsClient client;
  ASSERT_FALSE(client.connect(*server));
  auto ws = server->accept_ws(5s);
  ASSERT_NE(ws, nullptr);
  // The transfer blocks, so it needs its own thread. The URL is built beforehand and captured by
  // value, so that thread does not touch the server while it is being destroyed.
  auto held = std::async(std::launch::async, [url = server->base_url() + "/slow"] {
    Curl curl;
    // Longer than the 60 s delay, so that a prompt failure comes from the server stopping and not
    // from the client's limit.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 120000L);
    return curl.fetch(url).code;
  });
  // The upgrade counts as the first request and "/slow" as the second. Without this wait the
  // server could be gone before the held request had arrived.
  ASSERT_TRUE(server->wait_for_requests(2, 5s));

  server.reset();

  EXPECT_NE(held.get(), CURLE_OK);
  EXPECT_TRUE(client.read().error);
  // The connection object outlives its server; its calls report the closed state and do not block
  // or fail otherwise.
  EXPECT_FALSE(ws->is_open());
  EXPECT_TRUE(ws->receive_text(10ms).is_closed());
  EXPECT_FALSE(ws->send_text("nobody listens"));
}

}  // namespace
}  // namespace korvel::testing
