#include "testing/test_server.hpp"

#include <fmt/format.h>
#include <openssl/ssl.h>
#include <pthread.h>

#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "proto/ascii.hpp"

namespace korvel::testing {

using proto::ascii_lower;
using proto::equals_ignoring_ascii_case;

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;
using PlainStream = beast::tcp_stream;

namespace {

// Makes each co_await yield its error code in a tuple instead of throwing, so a lost connection is
// an ordinary value that the coroutine checks.
constexpr auto kAwait = asio::as_tuple(asio::use_awaitable);
// A connection that says nothing for this long is closed (a keep-alive client reconnects).
constexpr auto kIdleTimeout = std::chrono::seconds(30);
// Bounds the TLS close after a reply, so a client that never answers it cannot hold the
// connection open.
constexpr auto kCloseTimeout = std::chrono::seconds(1);
// How long a test thread waits for a frame it asked the server's thread to write.
constexpr auto kWriteTimeout = std::chrono::seconds(10);
// How long `failed_handshakes` waits for handshakes under way to end.
constexpr auto kHandshakeSettle = std::chrono::seconds(2);
constexpr std::uint64_t kBodyLimit = 256 * 1024 * 1024;
constexpr std::uint32_t kHeaderLimit = 1024 * 1024;
constexpr std::uint64_t kWsMessageLimit = 256 * 1024 * 1024;
constexpr std::string_view kPing = R"({"op":"PING"})";
constexpr std::string_view kPong = R"({"op":"PONG"})";
constexpr std::string_view kWsPath = "/ws";

// Names compare without regard to case, and the first of several equal headers wins.
std::optional<std::string> find_header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (equals_ignoring_ascii_case(key, name)) return value;
  }
  return std::nullopt;
}

std::string reason_phrase(unsigned status) {
  // Beast returns this marker text for a code it has no phrase for, so 299 gives the status line
  // "HTTP/1.1 299 Unknown".
  const std::string_view phrase = http::obsolete_reason(static_cast<http::status>(status));
  return phrase == "<unknown-status>" ? std::string("Unknown") : std::string(phrase);
}

// Headers set by the test win: Content-Length and Connection are added where the response does not
// carry them itself. A 200 with the body "ok" gets "Content-Length: 2", while a 200 with its own
// Transfer-Encoding gets no length.
std::string format_response(const CannedResponse& response, bool close) {
  std::string out =
      fmt::format("HTTP/1.1 {} {}\r\n", response.status, reason_phrase(response.status));
  for (const auto& [name, value] : response.headers) {
    out.append(name).append(": ").append(value).append("\r\n");
  }
  // HTTP gives these statuses no body. Bytes sent after a 204 would be read by a keep-alive client
  // as the start of its next response, so a body set on one is left out.
  const bool bodiless =
      response.status / 100 == 1 || response.status == 204 || response.status == 304;
  if (!bodiless && !find_header(response.headers, "Content-Length") &&
      !find_header(response.headers, "Transfer-Encoding")) {
    out.append(fmt::format("Content-Length: {}\r\n", response.body.size()));
  }
  if (close && !find_header(response.headers, "Connection")) out.append("Connection: close\r\n");
  out.append("\r\n");
  if (!bodiless) out.append(response.body);
  return out;
}

RecordedRequest record(const http::request<http::string_body>& message, std::string tls_server_name,
                       std::size_t connection) {
  RecordedRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  for (const auto& field : message) {
    request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  request.body = message.body();
  request.tls_server_name = std::move(tls_server_name);
  request.connection = connection;
  return request;
}

// Closes the TCP connection under a stream at once, whatever runs on it.
template <class Stream>
void close_now(Stream& stream) {
  auto& tcp_layer = beast::get_lowest_layer(stream);
  beast::error_code ignored;
  // The peer may already be gone, so an error here is no news; the close below follows either way.
  tcp_layer.socket().shutdown(tcp::socket::shutdown_both, ignored);
  tcp_layer.close();
}

// Ends a connection after its last reply: the TLS close, bounded in time, then the TCP
// connection; over plain TCP the sending side is shut first so the reply is not cut off.
asio::awaitable<void> finish_connection(TlsStream& stream) {
  beast::get_lowest_layer(stream).expires_after(kCloseTimeout);
  auto [shutdown_error] = co_await stream.async_shutdown(kAwait);
  (void)shutdown_error;
  close_now(stream);
}

// Nothing here waits, but the co_return makes it a coroutine, so `serve_requests` can await either
// overload without knowing its stream type.
asio::awaitable<void> finish_connection(PlainStream& stream) {
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream.close();
  co_return;
}

enum class Frame { Text, Binary, Ping, Pong, Close };

// One frame waiting in a session's outbox. `done` is fulfilled by `drain` after the write, with
// true when it succeeded.
struct Outgoing {
  Frame kind = Frame::Text;
  std::string data;
  std::optional<std::uint16_t> code;         // Close only
  std::shared_ptr<std::promise<bool>> done;  // none: nobody waits
};

// Declared ahead because the shared state below holds a weak pointer to it.
struct WsSession;

}  // namespace

