#pragma once

// An engine on a fresh data directory, a run time, a listener that records every event,
// and stand-in session tasks: a test connects a server with `connect`, reads what the
// engine queued with `next_command` and reports like a session task through the sink.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/engine.hpp"
#include "core/engine/requests.hpp"
#include "core/engine/runtime.hpp"
#include "testing/temp_dir.hpp"

namespace korvel::core::testing_support {

struct StandIn {
  UnboundedReceiver<SessionCommand> commands;
  SessionEventSink sink;

  void report(ConnectionState state) {
    handle_session_event(sink, SessionEvent{SessionEvent::ConnectionState{state}});
  }
  void deliver(proto::Envelope envelope) {
    handle_session_event(sink, SessionEvent{SessionEvent::Envelope{std::move(envelope)}});
  }

  // The next command the engine queued, waiting at most `timeout`.
  std::optional<SessionCommand> next_command(
      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      auto command = commands.try_receive();
      if (command) return std::move(*command);
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // The envelope of the next Send command.
  std::optional<proto::Envelope> next_sent(
      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto command = next_command(timeout);
    if (!command) return std::nullopt;
    auto* send = std::get_if<SessionCommand::Send>(&command->value);
    if (send == nullptr) return std::nullopt;
    return std::move(send->envelope);
  }

  bool nothing_queued() { return commands.try_receive().error() == TryRecvError::Empty; }
};

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() { engine = new_engine(); }

  ~EngineFixture() override { engine.reset(); }

  std::shared_ptr<Engine> new_engine(std::chrono::milliseconds request_timeout = kRequestTimeout) {
    const auto& dir = dirs_.emplace_back(std::make_unique<::korvel::testing::TempDir>())->path();
    EngineConfig config;
    config.database_path = dir / "korvel-desktop.db";
    config.media_dir = dir / "media-cache";
    config.request_timeout = request_timeout;
    auto made = engine_new(std::move(config));
    if (!made) throw std::runtime_error(made.error().debug_text());
    auto created = std::move(*made);
    add_engine_listener(*created, [this](EngineEvent event) {
      std::lock_guard lock(events_mutex_);
      events_.push_back(std::move(event));
    });
    return created;
  }

  // Binds a stand-in session task to the server and reports `state` from it.
  StandIn connect(const std::shared_ptr<Engine>& on, const std::string& server_id,
                  std::optional<ConnectionState> state = ConnectionState::Connected,
                  TaskHandle task = {}) {
    StandIn stand_in{unbounded_channel<SessionCommand>().second, {}};
    install_session(on, server_id, std::nullopt,
                    [&](UnboundedReceiver<SessionCommand> commands, SessionEventSink sink) {
                      stand_in.commands = std::move(commands);
                      stand_in.sink = std::move(sink);
                      return task;
                    });
    if (state) stand_in.report(*state);
    return stand_in;
  }
  StandIn connect(const std::string& server_id,
                  std::optional<ConnectionState> state = ConnectionState::Connected) {
    return connect(engine, server_id, state);
  }

  std::vector<EngineEvent> events() const {
    std::lock_guard lock(events_mutex_);
    return events_;
  }
  void clear_events() {
    std::lock_guard lock(events_mutex_);
    events_.clear();
  }

  Runtime runtime;
  std::shared_ptr<Engine> engine;

 private:
  std::vector<std::unique_ptr<::korvel::testing::TempDir>> dirs_;
  mutable std::mutex events_mutex_;
  std::vector<EngineEvent> events_;
};

}  // namespace korvel::core::testing_support
