/*
 * Drives server envelopes through session.deliver and compares the results in several places at
 * once: the engine events, the live snapshot, the stored copy, the message cache and the frames
 * sent back. Expected values start from one base state, kServerStateJson, which receive_state
 * applies and snapshot_of() rebuilds; a test then edits that copy the way the envelope should have
 * changed the session. Families of similar ops live in tables whose rows become parameterised
 * tests, while change_session sets up conditions directly in the live session. Events pile up
 * until clear_events, whereas drained frames are gone, so a test that delivers in several stages
 * has to clear between them.
 */
#include "core/engine/dispatcher.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <functional>
#include <limits>
#include <thread>

#include "core/engine/tests/server_fixture.hpp"
#include "core/store/clock.hpp"

namespace korvel::core {
namespace {

using namespace std::chrono_literals;
using testing_support::envelope;
using testing_support::event_as;
using testing_support::kinds;
using testing_support::kServerStateJson;
using testing_support::message_json;
using testing_support::ServerFixture;
namespace kind = testing_support::kind;
namespace ev = engine_event;

constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

// The base server state with some keys replaced.
std::string state_with(std::initializer_list<std::pair<const char*, boost::json::value>> changes) {
  // Works on top-level keys and swaps each value whole: a new "channels" array takes the place of
  // the old list and is not merged into it. A key the base lacks is added, and nullptr becomes
  // JSON null.
  auto d = boost::json::parse(kServerStateJson).as_object();
  for (const auto& [key, value] : changes) d[key] = value;
  return boost::json::serialize(d);
}

Member member(std::string user_id, std::string username, std::string display_name) {
  // The status and role list keep their defaults. Rows that compare such a member with a decoded
  // one therefore send status 0 and no roles.
  Member made;
  made.user_id = std::move(user_id);
  made.username = std::move(username);
  made.display_name = std::move(display_name);
  return made;
}

Message message_of(const std::string& d) {
  // Goes through the wire decoder, so an expected message carries the same defaults for absent
  // fields as a delivered one. The result is dereferenced unchecked, so d must be a payload that
  // decodes.
  return message_from_wire(*proto::decode_message_payload(envelope("MESSAGE_CREATE", d)));
}

// Adds nothing to the fixture; it gives the plain tests their suite name and is the common base of
// the parameterised suites below.
class Dispatcher : public ServerFixture {};

// --- SERVER_STATE --------------------------------------------------------------------------

TEST_F(Dispatcher, ServerStateReplacesTheSnapshotSavesItAndSubscribesEveryChannel) {
  // Leaves a viewed channel and a typing entry in the session before the first state arrives, to
  // show that neither produces an extra event or frame.
  change_session([](ServerSession& s) {
    s.active_channel_id = "random";
    s.typing["general"] = {TypingEntry{"u-bob", "Bob", now_unix_ms() + 8000}};
  });
  session.deliver(envelope("SERVER_STATE", kServerStateJson));

  const ServerSnapshot expected = snapshot_of();
  EXPECT_EQ(events(), (std::vector<EngineEvent>{{ev::SnapshotUpdated{server_id, expected}}}));
  EXPECT_EQ(snapshot(), expected);
  EXPECT_EQ(stored(), as_stored(expected));
  // One frame for each channel, in the order of the state's channel list. The DMs in the base
  // state get no subscription.
  EXPECT_EQ(drain_frames(),
            (std::vector<std::string>{R"({"op":"SUBSCRIBE","d":{"channelId":"general"}})",
                                      R"({"op":"SUBSCRIBE","d":{"channelId":"random"}})",
                                      R"({"op":"SUBSCRIBE","d":{"channelId":"quiet"}})"}));
  auto saved = engine->storage.get_saved_server(server_id);
  // Two layers are checked: the outer one says that the store call worked, the inner one that a
  // row for this server exists.
  ASSERT_TRUE(saved && *saved);
  EXPECT_EQ((*saved)->name, "Home");
  EXPECT_EQ((*saved)->icon_url, "/files/icon.png");
  EXPECT_EQ((*saved)->banner_url, "/files/banner.png");

  // A second state replaces the first whole, empties every typing list, subscribes again
  // and leaves the viewed channel alone.
  change_session([](ServerSession& s) {
    s.typing["random"] = {TypingEntry{"u-bob", "Bob", now_unix_ms() + 8000}};
  });
  clear_events();
  const std::string second =
      state_with({{"serverName", "Renamed"},
                  {"iconUrl", nullptr},
                  {"channels", boost::json::parse(R"([{"id": "only", "name": "only"}])")}});
  session.deliver(envelope("SERVER_STATE", second));
  EXPECT_EQ(events(),
            (std::vector<EngineEvent>{{ev::SnapshotUpdated{server_id, snapshot_of(second)}}}));
  EXPECT_EQ(stored(), as_stored(snapshot_of(second)));
  // The earlier drain took the first three frames, so what remains belongs to the second state
  // alone.
  EXPECT_EQ(drain_frames(),
            (std::vector<std::string>{R"({"op":"SUBSCRIBE","d":{"channelId":"only"}})"}));
  change_session([](ServerSession& s) {
    EXPECT_TRUE(s.typing.empty());
    // The viewed channel id stays "random" even though the new state has no such channel; a state
    // does not validate or reset it.
    EXPECT_EQ(s.active_channel_id, "random");
  });
  saved = engine->storage.get_saved_server(server_id);
  EXPECT_EQ((*saved)->name, "Renamed");
  // The null iconUrl overwrites the icon saved by the first state, so an absent value clears the
  // column and does not keep the old one.
  EXPECT_EQ((*saved)->icon_url, std::nullopt);
}

TEST_F(Dispatcher, AnUnreadableServerStateIsReportedAndChangesNothing) {
  receive_state();
  // No payload at all, a payload that is not an object, and an object without a required field.
  // The expected texts are prefixes: the second case ends at "SERVER_STATE: " because whatever the
  // decoder adds after it is not pinned down here.
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "Could not read the server state: Missing payload for SERVER_STATE"},
      {"42", "Could not read the server state: SERVER_STATE: "},
      {R"({"serverName": "No user"})",
       "Could not read the server state: SERVER_STATE: missing field `yourUserId`"},
  };
  for (const auto& [d, message] : cases) {
    SCOPED_TRACE(d.value_or("(none)"));
    clear_events();
    session.deliver(envelope("SERVER_STATE", d));
    const auto got = events();
    ASSERT_EQ(kinds(got), (std::vector<std::size_t>{kind::kServerError}));
    const auto* error = event_as<ev::ServerError>(got[0]);
    EXPECT_EQ(error->code, "INVALID_SERVER_STATE");
    EXPECT_EQ(error->message.substr(0, message.size()), message);
    // The good state received before the loop has to survive each failure, in memory and in the
    // store, and no channel is subscribed again.
    EXPECT_EQ(snapshot(), snapshot_of());
    EXPECT_EQ(stored(), as_stored(snapshot_of()));
    EXPECT_TRUE(drain_sent().empty());
  }
}

