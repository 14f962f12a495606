/*
 * Runs the engine's channel operations (viewing, marking read, notification levels, closing a DM)
 * against a session the tests control, and compares their effects: the snapshot in memory, the
 * stored copy, the emitted events and the frames sent. The fixture loads a known server state with
 * receive_state(), a case then bends it in memory through change_session(), and the outcome is
 * held against an expected snapshot built by hand. Two tests take every connection out of the
 * storage pool, so that a viewing call stalls in its cache lookup while the session changes around
 * it. Frames are compared as whole text, so the order of their keys matters.
 */
#include "core/engine/channel_view.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include "core/engine/tests/server_fixture.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using testing_support::envelope;
using testing_support::message_json;
using testing_support::ServerFixture;
namespace ev = engine_event;

// The payload goes through the real decoder, so a cached message has the same form as one that
// arrived over the wire. The decode result is dereferenced unchecked, so `d` must be a valid
// message payload.
Message message_of(const std::string& d) {
  return message_from_wire(*proto::decode_message_payload(envelope("MESSAGE_CREATE", d)));
}

class ChannelView : public ServerFixture {
 protected:
  // The timestamp decides which cached message of a channel is the newest. A failed ASSERT leaves
  // only this helper; the calling test runs on and fails as a whole.
  void cache(const std::string& id, const std::string& channel, const std::string& timestamp) {
    ASSERT_TRUE(engine->storage.upsert_cached_message(
        server_id, message_of(message_json(id, channel, "u-bob", "text", timestamp))));
  }
  // Takes the sessions lock itself, so a caller must not hold it already: locking a shared mutex
  // twice on one thread is undefined. at() throws if the server has no record.
  std::optional<std::string> active() const {
    std::shared_lock lock(engine->sessions.lock);
    return engine->sessions.map.at(server_id).active_channel_id;
  }
  // The ids are pasted in without JSON escaping, so they must not contain quotes or backslashes.
  static std::string mark_read(const std::string& channel, const std::string& message) {
    return R"({"op":"MARK_READ","d":{"channelId":")" + channel + R"(","messageId":")" + message +
           R"("}})";
  }
};

// Before each case: general 0 (last message m-0), random 1, quiet 2 (muted), dm-bob 0,
// dm-dave 0; the total is 1.
struct ViewCase {
  const char* name;
  ConnectionState state;
  std::function<void(ServerSnapshot&)> prepare;
  // A later entry gets a later timestamp, so the last one listed for a channel is its newest.
  std::vector<std::pair<std::string, std::string>> cached;  // message id, channel id
  const char* channel;
  // Without a value, neither an event nor a save is expected. The number is the sum over unmuted
  // channels and DMs after the viewed one was cleared: with general at 3 and random at 1, viewing
  // general leaves 1.
  std::optional<std::uint32_t> total;  // UnreadChanged and a save, with this total
  // Without a value, no frame at all may be sent.
  std::optional<std::string> marked;   // the message MARK_READ names
};

// Fills the slots that need no change; calling an empty std::function would throw instead.
void as_is(ServerSnapshot&) {}