// What the test's WsConnection and the server's thread share. Everything but `session` is
// guarded by `mutex`; `session` is touched on the server's thread only.
struct WsConnection::State {
  RecordedRequest upgrade;
  std::weak_ptr<WsSession> session;

  mutable std::mutex mutex;
  std::condition_variable changed;
  // Present while the server runs: work for the connection is posted here.
  std::optional<asio::any_io_executor> executor;
  // Turns false at the end of the connection, or earlier when the test calls `drop`, which does
  // not wait for the Closed entry.
  bool open = true;
  bool ended = false;            // the Closed entry is in `inbox`
  std::deque<WsReceived> inbox;  // text frames, then at most one Closed that stays
  // Every text frame read, including the pings answered automatically, which do not enter `inbox`.
  std::vector<std::string> texts;
  std::vector<std::string> pongs;
  bool auto_pong = true;
  std::size_t auto_pongs = 0;

  // Hands work to the server's thread; false once the server has begun to shut down. The lock is
  // held over the post so that the destructor's reset of `executor` cannot fall between the check
  // and the use. asio::post does not run the work inside the call, so the work may take this mutex
  // itself.
  bool post(std::function<void()> work) {
    std::lock_guard lock(mutex);
    if (!executor) return false;
    asio::post(*executor, std::move(work));
    return true;
  }

  // Can be reached from the session's `finish` and from the server's destructor. The first call
  // decides what the test sees; a later one adds no second entry.
  void end(WsReceived closed) {
    {
      std::lock_guard lock(mutex);
      open = false;
      if (!ended) {
        ended = true;
        closed.kind = WsReceived::Kind::Closed;
        inbox.push_back(std::move(closed));
      }
    }
    changed.notify_all();
  }
};

namespace {

using WsState = WsConnection::State;

// The server's side of one WebSocket connection, alive while its read loop or a write runs,
// over TLS or plain TCP.
struct WsSession : std::enable_shared_from_this<WsSession> {
  // This base hides the stream type, so the shared state and the test's handle work the same over
  // TLS and plain TCP. Its methods must be called on the server's thread.
  virtual ~WsSession() = default;
  virtual void enqueue(Outgoing item) = 0;
  virtual void drop() = 0;
};

// The session's own fields have no lock because they are used on the server's thread alone; the
// fields of `state` are shared with test threads and need its mutex.
template <class Next>
struct WsSessionOver final : WsSession {
  using WsStream = websocket::stream<Next>;