TEST_F(Dispatcher, AServerStateOfASessionReplacedMeanwhileIsNeitherStoredNorReported) {
  receive_state();
  // Hold the database's write lock so that the dispatch stops in its first store call,
  // after it has passed the generation check at entry.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(engine->config.database_path.c_str(), &db), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would wait until the first write,
  // and the dispatch would not be held up.
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  // Delivery needs its own thread because it blocks on the lock that this thread holds and
  // releases further down.
  std::thread old_task([&] {
    session.deliver(envelope("SERVER_STATE", state_with({{"serverName", "Stale"}})));
  });
  // Gives the thread time to pass the entry check and run into the lock. The order matters: if the
  // session were replaced sooner, the entry check would drop the envelope and the later generation
  // check would not be exercised; the "Stale" name below tells the two apart.
  std::this_thread::sleep_for(500ms);
  auto replacement = connect(engine, server_id);  // a new generation
  ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  old_task.join();
  sqlite3_close(db);

  auto saved = engine->storage.get_saved_server(server_id);
  ASSERT_TRUE(saved && *saved);
  EXPECT_EQ((*saved)->name, "Stale");  // the dispatch did run past its entry
  // Compares the variant index alone, so a snapshot event with any content would fail the test.
  for (const auto& event : events()) EXPECT_NE(event.index(), kind::kSnapshotUpdated);
  // The saved server row was written before the generation was checked again, but the snapshot was
  // not: both the live and the stored one still carry the base name.
  EXPECT_EQ(snapshot()->server_name, "Home");
  EXPECT_EQ(stored()->server_name, "Home");
}

// --- ops that change the snapshot through a mutator ---------------------------------------

struct SnapshotRow {
  const char* name;
  const char* op;
  const char* d;
  // When true, a ChannelListChanged event is expected ahead of SnapshotUpdated. The rows for
  // channels, categories and DMs set it; those for members, roles, the banner and blocked users do
  // not.
  bool channel_list;
  std::vector<std::string> frames;
  // Edits a copy of the base snapshot into the expected one. Whatever it leaves alone is thereby
  // asserted to be unchanged, since whole snapshots are compared.
  std::function<void(ServerSnapshot&)> expect;
};

