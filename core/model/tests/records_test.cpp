/*
 * Pins down the stored JSON form of the model's records, by comparing written text exactly and by
 * reading hand-written texts back. Writing goes through stored_text, a wrapper over append_stored;
 * reading goes through read_stored_text<T>, whose result holds either a record or an error. Many
 * accept and reject rules sit in tables of rows, where a null error means the text must read. A
 * parameterised fixture picks a row by index, so each row runs as a test of its own. Member rows
 * look for their fragment in the error's message, while Category and Channel rows search
 * display(), which also carries line and column.
 */
#include "core/model/records.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "core/model/stored_json.hpp"

namespace korvel::core {
namespace {

using stored::append_stored;
using stored::read_stored_text;

template <class T>
std::string stored_text(const T& record) {
  // append_stored adds to the end of the string it is given, so starting from an empty one leaves
  // exactly the record's own text for comparison.
  std::string out;
  append_stored(out, record);
  return out;
}

// Makes a result printable in assertion messages whichever way it went. error() is reached only
// when the result holds no value, so a check that fails because a text was unexpectedly accepted
// still prints something useful.
template <class T>
std::string error_of(const proto::ReadResult<T>& r) {
  return r ? std::string("<ok>") : r.error().display();
}

// The values are picked to show what must survive storage: two optionals without a value, a status
// whose name has inner capitals, and a role list holding "r1" twice, which has to come back with
// the repeat and the order intact.
Member sample_member() {
  Member m;
  m.user_id = "u1";
  m.username = "ada";
  m.display_name = "Ada L";
  m.avatar_url = std::nullopt;
  m.status = UserStatus::DoNotDisturb;
  m.status_text = std::nullopt;
  m.role_ids = {"r1", "r1", "r2"};
  m.joined_at = "2024-01-02T03:04:05Z";
  m.is_bot = false;
  return m;
}

// The exact text for sample_member(), key by key in written order. The two must be edited
// together. Optionals without a value appear as null here instead of being left out.
constexpr const char* kSampleMemberText =
    R"({"user_id":"u1","username":"ada","display_name":"Ada L","avatar_url":null,)"
    R"("status":"DoNotDisturb","status_text":null,"role_ids":["r1","r1","r2"],)"
    R"("joined_at":"2024-01-02T03:04:05Z","is_bot":false})";

TEST(StoredRecords, MemberWritesEveryKeyInOrderAndReadsBack) {
  const Member m = sample_member();
  const std::string text = stored_text(m);
  EXPECT_EQ(text, kSampleMemberText);
  auto back = read_stored_text<Member>(text);
  // The fatal assertion guards the dereference below: a failed read ends the test here instead of
  // reaching for a record that is not there.
  ASSERT_TRUE(back) << error_of(back);
  EXPECT_EQ(*back, m);
}

TEST(StoredRecords, WritesTextsIntegersAndFlagsByTheStoredRules) {
  Channel c;
  c.id = "q\"b\\n\nt\tc\x01/\xc3\xa9";
  c.name = "";
  // An optional holding an empty string is written as "", while the topic on the next line has no
  // value and is written as null. The two states must stay distinct in the text.
  c.category_id = "";
  c.topic = std::nullopt;
  c.is_private = true;
  // The largest 32-bit unsigned value. It would come out as -1 if the writer passed it through a
  // signed 32-bit type.
  c.unread_count = 4294967295u;
  c.last_message_id = "m9";
  c.notification_level = "MUTED";
  EXPECT_EQ(stored_text(c),
            R"({"id":"q\"b\\n\nt\tc\u0001/)"
            "\xc3\xa9"
            R"(","name":"","category_id":"","topic":null,"is_private":true,)"
            R"("unread_count":4294967295,"last_message_id":"m9","notification_level":"MUTED"})");

