/*
 * Checks that a whole ServerSnapshot survives being written to text and read back, and that
 * malformed texts are refused with a Storage error. A test either builds a snapshot in code and
 * passes it through written(), or takes base_text(), the text of a nearly empty snapshot, and
 * swaps a fragment with replaced() before calling read_server_snapshot. Connection state is the
 * one field that does not round-trip: writing puts Disconnected whatever the source holds, while
 * reading accepts the four stored names. The columns in expected failures depend on the exact
 * length of base_text(), so a change to the written layout moves them.
 */
#include "core/model/snapshot.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace korvel::core {
namespace {

// Derives the texts from the id so that members in different lists can be told apart, and a mix-up
// between them would break equality.
Member member(std::string id, UserStatus status) {
  Member m;
  m.user_id = id;
  m.username = id + "-name";
  m.display_name = "Display " + id;
  m.avatar_url = "https://cdn.example/" + id + ".png";
  m.status = status;
  // Quotes, a line break and a three-byte UTF-8 character send the round trip through escaping in
  // both directions.
  m.status_text = "on \"holiday\"\n\xe2\x98\x80";
  m.role_ids = {"r-admin", "r-mod"};
  m.joined_at = "2023-05-06T07:08:09Z";
  m.is_bot = true;
  return m;
}

// A snapshot with every field set to something other than its default.
ServerSnapshot full_snapshot() {
  ServerSnapshot s;
  s.server_id = "6f1c2a9e-0000-4000-8000-000000000001";
  s.server_name = "Korvel HQ";
  // An empty description is not the same as none: it has to come back as an optional holding "",
  // where a missing value would be stored as null.
  s.server_description = "";
  s.icon_url = "https://cdn.example/icon.png";
  s.banner_url = "https://cdn.example/banner.png";
  s.categories = {{"cat-1", "Text", 0}, {"cat-2", "Archive", -3}};
  // Brace initialisation follows declaration order, so the arguments must stay in step with
  // Channel's fields. Swapping two neighbouring strings would still compile.
  Channel general{"ch-1", "general", "cat-1", "Say hi", false, 12, "m-99", "all"};
  Channel secret{"ch-2", "secret", std::nullopt, std::nullopt, true, 0, std::nullopt, "MUTED"};
  s.channels = {general, secret};
  // One conversation has participants and the other has none, so an empty nested list is exercised
  // beside a filled one.
  s.dms = {
      {"dm-1", {member("u2", UserStatus::Idle), member("u3", UserStatus::Offline)}, 4, "mentions"},
      {"dm-2", {}, 0, "all"}};
  s.members = {member("u1", UserStatus::Online), member("u2", UserStatus::Idle),
               member("u4", UserStatus::DoNotDisturb)};
  Role admin{"r-admin", "Admin", "#ff0000", 10, no_permissions()};
  admin.permissions.administrator = true;
  admin.permissions.manage_roles = true;
  Role mod{"r-mod", "Mod", "", -1, no_permissions()};
  mod.permissions.kick_members = true;
  mod.permissions.create_invites = true;
  s.roles = {admin, mod};
  s.your_user_id = "u1";
  // A repeated role and one that is missing from s.roles are both deliberate: storage keeps the
  // list as given and does not check it against the roles.
  s.your_roles = {"r-admin", "r-admin", "unknown"};
  s.blocked_user_ids = {"u9", "u8"};
  s.calls = {{"ch-1", {{"u1", "Display u1"}, {"u2", "Display u2"}}}, {"ch-2", {}}};
  s.connection_state = ConnectionState::Connected;
  // Copied after the admin flags were set above; taken any earlier, it would hold no permissions.
  s.effective_permissions = admin.permissions;
  return s;
}

// A non-fatal check is used because gtest's ASSERT macros need a function that returns void. If
// writing fails, the empty string lets the caller go on and fail its own comparison.
std::string written(const ServerSnapshot& s) {
  auto text = write_server_snapshot(s);
  EXPECT_TRUE(text);
  return text ? *text : std::string();
}

TEST(ServerSnapshotStore, FullSnapshotRoundTripsExceptTheConnectionState) {
  const ServerSnapshot s = full_snapshot();
  const std::string text = written(s);
  // The source is Connected, so finding Disconnected in the text shows that the state is replaced
  // on writing and not on reading.
  EXPECT_NE(text.find(R"("connection_state":"Disconnected")"), std::string::npos);

  auto back = read_server_snapshot(text);
  ASSERT_TRUE(back) << back.error().message();
  // The expected value is the source with just the connection state changed, so the equality below
  // covers the remaining fields without listing them.
  ServerSnapshot expected = s;
  expected.connection_state = ConnectionState::Disconnected;
  EXPECT_EQ(*back, expected);
  EXPECT_EQ(written(*back), text) << "a stored snapshot is written again byte for byte";
  EXPECT_EQ(s.connection_state, ConnectionState::Connected) << "writing leaves the source alone";
}

// The twelve permission keys in written order, all false. It serves both as expected output and as
// input for the positional test.
constexpr const char* kPermissionsFalse =
    R"({"administrator":false,"manage_channels":false,"manage_roles":false,)"
    R"("kick_members":false,"ban_members":false,"manage_messages":false,"send_messages":false,)"
    R"("read_messages":false,"attach_files":false,"add_reactions":false,)"
    R"("mention_everyone":false,"create_invites":false})";

TEST(ServerSnapshotStore, EmptySnapshotIsWrittenExactly) {
  ServerSnapshot s;
  s.server_id = "srv";
  s.server_name = "S";
  s.your_user_id = "me";
  // A state other than Disconnected, to show that the replacement also happens when there is
  // little else in the snapshot.
  s.connection_state = ConnectionState::Reconnecting;
  const std::string expected =
      std::string(R"({"server_id":"srv","server_name":"S","server_description":null,)"
                  R"("icon_url":null,"banner_url":null,"categories":[],"channels":[],"dms":[],)"
                  R"("members":[],"roles":[],"your_user_id":"me","your_roles":[],)"
                  R"("blocked_user_ids":[],"calls":[],"connection_state":"Disconnected",)"
                  R"("effective_permissions":)") +
      kPermissionsFalse + "}";
  // Lists without elements are written as [] and unset optionals as null; no key is dropped for
  // being empty.
  EXPECT_EQ(written(s), expected);

  auto back = read_server_snapshot(expected);
  ASSERT_TRUE(back) << back.error().message();
  // Changed only after the text has been checked, which turns the source into the value expected
  // from reading.
  s.connection_state = ConnectionState::Disconnected;
  EXPECT_EQ(*back, s);
}

TEST(ServerSnapshotStore, SmallSnapshotIsWrittenExactly) {
  ServerSnapshot s;
  s.server_id = "srv";
  s.server_name = "S";
  s.icon_url = "i";
  s.categories = {{"c", "Cat", 1}};
  s.channels = {{"ch", "general", "c", std::nullopt, false, 2, "m1", "all"}};
  Member m;
  m.user_id = "u";
  m.username = "un";
  m.display_name = "Du";
  m.status = UserStatus::Offline;
  m.joined_at = "t";
  // The same member goes into a conversation and into the member list, so member_text below can
  // check that both places use one form.
  s.dms = {{"dm", {m}, 1, "muted"}};
  s.members = {m};
  s.roles = {{"r", "R", "#fff", 0, no_permissions()}};
  // Starting from no_permissions() and raising a single flag gives the role the same permissions
  // as the effective set, so send_only serves for both.
  s.roles[0].permissions.send_messages = true;
  s.your_user_id = "u";
  s.your_roles = {"r"};
  s.blocked_user_ids = {"b"};
  s.calls = {{"ch", {{"u", "Du"}}}};
  s.effective_permissions.send_messages = true;

  const std::string member_text =
      R"({"user_id":"u","username":"un","display_name":"Du","avatar_url":null,)"
      R"("status":"Offline","status_text":null,"role_ids":[],"joined_at":"t","is_bot":false})";
  const std::string send_only =
      R"({"administrator":false,"manage_channels":false,"manage_roles":false,)"
      R"("kick_members":false,"ban_members":false,"manage_messages":false,"send_messages":true,)"
      R"("read_messages":false,"attach_files":false,"add_reactions":false,)"
      R"("mention_everyone":false,"create_invites":false})";
  const std::string expected =
      R"({"server_id":"srv","server_name":"S","server_description":null,"icon_url":"i",)"
      R"("banner_url":null,"categories":[{"id":"c","name":"Cat","position":1}],)"
      R"("channels":[{"id":"ch","name":"general","category_id":"c","topic":null,)"
      R"("is_private":false,"unread_count":2,"last_message_id":"m1","notification_level":"all"}],)"
      R"("dms":[{"channel_id":"dm","participants":[)" +
      member_text + R"(],"unread_count":1,"notification_level":"muted"}],"members":[)" +
      member_text + R"(],"roles":[{"id":"r","name":"R","color":"#fff","position":0,)" +
      R"("permissions":)" + send_only +
      R"(}],"your_user_id":"u","your_roles":["r"],"blocked_user_ids":["b"],)"
      R"("calls":[{"channel_id":"ch","participants":[{"user_id":"u","display_name":"Du"}]}],)"
      R"("connection_state":"Disconnected","effective_permissions":)" +
      send_only + "}";
  EXPECT_EQ(written(s), expected);
  auto back = read_server_snapshot(expected);
  ASSERT_TRUE(back) << back.error().message();
  // Nothing in this test sets connection_state, so comparing against the unchanged source also
  // requires a new snapshot to start out Disconnected.
  EXPECT_EQ(*back, s);
}

// A stored text built around an empty snapshot, with one part replaced.
std::string base_text() {
  // These short values are part of the arithmetic in StrictnessFailures. The text is 556
  // characters long, and changing the length of any of the three shifts the expected columns.
  ServerSnapshot s;
  s.server_id = "srv";
  s.server_name = "S";
  s.your_user_id = "me";
  return written(s);
}

// Replaces the first match only, so the fragment should be specific enough to hit the intended
// place. A fragment that is not found is reported, and the text comes back unchanged instead of
// ending the test.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ServerSnapshotStore, ConnectionStateReadsAsStored) {
  struct Case {
    const char* value;
    // Having no value marks a row that must fail, which keeps accepted and refused spellings in
    // one table.
    std::optional<ConnectionState> state;  // none: a read failure
  };
  const Case cases[] = {
      {R"("Reconnecting")", ConnectionState::Reconnecting},
      {R"({"Reconnecting":null})", ConnectionState::Reconnecting},
      {R"("Connected")", ConnectionState::Connected},
      {R"("Connecting")", ConnectionState::Connecting},
      {R"("Disconnected")", ConnectionState::Disconnected},
      {R"("reconnecting")", std::nullopt},
      {R"(1)", std::nullopt},
      {R"(null)", std::nullopt},
      {R"({"Connected":null,"x":null})", std::nullopt},
  };
  // Writing puts just one state in the text, so the other names have to be planted by hand to show
  // that the reader honours them. As with a member's status, a map with a single null-valued key
  // is accepted and a second key spoils it.
  for (const Case& c : cases) {
    const std::string text = replaced(base_text(), R"("Disconnected")", c.value);
    auto r = read_server_snapshot(text);
    if (c.state) {
      ASSERT_TRUE(r) << c.value << " -> " << r.error().message();
      EXPECT_EQ(r->connection_state, *c.state) << c.value;
    } else {
      ASSERT_FALSE(r) << c.value;
      EXPECT_EQ(r.error().kind(), ErrorKind::Storage);
    }
  }
  // The position is column 2, the first key of the enclosing record, and not the place where "Up"
  // stands.
  auto unknown = read_server_snapshot(replaced(base_text(), R"("Disconnected")", R"("Up")"));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message(),
            "unknown variant `Up`, expected one of `Disconnected`, `Connecting`, `Connected`, "
            "`Reconnecting` at line 1 column 2");
}