const std::vector<SnapshotRow>& snapshot_rows() {
  // Some rows differ in one detail worth knowing. A ban removes the member, while a kick keeps the
  // entry and sets it offline; neither touches the DM participants. SERVER_UPDATE without
  // bannerUrl clears the banner. Leaving by someone who is no member changes nothing but still
  // reports and saves.
  static const std::vector<SnapshotRow> rows = {
      {"banner set",
       "SERVER_UPDATE",
       R"({"bannerUrl": "/b2.png"})",
       false,
       {},
       [](ServerSnapshot& x) { x.banner_url = "/b2.png"; }},
      {"banner cleared",
       "SERVER_UPDATE",
       R"({})",
       false,
       {},
       [](ServerSnapshot& x) { x.banner_url.reset(); }},
      {"blocked users",
       "BLOCKED_USERS",
       R"({"blockedUserIds": ["u-bob"]})",
       false,
       {},
       [](ServerSnapshot& x) { x.blocked_user_ids = {"u-bob"}; }},
      {"channel created and subscribed",
       "CHANNEL_CREATE",
       R"({"id": "new", "name": "new"})",
       true,
       {R"({"op":"SUBSCRIBE","d":{"channelId":"new"}})"},
       [](ServerSnapshot& x) {
         Channel made;
         made.id = made.name = "new";
         // The payload names no level, so a new channel starts at "all" with a zero count.
         made.notification_level = "all";
         x.channels.push_back(made);
       }},
      {"channel updated keeps count and level",
       "CHANNEL_UPDATE",
       R"({"id": "random", "name": "renamed", "unreadCount": 0, "notificationLevel": "all"})",
       true,
       {},
       [](ServerSnapshot& x) {
         // The payload says unreadCount 0 and level "all", yet random keeps its count of 1 and its
         // level "mentions": those two belong to the user's own state and an update must not reset
         // them.
         x.channels[1].name = "renamed";
         // Unlike the count and level, the category does follow the payload, so leaving it out
         // takes the channel out of its category.
         x.channels[1].category_id.reset();
       }},
      {"channel deleted with its call",
       "CHANNEL_DELETE",
       R"({"channelId": "general"})",
       true,
       {},
       [](ServerSnapshot& x) {
         x.channels.erase(x.channels.begin());
         // The calls of the base state are in general alone, so deleting that channel leaves none
         // behind.
         x.calls.clear();
       }},
      {"category created, sorted first",
       "CATEGORY_CREATE",
       R"({"id": "cat-0", "name": "First", "position": -1})",
       true,
       {},
       [](ServerSnapshot& x) {
         // Position -1 sorts before the existing categories, so the new one lands at the front and
         // is not appended.
         x.categories.insert(x.categories.begin(), Category{"cat-0", "First", -1});
       }},
      {"category updated",
       "CATEGORY_UPDATE",
       R"({"id": "cat-a", "name": "Text 2"})",
       true,
       {},
       [](ServerSnapshot& x) { x.categories[0].name = "Text 2"; }},
      {"category deleted",
       "CATEGORY_DELETE",
       R"({"categoryId": "cat-b"})",
       true,
       {},
       [](ServerSnapshot& x) {
         x.categories.pop_back();
         // Deleting a category keeps its channels. The third one, quiet, was in cat-b and ends up
         // without a category.
         x.channels[2].category_id.reset();
       }},
      {"DM created",
       "DM_CREATED",
       R"({"channelId": "dm-eve", "participants": [
             {"userId": "u-eve", "username": "eve", "displayName": "Eve", "status": 0}]})",
       true,
       {},
       [](ServerSnapshot& x) {
         // The new DM starts with no unread messages and level "all", as the payload gives
         // neither.
         x.dms.push_back(DmChannel{"dm-eve", {member("u-eve", "eve", "Eve")}, 0, "all"});
       }},
      {"member joined",
       "MEMBER_JOIN",
       R"({"userId": "u-eve", "username": "eve", "displayName": "Eve", "status": 0})",
       false,
       {},
       [](ServerSnapshot& x) { x.members.push_back(member("u-eve", "eve", "Eve")); }},
      {"member updated, in DMs too",
       "MEMBER_UPDATE",
       R"({"userId": "u-bob", "username": "bob", "displayName": "Robert", "status": 0})",
       false,
       {},
       [](ServerSnapshot& x) {
         // The entry is replaced whole, not merged: the payload lists no roles, so the r-mod that
         // u-bob held in the member list is gone as well.
         x.members[1] = member("u-bob", "bob", "Robert");
         // DMs hold their own copies of their participants, so the same change has to reach them
         // or the DM would go on showing the old name.
         x.dms[0].participants[1] = member("u-bob", "bob", "Robert");
       }},
      {"member left",
       "MEMBER_LEAVE",
       R"({"userId": "u-dave"})",
       false,
       {},
       [](ServerSnapshot& x) { x.members.pop_back(); }},
      {"a non-member left: unchanged, still reported",
       "MEMBER_LEAVE",
       R"({"userId": "u-zed"})",
       false,
       {},
       [](ServerSnapshot&) {}},
      {"user banned",
       "USER_BANNED",
       R"({"userId": "u-bob", "reason": "spam"})",
       false,
       {},
       [](ServerSnapshot& x) { x.members.erase(x.members.begin() + 1); }},
      {"user kicked goes offline",
       "USER_KICKED",
       R"({"userId": "u-bob"})",
       false,
       {},
       [](ServerSnapshot& x) { x.members[1].status = UserStatus::Offline; }},
      {"own roles changed",
       "MEMBER_ROLE_UPDATE",
       R"({"userId": "u-me", "roleId": "r-mod", "roleIds": ["r-member", "r-mod"]})",
       false,
       {},
       [](ServerSnapshot& x) {
         // The payload has both roleId and roleIds; the full list is what counts, and it replaces
         // the member's roles.
         x.members[0].role_ids = {"r-member", "r-mod"};
         x.your_roles = {"r-member", "r-mod"};
         // Because the change concerns the own user, the effective permissions are recomputed.
         // These five flags are the ones that r-mod adds to what r-member already grants.
         x.effective_permissions.manage_messages = true;
         x.effective_permissions.kick_members = true;
         x.effective_permissions.attach_files = true;
         x.effective_permissions.add_reactions = true;
         x.effective_permissions.create_invites = true;
       }},
      {"role created",
       "ROLE_CREATE",
       R"({"id": "r-new", "name": "New", "position": 2})",
       false,
       {},
       [](ServerSnapshot& x) {
         // The absent colour becomes an empty string and the absent permissions become the default
         // set, which is not the same as no permissions.
         x.roles.push_back(Role{"r-new", "New", "", 2, RolePermissions::default_set()});
       }},
      {"held role updated",
       "ROLE_UPDATE",
       R"({"id": "r-member", "name": "Member", "color": "#888888",
           "permissions": {"administrator": true}})",
       false,
       {},
       [](ServerSnapshot& x) {
         // A partial permissions object is filled up from the default set, not from the role's
         // previous values; here only administrator is given and turned on.
         x.roles[0].permissions = RolePermissions::default_set();
         x.roles[0].permissions.administrator = true;
         // r-member is the own user's only role in the base state, so the effective permissions
         // equal the permissions of that role.
         x.effective_permissions = x.roles[0].permissions;
       }},
      {"held role deleted",
       "ROLE_DELETE",
       R"({"roleId": "r-member"})",
       false,
       {},
       [](ServerSnapshot& x) {
         x.roles.erase(x.roles.begin());
         x.your_roles.clear();
         // The role id is removed from the members that held it too. u-bob keeps r-mod; the own
         // user is left with no role and therefore with no permissions.
         x.members[0].role_ids.clear();
         x.members[1].role_ids = {"r-mod"};
         x.effective_permissions = no_permissions();
       }},
  };
  return rows;
}

class SnapshotRows : public Dispatcher, public ::testing::WithParamInterface<std::size_t> {};

// The parameter is an index into the table, so SCOPED_TRACE adds the row's name to a failure.
TEST_P(SnapshotRows, ChangeReportAndSaveTheSnapshot) {
  const SnapshotRow& row = snapshot_rows().at(GetParam());
  SCOPED_TRACE(row.name);
  receive_state();
  // Two cached messages in different channels make it visible that CHANNEL_DELETE of general drops
  // that channel's messages and leaves those of random.
  ASSERT_TRUE(engine->storage.upsert_cached_message(
      server_id, message_of(message_json("m-1", "general", "u-bob", "in general"))));
  ASSERT_TRUE(engine->storage.upsert_cached_message(
      server_id, message_of(message_json("m-2", "random", "u-bob", "in random"))));

  session.deliver(envelope(row.op, std::string(row.d)));

  // Built from the base state and not read from the session, so a wrong change cannot leak into
  // the expectation.
  ServerSnapshot expected = snapshot_of();
  row.expect(expected);
  std::vector<EngineEvent> want;
  if (row.channel_list) want.push_back({ev::ChannelListChanged{server_id}});
  want.push_back({ev::SnapshotUpdated{server_id, expected}});
  EXPECT_EQ(events(), want);
  EXPECT_EQ(snapshot(), expected);
  EXPECT_EQ(stored(), as_stored(expected));
  EXPECT_EQ(drain_frames(), row.frames);

  // The store steps of the rows that have one.
  const std::string op = row.op;
  // m-1 is the message in general: it must be gone after the delete row and still cached after the
  // others.
  EXPECT_EQ(cached("m-1").has_value(), op != "CHANNEL_DELETE");
  EXPECT_TRUE(cached("m-2"));
  if (op == "SERVER_UPDATE") {
    EXPECT_EQ((*engine->storage.get_saved_server(server_id))->banner_url, expected.banner_url);
  }
}

