/*
 * Takes ws and wss URLs apart and runs a WebSocket client over Boost.Beast, one class template
 * covering both the plain and the TLS stream. The parsed endpoint's tls flag picks the
 * instantiation, and its other fields feed connect, which goes through trust store, name
 * resolution, TCP, TLS and upgrade in that order. Failures come back as values from the
 * coroutines. abort sets a flag shared by all operations, which they check because a step that had
 * already finished when abort ran reports no error of its own.
 */
#include "core/engine/ws_socket.hpp"

#include <openssl/ssl.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <charconv>
#include <type_traits>
#include <utility>

#include "proto/ascii.hpp"

namespace korvel::core {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Makes co_await yield the error code as the first tuple element instead of throwing, so each
// operation below has to look at it.
constexpr auto kAwait = asio::as_tuple(asio::use_awaitable);

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         proto::equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

bool is_ip_address(const std::string& host) {
  boost::system::error_code error;
  (void)asio::ip::make_address(host, error);
  return !error;
}

using TlsLayer = beast::ssl_stream<beast::tcp_stream>;
template <bool Tls>
using WsStream = websocket::stream<std::conditional_t<Tls, TlsLayer, beast::tcp_stream>>;

// close takes a weak pointer to the object, so it must be owned by a shared_ptr, as make_ws_socket
// does. Without one the weak pointer would be empty and the time limit of close would do nothing.
template <bool Tls>
class BeastWsSocket final : public WsSocket,
                            public std::enable_shared_from_this<BeastWsSocket<Tls>> {
 public:
  BeastWsSocket(const Executor& executor, WsEndpoint endpoint, WsSocketOptions options)
      : endpoint_(std::move(endpoint)),
        options_(std::move(options)),
        resolver_(executor),
        ws_(make_stream(executor, tls_)) {}

  Task<std::optional<std::string>> connect() override {
    if constexpr (Tls) {
      boost::system::error_code trust_error;
      if (options_.ca_bundle) {
        tls_.load_verify_file(options_.ca_bundle->string(), trust_error);
      } else {
        tls_.set_default_verify_paths(trust_error);
      }
      if (trust_error) co_return "trust store: " + trust_error.message();
    }
    if (aborted_) co_return std::string("aborted");

    const std::string port = std::to_string(endpoint_.port);
    auto [resolve_error, results] = co_await resolver_.async_resolve(endpoint_.host, port, kAwait);
    if (resolve_error) co_return resolve_error.message();
    // Cancelling the resolver has no effect once the resolve has completed, and async_connect
    // opens the socket again even after abort closed it. Without this check an aborted socket
    // could still connect.
    if (aborted_) co_return std::string("aborted");

    auto& tcp_layer = beast::get_lowest_layer(ws_);
    auto [connect_error, reached] = co_await tcp_layer.async_connect(results, kAwait);
    (void)reached;
    if (connect_error) co_return connect_error.message();
    if (aborted_) co_return std::string("aborted");
    // Turns off Nagle's algorithm so that small frames are not held back. The error code is not
    // read again, so a failure here does not end the connect.
    tcp_layer.socket().set_option(tcp::no_delay(true), connect_error);

    if constexpr (Tls) {
      auto& tls = ws_.next_layer();
      // No SNI for an IP address (RFC 6066). SSL_set_tlsext_host_name without its C cast.
      if (!is_ip_address(endpoint_.host) &&
          SSL_ctrl(tls.native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                   const_cast<char*>(endpoint_.host.c_str())) != 1) {
        co_return std::string("cannot set the TLS server name");
      }
      // Set on the stream, not on tls_: OpenSSL copies the verify mode when the SSL object is
      // made, which happened in the constructor. The certificates loaded above still count, since
      // the chain check reads the context's store.
      tls.set_verify_mode(asio::ssl::verify_peer);
      // A valid chain alone would accept a certificate issued for another host, so the callback
      // also matches it against the host, which is kept without IPv6 brackets for this.
      tls.set_verify_callback(asio::ssl::host_name_verification(endpoint_.host));
      auto [handshake_error] = co_await tls.async_handshake(asio::ssl::stream_base::client, kAwait);
      if (handshake_error) co_return handshake_error.message();
      if (aborted_) co_return std::string("aborted");
    }

    // The caller bounds the whole connect and runs its own heartbeat: no timers of Beast's.
    ws_.set_option(websocket::stream_base::timeout{websocket::stream_base::none(),
                                                   websocket::stream_base::none(), false});
    // Beast adds a User-Agent of its own; the upgrade carries only the WebSocket fields.
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& request) { request.erase(beast::http::field::user_agent); }));
    ws_.read_message_max(options_.max_message_bytes);
    ws_.auto_fragment(false);  // one envelope, one frame
    auto [upgrade_error] =
        co_await ws_.async_handshake(endpoint_.host_header, endpoint_.target, kAwait);
    if (upgrade_error) co_return upgrade_error.message();
    co_return std::nullopt;
  }

  // kind starts as Ended, so the failure paths fill in only the reason.
  Task<WsIncoming> read() override {
    WsIncoming incoming;
    if (aborted_) {
      incoming.data = "connection closed";
      co_return incoming;
    }
    beast::flat_buffer buffer;
    auto [error, size] = co_await ws_.async_read(buffer, kAwait);
    (void)size;
    if (error) {
      incoming.data = error.message();
      co_return incoming;
    }
    // got_text describes the latest message, so it is read before another read can start.
    incoming.kind = ws_.got_text() ? WsIncoming::Kind::Text : WsIncoming::Kind::Binary;
    incoming.data = beast::buffers_to_string(buffer.data());
    co_return incoming;
  }

  // text is taken by value because asio::buffer only points at it: the coroutine frame keeps the
  // bytes alive until the write completes.
  Task<bool> write_text(std::string text) override {
    if (aborted_ || !ws_.is_open()) co_return false;
    ws_.text(true);
    auto [error, written] = co_await ws_.async_write(asio::buffer(text), kAwait);
    (void)written;
    co_return !error;
  }

  Task<void> close(std::chrono::milliseconds bound) override {
    // A socket that is aborted or was never upgraded has nobody to send a Close frame to and goes
    // straight to abort.
    if (!aborted_ && ws_.is_open()) {
      asio::steady_timer limit(ws_.get_executor());
      limit.expires_after(bound);
      std::weak_ptr<BeastWsSocket> weak = this->weak_from_this();
      // On expiry, abort closes the TCP layer, which makes the pending async_close complete with
      // an error. A cancelled timer arrives here with an error and does nothing. The weak pointer
      // covers a handler that runs after the socket is gone.
      limit.async_wait([weak](const boost::system::error_code& error) {
        if (error) return;
        if (auto self = weak.lock()) self->abort();
      });
      const websocket::close_reason no_code;  // an empty Close frame
      auto [error] = co_await ws_.async_close(no_code, kAwait);
      (void)error;
      limit.cancel();
    }
    abort();
  }

  // Sends no Close frame. The flag is never cleared, so a socket serves one connection at most,
  // and repeated calls change nothing further.
  void abort() override {
    aborted_ = true;
    resolver_.cancel();
    beast::get_lowest_layer(ws_).close();
  }

 private:
  // Static because it runs while ws_ is still being constructed. The branch is chosen at compile
  // time since only the TLS stream can be built from a context.
  static WsStream<Tls> make_stream(const Executor& executor, asio::ssl::context& tls) {
    if constexpr (Tls) {
      return WsStream<Tls>(executor, tls);
    } else {
      (void)tls;
      return WsStream<Tls>(executor);
    }
  }

  WsEndpoint endpoint_;
  WsSocketOptions options_;
  // Declared before the stream, which refers to it.
  asio::ssl::context tls_{asio::ssl::context::tls_client};
  tcp::resolver resolver_;
  WsStream<Tls> ws_;
  bool aborted_ = false;
};

}  // namespace

