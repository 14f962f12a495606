// Envelopes applied as one batch give what one dispatch after the other gives; snapshot saves
// are written behind the changes, at most once per interval, and at once when they must be;
// the snapshots that events carry are shared and never change afterwards; failing cache
// writes are warned about and change nothing else.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/connections.hpp"
#include "core/engine/diagnostics.hpp"
#include "core/engine/dispatcher.hpp"
#include "core/engine/tests/engine_fixture.hpp"
#include "core/engine/tests/server_fixture.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using testing_support::envelope;
using testing_support::kServerStateJson;
using testing_support::message_json;
using testing_support::StandIn;
namespace ev = engine_event;

constexpr const char* kServer = "srv";

// An engine on a data directory of its own, with the saved server "srv" bound to a stand-in
// session task, a recording listener, and the snapshot writer's settings as given.
class World {
 public:
  explicit World(SnapshotWriterSettings writes = {}) {
    EngineConfig config;
    config.database_path = database_path();
    config.media_dir = dir_.path() / "media-cache";
    config.snapshot_writes = std::move(writes);
    auto made = engine_new(std::move(config));
    if (!made) throw std::runtime_error(made.error().debug_text());
    engine = std::move(*made);
    add_engine_listener(*engine, [this](EngineEvent event) {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    });
    sql("INSERT INTO saved_servers(id, address, name, sort_order, created_at) "
        "VALUES('srv', 'https://chat.example.com', 'Example', 0, '2025-01-01T00:00:00+00:00')");
    install_session(engine, kServer, std::nullopt,
                    [&](UnboundedReceiver<SessionCommand> commands, SessionEventSink sink) {
                      session.commands = std::move(commands);
                      session.sink = std::move(sink);
                      return TaskHandle{};
                    });
    session.report(ConnectionState::Connected);
  }

  std::filesystem::path database_path() const { return dir_.path() / "korvel-desktop.db"; }

  void sql(const char* text) const {
    auto connection = engine->storage.pool->get();
    ASSERT_TRUE(connection) << connection.error().message();
    auto ran = (*connection)->execute_batch(text);
    ASSERT_TRUE(ran) << ran.error().message();
  }

  void deliver(proto::Envelope envelope) { session.deliver(std::move(envelope)); }

  // Hands the envelopes over as a connection hands over those that arrived together.
  void deliver_together(std::vector<proto::Envelope> envelopes) {
    for (std::size_t i = 0; i < envelopes.size(); ++i) {
      handle_session_event(session.sink, SessionEvent{SessionEvent::Envelope{
                                             std::move(envelopes[i]), i + 1 < envelopes.size()}});
    }
  }

  std::vector<EngineEvent> take_events() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

  std::vector<std::string> take_frames() {
    std::vector<std::string> frames;
    while (auto command = session.commands.try_receive()) {
      if (auto* send = std::get_if<SessionCommand::Send>(&command->value)) {
        frames.push_back(*proto::write_envelope(send->envelope));
      }
    }
    return frames;
  }

  ServerSnapshot snapshot() const {
    std::shared_lock lock(engine->sessions.lock);
    return *std::as_const(engine->sessions.map.at(kServer).snapshot);
  }

  // Through the store, which writes a pending save first.
  std::optional<ServerSnapshot> stored() const {
    auto loaded = engine->storage.load_snapshot(kServer);
    if (!loaded || loaded->status != SnapshotLoad::Status::Found) return std::nullopt;
    return loaded->snapshot;
  }

  // The row as it is in the file, without that flush.
  std::optional<ServerSnapshot> stored_row() const {
    auto connection = engine->storage.pool->get();
    auto statement =
        (*connection)
            ->prepare("SELECT snapshot_json FROM server_snapshots WHERE server_id = 'srv'");
    if (!statement || !statement->bind() || !statement->step().value_or(false)) return {};
    auto snapshot = read_server_snapshot(statement->text(0).value_or(""));
    if (!snapshot) return std::nullopt;
    return std::move(*snapshot);
  }

  // Every cached row of the server, one text each, by message id.
  std::vector<std::string> cached_rows() const {
    auto connection = engine->storage.pool->get();
    auto statement = (*connection)
                         ->prepare(
                             "SELECT message_id || ' ' || channel_id || ' ' || created_at || ' ' "
                             "|| payload_json "
                             "FROM cached_messages WHERE server_id = 'srv' ORDER BY message_id");
    std::vector<std::string> rows;
    if (!statement || !statement->bind()) return rows;
    while (statement->step().value_or(false)) rows.push_back(statement->text(0).value_or("?"));
    return rows;
  }

  SavedServer saved() const { return *engine->storage.get_saved_server(kServer).value(); }