// The order of precedence shows in the table: a channel's own last message beats a cached one (m-0
// is marked although g-9 is cached), and the cache is asked when there is none. The newest message
// counts per channel: for random it is r-2, although g-1 in general is later still. Viewing quiet
// clears its 2 unread, but the total stays 1, because a muted channel never counted towards it.
const std::vector<ViewCase>& view_cases() {
  static const std::vector<ViewCase> cases = {
      {"read channel with a last message",
       ConnectionState::Connected,
       as_is,
       {{"g-9", "general"}},
       "general",
       std::nullopt,
       "m-0"},
      {"unread channel",
       ConnectionState::Connected,
       [](ServerSnapshot& x) { x.channels[0].unread_count = 3; },
       {},
       "general",
       1u,
       "m-0"},
      {"channel without a last message marks the newest cached",
       ConnectionState::Connected,
       as_is,
       {{"r-1", "random"}, {"r-2", "random"}, {"g-1", "general"}},
       "random",
       0u,
       "r-2"},
      {"channel without a last message or cache",
       ConnectionState::Connected,
       as_is,
       {},
       "random",
       0u,
       std::nullopt},
      {"unread DM marks the newest cached",
       ConnectionState::Connected,
       [](ServerSnapshot& x) { x.dms[0].unread_count = 2; },
       {{"d-1", "dm-bob"}, {"d-2", "dm-bob"}},
       "dm-bob",
       1u,
       "d-2"},
      {"unread DM without cache",
       ConnectionState::Connected,
       [](ServerSnapshot& x) { x.dms[0].unread_count = 2; },
       {},
       "dm-bob",
       1u,
       std::nullopt},
      {"reconnecting clears but sends nothing",
       ConnectionState::Reconnecting,
       [](ServerSnapshot& x) { x.channels[0].unread_count = 3; },
       {},
       "general",
       1u,
       std::nullopt},
      {"connecting DM clears but sends nothing",
       ConnectionState::Connecting,
       [](ServerSnapshot& x) { x.dms[1].unread_count = 4; },
       {{"d-1", "dm-dave"}},
       "dm-dave",
       1u,
       std::nullopt},
      {"unknown id with cache",
       ConnectionState::Connected,
       as_is,
       {{"e-1", "elsewhere"}},
       "elsewhere",
       std::nullopt,
       "e-1"},
      {"unknown id without cache",
       ConnectionState::Connected,
       as_is,
       {},
       "elsewhere",
       std::nullopt,
       std::nullopt},
      {"a channel wins over a DM of the same id",
       ConnectionState::Connected,
       [](ServerSnapshot& x) {
         // The DM's 4 unread must survive. The id is taken as the channel, which is already at 0,
         // so nothing changes and the frame names the channel's m-0.
         x.dms[0].channel_id = "general";
         x.dms[0].unread_count = 4;
       },
       {},
       "general",
       std::nullopt,
       "m-0"},
      {"muted channel", ConnectionState::Connected, as_is, {{"q-1", "quiet"}}, "quiet", 1u, "q-1"},
  };
  return cases;
}

class ViewCases : public ChannelView, public ::testing::WithParamInterface<std::size_t> {};

// The steps have a fixed order: load the state, bend it, fill the cache, set the connection state,
// then clear the events so that those of the setup are not counted.
TEST_P(ViewCases, ViewingClearsTheCountAndMarksTheRightMessage) {
  const ViewCase& c = view_cases().at(GetParam());
  SCOPED_TRACE(c.name);
  receive_state();
  // This changes the snapshot in memory only; the stored copy keeps the state as received until
  // the engine saves.
  change_session([&](ServerSession& s) { c.prepare(*s.snapshot); });
  // The index is the last digit of the minute, so entries 0 and 1 become 10:00 and 10:01. It works
  // for up to ten messages in a case.
  for (std::size_t i = 0; i < c.cached.size(); ++i) {
    cache(c.cached[i].first, c.cached[i].second, "2025-01-01T10:0" + std::to_string(i) + ":00Z");
  }
  session.report(c.state);
  clear_events();
  // What the store holds when the event is emitted: it is saved first.
  std::optional<ServerSnapshot> stored_at_event;
  add_engine_listener(*engine, [&](EngineEvent event) {
    // The index is the position of the event type in the variant. In the cases with a total, the
    // one event expected is UnreadChanged, so the later comparison with stored() holds only while
    // 11 is its position; reordering the variant breaks it.
    if (event.index() == 11) stored_at_event = stored();
  });
  // Taken before the call, so that the expected snapshot includes what the case prepared.
  const auto before = snapshot();

  EXPECT_TRUE(engine->set_active_channel(server_id, std::string_view(c.channel)));

  EXPECT_EQ(active(), c.channel);
  ServerSnapshot expected = *before;
  if (c.total) {
    for (auto& channel : expected.channels) {
      if (channel.id == c.channel) channel.unread_count = 0;
    }
    // A DM is cleared only if no channel has the id. This mirrors the rule for viewing; marking
    // read, tested further down, clears both.
    if (std::none_of(expected.channels.begin(), expected.channels.end(),
                     [&](const Channel& ch) { return ch.id == c.channel; })) {
      for (auto& dm : expected.dms) {
        if (dm.channel_id == c.channel) dm.unread_count = 0;
      }
    }
    EXPECT_EQ(events(),
              (std::vector<EngineEvent>{{ev::UnreadChanged{server_id, c.channel, 0, *c.total}}}));
    EXPECT_EQ(stored(), as_stored(expected));
    EXPECT_EQ(stored_at_event, stored());
  } else {
    EXPECT_TRUE(events().empty());
    // In the case with the shared id the snapshot in memory differs from the one received, so a
    // save that was not called for would show up here.
    EXPECT_EQ(stored(), as_stored(snapshot_of()));
  }
  EXPECT_EQ(snapshot(), expected);
  // The whole list is compared, so a second frame fails the case just as a missing one does.
  std::vector<std::string> frames;
  if (c.marked) frames.push_back(mark_read(c.channel, *c.marked));
  EXPECT_EQ(drain_frames(), frames);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewCases, ::testing::Range<std::size_t>(0, view_cases().size()));

