#pragma once

// A chat server for end-to-end tests and for trying the client by hand, built on the
// scriptable test server in plain-TCP mode: it serves the community of a fixture file
// (community.json beside this header) over http and ws on 127.0.0.1, keeps everything in
// memory, and can log every request it receives (request_log.hpp). The program
// vessamy_local_server (main.cpp) runs one; tests may run one in their own process:
//
//   auto server = korvel::local_server::LocalServer::start({.fixture = path});
//   (*server)->base_url();   // "http://127.0.0.1:PORT"; the WebSocket is at "/ws"
//
// What it answers is described in main.cpp's opening comment.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvel::testing {
class TestServer;
class WsConnection;
}  // namespace korvel::testing

namespace korvel::local_server {

class Hub;
class RequestLog;

struct LocalServerOptions {
  std::uint16_t port = 0;  // 0: an ephemeral port
  std::filesystem::path fixture;
  std::optional<std::filesystem::path> log_path;  // none: nothing is logged
  std::uint64_t heartbeat_interval_ms = 30000;    // the PING period HELLO gives clients
};

class LocalServer {
 public:
  // Reads the fixture, opens the log and starts listening; the error says which failed.
  static std::expected<std::unique_ptr<LocalServer>, std::string> start(
      const LocalServerOptions& options);

  // Closes every connection and joins the server's threads.
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  std::uint16_t port() const;
  std::string base_url() const;  // "http://127.0.0.1:PORT"
  std::string ws_url() const;    // "ws://127.0.0.1:PORT/ws"

 private:
  LocalServer();

  struct Reader {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void accept_connections();
  void serve(std::shared_ptr<testing::WsConnection> connection,
             std::shared_ptr<std::atomic<bool>> done);
  void join_finished_readers();

  std::unique_ptr<RequestLog> log_;
  std::unique_ptr<Hub> hub_;
  std::unique_ptr<testing::TestServer> server_;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex readers_mutex_;
  std::vector<Reader> readers_;
};

// The fixture in the source tree (community.json beside this header).
std::filesystem::path default_fixture_path();

}  // namespace korvel::local_server