  OneshotReceiver<CoreResult<proto::Envelope>> wait_for(const std::string& nonce) {
    std::shared_ptr<PendingRequests> pending;
    {
      std::shared_lock lock(engine->sessions.lock);
      pending = engine->sessions.map.at(kServer).pending;
    }
    auto [slot, reply] = oneshot_channel<CoreResult<proto::Envelope>>();
    std::lock_guard lock(pending->mutex);
    pending->waiting.insert_or_assign(
        nonce, PendingRequests::Waiter{pending->next_serial++, std::move(slot)});
    return std::move(reply);
  }

 private:
  ::korvel::testing::TempDir dir_;  // outlives the engine that keeps its database in it
  std::mutex mutex_;
  std::vector<EngineEvent> events_;

 public:
  std::shared_ptr<Engine> engine;
  StandIn session{unbounded_channel<SessionCommand>().second, {}};
};

// A typing expiry is the time of arrival, which two runs cannot share.
std::vector<EngineEvent> without_expiries(std::vector<EngineEvent> events) {
  for (auto& event : events) {
    if (auto* typing = std::get_if<ev::TypingChanged>(&event.value)) {
      for (auto& entry : typing->typing) entry.expires_at_ms = 0;
    }
  }
  return events;
}

std::string outcome_text(OneshotReceiver<CoreResult<proto::Envelope>>& reply) {
  auto outcome = reply.try_receive();
  if (!outcome) return "no reply";
  if (!*outcome) return "error: " + outcome->error().debug_text();
  return *proto::write_envelope(**outcome);
}

// Every kind of row once, some of them depending on what an earlier one of the same batch
// wrote: counted, own and viewed messages, typing, reactions and an unpin of a message
// cached in the same batch, a deletion, a page as a reply, errors with and without a
// waiting request, state changes with and without a save, an op in no row, a payload that
// does not read.
std::vector<proto::Envelope> mixed_envelopes() {
  std::vector<proto::Envelope> out;
  out.push_back(envelope("TYPING_START", R"({"channelId":"general","userId":"u-bob"})"));
  out.push_back(envelope("MESSAGE_CREATE", message_json("m-1", "general", "u-bob", "hi @alice")));
  out.push_back(envelope("MESSAGE_CREATE", message_json("m-2", "random", "u-me", "mine")));
  out.push_back(envelope(
      "MESSAGE_REACTION_UPDATE",
      R"({"messageId":"m-1","channelId":"general","userId":"u-dave","emoji":"+1","added":true})"));
  out.push_back(envelope("MESSAGE_UPDATE", message_json("m-1", "general", "u-bob", "edited")));
  out.push_back(envelope("MESSAGE_DELETE", R"({"channelId":"random","messageId":"m-2"})"));
  out.push_back(envelope("MESSAGE_UNPIN", R"({"channelId":"general","messageId":"m-1"})"));
  out.push_back(envelope("MEMBER_JOIN",
                         R"({"userId":"u-eve","username":"eve","displayName":"Eve","status":0})"));
  out.push_back(envelope("PRESENCE_UPDATE", R"({"userId":"u-bob","status":2})"));
  out.push_back(envelope("MESSAGES",
                         R"({"messages":[)" + message_json("p-1", "quiet", "u-bob", "old") + "," +
                             message_json("p-2", "quiet", "u-dave", "older") + "]}",
                         "n-1"));
  out.push_back(envelope("ERROR", R"({"code":"FORBIDDEN","message":"no"})", "n-2"));
  out.push_back(envelope("ERROR", R"({"code":"RATE_LIMITED","message":"slow down"})"));
  out.push_back(envelope("MESSAGE_CREATE", message_json("m-3", "dm-bob", "u-bob", "in view")));
  out.push_back(envelope("MESSAGE_CREATE", message_json("m-4", "dm-dave", "u-dave", "dm")));
  out.push_back(envelope("SERVER_UPDATE", R"({"bannerUrl":"/files/new.png"})"));
  out.push_back(envelope("RESUMED", "{}"));
  out.push_back(envelope("MESSAGE_CREATE", "{}"));
  out.push_back(envelope("CHANNEL_DELETE", R"({"channelId":"quiet"})"));
  out.push_back(envelope("MESSAGE_CREATE", message_json("m-5", "random", "u-dave", "late")));
  return out;
}