  Role r;
  r.id = "r";
  r.name = "n";
  r.color = "#ff0000";
  // The smallest 32-bit int, spelled as a subtraction because 2147483648 does not fit an int, so
  // writing it directly with a minus sign would negate a wider type.
  r.position = -2147483647 - 1;
  // Setting the first and last written flags while leaving the ten between them false shows that
  // names and values stay paired across the whole nested object.
  r.permissions.administrator = true;
  r.permissions.create_invites = true;
  EXPECT_EQ(stored_text(r),
            R"({"id":"r","name":"n","color":"#ff0000","position":-2147483648,"permissions":)"
            R"({"administrator":true,"manage_channels":false,"manage_roles":false,)"
            R"("kick_members":false,"ban_members":false,"manage_messages":false,)"
            R"("send_messages":false,"read_messages":false,"attach_files":false,)"
            R"("add_reactions":false,"mention_everyone":false,"create_invites":true}})");
}

// --- Member reading --------------------------------------------------------------------

struct MemberCase {
  const char* text;
  const char* error;  // null: reads; else a part of the failure description
  // Compared only when error is null, so rows that expect a failure leave it at the default.
  UserStatus status = UserStatus::Online;
};

// The opening part of a Member object, cut off after a comma. A row's text supplies the status and
// the closing brace, so neither piece is valid JSON alone.
constexpr const char* kMemberHead =
    R"({"user_id":"u","username":"n","display_name":"d","avatar_url":null,"role_ids":[],)"
    R"("joined_at":"j","is_bot":true,)";

// A status may be a bare name or a map with one key whose value is null: {"Idle":null} reads as
// Idle, {"Idle":0} is refused for its 0, and two keys are refused even if both are Idle. Names
// match by exact case. The last row repeats role_ids from kMemberHead and is reported as a
// duplicate, not as a null list, so the repeat is noticed before its value is judged.
const MemberCase kMemberCases[] = {
    {R"("status":"DoNotDisturb","status_text":"busy"})", nullptr, UserStatus::DoNotDisturb},
    {R"("status":"Offline"})", nullptr, UserStatus::Offline},  // status_text absent
    {R"("status":{"Idle":null}})", nullptr, UserStatus::Idle},
    {R"("status": { "Online" : null } })", nullptr, UserStatus::Online},
    {R"("status":"online"})",
     "unknown variant `online`, expected one of `Online`, `Idle`, `DoNotDisturb`, `Offline`"},
    {R"("status":"dnd"})", "unknown variant `dnd`"},
    {R"("status":""})", "unknown variant ``"},
    {R"("status":2})", "expected enum UserStatus"},
    {R"("status":null})", "expected enum UserStatus"},
    {R"("status":{"Idle":0}})", "invalid type: integer `0`"},
    {R"("status":{"idle":null}})", "unknown variant `idle`"},
    {R"("status":{}})", "expected map with a single key"},
    {R"("status":{"Idle":null,"Offline":null}})", "expected map with a single key"},
    {R"("status":{"Idle":null,"Idle":null}})", "expected map with a single key"},
    {R"("status":"Online","status_text":5})", "invalid type: integer `5`, expected a string"},
    {R"("status":"Online","role_ids":null})", "duplicate field `role_ids`"},
};

// The parameter is an index into the table, so the number at the end of a test's name is the row
// to look at when it fails.
class MemberReading : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MemberReading, Case) {
  const MemberCase& c = kMemberCases[GetParam()];
  const std::string text = std::string(kMemberHead) + c.text;
  auto r = read_stored_text<Member>(text);
  if (c.error == nullptr) {
    ASSERT_TRUE(r) << text << " -> " << error_of(r);
    EXPECT_EQ(r->status, c.status);
  } else {
    ASSERT_FALSE(r) << text;
    EXPECT_NE(r.error().message.find(c.error), std::string::npos) << r.error().message;
  }
}

// The range excludes its end and takes its size from the table, so a row added to kMemberCases
// runs without further changes here.
INSTANTIATE_TEST_SUITE_P(Table, MemberReading,
                         ::testing::Range<std::size_t>(0, std::size(kMemberCases)));

