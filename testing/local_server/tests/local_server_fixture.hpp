#pragma once

// What the local server's tests share: a server started in the test's process on an
// ephemeral port with its request log in a fresh directory, the core run time and REST
// clients, the fixture file read as plain JSON (the expectations come from it, not from the
// server's own loader), sign-in, and a protocol-level client session: the project's own
// WebSocket connection task (run_ws_connection) with a reporter that records every envelope
// it would hand to the engine.
//
// Waits are bounded (10 s) only so that a broken server fails a test instead of hanging it.

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/rest.hpp"
#include "core/engine/runtime.hpp"
#include "core/engine/session.hpp"
#include "core/engine/ws_connection.hpp"
#include "proto/envelope.hpp"
#include "proto/replies.hpp"
#include "proto/requests.hpp"
#include "testing/local_server/local_server.hpp"
#include "testing/temp_dir.hpp"

namespace korvel::local_server::testing_support {

using namespace std::chrono_literals;
namespace json = boost::json;

inline constexpr auto kWait = 10s;

inline std::string read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fixture as the tests read it.
inline const json::object& fixture_json() {
  static const json::value parsed = json::parse(read_text_file(default_fixture_path()));
  return parsed.as_object();
}

inline std::vector<const json::object*> fixture_list(std::string_view key) {
  std::vector<const json::object*> out;
  for (const auto& entry : fixture_json().at(key).as_array()) out.push_back(&entry.as_object());
  return out;
}

inline std::string text_of(const json::object& object, std::string_view key) {
  return std::string(object.at(key).as_string());
}

// The fixture's messages of one channel, in file order (oldest first).
inline std::vector<std::string> fixture_message_ids(std::string_view channel_id) {
  std::vector<std::string> ids;
  for (const auto* message : fixture_list("messages")) {
    if (text_of(*message, "channelId") == channel_id) ids.push_back(text_of(*message, "id"));
  }
  return ids;
}

// One protocol-level client connection, run by the project's connection task.
class ClientSession {
 public:
  ClientSession(core::Runtime& runtime, std::string ws_url, std::string token,
                core::ResumeState resume = {})
      : resume_(std::move(resume)) {
    settings_.url = std::move(ws_url);
    settings_.token = std::move(token);
    auto [sender, receiver] = core::unbounded_channel<core::SessionCommand>();
    sender_.emplace(std::move(sender));
    receiver_.emplace(std::move(receiver));
    reporter_ = [this](const core::SessionEventSink&, core::SessionEvent event) {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
      changed_.notify_all();
    };
    finished_wait_ = finished_.get_future();
    runtime.spawn(run(this));
  }

  ~ClientSession() { stop(); }

  // Ends the run (a Close frame, as when the engine disconnects) and waits for its end.
  void stop() {
    sender_->send(core::SessionCommand{core::SessionCommand::Shutdown{}});
    if (finished_wait_.valid()) finished_wait_.wait();
  }

  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  void send(proto::Envelope envelope) {
    sender_->send(core::SessionCommand{core::SessionCommand::Send{std::move(envelope)}});
  }

  // The first envelope of that op not taken before (by op, in arrival order); fails the
  // test when none comes.
  proto::Envelope next(std::string_view op) {
    return take([&](const proto::Envelope& envelope) { return envelope.op == op; },
                std::string(op));
  }

  // The reply to the request with this nonce.
  proto::Envelope reply_to(const std::string& nonce) {
    return take([&](const proto::Envelope& envelope) { return envelope.nonce == nonce; },
                "the reply to " + nonce);
  }

  // Sends a request with a fresh nonce and gives its reply.
  proto::Envelope request(std::string_view op, std::optional<json::object> payload) {
    proto::Envelope request = proto::request_envelope(op, std::move(payload));
    const std::string nonce = *request.nonce;
    send(std::move(request));
    return reply_to(nonce);
  }

  // Every envelope received so far, in arrival order.
  std::vector<proto::Envelope> envelopes() {
    std::lock_guard lock(mutex_);
    std::vector<proto::Envelope> out;
    for (const auto& event : events_) {
      if (auto* envelope = std::get_if<core::SessionEvent::Envelope>(&event.value)) {
        out.push_back(envelope->envelope);
      }
    }
    return out;
  }

  // The terminal session error, once the run has reported one.
  std::optional<std::string> wait_session_error() {
    std::unique_lock lock(mutex_);
    std::optional<std::string> found;
    changed_.wait_for(lock, kWait, [&] {
      for (const auto& event : events_) {
        if (auto* error = std::get_if<core::SessionEvent::Error>(&event.value)) {
          found = error->message;
        }
      }
      return found.has_value();
    });
    return found;
  }

