/*
 * Checks how proto payloads become core model structs and how role permissions are combined, using
 * GoogleTest. Builders such as wire_state and wire_member make payloads with recognisable and
 * partly contradictory values, and the tests compare the converted structs whole or field by
 * field. The permission rules sit in a table that permission_case serves by index, with flags_of
 * turning a result into text so that a mismatch prints flag names. The last test passes a
 * converted snapshot through write_server_snapshot and read_server_snapshot.
 */
#include "core/model/convert.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace korvel::core {
namespace {

// The flags set in `p`, by their stored names, in declaration order.
std::string flags_of(const RolePermissions& p) {
  // The row order fixes the order of names in the result, and the expected strings in
  // permission_case depend on it: a role granting send_messages followed by one granting
  // administrator still gives "administrator,send_messages". A flag left out of this table would
  // go unnoticed wherever results are compared as text.
  const std::pair<const char*, bool> flags[] = {
      {"administrator", p.administrator},       {"manage_channels", p.manage_channels},
      {"manage_roles", p.manage_roles},         {"kick_members", p.kick_members},
      {"ban_members", p.ban_members},           {"manage_messages", p.manage_messages},
      {"send_messages", p.send_messages},       {"read_messages", p.read_messages},
      {"attach_files", p.attach_files},         {"add_reactions", p.add_reactions},
      {"mention_everyone", p.mention_everyone}, {"create_invites", p.create_invites},
  };
  std::string out;
  for (const auto& [name, on] : flags) {
    if (!on) continue;
    // The separator goes in front of a name once something has been written, so a single flag has
    // no comma and no flags give an empty string.
    if (!out.empty()) out += ",";
    out += name;
  }
  return out;
}

// Permissions start from no_permissions() and grant then switches flags on, so a role holds just
// what its case names. Since grant is a plain function pointer, a lambda passed here must capture
// nothing.
Role role(std::string id, void (*grant)(RolePermissions&)) {
  Role r{std::move(id), "name", "", 0, no_permissions()};
  grant(r.permissions);
  return r;
}

// Vectors rather than sets, so a row can hold repeated ids, two roles with one id, or the same
// roles in another order.
struct PermissionCase {
  std::vector<Role> roles;
  std::vector<std::string> role_ids;
  const char* expected;  // flags_of the result
};

// The table is a function-local static: it is built on the first call, and the returned reference
// stays valid for later calls. The index is not checked, so i must be below kPermissionCaseCount.
const PermissionCase& permission_case(std::size_t i) {
  const auto send = [](RolePermissions& p) { p.send_messages = true; };
  // These two flags lie on either side of send_messages in flags_of, so a union with send is
  // ordered by the flag table and not role by role.
  const auto roles_files = [](RolePermissions& p) { p.manage_roles = p.attach_files = true; };
  const auto admin = [](RolePermissions& p) { p.administrator = true; };
  const auto all = [](RolePermissions& p) {
    // Clears first, then sets all twelve flags by name. To be covered, a new flag has to be added
    // here, in flags_of and in the expected text of the last row.
    p = no_permissions();
    p.administrator = p.manage_channels = p.manage_roles = p.kick_members = p.ban_members =
        p.manage_messages = p.send_messages = p.read_messages = p.attach_files = p.add_reactions =
            p.mention_everyone = p.create_invites = true;
  };
  static const PermissionCase cases[] = {
      // no role ids: nothing, whatever the roles grant
      {{role("a", all)}, {}, ""},
      // no roles
      {{}, {"a"}, ""},
      // union over the counting roles; a repeated id counts once; order does not matter
      {{role("r1", send), role("r2", roles_files)},
       {"r2", "r1", "r2"},
       "manage_roles,send_messages,attach_files"},
      {{role("r2", roles_files), role("r1", send)},
       {"r1", "r2"},
       "manage_roles,send_messages,attach_files"},
      // only the listed ids count
      {{role("r1", send), role("r2", roles_files)}, {"r2"}, "manage_roles,attach_files"},
      // exact comparison: case and blanks matter
      {{role("Mod", send)}, {"mod"}, ""},
      {{role("mod", send)}, {"mod "}, ""},
      // an id naming no role adds nothing
      {{role("r1", send)}, {"ghost"}, ""},
      {{role("r1", send)}, {"ghost", "r1"}, "send_messages"},
      // administrator is a flag like the others
      {{role("boss", admin)}, {"boss"}, "administrator"},
      // two roles with the same id both count
      {{role("dup", send), role("dup", admin)}, {"dup"}, "administrator,send_messages"},
      {{role("x", all)},
       {"x"},
       "administrator,manage_channels,manage_roles,kick_members,ban_members,manage_messages,"
       "send_messages,read_messages,attach_files,add_reactions,mention_everyone,create_invites"},
  };
  return cases[i];
}
// Must equal the number of rows in cases: rows past it would not run, and a larger value would
// index beyond the array.
constexpr std::size_t kPermissionCaseCount = 12;

class EffectivePermissions : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EffectivePermissions, Case) {
  const PermissionCase& c = permission_case(GetParam());
  EXPECT_EQ(flags_of(compute_effective_permissions(c.roles, c.role_ids)), c.expected);
}