// Choosing a channel for an unknown server creates its record, with no snapshot, state
// Disconnected and generation 0, so the choice is already there if the server connects later.
TEST_F(ChannelView, AServerNeverConnectedGetsARecordAndNothingElse) {
  EXPECT_TRUE(engine->set_active_channel("s-new", std::nullopt));
  EXPECT_TRUE(engine->set_active_channel("s-other", std::string_view("general")));
  {
    std::shared_lock lock(engine->sessions.lock);
    const auto& fresh = engine->sessions.map.at("s-new");
    EXPECT_EQ(fresh.active_channel_id, std::nullopt);
    EXPECT_EQ(fresh.snapshot, std::nullopt);
    EXPECT_EQ(fresh.state, ConnectionState::Disconnected);
    EXPECT_EQ(fresh.generation, 0u);
    EXPECT_EQ(engine->sessions.map.at("s-other").active_channel_id, "general");
  }
  EXPECT_TRUE(events().empty());

  // Leaving a channel forgets it and does nothing more.
  receive_state();
  // The 7 is a marker on random. Viewing and then leaving general must not touch it.
  change_session([](ServerSession& s) { s.snapshot->channels[1].unread_count = 7; });
  EXPECT_TRUE(engine->set_active_channel(server_id, std::string_view("general")));
  // Viewing general sends a MARK_READ for m-0; it is taken out here so that the later check sees
  // just what leaving sends.
  drain_sent();
  EXPECT_TRUE(engine->set_active_channel(server_id, std::nullopt));
  EXPECT_EQ(active(), std::nullopt);
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(drain_sent().empty());
  EXPECT_EQ(snapshot()->channels[1].unread_count, 7u);
}

