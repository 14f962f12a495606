#pragma once

// What the WebSocket session tests share: the test CA and its trust file, the frames a
// server sends, a thread-safe record of what a session task reports, and a TCP listener
// that never answers.

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "core/engine/session.hpp"
#include "core/engine/ws_connection.hpp"
#include "testing/test_server.hpp"
#include "testing/test_tls.hpp"

namespace korvel::core::ws_testing {

using namespace std::chrono_literals;

inline const korvel::testing::TestCa& test_ca() {
  static const korvel::testing::TestCa ca;
  return ca;
}

inline const korvel::testing::TempFile& trust_file() {
  static const korvel::testing::TempFile file(test_ca().certificate_pem());
  return file;
}

// --- frames a server sends ------------------------------------------------------------------

inline std::string hello_frame(std::string_view epoch = "e1", std::uint64_t interval_ms = 30000) {
  return fmt::format(R"({{"op":"HELLO","d":{{"heartbeatInterval":{},"resumeEpoch":"{}"}}}})",
                     interval_ms, epoch);
}

inline std::string event_frame(std::string_view op, std::optional<std::uint64_t> seq,
                               std::optional<std::string_view> nonce = std::nullopt) {
  std::string out = fmt::format(R"({{"op":"{}")", op);
  if (seq) out += fmt::format(R"(,"seq":{})", *seq);
  if (nonce) out += fmt::format(R"(,"nonce":"{}")", *nonce);
  out += R"(,"d":{}})";
  return out;
}

inline std::string server_state_frame() {
  return R"({"op":"SERVER_STATE","d":{"serverName":"Test","yourUserId":"u-me"}})";
}

inline std::string identify_text(std::string_view token = "tok-1") {
  return fmt::format(R"({{"op":"IDENTIFY","d":{{"token":"{}"}}}})", token);
}

inline std::string resume_text(std::uint64_t last_seq, std::string_view epoch = "e1",
                               std::string_view token = "tok-1") {
  return fmt::format(R"({{"op":"RESUME","d":{{"token":"{}","lastSeq":{},"resumeEpoch":"{}"}}}})",
                     token, last_seq, epoch);
}

inline SessionCommand send_command(std::string op, std::string nonce) {
  return SessionCommand{SessionCommand::Send{proto::envelope_new(op, nonce)}};
}

// --- what a session task reports ------------------------------------------------------------

// One line per event: "state:Connected", "envelope:OP#seq@nonce" (seq and nonce when
// present), "error:reason", "disconnected".
inline std::string describe(const SessionEvent& event) {
  if (const auto* state = std::get_if<SessionEvent::ConnectionState>(&event.value)) {
    static constexpr const char* kNames[] = {"Disconnected", "Connecting", "Connected",
                                             "Reconnecting"};
    return fmt::format("state:{}", kNames[static_cast<int>(state->state)]);
  }
  if (const auto* received = std::get_if<SessionEvent::Envelope>(&event.value)) {
    std::string out = "envelope:" + received->envelope.op;
    if (received->envelope.seq) out += fmt::format("#{}", *received->envelope.seq);
    if (received->envelope.nonce) out += "@" + *received->envelope.nonce;
    return out;
  }
  if (const auto* error = std::get_if<SessionEvent::Error>(&event.value)) {
    return "error:" + error->message;
  }
  return "disconnected";
}

class EventLog {
 public:
  // A reporter that records, then passes the event on to `next` when there is one.
  SessionReporter reporter(SessionReporter next = {}) {
    return [this, next = std::move(next)](const SessionEventSink& sink, SessionEvent event) {
      {
        std::lock_guard lock(mutex_);
        lines_.push_back(describe(event));
      }
      changed_.notify_all();
      if (next) next(sink, std::move(event));
    };
  }

  // A line of the test's own between the events.
  void note(std::string line) {
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
    }
    changed_.notify_all();
  }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

  // Waits until at least `count` events are recorded; false on time-out.
  bool wait_for(std::size_t count, std::chrono::milliseconds timeout = 5s) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return lines_.size() >= count; });
  }

  // Waits until `line` is recorded; false on time-out.
  bool wait_for_line(const std::string& line, std::chrono::milliseconds timeout = 5s) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
      for (const auto& seen : lines_) {
        if (seen == line) return true;
      }
      return false;
    });
  }

  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// --- a listener that never speaks -----------------------------------------------------------

// Accepts TCP connections in the kernel's backlog and never answers, so that a TLS
// handshake against it hangs until the client gives up.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    ::bind(fd_, raw, sizeof address);
    ::listen(fd_, 16);
    socklen_t length = sizeof address;
    ::getsockname(fd_, raw, &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { ::close(fd_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  std::uint16_t port() const { return port_; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace korvel::core::ws_testing