// The range ends at the table's size, so a row added to the table becomes a test without further
// changes here.
INSTANTIATE_TEST_SUITE_P(Table, SnapshotRows,
                         ::testing::Range<std::size_t>(0, snapshot_rows().size()));

// Runs without receive_state on purpose. Ops that edit the snapshot have nothing to edit and stay
// silent, while those whose effect does not depend on a snapshot still act: a new channel is
// subscribed, and presence and call changes are reported.
TEST_F(Dispatcher, BeforeTheFirstServerStateOnlyPresenceCallsAndSubscriptionsGoOut) {
  struct Case {
    const char* op;
    const char* d;
    std::vector<std::size_t> events;
    std::vector<std::string> frames;
  };
  const std::vector<Case> cases = {
      {"MEMBER_LEAVE", R"({"userId": "u-bob"})", {}, {}},
      {"ROLE_DELETE", R"({"roleId": "r-mod"})", {}, {}},
      {"BLOCKED_USERS", R"({"blockedUserIds": []})", {}, {}},
      {"CATEGORY_CREATE", R"({"id": "c", "name": "c"})", {}, {}},
      {"CHANNEL_CREATE",
       R"({"id": "new", "name": "new"})",
       {},
       {R"({"op":"SUBSCRIBE","d":{"channelId":"new"}})"}},
      {"PRESENCE_UPDATE", R"({"userId": "u-bob", "status": 1})", {kind::kPresenceChanged}, {}},
      {"CALL_STATE",
       R"({"channelId": "general", "participants": []})",
       {kind::kCallStateChanged},
       {}},
      {"SERVER_UPDATE", R"({"bannerUrl": "/early.png"})", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    clear_events();
    session.deliver(envelope(c.op, std::string(c.d)));
    EXPECT_EQ(kinds(events()), c.events);
    EXPECT_EQ(drain_frames(), c.frames);
    // Nothing may create a partial snapshot: both the live and the stored state stay empty until a
    // real SERVER_STATE arrives.
    EXPECT_EQ(snapshot(), std::nullopt);
    EXPECT_EQ(stored(), std::nullopt);
  }
  // The banner's store step runs regardless of the snapshot.
  EXPECT_EQ((*engine->storage.get_saved_server(server_id))->banner_url, "/early.png");
}

TEST_F(Dispatcher, PresenceAndCallStateAreReportedAndSavedWithoutASnapshotEvent) {
  receive_state();
  session.deliver(
      envelope("PRESENCE_UPDATE", R"({"userId": "u-bob", "status": 2, "statusText": "busy"})"));
  ServerSnapshot expected = snapshot_of();
  // On the wire 2 is do not disturb and 3, used further down, is offline.
  expected.members[1].status = UserStatus::DoNotDisturb;
  expected.members[1].status_text = "busy";
  EXPECT_EQ(events(), (std::vector<EngineEvent>{{ev::PresenceChanged{
                          server_id, "u-bob", UserStatus::DoNotDisturb, "busy"}}}));
  EXPECT_EQ(snapshot(), expected);
  EXPECT_EQ(stored(), as_stored(expected));

  clear_events();
  session.deliver(envelope("CALL_STATE", R"({"channelId": "general", "participants": []})"));
  // A call state with no participants removes the call; no empty entry stays in the snapshot.
  expected.calls.clear();
  EXPECT_EQ(events(),
            (std::vector<EngineEvent>{{ev::CallStateChanged{server_id, {"general", {}}}}}));
  EXPECT_EQ(snapshot(), expected);
  EXPECT_EQ(stored(), as_stored(expected));

  // A presence for someone who is no member is still reported and saves the same state.
  clear_events();
  session.deliver(envelope("PRESENCE_UPDATE", R"({"userId": "u-zed", "status": 3})"));
  EXPECT_EQ(events(), (std::vector<EngineEvent>{{ev::PresenceChanged{
                          server_id, "u-zed", UserStatus::Offline, std::nullopt}}}));
  EXPECT_EQ(snapshot(), expected);
}

// --- MESSAGE_CREATE ----------------------------------------------------------------------

struct NotifiedAs {
  // The channel's name for a channel. For a DM it is the display name of the other participant, or
  // the author's name from the message when the DM lists nobody else.
  std::string title;
  bool is_dm;
  // Follows the text alone, not the level: a plain DM is notified with false here, and a channel
  // at "all" gets true when the own name occurs.
  bool mentioned;
};

struct MessageCase {
  const char* name;
  // Runs after the base state has been received, so it can rely on the snapshot being there.
  std::function<void(ServerSession&)> prepare;
  const char* channel;
  const char* author;
  const char* content;
  // Expects one MARK_READ frame for the new message. It goes with an empty unread, because a
  // viewed channel is marked instead of counted.
  bool mark_read;
  std::optional<std::uint32_t> unread;  // the target's new count, when counted
  std::uint32_t total;                  // the server total after it
  std::optional<NotifiedAs> notified;
};

void as_is(ServerSession&) {}

void view(ServerSession& s, const char* channel) {
  s.active_channel_id = channel;
}

// Gives the own member (u-me, first in the list) another username.
std::function<void(ServerSession&)> own_username(std::string username) {
  return [username = std::move(username)](ServerSession& s) {
    // Folding Greek needs whole-word rules: a capital sigma at the end of a word lowers to ς and
    // elsewhere to σ. ΣΊΣΥΦΟΣ must become σίσυφος for the two to match; mapping letter by letter
    // would end in σ and miss the mention.
    s.snapshot->members.at(0).username = username;
  };
}

// The total leaves out muted targets: quiet holds 2, yet the total is 1, from random. A message in
// general makes it 0 + 1 + 1 = 2, while one in quiet raises its own count to 3 and the total stays
// 1. Counting stops at the maximum: with general at kMax, another message leaves it there, and
// adding random's 1 to the total does not wrap either.
const std::vector<MessageCase>& message_cases() {
  // Before each case: general 0 "all", random 1 "mentions", quiet 2 "muted", dm-bob 0
  // "all", dm-dave 0 "mentions"; the total is 1.
  static const std::vector<MessageCase> cases = {
      {"another user in a channel at all", as_is, "general", "u-bob", "hi", false, 1, 2,
       NotifiedAs{"general", false, false}},
      {"own message", as_is, "random", "u-me", "@everyone", false, std::nullopt, 1, std::nullopt},
      {"blocked user", as_is, "general", "u-carol", "@alice", false, std::nullopt, 1, std::nullopt},
      {"viewed channel is marked read", [](ServerSession& s) { view(s, "general"); }, "general",
       "u-bob", "@alice", true, std::nullopt, 1, std::nullopt},
      {"viewed DM is marked read", [](ServerSession& s) { view(s, "dm-bob"); }, "dm-bob", "u-bob",
       "hi", true, std::nullopt, 1, std::nullopt},
      {"own message in the viewed channel", [](ServerSession& s) { view(s, "general"); }, "general",
       "u-me", "hi", false, std::nullopt, 1, std::nullopt},
      {"viewing another channel counts", [](ServerSession& s) { view(s, "random"); }, "general",
       "u-bob", "hi", false, 1, 2, NotifiedAs{"general", false, false}},
      {"unknown channel", as_is, "elsewhere", "u-bob", "@alice", false, std::nullopt, 1,
       std::nullopt},
      {"count saturates", [](ServerSession& s) { s.snapshot->channels[0].unread_count = kMax; },
       "general", "u-bob", "hi", false, kMax, kMax, NotifiedAs{"general", false, false}},
      {"muted channel counts, never notifies", as_is, "quiet", "u-bob", "@alice @everyone", false,
       3, 1, std::nullopt},
      {"mentions level without a mention", as_is, "random", "u-bob", "hello bob", false, 2, 2,
       std::nullopt},
      {"mentions level, own name", as_is, "random", "u-bob", "hey @alice", false, 2, 2,
       NotifiedAs{"random", false, true}},
      {"mentions level, own name in another case", as_is, "random", "u-bob", "hey @ALICE!", false,
       2, 2, NotifiedAs{"random", false, true}},
      {"mentions level, everyone", as_is, "random", "u-bob", "@everyone look", false, 2, 2,
       NotifiedAs{"random", false, true}},
      {"mentions level, here", as_is, "random", "u-bob", "@here", false, 2, 2,
       NotifiedAs{"random", false, true}},
      {"mentions level, someone else", as_is, "random", "u-bob", "@dave", false, 2, 2,
       std::nullopt},
      {"mentions level, own name in code", as_is, "random", "u-bob", "see `@alice`", false, 2, 2,
       std::nullopt},
      // Names fold by full Unicode lower-casing, as the desktop's highlight folds them.
      {"mentions level, non-ASCII own name in lower case", own_username("Ärger"), "random", "u-bob",
       "so viel @ärger", false, 2, 2, NotifiedAs{"random", false, true}},
      {"mentions level, Greek own name in lower case", own_username("ΣΊΣΥΦΟΣ"), "random", "u-bob",
       "@σίσυφος?", false, 2, 2, NotifiedAs{"random", false, true}},
      {"mentions level, Greek own name in capitals", own_username("σίσυφος"), "random", "u-bob",
       "ΑΝΤΙΟ @ΣΊΣΥΦΟΣ", false, 2, 2, NotifiedAs{"random", false, true}},
      {"mentions level, a letter without its diaeresis is another name", own_username("Ärger"),
       "random", "u-bob", "@arger", false, 2, 2, std::nullopt},
      {"mentions level, no own member",
       [](ServerSession& s) { s.snapshot->members.erase(s.snapshot->members.begin()); }, "random",
       "u-bob", "@alice", false, 2, 2, std::nullopt},
      {"any other level behaves as mentions",
       [](ServerSession& s) { s.snapshot->channels[0].notification_level = "custom"; }, "general",
       "u-bob", "hi", false, 1, 2, std::nullopt},
      {"all level notifies with the mention flag", as_is, "general", "u-dave", "@Alice", false, 1,
       2, NotifiedAs{"general", false, true}},
      {"DM at all, titled by the other participant", as_is, "dm-bob", "u-bob", "hi", false, 1, 2,
       NotifiedAs{"Bob", true, false}},
      {"DM at mentions is always notified", as_is, "dm-dave", "u-dave", "hi", false, 1, 2,
       NotifiedAs{"Dave", true, false}},
      {"DM without another participant is titled by the author",
       [](ServerSession& s) { s.snapshot->dms[0].participants.pop_back(); }, "dm-bob", "u-bob",
       "hi", false, 1, 2, NotifiedAs{"Name of u-bob", true, false}},
      {"muted DM counts, never notifies",
       [](ServerSession& s) { s.snapshot->dms[0].notification_level = "muted"; }, "dm-bob", "u-bob",
       "@alice", false, 1, 1, std::nullopt},
  };
  return cases;
}

class MessageCreate : public Dispatcher, public ::testing::WithParamInterface<std::size_t> {};

// The message is cached and MessageCreated reported in every row, including the blocked author and
// the unknown channel. The rows differ in what follows: counting, marking as read and notifying.
TEST_P(MessageCreate, CachesCountsMarksAndNotifiesAsTheChannelCallsFor) {
  const MessageCase& c = message_cases().at(GetParam());
  SCOPED_TRACE(c.name);
  receive_state();
  change_session(c.prepare);
  // Taken after prepare, so the case's own setup is part of the expectation.
  const auto before = snapshot();
  const std::string d = message_json("m-new", c.channel, c.author, c.content);
  const Message message = message_of(d);

  session.deliver(envelope("MESSAGE_CREATE", d));

  EXPECT_EQ(cached("m-new"), message);
  ServerSnapshot expected = *before;
  for (auto& channel : expected.channels) {
    // The last message id moves whether or not the message counts, so own and blocked messages
    // advance it too. DMs are not touched here, and for the unknown channel no entry matches.
    if (channel.id == c.channel) channel.last_message_id = "m-new";
  }
  std::vector<EngineEvent> want = {{ev::MessageCreated{server_id, message}}};
  if (c.unread) {
    for (auto& channel : expected.channels) {
      if (channel.id == c.channel) channel.unread_count = *c.unread;
    }
    for (auto& dm : expected.dms) {
      if (dm.channel_id == c.channel) dm.unread_count = *c.unread;
    }
    // The order is fixed: MessageCreated, then UnreadChanged, then Notification, since the lists
    // are compared in sequence.
    want.push_back({ev::UnreadChanged{server_id, c.channel, *c.unread, c.total}});
  }
  if (c.notified) {
    want.push_back({ev::Notification{server_id, c.channel, c.notified->title, message,
                                     c.notified->is_dm, c.notified->mentioned}});
  }
  EXPECT_EQ(events(), want);
  EXPECT_EQ(snapshot(), expected);
  // Saved only when counted; the stored copy then holds the new last message id as well.
  EXPECT_EQ(stored(), as_stored(c.unread ? expected : snapshot_of()));
  std::vector<std::string> frames;
  if (c.mark_read) {
    frames.push_back(std::string(R"({"op":"MARK_READ","d":{"channelId":")") + c.channel +
                     R"(","messageId":"m-new"}})");
  }
  EXPECT_EQ(drain_frames(), frames);
}

