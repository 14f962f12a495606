/*
 * Checks the functions that edit the snapshot held in a session record. `every_mutator` runs them
 * against the shared guard, under which an edit needs a record with a snapshot and the right
 * generation. `change_cases` then describes single edits as a prepared state, a call and the
 * expected state, and a parameterized test compares whole snapshots, so a stray side effect fails
 * as well. The last tests cover helpers that work on plain lists and snapshots without an engine.
 */
#include "core/engine/mutators.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "core/engine/tests/server_fixture.hpp"
#include "core/model/convert.hpp"

namespace korvel::core {
namespace {

using testing_support::EngineFixture;

// The value itself does not matter as long as `install` and the mutator call use the same one; the
// guard test installs 8 to get a mismatch.
constexpr std::uint64_t kGeneration = 7;
constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

// Decodes the shared server state JSON anew on each call, so callers can edit their copy freely.
// The cases below rely on its order: u-me and u-bob are the first two of four members, general and
// random the first two channels, dm-bob and dm-dave the DMs, and general has the only call.
ServerSnapshot base_snapshot() {
  auto payload = proto::decode_server_state_payload(
      testing_support::envelope("SERVER_STATE", testing_support::kServerStateJson));
  if (!payload) throw std::runtime_error(payload.error().display());
  return snapshot_from_server_state("s1", std::move(*payload), ConnectionState::Connected);
}

// The username is derived from the id, so two members made with one id differ only in display name
// and status. That lets a case tell duplicates apart.
Member member(std::string user_id, std::string display_name,
              UserStatus status = UserStatus::Online) {
  Member made;
  made.user_id = user_id;
  made.username = user_id + "-name";
  made.display_name = std::move(display_name);
  made.status = status;
  return made;
}

Channel channel(std::string id, std::string name) {
  Channel made;
  made.id = std::move(id);
  made.name = std::move(name);
  made.notification_level = "all";
  return made;
}

using Mutator = std::function<SnapshotCopy(Engine&, std::string_view, std::uint64_t)>;

// One call of every mutator.
const std::vector<Mutator>& every_mutator() {
  // Each entry must really alter the base snapshot, because the guard test also requires the
  // result to differ from it. A new mutator needs an entry here to be covered by the guard test.
  static const std::vector<Mutator> all = {
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_server_banner(e, s, g, "/b.png");
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_blocked_users(e, s, g, {"u-bob"});
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_member_upsert(e, s, g, member("u-eve", "Eve"));
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_member_removed(e, s, g, "u-bob");
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_member_offline(e, s, g, "u-bob");
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_presence(e, s, g, "u-bob", UserStatus::Idle, "away");
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_member_roles(e, s, g, "u-me", {"r-mod"});
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_role_upsert(e, s, g, Role{"r-new", "New", "#000000", 3, no_permissions()});
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_role_deleted(e, s, g, "r-mod");
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_channel_created(e, s, g, channel("new", "new"));
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_channel_updated(e, s, g, channel("general", "renamed"));
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_channel_deleted(e, s, g, "random");
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_category_upsert(e, s, g, Category{"cat-c", "C", -1});
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_category_deleted(e, s, g, "cat-b");
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        return apply_dm_created(e, s, g, DmChannel{"dm-new", {member("u-bob", "Bob")}, 0, "all"});
      },
      [](Engine& e, std::string_view s, std::uint64_t g) {
        // A call state without participants means the call has ended, so this removes the base
        // snapshot's call in general.
        return apply_call_state(e, s, g, CallState{"general", {}});
      },
  };
  return all;
}

class Mutators : public EngineFixture {
 protected:
  // Writes the record straight into the session map without binding a session, which lets a test
  // choose the snapshot and the generation freely. `operator[]` creates the record when it is not
  // there yet.
  void install(std::optional<ServerSnapshot> snapshot, std::uint64_t generation = kGeneration) {
    std::unique_lock lock(engine->sessions.lock);
    auto& record = engine->sessions.map["s1"];
    record.snapshot = std::move(snapshot);
    record.generation = generation;
  }
  // Returns a copy made under the shared lock, so it stays valid after the lock is gone. `at`
  // throws if `install` has not run.
  std::optional<ServerSnapshot> held() const {
    std::shared_lock lock(engine->sessions.lock);
    return engine->sessions.map.at("s1").snapshot;
  }
};

// Takes each mutator through four states: no record, a record without a snapshot, a record of
// another generation, and a match. Only the last may change something; the others give nullopt and
// leave the record as it was.
TEST_F(Mutators, OnlyTheSessionOfTheGivenGenerationWithASnapshotIsChanged) {
  for (std::size_t i = 0; i < every_mutator().size(); ++i) {
    SCOPED_TRACE(i);
    const auto& mutate = every_mutator()[i];
    engine->sessions.map.clear();
    EXPECT_EQ(mutate(*engine, "s1", kGeneration), std::nullopt);
    // A refused change must not create a record as a side effect, which a lookup with `operator[]`
    // would do.
    EXPECT_TRUE(engine->sessions.map.empty());

    install(std::nullopt);
    EXPECT_EQ(mutate(*engine, "s1", kGeneration), std::nullopt);
    EXPECT_EQ(held(), std::nullopt);

    // The record is at 8 while the call says 7, as when a replaced session still reports: its
    // change must not touch the newer session's snapshot.
    install(base_snapshot(), kGeneration + 1);
    EXPECT_EQ(mutate(*engine, "s1", kGeneration), std::nullopt);
    EXPECT_EQ(held(), base_snapshot());

    install(base_snapshot());
    const auto copy = mutate(*engine, "s1", kGeneration);
    ASSERT_TRUE(copy);
    // The returned copy must equal what the record now holds.
    EXPECT_EQ(copy, held());
    EXPECT_NE(copy, base_snapshot());
  }
}

// One row of the table. `change` runs against the engine while `expect` makes the same edit by
// hand on a copy of the prepared state, so the two must agree field by field.
struct ChangeCase {
  const char* name;
  std::function<void(ServerSnapshot&)> prepare;  // the state before the change
  Mutator change;
  std::function<void(ServerSnapshot&)> expect;  // the prepared state turned into the result
};

// As `prepare` it keeps the base snapshot; as `expect` it says that the call must leave the state
// alone.
void nothing(ServerSnapshot&) {}

const std::vector<ChangeCase>& change_cases() {
  static const std::vector<ChangeCase> cases = {
      {"banner set", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_server_banner(e, s, g, "/new.png");
       },
       [](ServerSnapshot& x) { x.banner_url = "/new.png"; }},
      {"banner cleared", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_server_banner(e, s, g, std::nullopt);
       },
       [](ServerSnapshot& x) { x.banner_url.reset(); }},
      {"blocked list replaced", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_blocked_users(e, s, g, {"u-bob", "u-dave"});
       },
       [](ServerSnapshot& x) {
         // The given list is the whole new list and is not merged with the one held before.
         x.blocked_user_ids = {"u-bob", "u-dave"};
       }},
      {"known member replaced in place and in every DM",
       [](ServerSnapshot& x) { x.dms[1].participants.push_back(x.members[1]); },
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_member_upsert(e, s, g, member("u-bob", "Robert", UserStatus::Idle));
       },
       [](ServerSnapshot& x) {
         // `prepare` added Bob to the second DM behind Dave, so he is at index 1 in both DMs. An
         // upsert that stopped at the first DM would miss the last line.
         x.members[1] = member("u-bob", "Robert", UserStatus::Idle);
         x.dms[0].participants[1] = member("u-bob", "Robert", UserStatus::Idle);
         x.dms[1].participants[1] = member("u-bob", "Robert", UserStatus::Idle);
       }},
      {"new member appended", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_member_upsert(e, s, g, member("u-eve", "Eve"));
       },
       [](ServerSnapshot& x) { x.members.push_back(member("u-eve", "Eve")); }},
      {"removal takes every member of the id, not DM participants or calls",
       [](ServerSnapshot& x) { x.members.push_back(member("u-bob", "Second Bob")); },
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_member_removed(e, s, g, "u-bob");
       },
       [](ServerSnapshot& x) {
         // The second Bob was appended behind four members and so is at index 4. He is erased
         // first, since erasing index 1 before him would move him to 3.
         x.members.erase(x.members.begin() + 4);
         x.members.erase(x.members.begin() + 1);
       }},
      {"removing a non-member changes nothing", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         // The call still returns a copy, as the test requires of each row. A nullopt stands for a
         // refused session, not for a change that had no effect.
         return apply_member_removed(e, s, g, "u-nobody");
       },
       nothing},
      {"offline marks only the first member of the id",
       [](ServerSnapshot& x) { x.members.push_back(member("u-bob", "Second Bob")); },
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_member_offline(e, s, g, "u-bob");
       },
       [](ServerSnapshot& x) { x.members[1].status = UserStatus::Offline; }},
      {"presence changes the first member only, not DM participants",
       [](ServerSnapshot& x) {
         x.members.push_back(member("u-bob", "Second Bob"));
         x.members[1].status_text = "old";
       },
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_presence(e, s, g, "u-bob", UserStatus::DoNotDisturb, "busy");
       },
       [](ServerSnapshot& x) {
         // Bob's entry in the first DM keeps its old status, unlike after a member upsert, which
         // rewrites DM participants too.
         x.members[1].status = UserStatus::DoNotDisturb;
         x.members[1].status_text = "busy";
       }},
      {"presence without text clears it",
       [](ServerSnapshot& x) { x.members[1].status_text = "old"; },
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_presence(e, s, g, "u-bob", UserStatus::Idle, std::nullopt);
       },
       [](ServerSnapshot& x) {
         // A missing text is itself the new value, so "old" must not survive.
         x.members[1].status = UserStatus::Idle;
         x.members[1].status_text.reset();
       }},
      {"presence of a non-member changes nothing", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_presence(e, s, g, "u-nobody", UserStatus::Idle, "x");
       },
       nothing},
      {"roles of another user leave your roles and permissions alone", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_member_roles(e, s, g, "u-bob", {"r-mod"});
       },
       [](ServerSnapshot& x) { x.members[1].role_ids = {"r-mod"}; }},
      {"own roles change permissions even when the own user is no member",
       [](ServerSnapshot& x) { x.members.erase(x.members.begin()); },
       [](Engine& e, std::string_view s, std::uint64_t g) {
         // `prepare` removed u-me from the members, so the own user has to be recognised by the id
         // in the snapshot and not through the member list.
         return apply_member_roles(e, s, g, "u-me", {"r-member", "r-mod"});
       },
       [](ServerSnapshot& x) {
         x.your_roles = {"r-member", "r-mod"};
         // The flags below are what r-mod adds to those u-me already had through r-member. Flags
         // that are not named must keep their value.
         x.effective_permissions.manage_messages = true;
         x.effective_permissions.kick_members = true;
         x.effective_permissions.attach_files = true;  // r-mod's defaults
         x.effective_permissions.add_reactions = true;
         x.effective_permissions.create_invites = true;
       }},
      {"a held role's update recomputes permissions", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         RolePermissions admin = no_permissions();
         admin.administrator = true;
         // The position is 0 as in the base snapshot, which is why the expected state does not set
         // it.
         return apply_role_upsert(e, s, g, Role{"r-member", "Everyone", "#123456", 0, admin});
       },
       [](ServerSnapshot& x) {
         x.roles[0].name = "Everyone";
         x.roles[0].color = "#123456";
         x.roles[0].permissions = no_permissions();
         x.roles[0].permissions.administrator = true;
         // r-member is the only role u-me holds, so the result is exactly that role's permissions:
         // administrator alone, without the other flags being switched on.
         x.effective_permissions = x.roles[0].permissions;
       }},
      {"a new role is appended", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_role_upsert(e, s, g, Role{"r-new", "New", "#000000", 5, no_permissions()});
       },
       [](ServerSnapshot& x) {
         // u-me does not hold the new role, so `effective_permissions` stay as they are.
         x.roles.push_back(Role{"r-new", "New", "#000000", 5, no_permissions()});
       }},
      {"deleting a held role removes it everywhere and lowers permissions", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_role_deleted(e, s, g, "r-member");
       },
       [](ServerSnapshot& x) {
         x.roles.erase(x.roles.begin());
         // r-member was the only own role, so the own list ends up empty and no permission is
         // left. The id must also go from each member's `role_ids`.
         x.your_roles.clear();
         x.members[0].role_ids.clear();
         x.members[1].role_ids = {"r-mod"};
         x.effective_permissions = no_permissions();
       }},
      {"created channel replaces the known one whole", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         Channel given = channel("random", "random-2");
         given.unread_count = 9;
         given.notification_level = "all";
         return apply_channel_created(e, s, g, given);
       },
       [](ServerSnapshot& x) {
         // Nothing of the old channel survives: the unread count becomes the given 9, and fields
         // that `given` left unset fall back to their defaults.
         x.channels[1] = channel("random", "random-2");
         x.channels[1].unread_count = 9;
       }},
      {"updated channel keeps its unread count and level",
       [](ServerSnapshot& x) {
         x.channels[1].unread_count = 5;
         x.channels[1].notification_level = "muted";
       },
       [](Engine& e, std::string_view s, std::uint64_t g) {
         Channel given = channel("random", "renamed");
         given.topic = "New topic";
         given.category_id = "cat-b";
         given.is_private = true;
         given.last_message_id = "m-9";
         // The 0 and "all" given here must be ignored; the held 5 and "muted" win because an
         // update to a known channel does not touch the reader's own state.
         given.unread_count = 0;
         given.notification_level = "all";
         return apply_channel_updated(e, s, g, given);
       },
       [](ServerSnapshot& x) {
         x.channels[1].name = "renamed";
         x.channels[1].topic = "New topic";
         x.channels[1].category_id = "cat-b";
         x.channels[1].is_private = true;
         x.channels[1].last_message_id = "m-9";
       }},
      {"updated unknown channel is appended as it came", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         Channel given = channel("later", "later");
         given.unread_count = 4;
         given.notification_level = "mentions";
         return apply_channel_updated(e, s, g, given);
       },
       [](ServerSnapshot& x) {
         // There is no held count or level to keep for an unknown channel, so the given 4 and
         // "mentions" are taken over.
         x.channels.push_back(channel("later", "later"));
         x.channels.back().unread_count = 4;
         x.channels.back().notification_level = "mentions";
       }},
      {"deleted channel takes its call with it", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_channel_deleted(e, s, g, "general");
       },
       [](ServerSnapshot& x) {
         x.channels.erase(x.channels.begin());
         // The call in general is the only one in the base snapshot, so clearing the list equals
         // removing that channel's call.
         x.calls.clear();
       }},
      {"category upsert sorts by position, stable",
       [](ServerSnapshot& x) {
         x.categories = {Category{"a", "A", 2}, Category{"b", "B", 1}, Category{"c", "C", 1}};
       },
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_category_upsert(e, s, g, Category{"d", "D", 1});
       },
       [](ServerSnapshot& x) {
         // The new d goes behind the held entries and the list is then sorted by position. With a
         // at 2 and b, c and d at 1, the equal ones keep their order, which gives b, c, d, a.
         x.categories = {Category{"b", "B", 1}, Category{"c", "C", 1}, Category{"d", "D", 1},
                         Category{"a", "A", 2}};
       }},
      {"category update in place, then sorted", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_category_upsert(e, s, g, Category{"cat-a", "Moved", 5});
       },
       [](ServerSnapshot& x) {
         // cat-a keeps its id but moves from the front to position 5, so cat-b at position 1 now
         // comes first.
         x.categories = {Category{"cat-b", "Other", 1}, Category{"cat-a", "Moved", 5}};
       }},
      {"deleted category leaves its channels without one", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_category_deleted(e, s, g, "cat-a");
       },
       [](ServerSnapshot& x) {
         x.categories.erase(x.categories.begin());
         // Both channels were in cat-a. They stay in the list and only lose their category.
         x.channels[0].category_id.reset();
         x.channels[1].category_id.reset();
       }},
      {"known DM takes the participants and keeps count and level",
       [](ServerSnapshot& x) {
         x.dms[0].unread_count = 3;
         x.dms[0].notification_level = "muted";
       },
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_dm_created(e, s, g,
                                 DmChannel{"dm-bob", {member("u-bob", "Bob 2")}, 0, "all"});
       },
       [](ServerSnapshot& x) { x.dms[0].participants = {member("u-bob", "Bob 2")}; }},
      {"new DM appended", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_dm_created(e, s, g, DmChannel{"dm-new", {member("u-eve", "Eve")}, 0, "all"});
       },
       [](ServerSnapshot& x) {
         x.dms.push_back(DmChannel{"dm-new", {member("u-eve", "Eve")}, 0, "all"});
       }},
      {"ended call of a channel without one changes nothing", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         // No participants means an ended call, and random has none to end. The call in general
         // must stay, and a copy is still returned.
         return apply_call_state(e, s, g, CallState{"random", {}});
       },
       nothing},
      {"ended call removes every call of the channel",
       [](ServerSnapshot& x) {
         // Adds a second call for general, so that removing only the first match would leave one
         // behind.
         x.calls.push_back(CallState{"general", {{"u-dave", "Dave"}}});
       },
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_call_state(e, s, g, CallState{"general", {}});
       },
       [](ServerSnapshot& x) { x.calls.clear(); }},
      {"call replaced in place", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_call_state(e, s, g, CallState{"general", {{"u-dave", "Dave"}}});
       },
       [](ServerSnapshot& x) {
         // The old participants are replaced, not joined by the new one, and the list keeps its
         // single call for general.
         x.calls[0].participants = {{"u-dave", "Dave"}};
       }},
      {"new call appended", nothing,
       [](Engine& e, std::string_view s, std::uint64_t g) {
         return apply_call_state(e, s, g, CallState{"random", {{"u-me", "Alice"}}});
       },
       [](ServerSnapshot& x) {
         x.calls.push_back(CallState{"random", {{"u-me", "Alice"}}});
       }},
  };
  return cases;
}