  // Waits for the run to end by itself and gives its outcome.
  std::optional<core::ConnectionOutcome> wait_end() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kWait, [&] { return outcome_.has_value(); });
    return outcome_;
  }

  // Whether the run is still going.
  bool running() {
    std::lock_guard lock(mutex_);
    return !outcome_.has_value();
  }

  // What the next connection of the same session task would resume from (valid once the
  // run has ended).
  core::ResumeState resume_state() {
    std::lock_guard lock(mutex_);
    return resume_;
  }

 private:
  static core::Task<void> run(ClientSession* self) {
    std::chrono::milliseconds backoff = self->settings_.reconnect_initial_delay;
    const core::SessionEventSink sink;
    auto outcome = co_await core::run_ws_connection(self->settings_, *self->receiver_,
                                                    self->resume_, backoff, sink, self->reporter_);
    {
      std::lock_guard lock(self->mutex_);
      self->outcome_ = outcome;
      self->changed_.notify_all();
    }
    self->finished_.set_value();
  }

  proto::Envelope take(const std::function<bool(const proto::Envelope&)>& match,
                       const std::string& what) {
    std::unique_lock lock(mutex_);
    std::optional<proto::Envelope> found;
    changed_.wait_for(lock, kWait, [&] {
      for (std::size_t i = taken_.size(); i < events_.size(); ++i) taken_.push_back(false);
      for (std::size_t i = 0; i < events_.size(); ++i) {
        auto* envelope = std::get_if<core::SessionEvent::Envelope>(&events_[i].value);
        if (taken_[i] || envelope == nullptr || !match(envelope->envelope)) continue;
        taken_[i] = true;
        found = envelope->envelope;
        return true;
      }
      return false;
    });
    if (!found) {
      ADD_FAILURE() << "no envelope: " << what;
      return proto::envelope_new("MISSING", std::nullopt);
    }
    return std::move(*found);
  }

  core::SessionSettings settings_;
  core::ResumeState resume_;
  std::optional<core::UnboundedSender<core::SessionCommand>> sender_;
  std::optional<core::UnboundedReceiver<core::SessionCommand>> receiver_;
  core::SessionReporter reporter_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<core::SessionEvent> events_;
  std::vector<bool> taken_;
  std::optional<core::ConnectionOutcome> outcome_;
  std::promise<void> finished_;
  std::future<void> finished_wait_;
};

class LocalServerTest : public ::testing::Test {
 protected:
  LocalServerTest() {
    LocalServerOptions options;
    options.fixture = default_fixture_path();
    options.log_path = log_path();
    auto started = LocalServer::start(options);
    if (!started) throw std::runtime_error(started.error());
    server = std::move(*started);
    auto clients = core::build_rest_clients();
    if (!clients) throw std::runtime_error(clients.error().debug_text());
    rest.emplace(std::move(*clients));
  }

  std::filesystem::path log_path() const { return dir / "requests.jsonl"; }

  // Every line of the request log so far.
  std::vector<json::object> log_lines() const {
    std::vector<json::object> lines;
    std::istringstream text(read_text_file(log_path()));
    for (std::string line; std::getline(text, line);) {
      lines.push_back(json::parse(line).as_object());
    }
    return lines;
  }

  template <class T>
  core::CoreResult<T> call(core::HttpMethod method, std::string path,
                           std::optional<std::string> token,
                           std::optional<json::value> body = std::nullopt) {
    auto task = core::rest_send_authorized<T>(*rest, method, server->base_url(), std::move(path),
                                              std::move(token), std::move(body));
    return runtime.block_on(std::move(task));
  }

  core::CoreResult<proto::AuthResponse> login(std::string_view username,
                                              std::string_view password) {
    json::object body{{"username", username}, {"password", password}};
    return call<proto::AuthResponse>(core::HttpMethod::Post, "/api/auth/login", std::nullopt,
                                     json::value(std::move(body)));
  }

  // The token of a fixture user (whose password is "<username>-pass").
  std::string token_of(std::string_view username) {
    auto auth = login(username, std::string(username) + "-pass");
    if (!auth) throw std::runtime_error(auth.error().debug_text());
    return auth->token;
  }

  // A plain HTTP exchange on the JSON client, for what the REST helpers have no record of.
  core::HttpResponse http(core::HttpMethod method, std::string path,
                          std::optional<std::string> body = std::nullopt,
                          std::optional<std::string> token = std::nullopt) {
    core::HttpRequest request;
    request.method = method;
    request.url = server->base_url() + path;
    request.body = std::move(body);
    if (token) request.headers.push_back({"Authorization", "Bearer " + *token});
    auto reply = rest->json_client.send_blocking(request);
    if (!reply) throw std::runtime_error(reply.error().debug_text());
    return std::move(*reply);
  }

  // A signed-in protocol-level session that has received its SERVER_STATE.
  std::unique_ptr<ClientSession> session_of(std::string_view username) {
    auto session = std::make_unique<ClientSession>(runtime, server->ws_url(), token_of(username));
    session->next("SERVER_STATE");
    return session;
  }

  ::korvel::testing::TempDir dir;
  core::Runtime runtime;
  std::unique_ptr<LocalServer> server;
  std::optional<core::RestClient> rest;
};

}  // namespace korvel::local_server::testing_support