  WsSessionOver(Next&& next, std::shared_ptr<WsState> shared)
      : ws(std::move(next)), state(std::move(shared)) {
    // A Close frame the client starts the handshake with reaches the read, and this callback;
    // one that answers ours is read by the close operation instead (see `finish`).
    ws.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
      // Beast answers an incoming ping by itself, so pings pass through here unrecorded.
      if (kind == websocket::frame_type::close) {
        peer_close = ws.reason();
      } else if (kind == websocket::frame_type::pong) {
        std::lock_guard lock(state->mutex);
        state->pongs.emplace_back(payload.data(), payload.size());
      }
    });
  }

  WsStream ws;
  std::shared_ptr<WsState> state;
  std::deque<Outgoing> outbox;
  // True from the moment a `drain` is started until it finds the outbox empty, so at most one runs
  // at a time.
  bool writing = false;
  bool closing = false;          // a Close frame went out or the connection ended: no second one
  bool close_in_flight = false;  // our close handshake runs
  bool close_completed = false;  // it ended well: the client's Close frame came
  bool read_done = false;
  bool ended = false;
  std::optional<websocket::close_reason> peer_close;

  // Starts a writer if none runs; otherwise the running one picks the item up, which keeps frames
  // in the order they were queued.
  void enqueue(Outgoing item) override {
    outbox.push_back(std::move(item));
    if (!writing) {
      // Set before the coroutine is spawned, so that another `enqueue` coming before it runs does
      // not start a second writer.
      writing = true;
      // The writer holds the session alive until the outbox is empty, even if the read loop has
      // already returned. The cast is needed because the shared pointer comes from the base type.
      auto self = std::static_pointer_cast<WsSessionOver>(shared_from_this());
      asio::co_spawn(ws.get_executor(), drain(std::move(self)), asio::detached);
    }
  }

  // Closing the socket makes the pending read fail, and the read loop then reports the end.
  // Setting `closing` first keeps a Close frame still in the outbox from being started.
  void drop() override {
    closing = true;
    close_now(ws);
  }

  // Writes the queued frames one at a time: a WebSocket stream takes one write at a time.
  // (GCC 12 miscompiles a co_await inside a conditional expression here: keep each
  // co_await a statement of its own.)
  static asio::awaitable<void> drain(std::shared_ptr<WsSessionOver> self) {
    while (!self->outbox.empty()) {
      // The item moves into this coroutine's frame, where its bytes stay valid while `write_one`
      // is suspended in the write.
      Outgoing item = std::move(self->outbox.front());
      self->outbox.pop_front();
      const beast::error_code error = co_await self->write_one(item);
      if (item.done) item.done->set_value(!error);
    }
    // Nothing suspends between the last look at the outbox and this line, so no item can be queued
    // in between and left without a writer.
    self->writing = false;
  }

  asio::awaitable<beast::error_code> write_one(const Outgoing& item) {
    if (item.kind == Frame::Text || item.kind == Frame::Binary) {
      // Sets the type of the next message, so it must come before the write; the setting would
      // otherwise carry over from the frame before.
      ws.text(item.kind == Frame::Text);
      auto [error, written] = co_await ws.async_write(asio::buffer(item.data), kAwait);
      (void)written;
      co_return error;
    }
    if (item.kind == Frame::Ping || item.kind == Frame::Pong) {
      // A control frame carries at most 125 bytes. A ping of 126 is refused here, which the sender
      // sees as false, and the connection stays usable.
      if (item.data.size() > websocket::ping_data::static_capacity) {
        co_return asio::error::invalid_argument;
      }
      const websocket::ping_data payload(item.data.data(), item.data.size());
      if (item.kind == Frame::Ping) {
        auto [error] = co_await ws.async_ping(payload, kAwait);
        co_return error;
      }
      auto [error] = co_await ws.async_pong(payload, kAwait);
      co_return error;
    }
    // Beast allows one Close frame per stream.
    if (closing || !ws.is_open()) co_return websocket::error::closed;
    // Set before the await, so that the mark already stands while the handshake is suspended.
    closing = true;
    websocket::close_reason reason;
    // Without a code the Close frame goes out empty, and a reason given alone is not sent. With
    // one, the reason is cut to what fits beside the two bytes of the code, 123 bytes.
    if (item.code) {
      reason.code = *item.code;
      reason.reason.assign(item.data.data(),
                           std::min(item.data.size(), std::size_t{reason.reason.static_capacity}));
    }
    // While this is set, a read that fails leaves the reporting to this method, because the
    // client's answer may not have been taken in yet.
    close_in_flight = true;
    auto [error] = co_await ws.async_close(reason, kAwait);
    close_in_flight = false;
    // Must be stored before `finish`, which reads it to tell an answered handshake from a lost
    // connection.
    close_completed = !error;
    // If the read is still pending, the read loop calls `finish` when it ends instead.
    if (read_done) finish();
    co_return error;
  }

  // Reports the end once both the read and our close handshake (if any) are over: the read
  // ends before the handshake when the close operation takes the reading over.
  void finish() {
    // Keeps the end from being reported twice, whichever of the read loop and the close handshake
    // gets here last.
    if (ended) return;
    ended = true;
    close_now(ws);
    WsReceived closed;
    // After `send_close` with 1000 and an answer with 1000, the code comes from `ws.reason()`. If
    // both Close frames are empty, the code is none and `close_completed` alone shows that an
    // answer came. A connection cut without a Close frame has neither, so `close_frame` is not set
    // here.
    const websocket::close_reason& received = peer_close ? *peer_close : ws.reason();
    // The answer to our Close frame shows in the reason, or, when it had no code, in the
    // handshake's success.
    if (peer_close || close_completed || received.code != websocket::close_code::none) {
      closed.close_frame = true;
      closed.close_code = received.code;
      closed.close_reason.assign(received.reason.data(), received.reason.size());
    }
    state->end(std::move(closed));
  }

  // Delivers messages until the first read error, which includes the ordinary end after a Close
  // frame. The caller must hold the session alive while this runs.
  asio::awaitable<void> read_loop() {
    beast::flat_buffer buffer;
    for (;;) {
      auto [error, size] = co_await ws.async_read(buffer, kAwait);
      (void)size;
      if (error) {
        // The stream takes no further Close frame from here on, so one still queued reports an
        // error instead of being tried.
        closing = true;
        read_done = true;
        if (!close_in_flight) finish();
        co_return;
      }
      // Binary messages are read and discarded; they appear neither in `inbox` nor in `texts`.
      if (ws.got_text()) {
        std::string text = beast::buffers_to_string(buffer.data());
        bool answered = false;
        {
          std::lock_guard lock(state->mutex);
          // The match is byte for byte: a ping written with a space after the colon counts as
          // ordinary text and reaches the test. The flag is read under the lock because a test
          // thread may change it at any time.
          answered = state->auto_pong && text == kPing;
          if (answered) ++state->auto_pongs;
          state->texts.push_back(text);
          if (!answered) {
            WsReceived frame;
            frame.kind = WsReceived::Kind::Text;
            frame.text = text;
            state->inbox.push_back(std::move(frame));
          }
        }
        state->changed.notify_all();
        // Goes through the outbox like the test's own frames, so it cannot collide with a write
        // under way. Nobody waits for it, hence no promise.
        if (answered) enqueue(Outgoing{Frame::Text, std::string(kPong), std::nullopt, nullptr});
      }
      // Empties the buffer for the next message; async_read appends, so leftovers would appear at
      // the front of the next text.
      buffer.consume(buffer.size());
    }
  }
};