class MutatorChanges : public Mutators, public ::testing::WithParamInterface<std::size_t> {};

// Copies the prepared state before applying `expect`, so `before` goes into the engine without the
// change. Both the returned copy and the held snapshot must match, since either could be wrong
// alone.
TEST_P(MutatorChanges, MakeExactlyTheirChange) {
  const ChangeCase& c = change_cases().at(GetParam());
  SCOPED_TRACE(c.name);
  ServerSnapshot before = base_snapshot();
  c.prepare(before);
  ServerSnapshot expected = before;
  c.expect(expected);

  install(before);
  const auto copy = c.change(*engine, "s1", kGeneration);
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, expected);
  EXPECT_EQ(held(), expected);
}

// The parameter is an index into the table, so a new row is picked up without a change here. The
// table is a function-local static and is therefore ready whenever its size is asked for.
INSTANTIATE_TEST_SUITE_P(Table, MutatorChanges,
                         ::testing::Range<std::size_t>(0, change_cases().size()));

// The third field is the expiry time. 999, 1000 and 1001 lie around the boundary that the cases
// test, and 5000 is far beyond it.
std::vector<TypingEntry> typing_list() {
  return {{"u-a", "A", 999}, {"u-b", "B", 1000}, {"u-c", "C", 1001}, {"u-d", "D", 5000}};
}