std::optional<WsEndpoint> parse_ws_url(std::string_view url) {
  WsEndpoint endpoint;
  std::string_view rest;
  if (starts_with_ignoring_case(url, "wss://")) {
    endpoint.tls = true;
    endpoint.port = 443;
    rest = url.substr(6);
  } else if (starts_with_ignoring_case(url, "ws://")) {
    endpoint.tls = false;
    endpoint.port = 80;
    rest = url.substr(5);
  } else {
    return std::nullopt;
  }
  // find_first_of gives npos when there is no path, query or fragment; the min turns that into the
  // end of the text.
  const std::size_t authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  const std::string_view authority = rest.substr(0, authority_end);
  std::string_view target = rest.substr(authority_end);
  target = target.substr(0, std::min(target.find('#'), target.size()));
  // Looks at the authority alone, so an "@" in the path or query is accepted.
  if (authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view host_text;  // as written, brackets included
  std::string_view after_host;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    host_text = authority.substr(0, close + 1);
    endpoint.host = std::string(authority.substr(1, close - 1));
    after_host = authority.substr(close + 1);
  } else {
    // An IPv6 address without brackets is cut at its first colon and then refused: "::1" leaves an
    // empty host, and "fe80::1" leaves ":1" as the port digits.
    const std::size_t colon = std::min(authority.find(':'), authority.size());
    host_text = authority.substr(0, colon);
    endpoint.host = std::string(host_text);
    after_host = authority.substr(colon);
  }
  if (endpoint.host.empty()) return std::nullopt;

  const std::uint16_t default_port = endpoint.port;
  if (!after_host.empty()) {
    if (after_host.front() != ':') return std::nullopt;
    const std::string_view digits = after_host.substr(1);
    if (!digits.empty()) {
      unsigned value = 0;
      const auto [end, error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), value);
      // The end check refuses trailing characters such as "80a"; zero and values above 65535 are
      // refused before the cast could truncate them.
      if (error != std::errc() || end != digits.data() + digits.size() || value == 0 ||
          value > 65535) {
        return std::nullopt;
      }
      endpoint.port = static_cast<std::uint16_t>(value);
    }
  }
  endpoint.host_header = std::string(host_text);
  if (endpoint.port != default_port) endpoint.host_header += ":" + std::to_string(endpoint.port);
  endpoint.target =
      (target.empty() || target.front() != '/') ? "/" + std::string(target) : std::string(target);
  return endpoint;
}

std::shared_ptr<WsSocket> make_ws_socket(Executor executor, WsEndpoint endpoint,
                                         WsSocketOptions options) {
  if (endpoint.tls) {
    return std::make_shared<BeastWsSocket<true>>(executor, std::move(endpoint), std::move(options));
  }
  return std::make_shared<BeastWsSocket<false>>(executor, std::move(endpoint), std::move(options));
}

}  // namespace korvel::core