INSTANTIATE_TEST_SUITE_P(Table, MessageCreate,
                         ::testing::Range<std::size_t>(0, message_cases().size()));

TEST_F(Dispatcher, AMessageBeforeAnyServerStateIsCachedAndReportedOnly) {
  // The channel counts as viewed, yet no MARK_READ goes out, and neither a count nor a
  // notification follows: those need a snapshot.
  change_session([](ServerSession& s) { s.active_channel_id = "general"; });
  const std::string d = message_json("m-1", "general", "u-bob", "@alice");
  session.deliver(envelope("MESSAGE_CREATE", d));
  EXPECT_EQ(events(), (std::vector<EngineEvent>{{ev::MessageCreated{server_id, message_of(d)}}}));
  EXPECT_EQ(cached("m-1"), message_of(d));
  EXPECT_TRUE(drain_sent().empty());
  EXPECT_EQ(stored(), std::nullopt);
}

// --- typing --------------------------------------------------------------------------------

TEST_F(Dispatcher, TypingStartAddsOrRenewsTheUsersEntryAndDropsExpiredOnes) {
  receive_state();
  // Taking the time before and after the delivery brackets the clock reading inside it, so the
  // 8000 ms lifetime can be checked without a fixed clock.
  const std::int64_t t0 = now_unix_ms();
  session.deliver(envelope("TYPING_START", R"({"channelId": "general", "userId": "u-bob"})"));
  const std::int64_t t1 = now_unix_ms();
  auto got = events();
  ASSERT_EQ(kinds(got), (std::vector<std::size_t>{kind::kTypingChanged}));
  const auto* first = event_as<ev::TypingChanged>(got[0]);
  EXPECT_EQ(first->channel_id, "general");
  ASSERT_EQ(first->typing.size(), 1u);
  EXPECT_EQ(first->typing[0].user_id, "u-bob");
  EXPECT_EQ(first->typing[0].display_name, "Bob");
  EXPECT_GE(first->typing[0].expires_at_ms, t0 + 8000);
  EXPECT_LE(first->typing[0].expires_at_ms, t1 + 8000);

  // An expired entry goes, a live one stays, the user's own entry is renewed at the end;
  // a user who is no member is shown by id.
  const std::int64_t far = now_unix_ms() + 60000;
  // Makes the list dave (expired), bob, eve. The next start by bob drops dave and moves bob to the
  // end, giving eve, bob; the start by u-zed then gives eve, bob, u-zed.
  change_session([&](ServerSession& s) {
    auto& list = s.typing["general"];
    list.insert(list.begin(), TypingEntry{"u-dave", "Dave", 1});
    list.push_back(TypingEntry{"u-eve", "Eve", far});
  });
  clear_events();
  session.deliver(envelope("TYPING_START", R"({"channelId": "general", "userId": "u-bob"})"));
  session.deliver(envelope("TYPING_START", R"({"channelId": "general", "userId": "u-zed"})"));
  got = events();
  ASSERT_EQ(kinds(got), (std::vector<std::size_t>{kind::kTypingChanged, kind::kTypingChanged}));
  const auto& list = event_as<ev::TypingChanged>(got[1])->typing;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (TypingEntry{"u-eve", "Eve", far}));
  EXPECT_EQ(list[1].user_id, "u-bob");
  // The renewal ran after t1 was read, so the new expiry cannot lie before t1 + 8000.
  EXPECT_GE(list[1].expires_at_ms, t1 + 8000);
  EXPECT_EQ(list[2].user_id, "u-zed");
  EXPECT_EQ(list[2].display_name, "u-zed");
  change_session([&](ServerSession& s) { EXPECT_EQ(s.typing["general"], list); });
  EXPECT_TRUE(drain_sent().empty());
  EXPECT_EQ(stored(), as_stored(snapshot_of()));  // typing is never saved
}