// An entry goes when its expiry is at or before `now`, or when it belongs to the given user. At
// 1000 the entries with 999 and 1000 go and 1001 stays; naming u-d removes that entry too,
// although it would last until 5000.
TEST(TypingLists, ExpiryIsInclusiveAndTheUsersEntryGoes) {
  struct Case {
    std::int64_t now;
    std::string user;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {1000, "", {"u-c", "u-d"}},
      {1000, "u-d", {"u-c"}},
      {0, "u-b", {"u-a", "u-c", "u-d"}},
      {5000, "u-nobody", {}},
  };
  for (const auto& c : cases) {
    auto list = typing_list();
    prune_typing_expired(list, c.now, c.user);
    std::vector<std::string> kept;
    for (const auto& entry : list) kept.push_back(entry.user_id);
    EXPECT_EQ(kept, c.kept) << c.now << " " << c.user;
  }

  auto list = typing_list();
  // u-b now has two entries, with expiries 1000 and 9000. Pruning by user must take both, whatever
  // their time.
  list.push_back({"u-b", "B", 9000});
  prune_typing_by_user(list, "u-b");
  EXPECT_EQ(list,
            (std::vector<TypingEntry>{{"u-a", "A", 999}, {"u-c", "C", 1001}, {"u-d", "D", 5000}}));
}