// Runs `work` with the connection's session on the server's thread and waits for it to
// report; false when the server is gone or the time-out passes first.
bool run_on_session(const std::shared_ptr<WsState>& state,
                    std::function<void(WsSession&, std::shared_ptr<std::promise<bool>>)> work) {
  // Shared because std::function needs a copyable callable and a promise can only be moved. It
  // also lets the server's thread set the value after a caller that timed out has left.
  auto done = std::make_shared<std::promise<bool>>();
  auto result = done->get_future();
  const bool posted = state->post([state, done, work = std::move(work)] {
    // The lock fails once the connection is over and its session destroyed; the caller then gets
    // false without waiting out the time-out.
    if (auto session = state->session.lock()) {
      work(*session, done);
    } else {
      done->set_value(false);
    }
  });
  if (!posted) return false;
  // Blocks the calling thread. Called from a request handler, which runs on the server's thread,
  // it would hold up the very work it waits for until the time-out.
  if (result.wait_for(kWriteTimeout) != std::future_status::ready) return false;
  try {
    return result.get();
  } catch (const std::future_error&) {
    return false;  // the server stopped before the work ran
  }
}

// True means the server's write succeeded, not that the client has handled the frame. The data is
// copied, since the work may run after a timed-out caller has released its own.
bool send_frame(const std::shared_ptr<WsState>& state, Frame kind, std::string_view data) {
  return run_on_session(state, [kind, data = std::string(data)](
                                   WsSession& session, std::shared_ptr<std::promise<bool>> done) {
    session.enqueue(Outgoing{kind, data, std::nullopt, std::move(done)});
  });
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  return find_header(headers, name);
}

std::string RecordedRequest::path() const {
  // For "/a?b=1" this gives "/a". Without a question mark, find returns npos and substr takes the
  // whole target.
  return target.substr(0, target.find('?'));
}

std::optional<std::string> FormPart::header(std::string_view name) const {
  return find_header(headers, name);
}

// The body is sent as given; nothing checks that it is JSON, so malformed replies can be tested as
// well.
CannedResponse CannedResponse::json(unsigned status, std::string body) {
  CannedResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "application/json"}};
  response.body = std::move(body);
  return response;
}

CannedResponse CannedResponse::text(unsigned status, std::string body) {
  CannedResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
  response.body = std::move(body);
  return response;
}

CannedResponse CannedResponse::redirect(std::string location) {
  CannedResponse response;
  response.status = 302;
  response.headers = {{"Location", std::move(location)}};
  return response;
}

std::string WsReceived::describe() const {
  switch (kind) {
    case Kind::Text:
      return "text frame " + text;
    case Kind::Closed:
      return close_frame
                 ? fmt::format("closed with a Close frame ({} \"{}\")", close_code, close_reason)
                 : std::string("closed without a Close frame");
    case Kind::TimedOut:
      break;
  }
  return "timed out";
}

WsConnection::WsConnection(std::shared_ptr<State> state) : state_(std::move(state)) {}

WsConnection::~WsConnection() = default;

const RecordedRequest& WsConnection::upgrade_request() const {
  return state_->upgrade;
}

bool WsConnection::send_text(std::string_view frame) {
  return send_frame(state_, Frame::Text, frame);
}

bool WsConnection::send_binary(std::string_view data) {
  return send_frame(state_, Frame::Binary, data);
}

bool WsConnection::send_ping(std::string_view payload) {
  return send_frame(state_, Frame::Ping, payload);
}

bool WsConnection::send_pong(std::string_view payload) {
  return send_frame(state_, Frame::Pong, payload);
}

// Queues without waiting, so it also works from a handler on the server's thread. True means that
// the work was posted; a write that fails later is not reported.
bool WsConnection::post_text(std::string frame) {
  {
    // The lock must end before `post`, which takes the same non-recursive mutex.
    std::lock_guard lock(state_->mutex);
    if (!state_->open) return false;
  }
  return state_->post([state = state_, frame = std::move(frame)]() mutable {
    if (auto session = state->session.lock()) {
      session->enqueue(Outgoing{Frame::Text, std::move(frame), std::nullopt, nullptr});
    }
  });
}

// Returns at once; the outcome shows in `wait_closed`. A second call has no effect on the wire,
// because the session sends one Close frame at most.
void WsConnection::send_close(std::optional<std::uint16_t> code, std::string_view reason) {
  state_->post([state = state_, code, reason = std::string(reason)] {
    if (auto session = state->session.lock()) {
      session->enqueue(Outgoing{Frame::Close, reason, code, nullptr});
    }
  });
}

