// The server event dispatcher under load: MESSAGE_CREATE one at a time and in bursts (as a
// connection hands over the frames that arrived together), PRESENCE_UPDATE on a large
// server, and a whole SERVER_STATE up to its event; beside them plain SQLite writing the
// same cache rows, the limit a burst can come near.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/plain_sqlite.hpp"
#include "core/engine/engine.hpp"
#include "core/engine/requests.hpp"
#include "core/model/convert.hpp"
#include "proto/envelope.hpp"
#include "proto/events.hpp"
#include "testing/fixtures.hpp"
#include "testing/temp_dir.hpp"

namespace {

using namespace korvel::core;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBurst = 100;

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
      if (event.index() == 1) snapshot_at_ = Clock::now();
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
    handle_session_event(sink_, SessionEvent{SessionEvent::Envelope{read(frame)}});
  }

  // Frames that arrived together, handed over as the connection hands them: read one by one,
  // every envelope but the last marked as followed by more.
  void receive_burst(const std::vector<std::string>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      handle_session_event(
          sink_, SessionEvent{SessionEvent::Envelope{read(frames[i]), i + 1 < frames.size()}});
    }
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
  Clock::time_point snapshot_at() const { return snapshot_at_; }
  const std::filesystem::path& dir() const { return dir_.path(); }

 private:
  static korvel::proto::Envelope read(std::string_view frame) {
    auto envelope = korvel::proto::read_envelope(frame);
    if (!envelope) throw std::runtime_error(envelope.error().display());
    return std::move(*envelope);
  }

  korvel::testing::TempDir dir_;  // outlives the engine that keeps its database in it
  std::shared_ptr<Engine> engine_;
  std::string server_id_;
  SessionEventSink sink_;
  std::optional<UnboundedReceiver<SessionCommand>> commands_;
  std::atomic<std::uint64_t> events_{0};
  Clock::time_point snapshot_at_{};
};

// MESSAGE_CREATE frames in "channel-42" with fresh message ids: the id's last group is
// rewritten for every frame.
class MessageFrames {
 public:
  MessageFrames() : frame_(korvel::testing::make_message_create_json()) {
    const std::string id = "0190f0c2-7b7a-7c3e-9f1e-2b8c1d4e5f60";
    at_ = frame_.find(id) + id.size() - 12;
  }

  const std::string& next() {
    fmt::format_to_n(frame_.begin() + static_cast<std::ptrdiff_t>(at_), 12, "{:012x}", next_++);
    return frame_;
  }

  std::vector<std::string> burst(std::size_t count) {
    std::vector<std::string> frames;
    frames.reserve(count);
    for (std::size_t i = 0; i < count; ++i) frames.push_back(next());
    return frames;
  }

 private:
  std::string frame_;
  std::size_t at_ = 0;
  std::uint64_t next_ = 0;
};

// A server of `members` members and `channels` channels, its state applied; "channel-42"
// viewed or not.
void prepare(Bench& bench, std::size_t members, std::size_t channels, bool viewed) {
  bench.receive(korvel::testing::make_server_state_json(members, channels));
  bench.drain();
  if (viewed) bench.view("channel-42");
}

// One frame at a time, on a server of 1,000 members and 100 channels. Argument 0: the
// channel is being viewed (a MARK_READ is queued, nothing is saved); 1: it is not (the
// unread count is raised, the snapshot is saved and a notification is reported).
void BM_DispatchMessageCreate(benchmark::State& state) {
  const bool viewed = state.range(0) == 0;
  Bench bench;
  prepare(bench, 1000, 100, viewed);
  MessageFrames frames;
  const std::uint64_t before = bench.events();
  for (auto _ : state) {
    bench.receive(frames.next());
    bench.drain();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["events_per_message"] =
      static_cast<double>(bench.events() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DispatchMessageCreate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Bursts of 100 frames that arrived together. Arguments: 0 viewed / 1 not viewed, and the
// number of members (the server has 100 channels with 1,000 members, 500 with 10,000).
void BM_DispatchMessageBurst(benchmark::State& state) {
  const bool viewed = state.range(0) == 0;
  const auto members = static_cast<std::size_t>(state.range(1));
  Bench bench;
  prepare(bench, members, members >= 10000 ? 500 : 100, viewed);
  MessageFrames frames;
  for (auto _ : state) {
    state.PauseTiming();
    auto burst = frames.burst(kBurst);
    state.ResumeTiming();
    bench.receive_burst(burst);
    bench.drain();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBurst));
}
BENCHMARK(BM_DispatchMessageBurst)
    ->Args({0, 1000})
    ->Args({1, 10000})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The limit of a burst: its 100 cache rows (the same table, index and payload texts)
// inserted in one transaction through one prepared statement, straight on the C API.
// Argument 0: SQLite copies its log back inside the commit that fills it, as it does by
// default; 1: the log is never copied back here, as the store leaves that to a background
// thread.
void BM_PlainSqliteBurst(benchmark::State& state) {
  korvel::testing::TempDir dir;
  korvel::bench::PlainMessageTable table(dir.path() / "plain.db", state.range(0) == 0);
  const std::string server = "5f0c2a9e-8d1b-4c3e-9a7f-1b2c3d4e5f61";
  MessageFrames frames;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Message> messages;
    std::vector<std::string> payloads;
    for (const auto& frame : frames.burst(kBurst)) {
      auto envelope = korvel::proto::read_envelope(frame).value();
      messages.push_back(
          message_from_wire(korvel::proto::decode_message_payload(envelope).value()));
      payloads.push_back(write_cached_message(messages.back()).value());
    }
    state.ResumeTiming();
    if (auto failure = table.insert(server, messages, payloads); !failure.empty()) {
      state.SkipWithError(failure.c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBurst));
}
BENCHMARK(BM_PlainSqliteBurst)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// PRESENCE_UPDATE frames, one at a time, on a server of 10,000 members: each changes one
// member and is saved (behind, at most twice a second).
void BM_DispatchPresence(benchmark::State& state) {
  Bench bench;
  prepare(bench, 10000, 500, false);
  std::vector<std::string> updates;
  for (int i = 0; i < 64; ++i) {
    updates.push_back(
        fmt::format(R"({{"op":"PRESENCE_UPDATE","seq":{},"d":{{"userId":"user-{}","status":{},)"
                    R"("statusText":"Back at {}"}}}})",
                    i, (i * 157) % 10000, i % 4, i));
  }
  std::size_t next = 0;
  for (auto _ : state) {
    bench.receive(updates[next++ % updates.size()]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchPresence)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A whole SERVER_STATE of 10,000 members and 500 channels, from reading the frame until its
// SnapshotUpdated is emitted (the measured time); the rest of the dispatch (the SUBSCRIBEs
// queued, the snapshot saved) follows outside it.
void BM_DispatchServerState(benchmark::State& state) {
  Bench bench;
  const std::string frame = korvel::testing::make_server_state_json(10000, 500);
  for (auto _ : state) {
    const auto start = Clock::now();
    bench.receive(frame);
    const auto emitted = bench.snapshot_at();
    state.SetIterationTime(std::chrono::duration<double>(emitted - start).count());
    if (bench.drain() != 500) state.SkipWithError("SUBSCRIBE missing");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_DispatchServerState)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