TEST(UnreadTotal, LeavesOutExactlyMutedAndSaturates) {
  struct Case {
    std::vector<std::pair<std::uint32_t, std::string>> channels;
    std::vector<std::pair<std::uint32_t, std::string>> dms;
    std::uint32_t total;
  };
  // Only the exact text "muted" is left out: "Muted" and "muted " still count, so 2 + 5 makes 7
  // while the muted DM's 1 is skipped. An unknown level such as "x" counts as well. A sum past the
  // 32-bit limit stays at `kMax` where plain addition would wrap, so `kMax` + 1 must not become 0.
  const std::vector<Case> cases = {
      {{}, {}, 0},
      {{{2, "all"}, {5, "muted"}}, {{1, "mentions"}}, 3},
      {{{2, "Muted"}, {5, "muted "}}, {{1, "muted"}}, 7},
      {{{kMax, "all"}}, {{1, "all"}}, kMax},
      {{{kMax, "all"}, {kMax, "mentions"}}, {}, kMax},
      {{{kMax - 1, "all"}}, {{1, "x"}}, kMax},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ServerSnapshot snapshot;
    for (const auto& [count, level] : cases[i].channels) {
      Channel made = channel("c", "c");
      made.unread_count = count;
      made.notification_level = level;
      snapshot.channels.push_back(made);
    }
    for (const auto& [count, level] : cases[i].dms) {
      // DMs add to the same total as channels, so the sum can also reach the limit across the two
      // lists.
      snapshot.dms.push_back(DmChannel{"d", {}, count, level});
    }
    EXPECT_EQ(server_unread_total(snapshot), cases[i].total) << i;
  }
}