void WsConnection::drop() {
  {
    std::lock_guard lock(state_->mutex);
    // Cleared before the work is posted, so `is_open` and `post_text` refuse at once, even while
    // the server's thread is busy.
    state_->open = false;
  }
  run_on_session(state_, [](WsSession& session, std::shared_ptr<std::promise<bool>> done) {
    session.drop();
    done->set_value(true);
  });
}

bool WsConnection::is_open() const {
  std::lock_guard lock(state_->mutex);
  return state_->open;
}

// Text frames come out in order of arrival, each once. Frames received before the end are still
// delivered ahead of the Closed entry.
WsReceived WsConnection::receive_text(std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_->mutex);
  if (!state_->changed.wait_for(lock, timeout, [&] { return !state_->inbox.empty(); })) {
    return WsReceived{};
  }
  WsReceived next = state_->inbox.front();
  // The Closed entry stays in place, so each later call returns it at once instead of waiting out
  // its time-out.
  if (next.is_text()) state_->inbox.pop_front();
  return next;
}

// Discards unread text frames on the way to the Closed entry; they remain available from
// `received_texts`.
WsReceived WsConnection::wait_closed(std::chrono::milliseconds timeout) {
  // A fixed deadline, so a client that keeps sending frames cannot stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(state_->mutex);
  for (;;) {
    while (!state_->inbox.empty() && state_->inbox.front().is_text()) state_->inbox.pop_front();
    if (!state_->inbox.empty()) return state_->inbox.front();
    // An entry may arrive just as the wait runs out, so the inbox is looked at again and a filled
    // one goes round the loop once more.
    if (state_->changed.wait_until(lock, deadline) == std::cv_status::timeout &&
        state_->inbox.empty()) {
      return WsReceived{};
    }
  }
}

std::vector<std::string> WsConnection::received_texts() const {
  std::lock_guard lock(state_->mutex);
  return state_->texts;
}

std::vector<std::string> WsConnection::received_pongs() const {
  std::lock_guard lock(state_->mutex);
  return state_->pongs;
}

void WsConnection::set_auto_pong(bool enabled) {
  std::lock_guard lock(state_->mutex);
  state_->auto_pong = enabled;
}

std::size_t WsConnection::auto_pongs_sent() const {
  std::lock_guard lock(state_->mutex);
  return state_->auto_pongs;
}

struct TestServer::Impl {
  // The TLS context outlives the scheduler, whose destruction drops the open connections.
  asio::ssl::context tls{asio::ssl::context::tls_server};
  bool plain = false;  // HTTP and WebSocket without TLS
  asio::io_context context{1};
  tcp::acceptor acceptor{context};
  std::thread thread;

  // Guards the fields below except `accepted`, which is atomic. Where a connection's state mutex
  // is needed as well, this one is taken first.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::map<std::pair<std::string, std::string>, Handler> routes;
  std::deque<CannedResponse> queued;
  Handler fallback;
  std::vector<RecordedRequest> seen;
  UpgradeHandler upgrade_handler;
  std::deque<std::shared_ptr<WsConnection>> ws_waiting;  // accepted, not yet taken
  // Lets the destructor find the connections still in use without keeping the finished ones alive.
  std::vector<std::weak_ptr<WsState>> ws_states;
  std::size_t ws_accepted = 0;
  bool stopping = false;
  std::atomic<std::size_t> accepted{0};
  std::size_t handshakes_under_way = 0;
  std::size_t handshake_failures = 0;

  // Runs before the reply is chosen, so a client that has its response can rely on the request
  // being listed.
  void note(const RecordedRequest& request) {
    {
      std::lock_guard lock(mutex);
      seen.push_back(request);
    }
    changed.notify_all();
  }

  // A matching route comes first, then the oldest queued response, then the fallback, then 404. A
  // request that hits a route uses up no queued response.
  CannedResponse answer(const RecordedRequest& request) {
    note(request);
    // Copied under the lock and called after it is released, so a handler may itself call `route`,
    // `enqueue` or `requests` without deadlock.
    Handler handler;
    {
      std::lock_guard lock(mutex);
      // The query is left out of the lookup, so "GET /a?x=1" finds the route for GET and "/a". The
      // method must match exactly.
      if (auto it = routes.find({request.method, request.path()}); it != routes.end()) {
        handler = it->second;
      } else if (!queued.empty()) {
        CannedResponse next = std::move(queued.front());
        queued.pop_front();
        return next;
      } else {
        handler = fallback;
      }
    }
    if (handler) return guarded(handler, request);
    CannedResponse not_found;
    not_found.status = 404;
    return not_found;
  }

  // A handler that throws answers 500 with its message instead of ending the server.
  template <class Decide>
  static auto guarded(const Decide& handler, const RecordedRequest& request)
      -> decltype(handler(request)) {
    try {
      // For an upgrade handler the return type is an optional, so the 500 built below becomes a
      // refusal of the upgrade.
      return handler(request);
    } catch (const std::exception& failure) {
      return CannedResponse::text(500, failure.what());
    }
  }