TEST(StoredRecords, MemberWithoutRequiredKeysFailsNamingTheFirstMissing) {
  struct Case {
    const char* text;
    const char* error;
  };
  // avatar_url and status_text are absent from these texts too, yet the errors name other keys,
  // because optional fields may be left out. A list is different: role_ids must be present, and
  // null does not stand in for an empty one.
  const Case cases[] = {
      {R"({"user_id":"u","username":"n","display_name":"d","status":"Idle","role_ids":[],)"
       R"("is_bot":false})",
       "missing field `joined_at`"},
      {R"({"user_id":"u","username":"n","display_name":"d","status":"Idle","role_ids":[],)"
       R"("joined_at":""})",
       "missing field `is_bot`"},
      {R"({"username":"n","display_name":"d","status":"Idle","role_ids":[],"joined_at":"",)"
       R"("is_bot":false})",
       "missing field `user_id`"},
      // A key that differs only in case is undeclared: skipped, and the field is absent.
      {R"({"User_id":"u","username":"n","display_name":"d","status":"Idle","role_ids":[],)"
       R"("joined_at":"","is_bot":false})",
       "missing field `user_id`"},
      // Lists have no default in the stored form.
      {R"({"user_id":"u","username":"n","display_name":"d","status":"Idle","joined_at":"",)"
       R"("is_bot":false})",
       "missing field `role_ids`"},
      {R"({"user_id":"u","username":"n","display_name":"d","status":"Idle","role_ids":null,)"
       R"("joined_at":"","is_bot":false})",
       "invalid type: null, expected a sequence"},
      {R"({"user_id":"u","username":"n","display_name":"d","status":"Idle","role_ids":[],)"
       R"("joined_at":"","is_bot":"true"})",
       "expected a boolean"},
  };
  for (const Case& c : cases) {
    auto r = read_stored_text<Member>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_NE(r.error().message.find(c.error), std::string::npos) << r.error().message;
  }
}

// --- permissions, roles, categories, channels -------------------------------------------

TEST(StoredRecords, RolePermissionsRequireAllTwelveKeys) {
  // Every flag is true so that each key is followed by the same text, which lets the loop below
  // build its search string from the key alone.
  const RolePermissions all = [] {
    RolePermissions p;
    p.administrator = p.manage_channels = p.manage_roles = p.kick_members = p.ban_members =
        p.manage_messages = p.send_messages = p.read_messages = p.attach_files = p.add_reactions =
            p.mention_everyone = p.create_invites = true;
    return p;
  }();
  const std::string full = stored_text(all);
  auto r = read_stored_text<RolePermissions>(full);
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(*r, all);

  // The keys come from the schema that storage uses, so the loop follows a renamed key by itself,
  // while the size check makes adding or removing a permission a deliberate change.
  const auto keys = stored::StoredSchema<RolePermissions>::value.keys();
  ASSERT_EQ(keys.size(), 12u);
  for (std::string_view key : keys) {
    // Drop `"key":true` and its comma from the full text.
    std::string text = full;
    // Including both quotes and the value makes the match cover a whole key, so one permission
    // name cannot be found inside a longer one.
    const std::string needle = "\"" + std::string(key) + "\":true";
    const auto at = text.find(needle);
    ASSERT_NE(at, std::string::npos);
    // The last key has no comma after it, so the comma before it goes instead. For administrator,
    // 20 characters and the following comma are erased; for create_invites, the erase starts one
    // character earlier. Either way the rest is still valid JSON, and the failure can only be
    // about the missing key.
    const bool last = text[at + needle.size()] == '}';
    text.erase(last ? at - 1 : at, needle.size() + 1);
    auto missing = read_stored_text<RolePermissions>(text);
    ASSERT_FALSE(missing) << text;
    EXPECT_EQ(missing.error().message, "missing field `" + std::string(key) + "`");
  }
}

// Shared by the Category and Channel tables. It has no expected value because accepted rows are
// checked for reading at all, not for what was read.
struct ScalarCase {
  const char* text;
  const char* error;  // null: reads
};