TEST_F(Dispatcher, TypingStartOfTheOwnUserOrWithoutUserIdIsIgnored) {
  const auto typing = [&] {
    std::unordered_map<std::string, std::vector<TypingEntry>> copy;
    change_session([&](ServerSession& s) { copy = s.typing; });
    return copy;
  };
  // Without a snapshot nobody is known to be the own user.
  session.deliver(envelope("TYPING_START", R"({"channelId": "general", "userId": ""})"));
  session.deliver(envelope("TYPING_START", R"({"channelId": "general"})"));
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(typing().empty());
  // The own id comes with the server state, so at this point even u-me is treated as another user.
  // With no member list to look in, the id also serves as the display name.
  session.deliver(envelope("TYPING_START", R"({"channelId": "general", "userId": "u-me"})"));
  ASSERT_EQ(kinds(events()), (std::vector<std::size_t>{kind::kTypingChanged}));
  EXPECT_EQ(typing().at("general").at(0).display_name, "u-me");

  // The state empties the typing lists, which removes the entry made above; the final check would
  // otherwise find it.
  receive_state();
  session.deliver(envelope("TYPING_START", R"({"channelId": "random", "userId": "u-me"})"));
  session.deliver(envelope("TYPING_START", R"({"channelId": "random", "userId": ""})"));
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(typing().empty());
}

