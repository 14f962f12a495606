#pragma once

// A scriptable HTTPS and WebSocket-over-TLS server that runs inside a test process, for the
// tests of the REST and WebSocket clients. It listens on 127.0.0.1 on an ephemeral port, runs
// on a thread of its own, shows the certificate it is given, records every request and
// answers as the test scripted it. The destructor closes every connection and joins the
// thread; WebSocket handles a test still holds then report their connection as closed.
//
// HTTP: replies are scripted per method and path (`route`), or queued for the requests no
// route matches (`enqueue`); anything else gets 404. Keep-alive and one-request-per-
// connection clients both work, and "Expect: 100-continue" is answered at once.
//
//   korvel::testing::TestCa ca;
//   korvel::testing::TestServer server{ca.issue_localhost()};
//   korvel::testing::TempFile trust{ca.certificate_pem()};   // the client's CA bundle
//   server.route("POST", "/api/auth/login", CannedResponse::json(200, R"({"token":"t"})"));
//   ... the client posts to server.base_url() + "/api/auth/login" ...
//   auto seen = server.requests();   // method, target, headers, body of each request
//
// WebSocket: an upgrade request for the path "/ws" on the same port is accepted (unless the
// upgrade handler refuses it), and the test drives the server's side from its own thread
// with blocking calls that take time-outs:
//
//   auto ws = server.accept_ws(5s);                  // null when no client came in time
//   ws->send_text(R"({"op":"HELLO","d":{"heartbeatInterval":30000,"resumeEpoch":"e1"}})");
//   auto frame = ws->receive_text(5s);               // the client's IDENTIFY, or closed, or
//                                                    // timed out
//   ws->drop();                                      // the TCP connection ends, no Close frame
//
// A connection answers every text frame that is exactly {"op":"PING"} with {"op":"PONG"} by
// itself and keeps such PINGs out of `receive_text` (they stay in `received_texts()`);
// `set_auto_pong(false)` withholds the PONGs and hands the PINGs to `receive_text` instead.
//
// Everything here may be called from any thread. Handlers run on the server's thread and
// must not block it: to hold a reply back, give it a `delay`. A handler that throws answers
// 500 with the exception's message.
//
// Built with `PlainTcp` instead of a certificate, the server speaks plain HTTP and WebSocket
// without TLS ("http://" and "ws://"), optionally on a port of the caller's choice; all else
// is the same:
//
//   korvel::testing::TestServer server{korvel::testing::PlainTcp{}};
//   server.base_url("127.0.0.1");   // "http://127.0.0.1:PORT"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/test_tls.hpp"

namespace korvel::testing {

// Header fields in the order they were sent, names as written.
using Headers = std::vector<std::pair<std::string, std::string>>;

// One request as the server read it.
struct RecordedRequest {
  std::string method;
  std::string target;  // the path with its query
  Headers headers;
  std::string body;             // the raw bytes (multipart bodies: see parse_form_data)
  std::string tls_server_name;  // the SNI name the client sent, empty when none
  std::size_t connection = 0;   // which TCP connection it came on: 1 for the first accepted

  // The first field of that name (compared without regard to case).
  std::optional<std::string> header(std::string_view name) const;
  // The target without its query.
  std::string path() const;
};

// A scripted reply.
struct CannedResponse {
  unsigned status = 200;
  // Sent as given, in this order, bytes unchecked. Content-Length is added unless a
  // Content-Length or Transfer-Encoding field is given (never for 1xx, 204 and 304).
  Headers headers;
  std::string body;
  // Holds the reply back this long before anything else happens.
  std::chrono::milliseconds delay{0};
  // Ends the connection abruptly instead of answering (after the delay).
  bool hang_up = false;
  // Adds "Connection: close" and closes the connection after the reply.
  bool close = false;
  // Sent verbatim instead of a formatted reply, after which the connection is closed: for
  // broken replies (a body shorter than its Content-Length, a bad status line).
  std::optional<std::string> raw;

  static CannedResponse json(unsigned status, std::string body);
  static CannedResponse text(unsigned status, std::string body);
  static CannedResponse redirect(std::string location);
};

using Handler = std::function<CannedResponse(const RecordedRequest&)>;
// Decides on a WebSocket upgrade request: none accepts it, a reply refuses it.
using UpgradeHandler = std::function<std::optional<CannedResponse>(const RecordedRequest&)>;

// What `WsConnection::receive_text` and `wait_closed` found.
struct WsReceived {
  enum class Kind { Text, Closed, TimedOut };
  Kind kind = Kind::TimedOut;
  std::string text;  // the frame, for Text
  // For Closed: whether the client sent a Close frame (false: the connection ended without
  // one, was dropped by the test, or the server stopped), with that frame's code (0 when it
  // had none) and reason.
  bool close_frame = false;
  std::uint16_t close_code = 0;
  std::string close_reason;