// The integer forms and ranges, and the other value forms, through small records.
const ScalarCase kCategoryCases[] = {
    {R"({"id":"c","name":"n","position":-1})", nullptr},
    {R"({"id":"c","name":"n","position":-2147483648})", nullptr},
    {R"({"id":"c","name":"n","position":2147483647})", nullptr},
    {R"({"id":"c","name":"n","position":2147483648})", "invalid value: integer `2147483648`"},
    {R"({"id":"c","name":"n","position":-2147483649})", "invalid value"},
    {R"({"id":"c","name":"n","position":1.0})", "invalid type: floating point `1.0`"},
    {R"({"id":"c","name":"n","position":1e2})", "invalid type: floating point"},
    {R"({"id":"c","name":"n","position":"1"})", "invalid type: string"},
    {R"({"id":"c","name":"n","position":null})", "invalid type: null"},
    {R"({"id":null,"name":"n","position":0})", "invalid type: null, expected a string"},
    {R"(["c","n",3])", nullptr},
    {R"(["c","n"])", "invalid length 2, expected struct Category with 3 elements"},
    {R"(["c","n",3,4])", "invalid length 4"},
    {R"("c")", "invalid type: string \"c\", expected struct Category"},
    {R"(null)", "invalid type: null, expected struct Category"},
    {R"({"id":"c","name":"n","position":0} x)", "trailing characters at line 1 column 36"},
    {R"({"id":"c","name":"n","position":0)", "EOF while parsing"},
};