  // An empty result accepts the WebSocket; a response refuses it and is sent instead. Without a
  // handler, every upgrade is accepted.
  std::optional<CannedResponse> decide_upgrade(const RecordedRequest& request) {
    note(request);
    UpgradeHandler handler;
    {
      std::lock_guard lock(mutex);
      handler = upgrade_handler;
    }
    if (handler) return guarded(handler, request);
    return std::nullopt;
  }

  asio::awaitable<void> accept_loop() {
    for (;;) {
      auto [error, socket] = co_await acceptor.async_accept(kAwait);
      if (error) co_return;
      // Connections are numbered from 1, and each recorded request carries its number, so a test
      // can tell whether two requests shared a connection.
      const std::size_t index = ++accepted;
      {
        std::lock_guard lock(mutex);
        // Counted before the coroutine is spawned, so `failed_handshakes` cannot see zero between
        // the accept and the start of the handshake.
        ++handshakes_under_way;
      }
      auto session = serve(std::move(socket), index);
      asio::co_spawn(context, std::move(session), asio::detached);
    }
  }

  asio::awaitable<void> serve(tcp::socket socket, std::size_t index) {
    if (plain) {
      {
        // There is no handshake to wait for, so the count from the accept loop is taken back at
        // once.
        std::lock_guard lock(mutex);
        --handshakes_under_way;
      }
      changed.notify_all();
      // Named locals: no temporaries in a statement that holds a co_await (GCC 12).
      PlainStream stream(std::move(socket));
      std::string no_server_name;
      co_await serve_requests(std::move(stream), std::move(no_server_name), index);
      co_return;
    }
    TlsStream stream(std::move(socket), tls);
    // Bounds the handshake too: a client that connects and stays silent is counted as a failed
    // handshake after the time-out.
    beast::get_lowest_layer(stream).expires_after(kIdleTimeout);
    auto [handshake_error] =
        co_await stream.async_handshake(asio::ssl::stream_base::server, kAwait);
    {
      std::lock_guard lock(mutex);
      --handshakes_under_way;
      if (handshake_error) ++handshake_failures;
    }
    changed.notify_all();
    if (handshake_error) co_return;
    // Null when the client sent no server name; it is recorded as an empty string.
    const char* sni = SSL_get_servername(stream.native_handle(), TLSEXT_NAMETYPE_host_name);
    std::string server_name = sni ? sni : "";
    co_await serve_requests(std::move(stream), std::move(server_name), index);
  }

  // Reads requests one after another and answers each, until the connection ends or turns
  // into a WebSocket.
  template <class Stream>
  asio::awaitable<void> serve_requests(Stream stream, std::string server_name, std::size_t index) {
    // Lives across requests because a read may take in the start of the next one, which must be
    // there for the next round.
    beast::flat_buffer buffer;
    for (;;) {
      // A parser handles one message, so each round needs a new one, and the limits must be set
      // again.
      http::request_parser<http::string_body> parser;
      parser.header_limit(kHeaderLimit);
      parser.body_limit(kBodyLimit);
      // Restarted for each request, so the limit does not cover the whole life of a keep-alive
      // connection.
      beast::get_lowest_layer(stream).expires_after(kIdleTimeout);
      auto [header_error, header_bytes] =
          co_await http::async_read_header(stream, buffer, parser, kAwait);
      (void)header_bytes;
      if (header_error) co_return;
      // Answered at once so that a client does not sit out its wait before sending a body.
      if (equals_ignoring_ascii_case(parser.get()[http::field::expect], "100-continue")) {
        auto [continue_error, continue_bytes] = co_await asio::async_write(
            stream, asio::buffer(std::string_view("HTTP/1.1 100 Continue\r\n\r\n")), kAwait);
        (void)continue_bytes;
        if (continue_error) co_return;
      }
      auto [read_error, read_bytes] = co_await http::async_read(stream, buffer, parser, kAwait);
      (void)read_bytes;
      if (read_error) co_return;
      http::request<http::string_body> message = parser.release();
      RecordedRequest request = record(message, server_name, index);

      CannedResponse canned;
      // An upgrade request for another path is answered like any other request, through `answer`.
      if (websocket::is_upgrade(message) && request.path() == kWsPath) {
        std::optional<CannedResponse> refusal = decide_upgrade(request);
        if (!refusal) {
          // The stream is moved away here, so the coroutine must return without touching it again.
          co_await run_websocket(std::move(stream), std::move(message), std::move(request));
          co_return;
        }
        canned = std::move(*refusal);
      } else {
        canned = answer(request);
      }

      // Suspends this connection alone; others are served meanwhile. The request is already
      // recorded, so a test can see it before the reply goes out.
      if (canned.delay.count() > 0) {
        asio::steady_timer timer(context, canned.delay);
        auto [timer_error] = co_await timer.async_wait(kAwait);
        (void)timer_error;
      }
      // No reply and no TLS close: the client sees the connection break off.
      if (canned.hang_up) {
        close_now(stream);
        co_return;
      }
      // A raw reply always ends the connection, as its text is not examined for a length.
      // Otherwise the response, its Connection header or the client's request can ask for the
      // close.
      const bool close = canned.raw || canned.close || !message.keep_alive() ||
                         equals_ignoring_ascii_case(
                             find_header(canned.headers, "Connection").value_or(""), "close");
      // A named local, because the write refers to these bytes until it completes.
      const std::string reply = canned.raw ? *canned.raw : format_response(canned, close);
      auto [write_error, written] = co_await asio::async_write(stream, asio::buffer(reply), kAwait);
      (void)written;
      if (write_error) co_return;
      if (close) break;
    }
    co_await finish_connection(stream);
  }