// `folded` is the expected answer of the lookup that ignores ASCII case, and `exact` that of the
// plain one.
TEST(Lookups, CaseFoldingIsAsciiOnlyAndIdsAreExact) {
  const std::vector<std::string> names = {"Alice", "ÉCHO", "bob"};
  struct Case {
    std::string text;
    bool folded;
    bool exact;
  };
  // Only the letters A to Z are folded. "Écho" matches "ÉCHO" because the first letter is the same
  // and the rest is ASCII, while "écho" differs in a letter that is not folded. "Alic" and
  // "Alicee" show that a part or an extension of a name is no match.
  const std::vector<Case> cases = {
      {"Alice", true, true},  {"alice", true, false},   {"ALICE", true, false},
      {"Alic", false, false}, {"Alicee", false, false}, {"ÉCHO", true, true},
      {"écho", false, false},  // É and é differ outside ASCII
      {"Écho", true, false},  {"BOB", true, false},     {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(contains_str_ignore_ascii_case(names, c.text), c.folded) << c.text;
    EXPECT_EQ(contains_str(names, c.text), c.exact) << c.text;
  }

  // Kept in a named variable because the finders return pointers into its lists, which would
  // dangle if the snapshot were a temporary.
  const ServerSnapshot snapshot = base_snapshot();
  ASSERT_NE(find_by_id(snapshot.dms, "dm-dave"), nullptr);
  EXPECT_EQ(find_by_id(snapshot.dms, "dm-dave")->participants[0].user_id, "u-dave");
  // Ids are compared with their case, and a missing id gives a null pointer.
  EXPECT_EQ(find_by_id(snapshot.dms, "DM-DAVE"), nullptr);
  ASSERT_NE(find_member_by_id(snapshot.members, "u-bob"), nullptr);
  EXPECT_EQ(find_member_by_id(snapshot.members, "u-bob")->display_name, "Bob");
  // Members are found by their full `user_id`; a part of it, here without the "u-", finds nobody.
  EXPECT_EQ(find_member_by_id(snapshot.members, "bob"), nullptr);
}

}  // namespace
}  // namespace korvel::core