// The rows walk the edges of a signed 32-bit position: 2147483647 reads and 2147483648 does not,
// and 1.0 is refused as floating point although its value is whole. An array is accepted in place
// of an object if it has exactly three elements.
class CategoryReading : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CategoryReading, Case) {
  const ScalarCase& c = kCategoryCases[GetParam()];
  auto r = read_stored_text<Category>(c.text);
  if (c.error == nullptr) {
    EXPECT_TRUE(r) << c.text << " -> " << error_of(r);
  } else {
    ASSERT_FALSE(r) << c.text;
    // The column in the trailing-characters row counts from one: the object takes 34 characters,
    // the space is 35 and the stray x is 36.
    EXPECT_NE(r.error().display().find(c.error), std::string::npos) << r.error().display();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CategoryReading,
                         ::testing::Range<std::size_t>(0, std::size(kCategoryCases)));

// unread_count is unsigned and 32 bits wide, so 4294967295 reads while 4294967296 and -1 are
// refused. A repeated key is reported at its own opening quote: 84 characters precede the second
// "id", which gives column 85. Repeating an optional key fails as well, even when both values are
// null.
const ScalarCase kChannelCases[] = {
    {R"({"id":"c","name":"n","category_id":null,"topic":null,"is_private":false,)"
     R"("unread_count":4294967295,"last_message_id":null,"notification_level":"all"})",
     nullptr},
    {R"({"id":"c","name":"n","topic":null,"is_private":false,"unread_count":4294967296,)"
     R"("last_message_id":null,"notification_level":"all"})",
     "invalid value: integer `4294967296`"},
    {R"({"id":"c","name":"n","topic":null,"is_private":false,"unread_count":-1,)"
     R"("last_message_id":null,"notification_level":"all"})",
     "invalid value: integer `-1`"},
    {R"({"id":"c","name":"n","is_private":false,"unread_count":0,"notification_level":"all",)"
     R"("id":"d"})",
     "duplicate field `id` at line 1 column 85"},
    {R"({"id":"c","name":"n","is_private":false,"unread_count":0,"notification_level":"all",)"
     R"("topic":null,"topic":null})",
     "duplicate field `topic`"},
    {R"({"id":"c","name":"n","is_private":false,"unread_count":0,"notification_level":null})",
     "invalid type: null, expected a string"},
    {R"(["c","n",null,null,false,0,null])",
     "invalid length 7, expected struct Channel with 8 elements"},
    {R"(["c","n",null,null,false,0,null,"all","x"])", "invalid length 9"},
    {R"({"id":"c","name":"n","category_id":1,"is_private":false,"unread_count":0,)"
     R"("notification_level":"all"})",
     "invalid type: integer `1`, expected a string"},
};

class ChannelReading : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ChannelReading, Case) {
  const ScalarCase& c = kChannelCases[GetParam()];
  auto r = read_stored_text<Channel>(c.text);
  if (c.error == nullptr) {
    EXPECT_TRUE(r) << c.text << " -> " << error_of(r);
  } else {
    ASSERT_FALSE(r) << c.text;
    EXPECT_NE(r.error().display().find(c.error), std::string::npos) << r.error().display();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ChannelReading,
                         ::testing::Range<std::size_t>(0, std::size(kChannelCases)));

TEST(StoredRecords, ChannelFormsThatReadAlike) {
  // The optional fields are left unset, so the texts below must give the same record whether those
  // keys are null or absent.
  Channel expected;
  expected.id = "c1";
  expected.name = "general";
  expected.is_private = false;
  expected.unread_count = 3;
  expected.notification_level = "MUTED";

  const char* texts[] = {
      // every key, optional ones null
      R"({"id":"c1","name":"general","category_id":null,"topic":null,"is_private":false,)"
      R"("unread_count":3,"last_message_id":null,"notification_level":"MUTED"})",
      // optional keys absent, other order, white space, an undeclared key holding nested values
      " {\n\t\"notification_level\" : \"MUTED\", \"unread_count\":3, \"is_private\":false,\r\n"
      R"( "extra":[[1,{"id":"x"}],{"a":[]}], "Id":"other", "name":"general", "id":"c1"} )",
      // the positional form, nulls for the optional elements
      R"(["c1","general",null,null,false,3,null,"MUTED"])",
      // an escaped key names its field once decoded
      R"({"\u0069d":"c1","name":"general","is_private":false,"unread_count":3,)"
      R"("notification_level":"MUTED"})",
  };
  for (const char* text : texts) {
    auto r = read_stored_text<Channel>(text);
    ASSERT_TRUE(r) << text << " -> " << error_of(r);
    EXPECT_EQ(*r, expected) << text;
  }

  auto empty_level = read_stored_text<Channel>(
      R"({"id":"c","name":"n","is_private":true,"unread_count":0,"notification_level":""})");
  ASSERT_TRUE(empty_level) << error_of(empty_level);
  // An empty text is a value like any other for a required string, so it is kept as it stands and
  // not treated as missing.
  EXPECT_EQ(empty_level->notification_level, "");
  EXPECT_FALSE(empty_level->category_id);
}

TEST(StoredRecords, RoleColorIsAlwaysText) {
  auto numeric = read_stored_text<Role>(
      R"({"id":"r","name":"n","color":16711680,"position":0,"permissions":)" +
      stored_text(no_permissions()) + "}");
  ASSERT_FALSE(numeric);
  EXPECT_NE(numeric.error().message.find("expected a string"), std::string::npos);

  // A nested record may itself be positional.
  auto positional = read_stored_text<Role>(
      R"(["r","n","",1,[true,false,false,false,false,false,false,false,false,false,false,true]])");
  ASSERT_TRUE(positional) << error_of(positional);
  // Elements map to permissions in the written key order: the first is administrator, the twelfth
  // create_invites and the seventh, which is false here, send_messages.
  EXPECT_TRUE(positional->permissions.administrator);
  EXPECT_TRUE(positional->permissions.create_invites);
  EXPECT_FALSE(positional->permissions.send_messages);
}

// Fixes the numeric ends of both enums as well as their names. The stored form uses the names, so
// renaming an enumerator's text would make existing stored data unreadable.
TEST(StoredRecords, EnumNamesAndNumbers) {
  EXPECT_EQ(static_cast<int>(UserStatus::Online), 0);
  EXPECT_EQ(static_cast<int>(UserStatus::Offline), 3);
  EXPECT_EQ(static_cast<int>(ConnectionState::Disconnected), 0);
  EXPECT_EQ(static_cast<int>(ConnectionState::Reconnecting), 3);
  EXPECT_EQ(user_status_name(UserStatus::DoNotDisturb), "DoNotDisturb");
  EXPECT_EQ(connection_state_name(ConnectionState::Connecting), "Connecting");
}

}  // namespace
}  // namespace korvel::core