// Range leaves out its end, so with 12 rows the parameters run from 0 to 11.
INSTANTIATE_TEST_SUITE_P(Table, EffectivePermissions,
                         ::testing::Range<std::size_t>(0, kPermissionCaseCount));

// A server may send any number of roles and role ids, and the union is computed again on
// every role event: the work must grow with the lists' lengths, not with their product
// (done pair by pair, these lists take tens of seconds).
TEST(EffectivePermissionsScale, ManyRolesAndManyIds) {
  // With 150001 roles and 150001 ids, checking pairs means about 22.5 billion comparisons, against
  // about 300000 steps for one pass over both lists.
  constexpr std::size_t kCount = 150000;
  std::vector<Role> roles;
  roles.reserve(kCount + 1);
  for (std::size_t i = 0; i < kCount; ++i) {
    // These roles grant send_messages and none of their ids is asked for, so a false match would
    // show as an extra name in the result.
    roles.push_back(
        role("role-" + std::to_string(i), [](RolePermissions& p) { p.send_messages = true; }));
  }
  roles.push_back(role("the-one", [](RolePermissions& p) { p.kick_members = true; }));
  std::vector<std::string> ids;
  ids.reserve(kCount + 1);
  for (std::size_t i = 0; i < kCount; ++i) ids.push_back("none-" + std::to_string(i));
  // The one match is last in both lists, so stopping at the first hit cannot shorten the work.
  ids.push_back("the-one");
  EXPECT_EQ(flags_of(compute_effective_permissions(roles, ids)), "kick_members");
}

// Text fields are derived from id, so mixed-up fields or members show in a comparison: "u2" gives
// "u2-user" and "u2-display". Of the two role ids, wire_state defines r-wire but not "nowhere",
// and both are expected to be carried over without a lookup.
proto::MemberPayload wire_member(std::string id) {
  proto::MemberPayload m;
  m.is_bot = true;
  m.user_id = id;
  m.username = id + "-user";
  m.display_name = id + "-display";
  m.avatar_url = "https://a/" + id;
  m.status = proto::UserStatus::DoNotDisturb;
  m.status_text = "away";
  m.role_ids = {"r-wire", "nowhere"};
  m.joined_at = "";
  return m;
}

