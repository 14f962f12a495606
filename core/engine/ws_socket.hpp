#pragma once

// One WebSocket client connection, "ws" over TCP or "wss" over TLS. Boost.Beast and the
// TLS stream stay inside ws_socket.cpp (one translation unit costs about a minute to
// compile); everything else uses this small interface.
//
// A socket belongs to the executor it was made with (the session task's strand): every call
// must run there. One read and one write may be outstanding at the same time, never two of
// either kind; `close` counts as a write. The caller keeps the socket alive (a shared
// holder) for as long as one of its operations runs.
//
// TLS: the server's name is sent as SNI (not for an IP address), the certificate chain is
// verified, and so is the host name (or IP address) against the certificate. Trust is the
// system store or, when a CA bundle is given, the certificates in that file alone, as for
// the REST client.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/engine/runtime.hpp"

namespace korvel::core {

// The largest message a connection accepts: a SERVER_STATE carries every channel, member
// and role of a server, and a server with tens of thousands of members sends tens of
// megabytes. A larger message ends the connection (a read error).
inline constexpr std::uint64_t kWsMaxMessageBytes = 64ull * 1024 * 1024;

// A "ws://" or "wss://" URL taken apart.
struct WsEndpoint {
  bool tls = true;
  std::string host;  // without brackets for IPv6
  std::uint16_t port = 443;
  std::string target;       // path and query, "/" at least
  std::string host_header;  // the Host field: the host as written, with a port that is not
                            // the scheme's default

  bool operator==(const WsEndpoint&) const = default;
};

// None for anything but a ws or wss URL with a host (and no credentials).
std::optional<WsEndpoint> parse_ws_url(std::string_view url);

struct WsSocketOptions {
  std::optional<std::filesystem::path> ca_bundle;  // none: the system trust store
  std::uint64_t max_message_bytes = kWsMaxMessageBytes;
};

struct WsIncoming {
  // Ping frames are answered and Pong frames consumed inside the socket; only messages and
  // the end of the stream come out.
  enum class Kind : std::uint8_t { Text, Binary, Ended };

  Kind kind = Kind::Ended;
  std::string data;  // the message, or what ended the stream (a Close frame from the
                     // server, the end of the connection, a read error)
};

class WsSocket {
 public:
  virtual ~WsSocket() = default;

  // Name resolution, TCP, TLS and the upgrade, without extra request headers. Gives none
  // when connected, else what failed. Not bounded in time: the caller aborts it.
  virtual Task<std::optional<std::string>> connect() = 0;

  // The next message or the end of the stream.
  virtual Task<WsIncoming> read() = 0;

  // Writes one text frame; false when it could not be written.
  virtual Task<bool> write_text(std::string text) = 0;

  // Sends a Close frame without code or reason and waits for the close handshake, at most
  // `bound`; the connection is closed afterwards in any case.
  virtual Task<void> close(std::chrono::milliseconds bound) = 0;

  // Ends the connection at once: operations under way complete with a failure. Any number
  // of times.
  virtual void abort() = 0;
};

std::shared_ptr<WsSocket> make_ws_socket(Executor executor, WsEndpoint endpoint,
                                         WsSocketOptions options);

}  // namespace korvel::core