  template <class Stream>
  asio::awaitable<void> run_websocket(Stream stream, http::request<http::string_body> message,
                                      RecordedRequest request) {
    // The WebSocket layer keeps its own time-outs.
    beast::get_lowest_layer(stream).expires_never();
    auto state = std::make_shared<WsState>();
    state->upgrade = std::move(request);
    auto session = std::make_shared<WsSessionOver<Stream>>(std::move(stream), state);
    // Weak, because the session owns the state; a strong pointer back would keep both alive
    // forever.
    state->session = session;
    auto& ws = session->ws;
    // Five seconds bound the opening and closing handshakes. There is no idle time-out and Beast
    // sends no keep-alive pings, so a quiet connection stays open and the pings a client sees come
    // from the test.
    ws.set_option(websocket::stream_base::timeout{std::chrono::seconds(5),
                                                  websocket::stream_base::none(), false});
    ws.read_message_max(kWsMessageLimit);
    // Sends each message as one frame instead of splitting it at the write buffer's size.
    ws.auto_fragment(false);
    auto [accept_error] = co_await ws.async_accept(message, kAwait);
    if (accept_error) co_return;
    {
      std::lock_guard lock(mutex);
      // Checked under the mutex the destructor holds while it sets the flag and collects states.
      // Either this connection is already listed there, or it sees the flag and ends.
      if (stopping) co_return;
      {
        std::lock_guard state_lock(state->mutex);
        // Set before the handle is queued, so a test that receives it can send at once.
        state->executor = ws.get_executor();
      }
      ws_states.push_back(state);
      ws_waiting.push_back(std::make_shared<WsConnection>(state));
      ++ws_accepted;
    }
    changed.notify_all();
    // The local `session` pointer keeps the session alive for as long as this runs.
    co_await session->read_loop();
  }

  // Listens on 127.0.0.1 and starts the server's thread.
  void start(std::uint16_t port) {
    // With port 0 the system picks a free port, which `port` reads back. Opening and binding
    // happen on the caller's thread, so a port in use throws from the constructor, and clients can
    // connect as soon as it returns.
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
    auto loop = accept_loop();
    asio::co_spawn(context, std::move(loop), asio::detached);
    thread = std::thread([this] {
      pthread_setname_np(pthread_self(), "test-server");
      context.run();
    });
  }
};

TestServer::TestServer(const TestCertificate& certificate) : impl_(std::make_unique<Impl>()) {
  // The certificate and key must be in the context before `start`, since the first handshake may
  // come right after it.
  impl_->tls.use_certificate_chain(
      asio::buffer(certificate.certificate_pem.data(), certificate.certificate_pem.size()));
  impl_->tls.use_private_key(
      asio::buffer(certificate.private_key_pem.data(), certificate.private_key_pem.size()),
      asio::ssl::context::pem);
  impl_->start(0);
}

TestServer::TestServer(PlainTcp plain) : impl_(std::make_unique<Impl>()) {
  impl_->plain = true;
  impl_->start(plain.port);
}

TestServer::~TestServer() {
  // Handles the test keeps must neither post to the scheduler once it is gone nor wait for
  // a connection that will never report again.
  std::vector<std::shared_ptr<WsState>> states;
  {
    // The states are collected under this lock and ended after it is released, so the two mutexes
    // are not nested here.
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    for (const auto& weak : impl_->ws_states) {
      if (auto state = weak.lock()) states.push_back(std::move(state));
    }
  }
  for (const auto& state : states) {
    {
      // Resetting the executor under the state's lock means that a `post` either finished before
      // this or returns false.
      std::lock_guard lock(state->mutex);
      state->executor.reset();
    }
    // Wakes tests blocked in a receive with a Closed entry that has no Close frame. A connection
    // that had already ended keeps its own entry.
    state->end(WsReceived{});
  }
  // Makes `run` return without waiting for open connections. The join must follow before `impl_`
  // is destroyed, because the thread uses it.
  impl_->context.stop();
  impl_->thread.join();
}

std::uint16_t TestServer::port() const {
  return impl_->acceptor.local_endpoint().port();
}

std::string TestServer::base_url(std::string_view host) const {
  return fmt::format("{}://{}:{}", impl_->plain ? "http" : "https", host, port());
}