// The payload contradicts itself in several places: a channel whose category is not listed, one
// member and one blocked id given twice, and a your_user_id absent from members. The tests expect
// all of it unchanged, so a conversion that removed duplicates, resolved references or sorted the
// categories (positions 2, then -1) would fail.
proto::ServerStatePayload wire_state() {
  proto::ServerStatePayload p;
  p.server_name = "Srv";
  p.server_description = std::nullopt;
  p.icon_url = "icon";
  p.banner_url = "";
  p.categories = {{"cat-b", "B", 2}, {"cat-a", "A", -1}};
  proto::ChannelPayload orphan;
  orphan.id = "ch-1";
  orphan.name = "orphan";
  orphan.category_id = "cat-missing";
  orphan.topic = "t";
  orphan.is_private = true;
  orphan.unread_count = 7;
  orphan.last_message_id = "m-7";
  orphan.notification_level = "Mentions";
  // The counterpart of orphan: its optional fields are left unset, to show that absence is carried
  // over too.
  proto::ChannelPayload plain;
  plain.id = "ch-2";
  plain.name = "plain";
  plain.notification_level = "all";
  p.channels = {orphan, plain};
  p.dms = {{"dm-1", {wire_member("u2"), wire_member("u3")}, 3, "muted"}, {"dm-2", {}, 0, "all"}};
  p.members = {wire_member("u1"), wire_member("u1")};
  // r-wire is the one entry in your_roles, so its default set is the whole expected union. The
  // ban_members flag of r-other must reach the role list but plays no part in that union.
  proto::RolePayload wire_role{"r-wire", "Wire", "#abc", 4, proto::RolePermissions::default_set()};
  proto::RolePayload other{"r-other", "Other", "", 0, {}};
  other.permissions.ban_members = true;
  p.roles = {wire_role, other};
  p.your_user_id = "u-not-listed";
  p.your_roles = {"r-wire"};
  p.blocked_user_ids = {"u5", "u5"};
  p.calls = {{"ch-1", {{"u1", "U one"}}}, {"ch-2", {}}};
  return p;
}

TEST(WireToModel, SnapshotFromServerStateCarriesEveryFieldOver) {
  const ServerSnapshot s =
      snapshot_from_server_state("saved-1", wire_state(), ConnectionState::Connected);
  EXPECT_EQ(s.server_id, "saved-1");
  EXPECT_EQ(s.server_name, "Srv");
  // An unset description stays unset, while the empty banner_url below stays an empty string; the
  // two are not interchangeable.
  EXPECT_FALSE(s.server_description);
  EXPECT_EQ(s.icon_url, "icon");
  EXPECT_EQ(s.banner_url, "");
  EXPECT_EQ(s.categories, (std::vector<Category>{{"cat-b", "B", 2}, {"cat-a", "A", -1}}));
  ASSERT_EQ(s.channels.size(), 2u);
  // Comparing the whole struct also pins the notification level's spelling: "Mentions" keeps its
  // capital.
  EXPECT_EQ(s.channels[0],
            (Channel{"ch-1", "orphan", "cat-missing", "t", true, 7, "m-7", "Mentions"}))
      << "a category id naming no category is kept";
  EXPECT_EQ(s.channels[1],
            (Channel{"ch-2", "plain", std::nullopt, std::nullopt, false, 0, std::nullopt, "all"}));

  // The values follow Member's field order, where is_bot comes last although wire_member sets it
  // first. Reordering Member's fields means reordering these.
  const Member u2{"u2",
                  "u2-user",
                  "u2-display",
                  "https://a/u2",
                  UserStatus::DoNotDisturb,
                  "away",
                  {"r-wire", "nowhere"},
                  "",
                  true};
  // ASSERT ends the test on a wrong size, so the indexing that follows cannot run past the end.
  ASSERT_EQ(s.dms.size(), 2u);
  EXPECT_EQ(s.dms[0].channel_id, "dm-1");
  ASSERT_EQ(s.dms[0].participants.size(), 2u);
  EXPECT_EQ(s.dms[0].participants[0], u2);
  EXPECT_EQ(s.dms[0].participants[1].user_id, "u3");
  EXPECT_EQ(s.dms[0].unread_count, 3u);
  EXPECT_EQ(s.dms[0].notification_level, "muted");
  EXPECT_EQ(s.dms[1], (DmChannel{"dm-2", {}, 0, "all"}));

  ASSERT_EQ(s.members.size(), 2u) << "repeated members are kept";
  EXPECT_EQ(s.members[0].user_id, "u1");
  EXPECT_EQ(s.members[0].status, UserStatus::DoNotDisturb);
  EXPECT_TRUE(s.members[0].is_bot);

  ASSERT_EQ(s.roles.size(), 2u);
  EXPECT_EQ(s.roles[0], (Role{"r-wire", "Wire", "#abc", 4, proto::RolePermissions::default_set()}));
  EXPECT_TRUE(s.roles[1].permissions.ban_members);
  EXPECT_EQ(s.your_user_id, "u-not-listed");
  EXPECT_EQ(s.your_roles, (std::vector<std::string>{"r-wire"}));
  EXPECT_EQ(s.blocked_user_ids, (std::vector<std::string>{"u5", "u5"}));
  EXPECT_EQ(s.calls, (std::vector<CallState>{{"ch-1", {{"u1", "U one"}}}, {"ch-2", {}}}));
  EXPECT_EQ(s.connection_state, ConnectionState::Connected);
  EXPECT_EQ(s.effective_permissions, proto::RolePermissions::default_set()) << "only r-wire counts";
}