TEST(Batch, GivesExactlyWhatOneDispatchAfterTheOtherGives) {
  World single;
  World batched;
  for (World* world : {&single, &batched}) {
    world->deliver(envelope("SERVER_STATE", kServerStateJson));
    ASSERT_TRUE(world->engine->set_active_channel(kServer, std::string_view("dm-bob")));
    (void)world->take_events();
    (void)world->take_frames();
  }
  auto single_page = single.wait_for("n-1");
  auto single_error = single.wait_for("n-2");
  auto batched_page = batched.wait_for("n-1");
  auto batched_error = batched.wait_for("n-2");

  for (auto& one : mixed_envelopes()) single.deliver(std::move(one));
  batched.deliver_together(mixed_envelopes());

  const auto events = without_expiries(single.take_events());
  EXPECT_EQ(without_expiries(batched.take_events()), events);
  EXPECT_GE(events.size(), 15u);
  const auto frames = single.take_frames();
  EXPECT_EQ(batched.take_frames(), frames);
  EXPECT_EQ(frames.size(), 1u);  // MARK_READ of m-3
  EXPECT_EQ(batched.snapshot(), single.snapshot());
  EXPECT_EQ(batched.stored(), single.stored());
  EXPECT_EQ(batched.cached_rows(), single.cached_rows());
  // m-1, m-3, m-4 and m-5: m-2 was deleted, the page went with its channel.
  EXPECT_EQ(batched.cached_rows().size(), 4u);
  EXPECT_EQ(batched.saved(), single.saved());
  EXPECT_EQ(batched.saved().banner_url, "/files/new.png");
  const std::string page = outcome_text(single_page);
  EXPECT_EQ(outcome_text(batched_page), page);
  EXPECT_NE(page.find(R"("op":"MESSAGES")"), std::string::npos) << page;
  const std::string error = outcome_text(single_error);
  EXPECT_EQ(outcome_text(batched_error), error);
  EXPECT_EQ(error, "error: " + CoreError::forbidden("no").debug_text());
}

TEST(Batch, AFailingCacheWriteIsWarnedAboutAndTheRestStillApplies) {
  World world;
  world.deliver(envelope("SERVER_STATE", kServerStateJson));
  (void)world.take_events();
  world.sql(
      "CREATE TRIGGER refuse_bad BEFORE INSERT ON cached_messages WHEN NEW.message_id = 'bad' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  ScopedDiagnosticCapture capture;

  world.deliver_together({envelope("MESSAGE_CREATE", message_json("m-1", "random", "u-me", "a")),
                          envelope("MESSAGE_CREATE", message_json("bad", "random", "u-me", "b")),
                          envelope("MESSAGE_CREATE", message_json("m-2", "random", "u-me", "c"))});
  world.deliver(envelope("MESSAGE_UPDATE", message_json("bad", "random", "u-me", "d")));

  EXPECT_EQ(capture.messages(kStoreDiagnosticTarget),
            (std::vector<std::string>{"upsert_cached_message failed: refused",
                                      "upsert_cached_message failed: refused"}));
  std::vector<std::size_t> kinds;
  for (const auto& event : world.take_events()) kinds.push_back(event.index());
  EXPECT_EQ(kinds, (std::vector<std::size_t>{2, 2, 2, 3}));
  EXPECT_EQ(world.cached_rows().size(), 2u);
  EXPECT_EQ(world.snapshot().channels[1].last_message_id, "m-2");
}

// --- saves behind the changes ---------------------------------------------------------------

class Behind : public ::testing::Test {
 protected:
  static SnapshotWriterSettings paced_by(SnapshotWriter::Clock::time_point* now) {
    SnapshotWriterSettings settings;
    settings.clock = [now] { return *now; };
    settings.background = false;
    return settings;
  }

  void counted(const std::string& id, const char* channel = "general") {
    world.deliver(envelope("MESSAGE_CREATE", message_json(id, channel, "u-bob", "hello")));
  }
  std::uint32_t unread(const std::optional<ServerSnapshot>& snapshot, std::size_t channel = 0) {
    return snapshot ? snapshot->channels.at(channel).unread_count : 9999;
  }
  void run_due() { world.engine->storage.snapshot_writer->run_due(); }

  SnapshotWriter::Clock::time_point now{};
  World world{paced_by(&now)};
};

TEST_F(Behind, ChangesThatKeepComingAreWrittenOncePerIntervalTheLatestState) {
  world.deliver(envelope("SERVER_STATE", kServerStateJson));
  // The whole state is written at once.
  EXPECT_EQ(unread(world.stored_row()), 0u);
  EXPECT_EQ(world.stored_row()->server_name, "Home");

  now += 100ms;
  counted("m-1");
  now += 100ms;
  counted("m-2");
  counted("m-3");
  run_due();
  EXPECT_EQ(unread(world.stored_row()), 0u) << "within 500 ms of the last write";

  now += 300ms;
  run_due();
  EXPECT_EQ(unread(world.stored_row()), 3u);

  // After a quiet interval a change is written at once.
  now += 2s;
  counted("m-4");
  run_due();
  EXPECT_EQ(unread(world.stored_row()), 4u);
}

TEST_F(Behind, ASaveWritesTheStateOfTheLastSavedChangeAsSavingEachChangeDid) {
  world.deliver(envelope("SERVER_STATE", kServerStateJson));
  now += 100ms;
  counted("m-1");
  // An own message is not saved, but changes the channel's last message id.
  world.deliver(envelope("MESSAGE_CREATE", message_json("m-own", "random", "u-me", "mine")));
  EXPECT_EQ(world.snapshot().channels[1].last_message_id, "m-own");

  now += 500ms;
  run_due();
  const auto row = world.stored_row();
  EXPECT_EQ(unread(row), 1u);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->channels[1].last_message_id, std::nullopt);
  // A read through the store sees the same.
  EXPECT_EQ(world.stored(), row);
}