  bool is_text() const { return kind == Kind::Text; }
  bool is_closed() const { return kind == Kind::Closed; }
  bool timed_out() const { return kind == Kind::TimedOut; }
  // One line for failure messages.
  std::string describe() const;
};

// The server's side of one accepted WebSocket connection.
class WsConnection {
 public:
  struct State;  // shared with the server's thread
  explicit WsConnection(std::shared_ptr<State> state);
  ~WsConnection();
  WsConnection(const WsConnection&) = delete;
  WsConnection& operator=(const WsConnection&) = delete;

  // The upgrade request, headers included.
  const RecordedRequest& upgrade_request() const;

  // Each writes one frame after every frame queued before it and waits (at most 10 s) until
  // it is written; false when it could not be. A text need not be JSON, nor even UTF-8, so
  // malformed frames can be sent too. Ping and Pong payloads hold at most 125 bytes.
  bool send_text(std::string_view frame);
  bool send_binary(std::string_view data);
  bool send_ping(std::string_view payload);
  bool send_pong(std::string_view payload);
  // Queues one text frame after every frame queued before it and returns at once, without
  // waiting for the write; false when the connection has ended or the server stopped.
  bool post_text(std::string frame);

  // Starts the close handshake with a Close frame holding `code` and `reason` (at most 123
  // bytes), or with no payload at all when there is no code, and returns at once; its end
  // shows as Closed in `receive_text`.
  void send_close(std::optional<std::uint16_t> code = std::nullopt, std::string_view reason = {});

  // Ends the TCP connection at once, without a Close frame or a TLS close; returns when it is
  // closed.
  void drop();

  // False once the connection has ended or is being dropped.
  bool is_open() const;

  // The next text frame from the client (auto-answered PINGs left out), in order. Once the
  // connection has ended and its frames are taken, every call returns Closed.
  WsReceived receive_text(std::chrono::milliseconds timeout);
  // Skips text frames until the connection ends: Closed, or TimedOut.
  WsReceived wait_closed(std::chrono::milliseconds timeout);

  // Every text frame received, auto-answered PINGs included, oldest first.
  std::vector<std::string> received_texts() const;
  // The payloads of the WebSocket Pong frames received, oldest first.
  std::vector<std::string> received_pongs() const;

  // Whether {"op":"PING"} is answered with {"op":"PONG"} by the connection itself (initially
  // on).
  void set_auto_pong(bool enabled);
  std::size_t auto_pongs_sent() const;

 private:
  std::shared_ptr<State> state_;
};

// Asks for plain TCP: HTTP and WebSocket without TLS.
struct PlainTcp {
  std::uint16_t port = 0;  // on 127.0.0.1; 0 takes an ephemeral port
};

class TestServer {
 public:
  explicit TestServer(const TestCertificate& certificate);
  // Throws (boost::system::system_error, a std::runtime_error) when the port cannot be bound.
  explicit TestServer(PlainTcp plain);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  std::uint16_t port() const;
  // "https://HOST:PORT" and "wss://HOST:PORT/ws" ("http" and "ws" over plain TCP).
  std::string base_url(std::string_view host = "localhost") const;
  std::string ws_url(std::string_view host = "localhost") const;

  // Answers requests with this method and path (without the query).
  void route(std::string method, std::string path, Handler handler);
  void route(std::string method, std::string path, CannedResponse response);
  // Answers the next request that no route matches (first queued, first used).
  void enqueue(CannedResponse response);
  // Answers the requests that no route matches while no queued reply waits, in place of
  // 404 (none: 404 again).
  void set_fallback(Handler handler);

  // Every request received so far, WebSocket upgrade requests included, oldest first.
  std::vector<RecordedRequest> requests() const;
  // Waits until at least `count` requests have come in; false on time-out.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;
  std::size_t connections_accepted() const;
  // TLS handshakes that failed, counted once the handshakes under way have ended (waiting at
  // most 2 s for them): a client learns of a failure before the server does.
  std::size_t failed_handshakes() const;

  // Replaces the decision on upgrade requests for "/ws" (by default all are accepted). A
  // refusal is sent like any scripted reply.
  void set_upgrade_handler(UpgradeHandler handler);
  // The next accepted WebSocket connection not yet taken, in the order they were accepted;
  // null when none comes within the time-out.
  std::shared_ptr<WsConnection> accept_ws(std::chrono::milliseconds timeout);
  std::size_t ws_connections_accepted() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One part of a multipart/form-data body.
struct FormPart {
  Headers headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const;
};

// The parts of a multipart/form-data request; none when it is not one or is malformed.
std::optional<std::vector<FormPart>> parse_form_data(const RecordedRequest& request);

}  // namespace korvel::testing