TEST(WireToModel, SnapshotPermissionsComeOnlyFromYourRoles) {
  proto::ServerStatePayload none = wire_state();
  // Clearing your_roles leaves r-wire in the role list and in the members' role_ids, so a
  // permission leaking in from either would make the text non-empty.
  none.your_roles.clear();
  const ServerSnapshot s =
      snapshot_from_server_state("x", std::move(none), ConnectionState::Reconnecting);
  EXPECT_EQ(flags_of(s.effective_permissions), "")
      << "members' own role ids play no part, nor does the wire's default set";
  EXPECT_EQ(s.connection_state, ConnectionState::Reconnecting);
}

TEST(WireToModel, DmChannelFromCreated) {
  // The created payload holds just an id and participants; the unread count of 0 and the level
  // "all" come from the conversion.
  const DmChannel empty = dm_channel_from_created(proto::DmCreatedPayload{"dm-9", {}});
  EXPECT_EQ(empty, (DmChannel{"dm-9", {}, 0, "all"}));

  const DmChannel two = dm_channel_from_created(
      proto::DmCreatedPayload{"dm-8", {wire_member("b"), wire_member("a")}});
  ASSERT_EQ(two.participants.size(), 2u);
  EXPECT_EQ(two.participants[0].user_id, "b");
  EXPECT_EQ(two.participants[1].user_id, "a");
  EXPECT_EQ(two.unread_count, 0u);
  EXPECT_EQ(two.notification_level, "all");
}

// Flags and optional fields get non-default values, so one lost in conversion is noticed. The
// edited_at value "later" is no timestamp and must still come through, which means the text is not
// parsed.
proto::MessagePayload wire_message(std::string id) {
  proto::MessagePayload m;
  m.author_is_bot = true;
  m.id = id;
  m.channel_id = "ch";
  m.author_id = "au";
  m.author_name = "Author";
  m.content = "body " + id;
  m.timestamp = "2024-01-01T00:00:00Z";
  m.reply_to_id = "parent";
  m.edited = true;
  m.edited_at = "later";
  m.pinned = true;
  return m;
}