TEST_F(Dispatcher, TypingStopReportsTheListOfAChannelThatHasOne) {
  receive_state();
  // The channel has no typing list yet, so a stop has nothing to report.
  session.deliver(envelope("TYPING_STOP", R"({"channelId": "general", "userId": "u-bob"})"));
  EXPECT_TRUE(events().empty());

  const std::int64_t far = now_unix_ms() + 60000;
  change_session([&](ServerSession& s) {
    // The first stop removes bob and, in passing, the expired dave, which leaves eve. The second
    // finds no bob but still reports, because the channel has a list; hence three equal events.
    s.typing["general"] = {{"u-bob", "Bob", far}, {"u-dave", "Dave", 1}, {"u-eve", "Eve", far}};
  });
  session.deliver(envelope("TYPING_STOP", R"({"channelId": "general", "userId": "u-bob"})"));
  session.deliver(envelope("TYPING_STOP", R"({"channelId": "general", "userId": "u-bob"})"));
  // The own user's stop is applied too: these tests do not apply to stopping.
  session.deliver(envelope("TYPING_STOP", R"({"channelId": "general", "userId": "u-me"})"));
  const std::vector<TypingEntry> left = {{"u-eve", "Eve", far}};
  EXPECT_EQ(events(), (std::vector<EngineEvent>{{ev::TypingChanged{server_id, "general", left}},
                                                {ev::TypingChanged{server_id, "general", left}},
                                                {ev::TypingChanged{server_id, "general", left}}}));
}

TEST_F(Dispatcher, AMessageOfATypingAuthorEndsTheirTypingFirst) {
  receive_state();
  const std::int64_t far = now_unix_ms() + 60000;
  change_session([&](ServerSession& s) {
    // eve types in both channels, so the test can tell that bob's message ends only his own
    // typing, and only in the channel he wrote to.
    s.typing["general"] = {{"u-bob", "Bob", far}, {"u-eve", "Eve", far}};
    s.typing["random"] = {{"u-eve", "Eve", far}};
  });
  const std::string d = message_json("m-1", "general", "u-bob", "done");
  session.deliver(envelope("MESSAGE_CREATE", d));
  // The typing change comes before the message, so a listener never sees the message while its
  // author is still shown as typing.
  EXPECT_EQ(kinds(events()), (std::vector<std::size_t>{kind::kTypingChanged, kind::kMessageCreated,
                                                       kind::kUnreadChanged, kind::kNotification}));
  EXPECT_EQ(events()[0],
            (EngineEvent{ev::TypingChanged{server_id, "general", {{"u-eve", "Eve", far}}}}));

  // An author who was not typing there changes no list and reports none.
  clear_events();
  session.deliver(envelope("MESSAGE_CREATE", message_json("m-2", "random", "u-bob", "hi")));
  // No TypingChanged, although random has a list with eve in it. There is no notification either,
  // as random is at the mentions level and the text mentions nobody.
  EXPECT_EQ(kinds(events()),
            (std::vector<std::size_t>{kind::kMessageCreated, kind::kUnreadChanged}));
}

// --- message ops on the cache -----------------------------------------------------------

struct CacheCase {
  const char* name;
  bool cached_before;  // m-1 of general, pinned, with one reaction, is in the cache
  const char* op;
  std::string d;
  // The expectations are functions because the server id exists only once the fixture is running.
  std::function<std::vector<EngineEvent>(const std::string& server, const Message& m1)> events;
  std::function<std::optional<Message>(const Message& m1)> cached_after;
};

Message pinned_m1() {
  Message m = message_of(message_json("m-1", "general", "u-bob", "original"));
  m.pinned = true;
  // A reaction with a single user, so that removing that user brings the count to zero.
  m.reactions.push_back({"👍", 1, {"u-dave"}});
  return m;
}

const std::vector<CacheCase>& cache_cases() {
  // An update or pin carries a whole message, which replaces the cached copy, old reactions
  // included, or is stored if there was none. An unpin or reaction carries little more than ids,
  // so without a cached message there is nothing to change or report. A delete is reported either
  // way, but its channel is known only from the cached copy, which has to be looked up before it
  // is removed.
  static const std::vector<CacheCase> cases = {
      {"update replaces the cached copy", true, "MESSAGE_UPDATE",
       message_json("m-1", "general", "u-bob", "edited"),
       [](const std::string& s, const Message&) {
         return std::vector<EngineEvent>{{ev::MessageUpdated{
             s, message_of(message_json("m-1", "general", "u-bob", "edited"))}}};
       },
       [](const Message&) {
         return std::optional(message_of(message_json("m-1", "general", "u-bob", "edited")));
       }},
      {"update of an uncached message caches it", false, "MESSAGE_PIN",
       message_json("m-1", "general", "u-bob", "edited"),
       [](const std::string& s, const Message&) {
         return std::vector<EngineEvent>{{ev::MessageUpdated{
             s, message_of(message_json("m-1", "general", "u-bob", "edited"))}}};
       },
       [](const Message&) {
         return std::optional(message_of(message_json("m-1", "general", "u-bob", "edited")));
       }},
      {"unpin reports the cached message", true, "MESSAGE_UNPIN", R"({"messageId": "m-1"})",
       [](const std::string& s, const Message& m1) {
         Message unpinned = m1;
         unpinned.pinned = false;
         return std::vector<EngineEvent>{{ev::MessageUpdated{s, unpinned}}};
       },
       [](const Message& m1) {
         Message unpinned = m1;
         unpinned.pinned = false;
         return std::optional(unpinned);
       }},
      {"unpin of an uncached message reports nothing", false, "MESSAGE_UNPIN",
       R"({"messageId": "m-1"})",
       [](const std::string&, const Message&) { return std::vector<EngineEvent>{}; },
       [](const Message&) { return std::optional<Message>(); }},
      {"reaction added to the cached message", true, "MESSAGE_REACTION_UPDATE",
       R"({"messageId": "m-1", "channelId": "general", "userId": "u-bob", "emoji": "🎉",
           "added": true})",
       [](const std::string& s, const Message& m1) {
         Message reacted = m1;
         reacted.reactions.push_back({"🎉", 1, {"u-bob"}});
         return std::vector<EngineEvent>{{ev::MessageUpdated{s, reacted}}};
       },
       [](const Message& m1) {
         Message reacted = m1;
         reacted.reactions.push_back({"🎉", 1, {"u-bob"}});
         return std::optional(reacted);
       }},
      {"reaction removed from the cached message", true, "MESSAGE_REACTION_UPDATE",
       R"({"messageId": "m-1", "channelId": "general", "userId": "u-dave", "emoji": "👍",
           "added": false})",
       [](const std::string& s, const Message& m1) {
         Message reacted = m1;
         // The last user is gone, so the whole reaction entry disappears and no zero count stays
         // behind.
         reacted.reactions.clear();
         return std::vector<EngineEvent>{{ev::MessageUpdated{s, reacted}}};
       },
       [](const Message& m1) {
         Message reacted = m1;
         reacted.reactions.clear();
         return std::optional(reacted);
       }},
      {"reaction on an uncached message reports nothing", false, "MESSAGE_REACTION_UPDATE",
       R"({"messageId": "m-1", "channelId": "general", "userId": "u-bob", "emoji": "🎉",
           "added": true})",
       [](const std::string&, const Message&) { return std::vector<EngineEvent>{}; },
       [](const Message&) { return std::optional<Message>(); }},
      {"delete reports the cached channel", true, "MESSAGE_DELETE", R"({"messageId": "m-1"})",
       [](const std::string& s, const Message&) {
         return std::vector<EngineEvent>{{ev::MessageDeleted{s, "m-1", "general"}}};
       },
       [](const Message&) { return std::optional<Message>(); }},
      {"delete of an uncached message has no channel", false, "MESSAGE_DELETE",
       R"({"messageId": "m-1"})",
       [](const std::string& s, const Message&) {
         return std::vector<EngineEvent>{{ev::MessageDeleted{s, "m-1", std::nullopt}}};
       },
       [](const Message&) { return std::optional<Message>(); }},
  };
  return cases;
}