// Holding the sessions lock during a storage wait would stall other sessions. The test makes the
// wait as long as it likes by emptying the pool, then uses the lock while the call is stuck.
TEST_F(ChannelView, TheCacheLookupRunsWithoutTheSessionsLock) {
  receive_state();
  cache("r-1", "random", "2025-01-01T10:00:00Z");
  // Take every pooled connection, so that the lookup of the newest cached message waits.
  auto& pool = *engine->storage.pool;
  ASSERT_TRUE(pool.wait_until_full(10s));
  std::vector<PooledConnection> taken;
  // The idle count is read once, before the loop, because taking connections lowers it.
  for (std::size_t i = pool.state().idle; i > 0; --i) taken.push_back(std::move(*pool.get()));

  // The call blocks, so it needs a thread of its own. `taken` was declared earlier and outlives
  // the future, whose destructor waits for the call: leaving the test before taken.clear() would
  // wait with the connections still held. The checks in between therefore must not return early.
  auto viewing = std::async(std::launch::async, [&] {
    return engine->set_active_channel(server_id, std::string_view("random"));
  });
  // The viewed channel is recorded first; the read lock must then be free while the lookup
  // waits for a connection.
  bool recorded = false;
  // Tries for about two seconds at least. A failed try_lock_shared is no error, since the call may
  // be writing its record just then.
  for (int i = 0; i < 2000 && !recorded; ++i) {
    if (engine->sessions.lock.try_lock_shared()) {
      recorded = engine->sessions.map.at(server_id).active_channel_id == "random";
      engine->sessions.lock.unlock_shared();
    }
    if (!recorded) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(recorded);
  // Another session's event, which needs the write lock, is applied meanwhile.
  auto other = connect(engine, "s-other");
  session.deliver(envelope("TYPING_START", R"({"channelId": "general", "userId": "u-bob"})"));
  // The lookup is still stuck here, which shows that the steps above really ran during the wait
  // and not after it.
  EXPECT_EQ(viewing.wait_for(0ms), std::future_status::timeout);

  taken.clear();
  EXPECT_TRUE(viewing.get());
  // Random has no last message of its own, so r-1 proves that the lookup supplied the id.
  EXPECT_EQ(drain_frames(), (std::vector<std::string>{mark_read("random", "r-1")}));
}

// After the lookup the engine must look at the active channel again. Here random was being viewed,
// general is active by the time r-1 is found, and r-1 must not be marked. The call still succeeds.
TEST_F(ChannelView, ALookupThatFindsTheViewMovedOnMarksNothing) {
  receive_state();
  cache("r-1", "random", "2025-01-01T10:00:00Z");
  auto& pool = *engine->storage.pool;
  ASSERT_TRUE(pool.wait_until_full(10s));
  std::vector<PooledConnection> taken;
  for (std::size_t i = pool.state().idle; i > 0; --i) taken.push_back(std::move(*pool.get()));

  // Started as in the test before, with the same rule: no early return until the connections are
  // given back.
  auto viewing = std::async(std::launch::async, [&] {
    return engine->set_active_channel(server_id, std::string_view("random"));
  });
  for (int i = 0; i < 2000 && active() != "random"; ++i) std::this_thread::sleep_for(1ms);
  // The user moved on while the lookup waited.
  change_session([](ServerSession& s) { s.active_channel_id = "general"; });
  taken.clear();
  EXPECT_TRUE(viewing.get());
  EXPECT_TRUE(drain_sent().empty());
}

// Before each case as above; the unread counts are then set as the case says.
struct ReadCase {
  const char* name;
  std::function<void(ServerSnapshot&)> prepare;
  const char* channel;
  // Counted as in ViewCase: unmuted channels and DMs, after the clearing.
  std::optional<std::uint32_t> total;  // UnreadChanged and a save, with this total
  std::function<void(ServerSnapshot&)> expect;
};

// The message id is passed on as given: m-7 is sent although it is neither cached nor any
// channel's last message. In the third case general drops from 2 to 0, quiet's 5 are muted and
// dm-dave's 1 remains, which gives a total of 1.
TEST_F(ChannelView, MarkingReadSendsFirstThenClearsChannelAndDm) {
  const std::vector<ReadCase> cases = {
      {"already read: sent, neither saved nor emitted", as_is, "general", std::nullopt, as_is},
      {"unread channel", as_is, "random", 0u,
       [](ServerSnapshot& x) { x.channels[1].unread_count = 0; }},
      {"total leaves muted out",
       [](ServerSnapshot& x) {
         x.channels[0].unread_count = 2;
         x.channels[1].unread_count = 0;
         x.channels[2].unread_count = 5;
         x.dms[1].unread_count = 1;
       },
       "general", 1u, [](ServerSnapshot& x) { x.channels[0].unread_count = 0; }},
      {"a channel and a DM of the same id are both cleared",
       [](ServerSnapshot& x) {
         x.dms[0].channel_id = "random";
         x.dms[0].unread_count = 4;
       },
       "random", 0u,
       [](ServerSnapshot& x) {
         x.channels[1].unread_count = 0;
         x.dms[0].unread_count = 0;
       }},
      {"unread DM", [](ServerSnapshot& x) { x.dms[1].unread_count = 6; }, "dm-dave", 1u,
       [](ServerSnapshot& x) { x.dms[1].unread_count = 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Loads the server state afresh for each case, so the clearing done by one does not reach the
    // next: the last case counts random's 1 again after two cases that cleared it.
    receive_state();
    change_session([&](ServerSession& s) { c.prepare(*s.snapshot); });
    ServerSnapshot expected = *snapshot();
    c.expect(expected);

    EXPECT_TRUE(engine->mark_channel_read(server_id, c.channel, "m-7"));

    EXPECT_EQ(drain_frames(), (std::vector<std::string>{mark_read(c.channel, "m-7")}));
    EXPECT_EQ(snapshot(), expected);
    if (c.total) {
      EXPECT_EQ(events(),
                (std::vector<EngineEvent>{{ev::UnreadChanged{server_id, c.channel, 0, *c.total}}}));
      EXPECT_EQ(stored(), as_stored(expected));
    } else {
      EXPECT_TRUE(events().empty());
      EXPECT_EQ(stored(), as_stored(snapshot_of()));
    }
  }
}

// Sending comes before any change, so a failed send must leave the snapshot, the stored copy and
// the events as they were.
TEST_F(ChannelView, ASendFailureIsReturnedAndChangesNothing) {
  receive_state();
  change_session([](ServerSession& s) { s.snapshot->dms[0].unread_count = 3; });
  const auto before = snapshot();
  session.report(ConnectionState::Reconnecting);
  clear_events();

  const auto not_connected = std::unexpected(CoreError::disconnected("Server is not connected"));
  EXPECT_EQ(engine->mark_channel_read(server_id, "dm-bob", "m-1"), not_connected);
  EXPECT_EQ(engine->set_notification_pref(server_id, "dm-bob", "muted"), not_connected);
  EXPECT_EQ(engine->close_dm(server_id, "dm-bob"), not_connected);
  // A server without a record gives the same error as one that is not connected.
  EXPECT_EQ(engine->close_dm("s-unknown", "dm-bob"), not_connected);

  // The state says Connected, but the receiving end of the command queue is destroyed on the next
  // line. The send then fails with a different text from the state check above.
  session.report(ConnectionState::Connected);
  { auto task_gone = std::move(session.commands); }
  clear_events();
  EXPECT_EQ(engine->close_dm(server_id, "dm-bob"),
            std::unexpected(CoreError::disconnected("WebSocket session is closed")));

  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(stored(), as_stored(snapshot_of()));
}

// The level is free text here: an unknown one is stored and sent unchanged. An id that matches
// nothing still sends, saves and emits.
TEST_F(ChannelView, NotificationLevelsAreStoredAsGivenOnChannelAndDm) {
  struct Case {
    const char* channel;
    const char* level;
    std::function<void(ServerSnapshot&)> expect;
  };
  const std::vector<Case> cases = {
      {"general", "muted", [](ServerSnapshot& x) { x.channels[0].notification_level = "muted"; }},
      {"dm-dave", "all", [](ServerSnapshot& x) { x.dms[1].notification_level = "all"; }},
      {"random", "Loud \"really\"",
       [](ServerSnapshot& x) { x.channels[1].notification_level = "Loud \"really\""; }},
      {"nowhere", "muted", as_is},
  };
  // Kept across the cases, because the state is loaded once: the last event must carry the changes
  // of all cases before it.
  ServerSnapshot expected = snapshot_of();
  receive_state();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    clear_events();
    EXPECT_TRUE(engine->set_notification_pref(server_id, c.channel, c.level));
    c.expect(expected);
    // Serialising escapes the quotes in the third level. The object keeps its insertion order, so
    // channelId must be set before level to match the frame.
    boost::json::object d;
    d["channelId"] = c.channel;
    d["level"] = c.level;
    EXPECT_EQ(drain_frames(), (std::vector<std::string>{R"({"op":"SET_NOTIFICATION_PREF","d":)" +
                                                        boost::json::serialize(d) + "}"}));
    EXPECT_EQ(events(), (std::vector<EngineEvent>{{ev::SnapshotUpdated{server_id, expected}}}));
    EXPECT_EQ(snapshot(), expected);
    EXPECT_EQ(stored(), as_stored(expected));
  }
}

TEST_F(ChannelView, ClosingADmRemovesItAndReportsTheListEvenWhenItWasNotThere) {
  receive_state();
  // The list is now dm-bob, dm-dave, dm-bob. The first close must remove both copies, not just the
  // first it finds.
  change_session([](ServerSession& s) { s.snapshot->dms.push_back(s.snapshot->dms[0]); });
  ServerSnapshot expected = *snapshot();
  // The second dm-bob and dm-none find nothing to remove, yet the frame, both events and the save
  // are expected again. The order is fixed too: the list change comes before the snapshot.
  for (const char* channel : {"dm-bob", "dm-bob", "dm-none"}) {
    SCOPED_TRACE(channel);
    clear_events();
    EXPECT_TRUE(engine->close_dm(server_id, channel));
    std::erase_if(expected.dms, [&](const DmChannel& dm) { return dm.channel_id == channel; });
    EXPECT_EQ(drain_frames(),
              (std::vector<std::string>{std::string(R"({"op":"DM_CLOSE","d":{"channelId":")") +
                                        channel + "\"}}"}));
    EXPECT_EQ(events(), (std::vector<EngineEvent>{{ev::ChannelListChanged{server_id}},
                                                  {ev::SnapshotUpdated{server_id, expected}}}));
    EXPECT_EQ(stored(), as_stored(expected));
  }
  EXPECT_EQ(snapshot()->dms.size(), 1u);
  EXPECT_EQ(snapshot()->dms[0].channel_id, "dm-dave");
}

// No receive_state() here, so the record has no snapshot. The three frames go out, but there is
// nothing to change, save or report.
TEST_F(ChannelView, WithoutASnapshotTheOperationsOnlySend) {
  EXPECT_TRUE(engine->mark_channel_read(server_id, "general", "m-1"));
  EXPECT_TRUE(engine->set_notification_pref(server_id, "general", "muted"));
  EXPECT_TRUE(engine->close_dm(server_id, "dm-bob"));
  EXPECT_EQ(drain_sent().size(), 3u);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(stored(), std::nullopt);
}

}  // namespace
}  // namespace korvel::core