TEST(WireToModel, MessageKeepsReactionsAndAttachmentsInOrder) {
  proto::MessagePayload p = wire_message("m1");
  // Five reactions with two user ids listed: a count recomputed from user_ids would be 2.
  p.reactions = {{"\xf0\x9f\x91\x8d", 5, {"u1", "u2"}}, {"x", 1, {"u3"}}};
  // The size 4294967296 is 2^32, one more than 32 bits can hold, so a narrowed size would come out
  // as 0.
  p.attachments = {{"a1", "f.txt", "text/plain", 4294967296ull, "/f/a1"}};
  const Message m = message_from_wire(std::move(p));
  const Message expected{"m1",
                         "ch",
                         "au",
                         "Author",
                         true,
                         "body m1",
                         "2024-01-01T00:00:00Z",
                         "parent",
                         true,
                         "later",
                         true,
                         {{"\xf0\x9f\x91\x8d", 5, {"u1", "u2"}}, {"x", 1, {"u3"}}},
                         {{"a1", "f.txt", "text/plain", 4294967296ull, "/f/a1"}}};
  EXPECT_EQ(m, expected);
  EXPECT_EQ(m.reactions[0].count, 5u) << "count is taken as sent";

  proto::MessagePayload bare;
  bare.id = "m2";
  const Message b = message_from_wire(std::move(bare));
  EXPECT_FALSE(b.author_is_bot);
  EXPECT_FALSE(b.reply_to_id);
  EXPECT_FALSE(b.edited_at);
  EXPECT_TRUE(b.reactions.empty());
  EXPECT_TRUE(b.attachments.empty());
}

// has_more_after has three states, and unset must not collapse into false; the loop runs the same
// page through all three.
TEST(WireToModel, MessagePages) {
  for (const auto after :
       {std::optional<bool>{}, std::optional<bool>{false}, std::optional<bool>{true}}) {
    // Built anew on each pass because the conversion is handed the response by move, after which
    // its contents cannot be relied on.
    proto::MessagesResponse r;
    r.channel_id = "ch";
    r.messages = {wire_message("m1"), wire_message("m2")};
    r.has_more = true;
    r.around_message_id = "m1";
    r.has_more_after = after;
    const MessagePage page = messages_page_from_response(std::move(r));
    EXPECT_EQ(page.channel_id, "ch");
    ASSERT_EQ(page.messages.size(), 2u);
    EXPECT_EQ(page.messages[0].id, "m1");
    EXPECT_EQ(page.messages[1].id, "m2");
    EXPECT_TRUE(page.has_more);
    EXPECT_EQ(page.around_message_id, "m1");
    EXPECT_EQ(page.has_more_after, after);
  }

  const MessagePage empty =
      messages_page_from_response(proto::MessagesResponse{"c", {}, false, {}, {}});
  EXPECT_EQ(empty, (MessagePage{"c", {}, false, std::nullopt, std::nullopt}));
}

std::string numbered_id(int i) {
  // Appended rather than "m" + to_string(i), which trips a false -Wrestrict in GCC 12.
  std::string id = "m";
  id.append(std::to_string(i));
  return id;
}

TEST(WireToModel, SearchResultsKeepTheServersTotal) {
  proto::SearchResultsResponse r;
  r.query = "needle";
  for (int i = 0; i < 50; ++i) r.messages.push_back(wire_message(numbered_id(i)));
  // The total is larger than the 50 messages sent, so one taken from the list's size would fail.
  r.total_count = 120;
  const SearchResultSet set = search_results_from_response(std::move(r));
  EXPECT_EQ(set.query, "needle");
  EXPECT_EQ(set.total_count, 120u);
  ASSERT_EQ(set.messages.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(set.messages[i].id, numbered_id(i));

  std::vector<proto::MessagePayload> payloads = {wire_message("z"), wire_message("a")};
  const std::vector<Message> converted = messages_from_payloads(std::move(payloads));
  ASSERT_EQ(converted.size(), 2u);
  EXPECT_EQ(converted[0].id, "z");
  EXPECT_EQ(converted[1].id, "a");
}

TEST(WireToModel, ConvertedSnapshotSurvivesTheStore) {
  ServerSnapshot s = snapshot_from_server_state("saved", wire_state(), ConnectionState::Connected);
  auto text = write_server_snapshot(s);
  ASSERT_TRUE(text);
  auto back = read_server_snapshot(*text);
  ASSERT_TRUE(back) << back.error().message();
  // The snapshot was written as Connected but is expected back as Disconnected, so the state is
  // changed after writing and before the comparison. The other fields must survive the round trip
  // as they are.
  s.connection_state = ConnectionState::Disconnected;
  EXPECT_EQ(*back, s);
}

}  // namespace
}  // namespace korvel::core