TEST(ServerSnapshotStore, OptionalTextsMayBeLeftOut) {
  // Each fragment removed takes its trailing comma along, so the text stays valid JSON and the
  // reader sees nothing but an absent key.
  std::string text = base_text();
  text = replaced(text, R"("server_description":null,)", "");
  text = replaced(text, R"("icon_url":null,)", "");
  text = replaced(text, R"("banner_url":null,)", "");
  auto r = read_server_snapshot(text);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_FALSE(r->server_description);
  EXPECT_FALSE(r->icon_url);
  EXPECT_FALSE(r->banner_url);
}

TEST(ServerSnapshotStore, StrictnessFailures) {
  // Left open after participants so that a row can add or omit the remaining keys and close the
  // object and list itself.
  const std::string dm_head = R"("dms":[{"channel_id":"d","participants":[])";
  struct Case {
    std::string text;
    const char* message;  // the whole Storage message
  };
  // A missing key or a bad value is reported at the first key of the record holding it: column 2
  // for the snapshot, 136 for a conversation, since 135 characters run up to and including its
  // opening brace. A duplicate is reported at the repeated key, as with administrator at 310. In
  // the members row with two elements, the incomplete first one fails before the 7 is reached.
  const Case cases[] = {
      {replaced(base_text(), R"("calls":[],)", ""), "missing field `calls` at line 1 column 2"},
      {replaced(base_text(), R"("calls":[])", R"("calls":null)"),
       "invalid type: null, expected a sequence at line 1 column 2"},
      {replaced(base_text(), R"("your_roles":[],)", ""),
       "missing field `your_roles` at line 1 column 2"},
      {replaced(base_text(), R"("server_name":"S",)", ""),
       "missing field `server_name` at line 1 column 2"},
      {replaced(base_text(), R"("dms":[])", dm_head + R"(,"notification_level":"all"}])"),
       "missing field `unread_count` at line 1 column 136"},
      {replaced(base_text(), R"("dms":[])", dm_head + R"(,"unread_count":0}])"),
       "missing field `notification_level` at line 1 column 136"},
      {replaced(base_text(), R"("dms":[])",
                R"("dms":[{"channel_id":"d","unread_count":0,"notification_level":"all"}])"),
       "missing field `participants` at line 1 column 136"},
      {replaced(base_text(), R"("calls":[])", R"("calls":[{"channel_id":"c"}])"),
       "missing field `participants` at line 1 column 229"},
      {replaced(base_text(), R"("calls":[])",
                R"("calls":[{"channel_id":"c","participants":[{"user_id":"u"}]}])"),
       "missing field `display_name` at line 1 column 263"},
      {replaced(base_text(), R"("dms":[])",
                dm_head + R"(,"unread_count":-1,"notification_level":"all"}])"),
       "invalid value: integer `-1`, expected u32 at line 1 column 136"},
      {replaced(base_text(), R"("members":[])", R"("members":[{"user_id":"u"},7])"),
       "missing field `username` at line 1 column 149"},
      {replaced(base_text(), R"("members":[])", R"("members":[7])"),
       "invalid type: integer `7`, expected struct Member at line 1 column 2"},
      {replaced(base_text(), R"("effective_permissions":{)",
                R"("effective_permissions":{"administrator":true,)"),
       "duplicate field `administrator` at line 1 column 310"},
      {base_text() + " {}", "trailing characters at line 1 column 558"},
      {replaced(base_text(), R"("server_id":"srv",)", R"("server_id":"srv","server_id":"x",)"),
       "duplicate field `server_id` at line 1 column 20"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[]", "invalid length 0, expected struct ServerSnapshot with 16 elements"},
      {"\"srv\"", "invalid type: string \"srv\", expected struct ServerSnapshot"},
  };
  for (const Case& c : cases) {
    auto r = read_server_snapshot(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().kind(), ErrorKind::Storage);
    // The whole message is compared, so the rows also settle which errors carry a position: a
    // wrong array length or a plain string at the top level has none.
    EXPECT_EQ(r.error().message(), c.message) << c.text;
  }
}

TEST(ServerSnapshotStore, PositionalFormsAndUndeclaredKeys) {
  const std::string perms = kPermissionsFalse;
  // Sixteen values without the surrounding brackets, so that one more can be appended below. The
  // forms mix freely: the call is an array, its first participant an array, its second an object,
  // and the permissions an object.
  const std::string fields =
      R"("srv","S",null,null,null,[],[],[],[],[],"me",[],[],)"
      R"([["c",[["u","U"],{"user_id":"v","display_name":"V"}]]],"Connecting",)" +
      perms;
  auto r = read_server_snapshot("[" + fields + "]");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->connection_state, ConnectionState::Connecting);
  ASSERT_EQ(r->calls.size(), 1u);
  // The extra parentheses keep the commas inside the braces from being taken as separate macro
  // arguments.
  EXPECT_EQ(r->calls[0], (CallState{"c", {{"u", "U"}, {"v", "V"}}}));

  auto object_form = read_server_snapshot(
      replaced(base_text(), R"("calls":[])",
               R"("calls":[{"participants":[{"display_name":"U","user_id":"u"},["v","V"]],)"
               R"("channel_id":"c"}])"));
  ASSERT_TRUE(object_form) << object_form.error().message();
  // Reversed keys in the call and in its first participant make no difference: the object form
  // must yield the same calls as the positional one.
  EXPECT_EQ(object_form->calls, r->calls);

  auto short_form = read_server_snapshot(
      R"(["srv","S",null,null,null,[],[],[],[],[],"me",[],[],[],"Connecting"])");
  ASSERT_FALSE(short_form);
  // The permissions are left off, giving 15 values. The positional form has no optional tail, so a
  // missing last element is an error, just as a seventeenth is below.
  EXPECT_EQ(short_form.error().message(),
            "invalid length 15, expected struct ServerSnapshot with 16 elements");
  auto long_form = read_server_snapshot("[" + fields + ",1]");
  ASSERT_FALSE(long_form);
  EXPECT_NE(long_form.error().message().find("invalid length 17"), std::string::npos);

  // An undeclared key is skipped whatever it holds, even nesting deeper than a record may.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  auto skipped = read_server_snapshot(
      replaced(base_text(), R"("server_id":"srv",)",
               R"("server_id":"srv","future":)" + deep + R"(,"future":{"a":1},)"));
  // The undeclared key occurs twice in this text, so success also shows that the duplicate check
  // does not apply to keys the record does not declare.
  ASSERT_TRUE(skipped) << skipped.error().message();
  EXPECT_EQ(skipped->server_id, "srv");

  // A skipped text with escapes leaves the key after it whole.
  auto escaped = read_server_snapshot(
      replaced(base_text(), R"("server_name":"S",)", R"("note":"a\"b\nc","server_name":"S",)"));
  ASSERT_TRUE(escaped) << escaped.error().message();
  // Ending the skipped text at its escaped quote would leave the reader in the middle of the note,
  // and server_name would not be recognised.
  EXPECT_EQ(escaped->server_name, "S");
}

}  // namespace
}  // namespace korvel::core
