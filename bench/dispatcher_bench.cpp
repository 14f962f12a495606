// GCC reports false positives inside inlined Asio code.
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/engine/engine.hpp"
#include "core/engine/requests.hpp"
#include "proto/envelope.hpp"
#include "testing/fixtures.hpp"
#include "testing/temp_dir.hpp"

namespace {

using namespace korvel::core;

// An engine on a scratch data directory with one saved server bound to a stand-in session
// task, so that every frame goes through the whole dispatcher on the calling thread.
class Bench {
 public:
  Bench() {
    EngineConfig config;
    config.database_path = dir_ / "korvel-desktop.db";
    config.media_dir = dir_ / "media-cache";
    auto made = engine_new(std::move(config));
    if (!made) throw std::runtime_error(made.error().message());
    engine_ = std::move(*made);
    add_engine_listener(*engine_, [this](EngineEvent event) {
      events_.fetch_add(1, std::memory_order_relaxed);
      benchmark::DoNotOptimize(event);
    });
    auto server = engine_->storage.insert_saved_server("https://chat.example.com", "Bench");
    if (!server) throw std::runtime_error(server.error().message());
    server_id_ = server->id;
    std::optional<UnboundedReceiver<SessionCommand>> commands;
    install_session(engine_, server_id_, std::nullopt,
                    [&](UnboundedReceiver<SessionCommand> receiver, SessionEventSink sink) {
                      commands.emplace(std::move(receiver));
                      sink_ = std::move(sink);
                      return TaskHandle{};
                    });
    commands_.emplace(std::move(*commands));
    handle_session_event(sink_,
                         SessionEvent{SessionEvent::ConnectionState{ConnectionState::Connected}});
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;
  ~Bench() {
    commands_.reset();
    engine_.reset();
  }

  // A frame as the connection reads it from the socket, then the dispatch.
  void receive(std::string_view frame) {
    auto envelope = korvel::proto::read_envelope(frame);
    if (!envelope) throw std::runtime_error(envelope.error().display());
    handle_session_event(sink_, SessionEvent{SessionEvent::Envelope{std::move(*envelope)}});
  }

  // Takes what the dispatch queued for the server (SUBSCRIBE, MARK_READ).
  std::size_t drain() {
    std::size_t taken = 0;
    while (commands_->try_receive()) ++taken;
    return taken;
  }

  void view(std::string channel_id) {
    (void)engine_->set_active_channel(server_id_, std::string_view(channel_id));
    drain();
  }

  std::uint64_t events() const { return events_.load(); }

 private:
  korvel::testing::TempDir dir_;  // outlives the engine that keeps its database in it
  std::shared_ptr<Engine> engine_;
  std::string server_id_;
  SessionEventSink sink_;
  std::optional<UnboundedReceiver<SessionCommand>> commands_;
  std::atomic<std::uint64_t> events_{0};
};

// MESSAGE_CREATE frames with fresh message ids, in "channel-42" of a server of 1,000
// members and 100 channels. Argument 0: the channel is being viewed (a MARK_READ is queued,
// nothing is saved); 1: it is not (the unread count is raised, the snapshot is saved and a
// notification is reported).
void BM_DispatchMessageCreate(benchmark::State& state) {
  const bool viewed = state.range(0) == 0;
  Bench bench;
  bench.receive(korvel::testing::make_server_state_json(1000, 100));
  bench.drain();
  if (viewed) bench.view("channel-42");

  std::string frame = korvel::testing::make_message_create_json();
  const std::string id = "0190f0c2-7b7a-7c3e-9f1e-2b8c1d4e5f60";
  const std::size_t at = frame.find(id) + id.size() - 12;  // the id's last group
  std::uint64_t next = 0;
  const std::uint64_t before = bench.events();
  for (auto _ : state) {
    fmt::format_to_n(frame.begin() + static_cast<std::ptrdiff_t>(at), 12, "{:012x}", next++);
    bench.receive(frame);
    bench.drain();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["events_per_message"] =
      static_cast<double>(bench.events() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DispatchMessageCreate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A whole SERVER_STATE of 10,000 members and 500 channels: frame reading, decoding, the saved
// server's row, the new snapshot in the session, 500 SUBSCRIBEs, the snapshot save and the
// SnapshotUpdated event.
void BM_DispatchServerState(benchmark::State& state) {
  Bench bench;
  const std::string frame = korvel::testing::make_server_state_json(10000, 500);
  for (auto _ : state) {
    bench.receive(frame);
    if (bench.drain() != 500) state.SkipWithError("SUBSCRIBE missing");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_DispatchServerState)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
