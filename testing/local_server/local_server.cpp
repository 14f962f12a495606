// The local server's threads: the test server's own thread answers HTTP, one thread takes
// new WebSocket connections and one thread per connection hands its frames to the hub.
#include "testing/local_server/local_server.hpp"

#include <fmt/format.h>

#include <chrono>
#include <stdexcept>

#include "testing/local_server/hub.hpp"
#include "testing/local_server/request_log.hpp"
#include "testing/test_server.hpp"

namespace korvel::local_server {

namespace {

// How often the waiting threads look whether the server is stopping.
constexpr auto kPollInterval = std::chrono::milliseconds(200);

}  // namespace

LocalServer::LocalServer() = default;

// Failures come back as the error string. An early return destroys the half-built server, and the
// destructor copes with that: the acceptor is not yet joinable and there are no readers.
std::expected<std::unique_ptr<LocalServer>, std::string> LocalServer::start(
    const LocalServerOptions& options) {
  auto community = load_community(options.fixture);
  if (!community) return std::unexpected(community.error());
  std::unique_ptr<LocalServer> server(new LocalServer());
  if (options.log_path) {
    auto log = RequestLog::open(*options.log_path);
    if (!log) return std::unexpected(log.error());
    server->log_ = std::move(*log);
  }
  // The hub comes before the test server because the handlers below capture its raw pointer.
  // Without a log path, log_ is empty and the hub receives a null log.
  server->hub_ = std::make_unique<Hub>(std::move(*community), server->log_.get(),
                                       options.heartbeat_interval_ms);
  try {
    server->server_ = std::make_unique<testing::TestServer>(testing::PlainTcp{options.port});
  } catch (const std::runtime_error& failure) {
    return std::unexpected(
        fmt::format("cannot listen on 127.0.0.1:{}: {}", options.port, failure.what()));
  }
  Hub* hub = server->hub_.get();
  server->server_->set_fallback(
      [hub](const testing::RecordedRequest& request) { return hub->handle_http(request); });
  server->server_->set_upgrade_handler(
      [hub](const testing::RecordedRequest& request) -> std::optional<testing::CannedResponse> {
        hub->note_upgrade(request);
        return std::nullopt;
      });
  LocalServer* self = server.get();
  // Started last, since the new thread uses both server_ and hub_ at once. The raw pointer stays
  // valid when the unique_ptr is moved to the caller, because the object itself does not move.
  server->acceptor_ = std::thread([self] { self->accept_connections(); });
  return server;
}

LocalServer::~LocalServer() {
  stopping_ = true;
  // The acceptor goes first: it calls into server_, and it is the one thread that adds to
  // readers_. Once it is joined, the list cannot grow.
  if (acceptor_.joinable()) acceptor_.join();
  // Ending the connections wakes every reader.
  server_.reset();
  std::vector<Reader> readers;
  {
    std::lock_guard lock(readers_mutex_);
    readers.swap(readers_);
  }
  // The joins must finish before the members are destroyed, because each reader still calls
  // close_session on the hub as it leaves its loop.
  for (auto& reader : readers) reader.thread.join();
}

std::uint16_t LocalServer::port() const {
  return server_->port();
}

std::string LocalServer::base_url() const {
  return server_->base_url("127.0.0.1");
}

std::string LocalServer::ws_url() const {
  return server_->ws_url("127.0.0.1");
}

void LocalServer::accept_connections() {
  while (!stopping_) {
    auto connection = server_->accept_ws(kPollInterval);
    // Runs on timeouts too, so ended threads are collected even when no new client arrives.
    join_finished_readers();
    if (!connection) continue;
    // The hub answers PING itself, so that it is logged like every other frame.
    connection->set_auto_pong(false);
    // The flag is shared by the thread and its Reader entry, so it stays in place while entries
    // move within the vector.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(readers_mutex_);
    readers_.push_back(
        Reader{std::thread([this, connection, done] { serve(connection, done); }), done});
  }
}

void LocalServer::serve(std::shared_ptr<testing::WsConnection> connection,
                        std::shared_ptr<std::atomic<bool>> done) {
  const std::uint64_t session = hub_->open_session(connection);
  for (;;) {
    const testing::WsReceived received = connection->receive_text(kPollInterval);
    if (received.is_text()) {
      // A received frame is handled before stopping_ is looked at; the flag counts only when a
      // wait brought no text.
      hub_->handle_frame(session, received.text);
    } else if (received.is_closed() || stopping_) {
      break;
    }
  }
  hub_->close_session(session);
  *done = true;
}

// Entries are moved out under the lock and joined after it is released, so a join never holds up
// the mutex.
void LocalServer::join_finished_readers() {
  std::vector<Reader> finished;
  {
    std::lock_guard lock(readers_mutex_);
    for (auto it = readers_.begin(); it != readers_.end();) {
      if (*it->done) {
        finished.push_back(std::move(*it));
        it = readers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& reader : finished) reader.thread.join();
}

std::filesystem::path default_fixture_path() {
  return VESSAMY_LOCAL_SERVER_FIXTURE;
}

}  // namespace korvel::local_server