std::string TestServer::ws_url(std::string_view host) const {
  return fmt::format("{}://{}:{}{}", impl_->plain ? "ws" : "wss", host, port(), kWsPath);
}

void TestServer::route(std::string method, std::string path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  // A second call for the same method and path replaces the handler.
  impl_->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

// The handler returns a copy of the response each time, so it serves any number of requests,
// unlike a queued one.
void TestServer::route(std::string method, std::string path, CannedResponse response) {
  route(std::move(method), std::move(path),
        [response = std::move(response)](const RecordedRequest&) { return response; });
}

void TestServer::enqueue(CannedResponse response) {
  std::lock_guard lock(impl_->mutex);
  impl_->queued.push_back(std::move(response));
}

void TestServer::set_fallback(Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->fallback = std::move(handler);
}

std::vector<RecordedRequest> TestServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->seen;
}

// Counts all requests since the start, upgrades included, not just those after the call; it
// returns at once if enough are already there.
bool TestServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->seen.size() >= count; });
}

// Counts TCP connections, including those whose TLS handshake fails later.
std::size_t TestServer::connections_accepted() const {
  return impl_->accepted.load();
}

std::size_t TestServer::failed_handshakes() const {
  // A client learns that its handshake failed before the server does.
  std::unique_lock lock(impl_->mutex);
  // The result of the wait is ignored: if a handshake is still open after the time-out, the count
  // so far is returned.
  impl_->changed.wait_for(lock, kHandshakeSettle, [&] { return impl_->handshakes_under_way == 0; });
  return impl_->handshake_failures;
}

void TestServer::set_upgrade_handler(UpgradeHandler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->upgrade_handler = std::move(handler);
}

// Hands out connections in the order they were accepted, each once; null when none comes in time.
std::shared_ptr<WsConnection> TestServer::accept_ws(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->mutex);
  if (!impl_->changed.wait_for(lock, timeout, [&] { return !impl_->ws_waiting.empty(); })) {
    return nullptr;
  }
  auto next = std::move(impl_->ws_waiting.front());
  impl_->ws_waiting.pop_front();
  return next;
}

// Counts completed upgrades, whether or not the test has taken them with `accept_ws`; refused ones
// are left out.
std::size_t TestServer::ws_connections_accepted() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->ws_accepted;
}

// Gives the parts in body order, or nothing when the content type, the boundary or the framing is
// not as expected. With boundary b, the body "--b\r\nA: 1\r\n\r\nhi\r\n--b--" gives one part with
// the header A and the body "hi".
std::optional<std::vector<FormPart>> parse_form_data(const RecordedRequest& request) {
  const auto content_type = request.header("Content-Type");
  if (!content_type || !content_type->starts_with("multipart/form-data")) return std::nullopt;
  const auto at = content_type->find("boundary=");
  if (at == std::string::npos) return std::nullopt;
  std::string boundary = content_type->substr(at + 9);
  if (boundary.size() >= 2 && boundary.front() == '"')
    boundary = boundary.substr(1, boundary.size() - 2);
  // In the body, each boundary has two dashes in front that the header value does not include.
  const std::string delimiter = "--" + boundary;
  std::vector<FormPart> parts;
  std::string_view body = request.body;
  // Anything before the first delimiter is skipped.
  std::size_t position = body.find(delimiter);
  if (position == std::string_view::npos) return std::nullopt;
  for (;;) {
    // On entry to each round, `position` is at the start of a delimiter. In the example it goes
    // from 0 to 3, and then past the CRLF to 5, where the part's headers start.
    position += delimiter.size();
    if (body.substr(position, 2) == "--") return parts;  // the closing delimiter
    position += 2;                                       // CRLF after the delimiter
    const std::size_t headers_end = body.find("\r\n\r\n", position);
    if (headers_end == std::string_view::npos) return std::nullopt;
    FormPart part;
    std::string_view header_block = body.substr(position, headers_end - position);
    while (!header_block.empty()) {
      // The block ends before the blank line, so its last header has no CRLF; npos then marks the
      // end of the loop.
      const std::size_t line_end = header_block.find("\r\n");
      const std::string_view line = header_block.substr(0, line_end);
      const std::size_t colon = line.find(':');
      if (colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        part.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
      }
      if (line_end == std::string_view::npos) break;
      header_block.remove_prefix(line_end + 2);
    }
    const std::size_t content_start = headers_end + 4;
    // The CRLF before a delimiter belongs to the delimiter, so it is not part of the content. In
    // the example the content starts at 13 and the match is at 15, which leaves the two bytes
    // "hi".
    const std::size_t next = body.find("\r\n" + delimiter, content_start);
    if (next == std::string_view::npos) return std::nullopt;
    part.body = std::string(body.substr(content_start, next - content_start));
    parts.push_back(std::move(part));
    // Skips that CRLF so the next round starts on the dashes: 17 in the example, where the closing
    // delimiter is found.
    position = next + 2;
  }
}

}  // namespace korvel::testing