class CacheOps : public Dispatcher, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CacheOps, ChangeTheCacheAndReportWhatItHolds) {
  const CacheCase& c = cache_cases().at(GetParam());
  SCOPED_TRACE(c.name);
  receive_state();
  const Message m1 = pinned_m1();
  if (c.cached_before) {
    ASSERT_TRUE(engine->storage.upsert_cached_message(server_id, m1));
  }

  session.deliver(envelope(c.op, c.d));

  EXPECT_EQ(events(), c.events(server_id, m1));
  // Checks the cache itself as well as the event, since an event built from a changed copy would
  // say nothing about what was written.
  EXPECT_EQ(cached("m-1"), c.cached_after(m1));
  // None of these ops touches the session state or the stored snapshot.
  EXPECT_EQ(snapshot(), snapshot_of());
  EXPECT_EQ(stored(), as_stored(snapshot_of()));
  EXPECT_TRUE(drain_sent().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, CacheOps, ::testing::Range<std::size_t>(0, cache_cases().size()));

TEST_F(Dispatcher, APageIsStoredBeforeItsRequestReceivesIt) {
  receive_state();
  for (const char* op : {"MESSAGES", "PINNED_MESSAGES"}) {
    SCOPED_TRACE(op);
    const std::string nonce = std::string("n-") + op;
    // The waiter is registered before the delivery; the reply is matched to it by nonce.
    auto reply = wait_for(nonce);
    const std::string channel = std::string("ch-") + op;
    std::optional<std::size_t> rows_when_answered;
    // The rows are counted in the receiving thread the moment the reply arrives. Counting after
    // deliver returned would pass even if the page were stored after the reply had been handed
    // over.
    std::thread waiter([&] {
      auto got = reply.blocking_receive(std::chrono::steady_clock::now() + 10s);
      ASSERT_TRUE(got && *got);
      EXPECT_EQ((*got)->op, op);
      // Stays empty if the assertions above fail, because those leave only the lambda; the
      // comparison with 2 then fails as well.
      rows_when_answered =
          engine->storage.query_cached_messages(server_id, channel, 500).value().size();
    });
    const std::string d =
        R"({"channelId": ")" + channel + R"(", "messages": [)" +
        message_json("p-1-" + channel, channel, "u-bob", "one", "2025-01-01T10:00:00Z") + "," +
        message_json("p-2-" + channel, channel, "u-dave", "two", "2025-01-01T10:01:00Z") + "]}";
    session.deliver(envelope(op, d, nonce));
    // Joining first makes it safe to read the count written by the other thread.
    waiter.join();
    EXPECT_EQ(rows_when_answered, 2u);
  }
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(drain_sent().empty());
}

// --- what is not applied ----------------------------------------------------------------

TEST_F(Dispatcher, AnUnreadablePayloadChangesNothingButStillAnswersItsRequest) {
  receive_state();
  // SERVER_STATE is left out because, unlike these, it reports an error for an unreadable payload.
  // The lower-case name shows that ops are matched with regard to case.
  const std::vector<const char*> ops = {
      "SERVER_UPDATE", "BLOCKED_USERS", "CHANNEL_CREATE", "CHANNEL_UPDATE", "CHANNEL_DELETE",
      "CATEGORY_CREATE", "CATEGORY_UPDATE", "CATEGORY_DELETE", "DM_CREATED", "MEMBER_JOIN",
      "MEMBER_UPDATE", "MEMBER_LEAVE", "USER_BANNED", "USER_KICKED", "MEMBER_ROLE_UPDATE",
      "ROLE_CREATE", "ROLE_UPDATE", "ROLE_DELETE", "PRESENCE_UPDATE", "CALL_STATE", "TYPING_START",
      "TYPING_STOP", "MESSAGE_CREATE", "MESSAGE_UPDATE", "MESSAGE_PIN", "MESSAGE_UNPIN",
      "MESSAGE_REACTION_UPDATE", "MESSAGE_DELETE", "MESSAGES", "PINNED_MESSAGES",
      // not server events at all
      "RESUMED", "message_create", "SEND_MESSAGE"};
  change_session([](ServerSession& s) {
    // One entry that could be lost by mistake; it expires far enough ahead not to be dropped for
    // its age.
    s.typing["general"] = {{"u-bob", "Bob", now_unix_ms() + 60000}};
  });
  for (const char* op : ops) {
    // All three are valid JSON but not objects, so the failure comes from reading the payload's
    // fields and not from parsing the envelope.
    for (const char* d : {"42", R"("text")", "true"}) {
      SCOPED_TRACE(std::string(op) + " " + d);
      auto reply = wait_for("n-bad");
      const proto::Envelope sent = envelope(op, std::string(d), "n-bad");
      session.deliver(sent);
      // Does not wait: the reply has to be there by the time deliver returns, and it is the
      // received envelope unaltered, even for an op that is not a server event.
      auto got = reply.try_receive();
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, sent);
    }
    // Without d as well.
    session.deliver(envelope(op));
  }
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(drain_sent().empty());
  EXPECT_EQ(snapshot(), snapshot_of());
  EXPECT_EQ(stored(), as_stored(snapshot_of()));
  change_session([](ServerSession& s) { EXPECT_EQ(s.typing.size(), 1u); });
}

}  // namespace
}  // namespace korvel::core
