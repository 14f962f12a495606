// What each engine event does to the app state, the mention counters and the desktop
// notifications.
#include "desktop/app/engine_events.hpp"

#include <gtest/gtest.h>

#include "desktop/app/tests/app_fixture.hpp"

namespace korvel::desktop::app {
namespace {

// Feeds engine events through emit one at a time and checks what they leave behind: the server
// entry with its snapshot, timelines, pins, typing lists and mention counters, and the calls
// recorded by the fake engine, spawner, token store and notifier. SetUp starts the app with srv-1
// active and c-general selected, so a message to c-general is in view and one to another channel
// is not. Tests often write the entry by hand first, then emit, because the handlers work on that
// same entry. The last two test groups call is_channel_muted and upsert_message directly on plain
// values, without an app.
class EngineEventTest : public AppFixture {
 protected:
  // The base set-up runs before start(), and the two assertions pin the starting state that the
  // tests build on. A fatal failure here keeps the test body from running, so a changed start
  // shows up in this place and not as odd failures further down.
  void SetUp() override {
    AppFixture::SetUp();
    start();
    ASSERT_EQ(world.app->active_server_id, std::optional<std::string>("srv-1"));
    ASSERT_EQ(entry().selected_channel_id, std::optional<std::string>("c-general"));
  }
  KorvelApp& app() { return *world.app; }
  // Keeps the order of the messages, so comparing the result with a list checks order and number
  // as well as membership.
  std::vector<std::string> ids(const std::vector<core::Message>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.id);
    return out;
  }
};

// The connection state is held twice, in the entry and in its snapshot. Both are checked, because
// an event that updated one copy would leave the two disagreeing.
TEST_F(EngineEventTest, ConnectionStateReachesEntryAndSnapshot) {
  EXPECT_TRUE(emit(ev::ConnectionStateChanged{"srv-1", core::ConnectionState::Reconnecting}));
  EXPECT_EQ(entry().connection_state, core::ConnectionState::Reconnecting);
  EXPECT_EQ(entry().snapshot->connection_state, core::ConnectionState::Reconnecting);
}

TEST_F(EngineEventTest, ASnapshotReplacesTheOldAndRenamesTheServerInMemory) {
  // The new snapshot lists c-new as its channel, so the selected c-general no longer exists once
  // it is applied. That is what forces the change of selection checked below.
  auto snapshot = sample_snapshot("srv-1", {sample_channel("c-new", "new")});
  snapshot.server_name = "Renamed";
  // The icon path reaches the saved entry, but the expected image requests further down hold the
  // banner and the member's avatar, not the icon.
  snapshot.icon_url = "/icon.png";
  snapshot.banner_url = "/banner.png";
  snapshot.members[0].avatar_url = "/me.png";
  snapshot.connection_state = core::ConnectionState::Connected;
  emit(ev::SnapshotUpdated{"srv-1", snapshot});
  EXPECT_EQ(entry().snapshot, snapshot);
  // The entry takes its state from the snapshot here; no ConnectionStateChanged event was sent.
  EXPECT_EQ(entry().connection_state, core::ConnectionState::Connected);
  EXPECT_EQ(entry().saved.name, "Renamed");
  EXPECT_EQ(entry().saved.icon_url, std::optional<std::string>("/icon.png"));
  EXPECT_EQ(entry().saved.banner_url, std::optional<std::string>("/banner.png"));
  EXPECT_TRUE(world.engine->calls_named("rename_server").empty()) << "nothing is stored";
  // The selected channel is gone: the first channel is opened and its page requested.
  EXPECT_EQ(entry().selected_channel_id, std::optional<std::string>("c-new"));
  // The fake writes an absent argument as "(none)", so this first page is requested without any of
  // the three optional arguments.
  EXPECT_EQ(world.spawner->calls_named("fetch_messages"),
            (std::vector<Call>{
                {"fetch_messages", {"srv-1", "c-new", "(none)", "(none)", "(none)", "50", "0"}}}));
  // The active server's images are requested.
  EXPECT_EQ(
      world.spawner->calls_named("fetch_public_image"),
      (std::vector<Call>{{"fetch_public_image", {"srv-1", "/banner.png", "srv-1::/banner.png"}},
                         {"fetch_public_image", {"srv-1", "/me.png", "srv-1::/me.png"}}}));
}

TEST_F(EngineEventTest, ASnapshotOfAnUnknownServerChangesNoEntry) {
  // The event still asks for a render although no entry matches. What must not happen is a new
  // entry or a request for a server that the app does not hold.
  EXPECT_TRUE(emit(ev::SnapshotUpdated{"srv-x", sample_snapshot("srv-x")}));
  EXPECT_EQ(world.app->servers.size(), 1u);
  EXPECT_TRUE(world.spawner->calls.empty());
}

TEST_F(EngineEventTest, MessagesEnterTheirTimelines) {
  emit(ev::MessageCreated{"srv-1", sample_message("m1", "c-quiet", "alice", "one")});
  EXPECT_EQ(ids(entry().timelines["c-quiet"].messages), std::vector<std::string>{"m1"})
      << "a channel never opened gets a timeline of its own";

  // A created event with an id that is already held acts as a replacement, by the same rule that
  // UpsertMessageTest checks. Appending instead would show m1 twice.
  auto updated = sample_message("m1", "c-quiet", "alice", "one, edited");
  emit(ev::MessageCreated{"srv-1", updated});
  ASSERT_EQ(entry().timelines["c-quiet"].messages.size(), 1u) << "the same id is replaced";
  EXPECT_EQ(entry().timelines["c-quiet"].messages[0].content, "one, edited");

  // The timeline still holds the edited m1 at this point. Finding exactly m1 afterwards shows both
  // that m2 was left out and that the held messages were not cleared.
  entry().timelines["c-quiet"].detached = true;
  emit(ev::MessageCreated{"srv-1", sample_message("m2", "c-quiet", "alice", "two")});
  EXPECT_EQ(ids(entry().timelines["c-quiet"].messages), std::vector<std::string>{"m1"})
      << "a detached timeline is not changed";
}

TEST_F(EngineEventTest, AMessageInViewScrollsAndMarksRead) {
  // The text names the user on purpose: the same mention in c-mentions raises the counter in
  // MentionCountersFollowTheRule. Here it must not, since c-general is the selected channel of the
  // active server.
  emit(ev::MessageCreated{"srv-1", sample_message("m1", "c-general", "alice", "@me_user hi")});
  EXPECT_FALSE(entry().mention_counts.contains("c-general")) << "a message in view never counts";
  EXPECT_EQ(world.engine->calls_named("mark_channel_read"),
            (std::vector<Call>{{"mark_channel_read", {"srv-1", "c-general", "m1"}}}));
  EXPECT_TRUE(world.app->timeline_scroll.requested()) << "the scroll went out on the same tick";
}

TEST_F(EngineEventTest, AMessageOutOfViewNeitherScrollsNorMarksRead) {
  // The entry keeps c-general as its selected channel; just the active server is cleared. Being
  // selected within its own server is therefore not enough for a message to be in view.
  world.app->active_server_id = std::nullopt;
  emit(ev::MessageCreated{"srv-1", sample_message("m1", "c-general", "alice", "hi")});
  EXPECT_TRUE(world.engine->calls_named("mark_channel_read").empty());
  EXPECT_FALSE(world.app->timeline_scroll.requested());
}

// A message counts when it names the user, @everyone or @here outside code, unless its channel or
// conversation is muted, its author is blocked or the user wrote it. "@me_users" does not count
// although it begins with the user's name, because the whole word is compared.
TEST_F(EngineEventTest, MentionCountersFollowTheRule) {
  struct Case {
    std::string name;
    core::Message message;
    bool counted;
  } cases[] = {
      {"a mention by name", sample_message("a", "c-mentions", "alice", "hey @me_user"), true},
      {"the name in another case", sample_message("b", "c-mentions", "alice", "hey @ME_USER"),
       true},
      {"everyone", sample_message("c", "c-mentions", "alice", "@everyone look"), true},
      {"here", sample_message("d", "c-general2", "alice", "@here look"), true},
      {"everyone in a muted channel", sample_message("e", "c-quiet", "alice", "@everyone"), false},
      {"a muted conversation", sample_message("f", "dm-muted", "alice", "@me_user"), false},
      {"an open conversation", sample_message("g", "dm-1", "alice", "@me_user"), true},
      {"no mention", sample_message("h", "c-mentions", "alice", "hello"), false},
      {"another name", sample_message("i", "c-mentions", "alice", "@me_users"), false},
      {"inside code", sample_message("j", "c-mentions", "alice", "`@me_user`"), false},
      {"my own message", sample_message("k", "c-mentions", "me", "@me_user"), false},
      {"a blocked author", sample_message("l", "c-mentions", "troll", "@me_user"), false},
  };
  // The blocked author and the muted conversation are put into the snapshot before the loop, since
  // the "a blocked author" and "a muted conversation" cases depend on them. Without these two
  // lines both messages would be ordinary mentions and would count.
  entry().snapshot->blocked_user_ids = {"troll"};
  entry().snapshot->dms.push_back(fakes::sample_dm("dm-muted", {}, "muted"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Many cases share c-mentions. Without this, the second case would read 2 where it expects 1.
    entry().mention_counts.clear();
    emit(ev::MessageCreated{"srv-1", c.message});
    const auto it = entry().mention_counts.find(c.message.channel_id);
    // An absent counter is read as 0. Using find leaves the map as the event left it, where
    // operator[] would insert an entry.
    EXPECT_EQ(it != entry().mention_counts.end() ? it->second : 0u, c.counted ? 1u : 0u);
  }
}

TEST_F(EngineEventTest, MentionsAreComparedByUnicodeLowerCase) {
  // The name itself begins with a capital, so both sides of the comparison have to be folded.
  // Folding ASCII letters alone would leave Ä and ä different: "@ÄRGER" would still match,
  // "@ärger" would not, and the counter would end at 1 instead of 2.
  entry().snapshot->members[0].username = "Ärger";
  emit(ev::MessageCreated{"srv-1", sample_message("a", "c-mentions", "alice", "hi @ärger")});
  emit(ev::MessageCreated{"srv-1", sample_message("b", "c-mentions", "alice", "hi @ÄRGER")});
  EXPECT_EQ(entry().mention_counts["c-mentions"], 2u);
}

TEST_F(EngineEventTest, MentionsCountEvenInADetachedTimeline) {
  // Counting does not depend on the timeline taking the message: both messages are refused by the
  // detached timeline, yet the counter reaches 2.
  entry().timelines["c-mentions"].detached = true;
  emit(ev::MessageCreated{"srv-1", sample_message("a", "c-mentions", "alice", "@me_user")});
  emit(ev::MessageCreated{"srv-1", sample_message("b", "c-mentions", "alice", "@me_user")});
  EXPECT_EQ(entry().mention_counts["c-mentions"], 2u);
  EXPECT_TRUE(entry().timelines["c-mentions"].messages.empty());
}

TEST_F(EngineEventTest, WithoutASnapshotNothingIsCounted) {
  // The user's name, the blocked users and the muted conversations are all read from the snapshot.
  // Without it even @everyone is not counted, while the message still enters its timeline, which
  // belongs to the entry.
  entry().snapshot.reset();
  emit(ev::MessageCreated{"srv-1", sample_message("a", "c-mentions", "alice", "@everyone")});
  EXPECT_TRUE(entry().mention_counts.empty());
  EXPECT_EQ(entry().timelines["c-mentions"].messages.size(), 1u);
}

TEST_F(EngineEventTest, UpdatesReplaceOnlyHeldMessagesAndFollowThePinnedFlag) {
  // The timeline and the pinned list start with different messages, so a change to one cannot be
  // mistaken for a change to the other.
  entry().timelines["c-general"].messages = {sample_message("m1", "c-general", "alice", "a")};
  entry().pinned["c-general"] = {sample_message("p1", "c-general", "alice", "p")};

  auto edited = sample_message("m1", "c-general", "alice", "a2");
  // The pinned flag of the update drives the pinned list: m1 is not in it yet and is appended
  // after p1. The later update with the flag off takes m1 out again and leaves p1.
  edited.pinned = true;
  emit(ev::MessageUpdated{"srv-1", edited});
  EXPECT_EQ(entry().timelines["c-general"].messages[0].content, "a2");
  EXPECT_EQ(ids(entry().pinned["c-general"]), (std::vector<std::string>{"p1", "m1"}));

  // Unlike a created event, an update for an id that the timeline does not hold adds nothing to
  // it.
  emit(ev::MessageUpdated{"srv-1", sample_message("m9", "c-general", "alice", "new")});
  EXPECT_EQ(entry().timelines["c-general"].messages.size(), 1u) << "an unknown message stays out";

  edited.pinned = false;
  emit(ev::MessageUpdated{"srv-1", edited});
  EXPECT_EQ(ids(entry().pinned["c-general"]), std::vector<std::string>{"p1"});

  emit(ev::MessageUpdated{"srv-1", sample_message("q", "c-quiet", "alice", "x")});
  // These checks use contains because operator[] would itself create the list that must be absent.
  EXPECT_FALSE(entry().pinned.contains("c-quiet")) << "no pinned list is created";
  EXPECT_FALSE(entry().timelines.contains("c-quiet"));
}

TEST_F(EngineEventTest, DeletionsRemoveFromTheNamedChannelOrFromAll) {
  // Puts m1 into two timelines and one pinned list, so that the reach of a deletion can be seen.
  // It assigns whole lists, so calling it again undoes the first deletion.
  auto fill = [&] {
    entry().timelines["c-general"].messages = {sample_message("m1", "c-general", "a", "x"),
                                               sample_message("m2", "c-general", "a", "y")};
    entry().timelines["c-quiet"].messages = {sample_message("m1", "c-quiet", "a", "x")};
    entry().pinned["c-general"] = {sample_message("m1", "c-general", "a", "x")};
  };
  fill();
  // With a channel named, the timeline and the pinned list of that channel lose m1, while c-quiet
  // keeps its own message of the same id.
  emit(ev::MessageDeleted{"srv-1", "m1", std::string("c-general")});
  EXPECT_EQ(ids(entry().timelines["c-general"].messages), std::vector<std::string>{"m2"});
  EXPECT_TRUE(entry().pinned["c-general"].empty());
  EXPECT_EQ(entry().timelines["c-quiet"].messages.size(), 1u);

  fill();
  // Without a channel the id is looked for everywhere: m1 leaves both timelines and the pinned
  // list, and m2 stays.
  emit(ev::MessageDeleted{"srv-1", "m1", std::nullopt});
  EXPECT_EQ(ids(entry().timelines["c-general"].messages), std::vector<std::string>{"m2"});
  EXPECT_TRUE(entry().timelines["c-quiet"].messages.empty());
  EXPECT_TRUE(entry().pinned["c-general"].empty());
}

TEST_F(EngineEventTest, PresenceReachesTheMemberAndEveryConversation) {
  // Alice is held twice, as a member and as a participant of the conversation dms[0]. Both copies
  // have to change, or the two would show different presence.
  emit(ev::PresenceChanged{"srv-1", "alice", core::UserStatus::DoNotDisturb, std::string("busy")});
  const auto& snapshot = *entry().snapshot;
  EXPECT_EQ(snapshot.members[1].status, core::UserStatus::DoNotDisturb);
  EXPECT_EQ(snapshot.members[1].status_text, std::optional<std::string>("busy"));
  EXPECT_EQ(snapshot.dms[0].participants[0].status, core::UserStatus::DoNotDisturb);
  // A missing status text clears the old "busy" instead of leaving it in place.
  emit(ev::PresenceChanged{"srv-1", "alice", core::UserStatus::Idle, std::nullopt});
  EXPECT_EQ(entry().snapshot->members[1].status_text, std::nullopt);
}

TEST_F(EngineEventTest, TypingListsAreReplacedOrRemoved) {
  const std::vector<core::TypingEntry> typing = {{"alice", "Alice", 5}};
  emit(ev::TypingChanged{"srv-1", "c-general", typing});
  EXPECT_EQ(entry().typing["c-general"], typing);
  // An empty list removes the channel's key altogether, so the presence of a key means that
  // somebody is typing there.
  emit(ev::TypingChanged{"srv-1", "c-general", {}});
  EXPECT_FALSE(entry().typing.contains("c-general"));
}

TEST_F(EngineEventTest, CallsAreReplacedAppendedOrEnded) {
  // Calls are matched by channel id. The third event replaces the c-general call where it stands,
  // so the order stays c-general, c-quiet and does not become c-quiet, c-general.
  const core::CallState call{"c-general", {{"alice", "Alice"}}};
  emit(ev::CallStateChanged{"srv-1", call});
  emit(ev::CallStateChanged{"srv-1", {"c-quiet", {{"alice", "Alice"}}}});
  const core::CallState bigger{"c-general", {{"alice", "Alice"}, {"me", "Me"}}};
  emit(ev::CallStateChanged{"srv-1", bigger});
  EXPECT_EQ(entry().snapshot->calls,
            (std::vector<core::CallState>{bigger, {"c-quiet", {{"alice", "Alice"}}}}));
  // A call without participants is an ended call and leaves the list, which shrinks from two to
  // one.
  emit(ev::CallStateChanged{"srv-1", {"c-general", {}}});
  EXPECT_EQ(entry().snapshot->calls.size(), 1u);
  EXPECT_EQ(entry().snapshot->calls[0].channel_id, "c-quiet");
}

TEST_F(EngineEventTest, ASessionErrorSignsTheServerOut) {
  // Connects first, so that Disconnected below is a real change caused by the session error and
  // not the state the entry may have started with.
  emit(ev::ConnectionStateChanged{"srv-1", core::ConnectionState::Connected});
  emit(ev::SessionError{"srv-1", "Session ended: banned"});
  // The token is dropped from the entry and, as checked at the end, from the token store. Keeping
  // the stored one would let the ended session's token come back at a later start.
  EXPECT_EQ(entry().token, std::nullopt);
  EXPECT_EQ(entry().connection_state, core::ConnectionState::Disconnected);
  EXPECT_EQ(entry().status_text, std::optional<std::string>("Session ended: banned"));
  EXPECT_FALSE(world.tokens->tokens.contains("srv-1")) << "the stored token is gone too";
}

TEST_F(EngineEventTest, ASessionErrorOfAnUnknownServerStillDeletesItsToken) {
  // No entry exists for srv-gone, only a stored token. The removal must be attempted all the same,
  // as the token would otherwise stay behind with no server to reach it from.
  world.tokens->tokens["srv-gone"] = "t";
  world.tokens->remove_error.reset();
  emit(ev::SessionError{"srv-gone", "x"});
  EXPECT_EQ(world.tokens->calls.back(), (Call{"remove", {"srv-gone"}}));
}

TEST_F(EngineEventTest, ServerErrorsBecomeErrorNoticesWhateverTheServer) {
  // The server id matches no entry, and the notice appears even so: it belongs to the app as a
  // whole and not to a server entry.
  emit(ev::ServerError{"srv-gone", "RATE_LIMITED", "Slow down"});
  ASSERT_TRUE(world.app->status_notice);
  EXPECT_EQ(world.app->status_notice->text, "Slow down");
  EXPECT_EQ(world.app->status_notice->kind, NoticeKind::Error);
}

TEST_F(EngineEventTest, UnreadCountsReachChannelsAndConversationsAndZeroClearsMentions) {
  // The counters are set by hand so that the test can tell a kept value from a cleared one. An
  // unread count of 7 leaves the 3 mentions alone, and a count of 0 removes the key.
  entry().mention_counts["c-general"] = 3;
  entry().mention_counts["dm-1"] = 1;
  emit(ev::UnreadChanged{"srv-1", "c-general", 7, 9});
  EXPECT_EQ(entry().snapshot->channels[0].unread_count, 7u);
  EXPECT_EQ(entry().mention_counts["c-general"], 3u);
  emit(ev::UnreadChanged{"srv-1", "c-general", 0, 2});
  EXPECT_EQ(entry().snapshot->channels[0].unread_count, 0u);
  EXPECT_FALSE(entry().mention_counts.contains("c-general"));

  // Without a snapshot there is no channel or conversation to write the unread count to, but the
  // mention counter lives in the entry and must still be cleared.
  entry().snapshot.reset();
  emit(ev::UnreadChanged{"srv-1", "dm-1", 0, 0});
  EXPECT_FALSE(entry().mention_counts.contains("dm-1")) << "also without a snapshot";
}

TEST_F(EngineEventTest, ChannelListChangesChangeNothingButAskForARender) {
  // A copy, not a reference, so the comparison after the event is with the old value.
  const auto before = entry().snapshot;
  EXPECT_TRUE(emit(ev::ChannelListChanged{"srv-1"}));
  EXPECT_EQ(entry().snapshot, before);
}

// Builds an event from Alice in #general. The is_dm and mentioned flags are taken from the caller
// and not worked out from the text, so a test can combine them freely. The attachments are empty
// values, because the tests depend on their number alone.
core::engine_event::Notification notification(std::string content, bool is_dm, bool mentioned,
                                              std::size_t attachments = 0) {
  auto message = sample_message("n1", "c-general", "alice", std::move(content));
  message.author_name = "Alice";
  for (std::size_t i = 0; i < attachments; ++i) message.attachments.push_back({});
  return {"srv-1", "c-general", "general", message, is_dm, mentioned};
}

// A notification needs both conditions: the setting is on and the window is not active. The three
// cases switch one condition at a time against the case where it is shown.
TEST_F(EngineEventTest, NotificationsShowOnlyWhileTheWindowIsNotActive) {
  struct Case {
    std::string name;
    bool enabled;
    bool active;
    bool shown;
  } cases[] = {
      {"window in the background", true, false, true},
      {"window focused", true, true, false},
      {"notifications off", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The notifier keeps what earlier cases showed, so it is emptied before the next count.
    world.notifier->shown.clear();
    world.app->settings.notifications_enabled = c.enabled;
    world.window->active = c.active;
    emit(notification("hello", false, false));
    EXPECT_EQ(world.notifier->shown.size(), c.shown ? 1u : 0u);
  }
}

// The direct message case sets both flags and still expects "DM from Alice", so is_dm wins over
// mentioned. A body of white space is replaced by the attachment count when there are attachments;
// without any, the two blanks stay as they are.
TEST_F(EngineEventTest, NotificationTitlesAndBodies) {
  struct Case {
    std::string name;
    core::engine_event::Notification event;
    std::string title;
    std::string body;
  } cases[] = {
      {"channel", notification("hello", false, false), "Alice in #general", "hello"},
      {"mention", notification("hi @me_user", false, true), "Alice mentioned you in #general",
       "hi @me_user"},
      {"direct message", notification("psst", true, true), "DM from Alice", "psst"},
      {"attachments only", notification("  \n", false, false, 2), "Alice in #general",
       "Sent 2 attachment(s)"},
      {"blank without attachments", notification("  ", false, false), "Alice in #general", "  "},
      {"markup stays text", notification("<b>&amp;</b>", false, false), "Alice in #general",
       "<b>&amp;</b>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(notification_content(c.event), (NotificationContent{c.title, c.body}));
  }
  // The engine decides muting and mentions; a notification of a muted channel is shown.
  auto muted = notification("x", false, false);
  muted.channel_id = "c-quiet";
  // The loop above called notification_content directly and showed nothing, so a size of 1 can
  // only come from this event.
  emit(muted);
  EXPECT_EQ(world.notifier->shown.size(), 1u);
}

// The answer has three states. NotMuted and Muted are final and come back unchanged, even when the
// list says otherwise or lacks the id; Open means that the conversations are still to be asked,
// and it stays Open when none of them has the id.
TEST(MuteAnswerTest, ADecidedAnswerStaysAndAnOpenOneAsksTheConversations) {
  // The id d1 appears twice with different levels, so the result shows which one is used: the
  // first gives Muted, the last would give NotMuted.
  const std::vector<core::DmChannel> dms = {fakes::sample_dm("d1", {}, "muted"),
                                            fakes::sample_dm("d2", {}, "Muted"),
                                            fakes::sample_dm("d1", {}, "all")};
  EXPECT_EQ(is_channel_muted(MuteAnswer::NotMuted, dms, "d1"), MuteAnswer::NotMuted);
  EXPECT_EQ(is_channel_muted(MuteAnswer::Muted, dms, "zz"), MuteAnswer::Muted);
  EXPECT_EQ(is_channel_muted(MuteAnswer::Open, dms, "d1"), MuteAnswer::Muted) << "first match";
  EXPECT_EQ(is_channel_muted(MuteAnswer::Open, dms, "d2"), MuteAnswer::NotMuted)
      << "the level is compared exactly";
  EXPECT_EQ(is_channel_muted(MuteAnswer::Open, dms, "zz"), MuteAnswer::Open);
}

// The list holds the id "a" at positions 0 and 2. Position 0 is replaced and position 2 keeps "3",
// so duplicates that are already there are neither changed nor removed.
TEST(UpsertMessageTest, ReplacesTheFirstOfTheIdOrAppends) {
  std::vector<core::Message> list = {sample_message("a", "c", "u", "1"),
                                     sample_message("b", "c", "u", "2"),
                                     sample_message("a", "c", "u", "3")};
  upsert_message(list, sample_message("a", "c", "u", "new"));
  EXPECT_EQ(list[0].content, "new");
  EXPECT_EQ(list[2].content, "3");
  upsert_message(list, sample_message("z", "c", "u", "z"));
  // A size of 4 also proves that the first call added nothing. The assertion is fatal because the
  // next line reads index 3.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[3].id, "z");
}

}  // namespace
}  // namespace korvel::desktop::app