TEST_F(Behind, AReadADisconnectAndTheEnginesEndWriteAtOnce) {
  world.deliver(envelope("SERVER_STATE", kServerStateJson));
  now += 10ms;
  counted("m-1");
  EXPECT_EQ(unread(world.stored()), 1u);  // the read wrote it first
  EXPECT_EQ(unread(world.stored_row()), 1u);

  now += 10ms;
  counted("m-2");
  disconnect_server(*world.engine, kServer);
  EXPECT_EQ(unread(world.stored_row()), 2u);

  now += 10ms;
  world.engine->sessions.map.at(kServer).generation = 99;  // as if connected again
  world.session.sink.generation = 99;
  counted("m-3");
  const auto path = world.database_path();
  world.engine.reset();
  auto reopened = open_storage(path, path.parent_path() / "media-cache", 1000);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(unread(reopened->load_snapshot(kServer)->snapshot), 3u);
}

// --- shared snapshots ------------------------------------------------------------------------

const ServerSnapshot& updated_snapshot(const EngineEvent& event) {
  return std::get<ev::SnapshotUpdated>(event.value).snapshot;
}

TEST(SharedSnapshots, AnEventsSnapshotNeverChangesAndIsCopiedOnlyWhileHeld) {
  // No writer's thread: its writes would hold the snapshot for a while.
  SnapshotWriterSettings quiet;
  quiet.background = false;
  World world(quiet);
  (void)world.take_events();
  world.deliver(envelope("SERVER_STATE", kServerStateJson));
  const auto state = world.take_events();
  ASSERT_EQ(state.size(), 1u);
  {
    // The session holds the very snapshot the event carries.
    std::shared_lock lock(world.engine->sessions.lock);
    EXPECT_EQ(std::get<ev::SnapshotUpdated>(state[0].value).snapshot.pointer().get(),
              world.engine->sessions.map.at(kServer).snapshot.get());
  }

  world.deliver(envelope("MEMBER_JOIN",
                         R"({"userId":"u-eve","username":"eve","displayName":"Eve","status":0})"));
  const auto first = world.take_events();
  world.deliver(envelope("MEMBER_JOIN",
                         R"({"userId":"u-fay","username":"fay","displayName":"Fay","status":0})"));
  const auto second = world.take_events();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(updated_snapshot(state[0]).members.size(), 4u);
  EXPECT_EQ(updated_snapshot(first[0]).members.size(), 5u);
  EXPECT_EQ(updated_snapshot(second[0]).members.size(), 6u);
  EXPECT_EQ(updated_snapshot(second[0]), world.snapshot());

  // No handle held: a change is made in place.
  const ServerSnapshot* before = nullptr;
  {
    std::shared_lock lock(world.engine->sessions.lock);
    before = world.engine->sessions.map.at(kServer).snapshot.get();
  }
  world.deliver(envelope("PRESENCE_UPDATE", R"({"userId":"u-eve","status":1})"));
  std::shared_lock lock(world.engine->sessions.lock);
  EXPECT_NE(before, world.engine->sessions.map.at(kServer).snapshot.get())
      << "the second event still holds the snapshot";
  const ServerSnapshot* after = world.engine->sessions.map.at(kServer).snapshot.get();
  lock.unlock();
  (void)world.take_events();
  world.deliver(envelope("PRESENCE_UPDATE", R"({"userId":"u-eve","status":2})"));
  lock.lock();
  EXPECT_EQ(after, world.engine->sessions.map.at(kServer).snapshot.get());
  EXPECT_EQ(updated_snapshot(second[0]).members[4].status, UserStatus::Online);
}

}  // namespace
}  // namespace korvel::core
