#include "proto/server_state.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "proto/tests/wire_test_support.hpp"

namespace korvel::proto {
namespace {

using testing::check_read;
using testing::fails;
using testing::ReadCase;
using testing::reads;

RolePermissions with_admin() {
  RolePermissions p = RolePermissions::default_set();
  p.administrator = true;
  return p;
}

// --- ServerStatePayload -----------------------------------------------------------------------

ServerStatePayload bare_state() {
  return {.server_name = "S", .your_user_id = "me"};
}

ServerStatePayload full_state() {
  ServerStatePayload s = bare_state();
  s.server_description = "d";
  s.banner_url = "b";
  s.categories = {{.id = "k", .name = "Cat", .position = 1}};
  s.channels = {{.id = "c", .name = "general", .notification_level = "all"}};
  s.dms = {{.channel_id = "dm", .notification_level = "muted"}};
  s.members = {
      {.user_id = "u", .username = "ann", .display_name = "Ann", .status = UserStatus::Idle}};
  s.roles = {{.id = "r", .name = "Mod", .permissions = RolePermissions::default_set()}};
  s.your_roles = {"r"};
  s.blocked_user_ids = {"x", "y"};
  s.calls = {{.channel_id = "c", .participants = {{.user_id = "u", .display_name = "Ann"}}}};
  return s;
}

class ServerStateReading : public ::testing::TestWithParam<ReadCase<ServerStatePayload>> {};
TEST_P(ServerStateReading, Reads) {
  check_read(&read_server_state_payload, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Records, ServerStateReading,
    ::testing::Values(
        reads(R"({"serverName":"S","yourUserId":"me"})", bare_state()),
        reads(R"({"yourUserId":"me","serverName":"S","serverDescription":"d","iconUrl":null,)"
              R"("bannerUrl":"b","categories":[{"id":"k","name":"Cat","position":1}],)"
              R"("channels":[{"id":"c","name":"general"}],)"
              R"("dms":[{"channelId":"dm","notificationLevel":"muted"}],)"
              R"("members":[{"userId":"u","username":"ann","displayName":"Ann","status":1}],)"
              R"("roles":[{"id":"r","name":"Mod"}],"yourRoles":["r"],)"
              R"("blockedUserIds":["x","y"],"calls":[["c",[["u","Ann"]]]],"extra":{"a":[1]}})",
              full_state()),
        reads(R"({"serverName":"S","yourUserId":"me","categories":null,"channels":null,)"
              R"("dms":null,"members":null,"roles":null,"yourRoles":null,)"
              R"("blockedUserIds":null,"calls":null})",
              bare_state()),
        reads(R"(["S",null,null,null,[],[],[],[],[],"me"])", bare_state()),
        reads(R"(["S",null,null,null,[],[],[],[],[],"me",[],[],[]])", bare_state()),
        fails<ServerStatePayload>(R"({})", "missing field `serverName`"),
        fails<ServerStatePayload>(R"({"servername":"S","yourUserId":"me"})",
                                  "missing field `serverName`"),
        fails<ServerStatePayload>(R"({"serverName":"S"})", "missing field `yourUserId`"),
        fails<ServerStatePayload>(R"({"serverName":null,"yourUserId":"me"})",
                                  "invalid type: null, expected a string"),
        fails<ServerStatePayload>(
            R"({"serverName":"S","yourUserId":"me","channels":[{"id":"c","name":"n"},5]})",
            "invalid type: integer `5`, expected struct ChannelPayload"),
        fails<ServerStatePayload>(R"({"serverName":"S","yourUserId":"me","yourRoles":"r"})",
                                  "invalid type: string \"r\", expected a sequence"),
        fails<ServerStatePayload>(R"([])",
                                  "invalid length 0, expected struct ServerStatePayload with 13 "
                                  "elements"),
        fails<ServerStatePayload>(R"(["S",null,null,null,[],[],[],[],[]])",
                                  "invalid length 9, expected struct ServerStatePayload with 13 "
                                  "elements"),
        fails<ServerStatePayload>(R"(["S",null,null,null,[],[],[],[],[],"me",[],[],[],1])",
                                  "invalid length 14, expected fewer elements in array"),
        fails<ServerStatePayload>(
            R"("S")", "invalid type: string \"S\", expected struct ServerStatePayload")));

// --- CategoryPayload and ChannelPayload -------------------------------------------------------

class CategoryReading : public ::testing::TestWithParam<ReadCase<CategoryPayload>> {};
TEST_P(CategoryReading, Reads) {
  check_read(&read_category_payload, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Records, CategoryReading,
    ::testing::Values(
        reads(R"({"id":"k","name":"n"})", CategoryPayload{.id = "k", .name = "n"}),
        reads(R"(["k","n",-2147483648])",
              CategoryPayload{.id = "k", .name = "n", .position = -2147483648}),
        reads(R"(["k","n"])", CategoryPayload{.id = "k", .name = "n"}),
        fails<CategoryPayload>(R"({"id":"k","name":"n","position":2147483648})",
                               "invalid value: integer `2147483648`, expected i32"),
        fails<CategoryPayload>(R"({"id":"k","name":"n","position":null})",
                               "invalid type: null, expected i32"),
        fails<CategoryPayload>(R"({"id":"k","name":"n","position":1.0})",
                               "invalid type: floating point `1.0`, expected i32"),
        fails<CategoryPayload>(R"(["k"])",
                               "invalid length 1, expected struct CategoryPayload with 3 elements"),
        fails<CategoryPayload>(R"([])",
                               "invalid length 0, expected struct CategoryPayload with 3 "
                               "elements")));

ChannelPayload channel(std::string level = "all") {
  return {.id = "c", .name = "n", .notification_level = std::move(level)};
}

class ChannelReading : public ::testing::TestWithParam<ReadCase<ChannelPayload>> {};
TEST_P(ChannelReading, Reads) {
  check_read(&read_channel_payload, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Records, ChannelReading,
    ::testing::Values(
        reads(R"({"id":"c","name":"n"})", channel()), reads(R"(["c","n"])", channel()),
        reads(R"({"id":"c","name":"n","notificationLevel":"MUTED"})", channel("MUTED")),
        reads(R"({"id":"c","name":"n","categoryId":"k","topic":"t","isPrivate":true,)"
              R"("unreadCount":4294967295,"lastMessageId":"m","notificationLevel":"mentions"})",
              ChannelPayload{.id = "c",
                             .name = "n",
                             .category_id = "k",
                             .topic = "t",
                             .is_private = true,
                             .unread_count = 4294967295u,
                             .last_message_id = "m",
                             .notification_level = "mentions"}),
        reads(R"(["c","n",null,null,false,0,null,"all"])", channel()),
        reads(R"({"id":"c","name":"n","categoryId":null,"topic":null,"lastMessageId":null})",
              channel()),
        fails<ChannelPayload>(R"({"id":"c","name":"n","notificationLevel":null})",
                              "invalid type: null, expected a string"),
        fails<ChannelPayload>(R"({"id":"c","name":"n","isPrivate":null})",
                              "invalid type: null, expected a boolean"),
        fails<ChannelPayload>(R"({"id":"c","name":"n","unreadCount":4294967296})",
                              "invalid value: integer `4294967296`, expected u32"),
        fails<ChannelPayload>(R"({"id":"c","name":"n","unreadCount":-1})",
                              "invalid value: integer `-1`, expected u32"),
        fails<ChannelPayload>(R"({"id":"c","name":"n","unreadCount":2.0})",
                              "invalid type: floating point `2.0`, expected u32"),
        fails<ChannelPayload>(R"(["c"])",
                              "invalid length 1, expected struct ChannelPayload with 8 elements"),
        fails<ChannelPayload>(R"(["c","n",null,null,false,0,null,"all",1])",
                              "invalid length 9, expected fewer elements in array")));

// --- MemberPayload ------------------------------------------------------------------------------

MemberPayload member() {
  return {.user_id = "u", .username = "ann", .display_name = "Ann"};
}

class MemberReading : public ::testing::TestWithParam<ReadCase<MemberPayload>> {};
TEST_P(MemberReading, Reads) {
  check_read(&read_member_payload, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Records, MemberReading,
    ::testing::Values(
        reads(R"([false,"u","ann","Ann",null,0])", member()),
        reads(R"({"userId":"u","username":"ann","displayName":"Ann","status":"online",)"
              R"("roleIds":null})",
              member()),
        reads(R"({"isBot":true,"userId":"u","username":"ann","displayName":"Ann",)"
              R"("avatarUrl":"a","status":3,"statusText":"away","roleIds":["r1","r2"],)"
              R"("joinedAt":"2024-01-01T00:00:00Z"})",
              MemberPayload{.is_bot = true,
                            .user_id = "u",
                            .username = "ann",
                            .display_name = "Ann",
                            .avatar_url = "a",
                            .status = UserStatus::Offline,
                            .status_text = "away",
                            .role_ids = {"r1", "r2"},
                            .joined_at = "2024-01-01T00:00:00Z"}),
        fails<MemberPayload>(
            R"({"userId":"u","username":"ann","displayName":"Ann","status":0,"joinedAt":null})",
            "invalid type: null, expected a string"),
        fails<MemberPayload>(R"({"userId":"u","username":"ann","displayName":"Ann","status":null})",
                             "data did not match any variant of untagged enum Raw"),
        fails<MemberPayload>(R"({"username":"ann","displayName":"Ann"})", "missing field `userId`"),
        fails<MemberPayload>(R"({"userId":"u","username":"ann","displayName":"Ann"})",
                             "missing field `status`"),
        fails<MemberPayload>(R"({"userId":"u","username":"ann","displayName":"Ann","status":0,)"
                             R"("isBot":null})",
                             "invalid type: null, expected a boolean"),
        fails<MemberPayload>(R"([false,"u","ann","Ann",null])",
                             "invalid length 5, expected struct MemberPayload with 9 elements"),
        fails<MemberPayload>(R"([false,"u","ann","Ann"])",
                             "invalid length 4, expected struct MemberPayload with 9 elements"),
        fails<MemberPayload>(R"([])",
                             "invalid length 0, expected struct MemberPayload with 9 elements")));

TEST(MemberList, FollowsTheListRule) {
  EXPECT_TRUE(read_member_payload_list(nullptr)->empty());
  auto two = read_member_payload_list(
      boost::json::parse(R"([[false,"u","ann","Ann",null,0],[true,"b","bot","Bot",null,2]])"));
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[1].status, UserStatus::DoNotDisturb);
  auto bad =
      read_member_payload_list(boost::json::parse(R"([[false,"u","ann","Ann",null,0],null])"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "invalid type: null, expected struct MemberPayload");
  EXPECT_EQ(read_member_payload_list(boost::json::parse("{}")).error().display(),
            "invalid type: map, expected a sequence");
}

// --- RolePayload and RolePermissions ------------------------------------------------------------

class RoleReading : public ::testing::TestWithParam<ReadCase<RolePayload>> {};
TEST_P(RoleReading, Reads) {
  check_read(&read_role_payload, GetParam());
}

RolePayload role(RolePermissions permissions = RolePermissions::default_set()) {
  return {.id = "r", .name = "Mod", .permissions = permissions};
}

INSTANTIATE_TEST_SUITE_P(
    Records, RoleReading,
    ::testing::Values(
        reads(R"({"id":"r","name":"Mod"})", role()), reads(R"(["r","Mod"])", role()),
        reads(R"({"id":"r","name":"Mod","permissions":{}})", role()),
        reads(R"({"id":"r","name":"Mod","permissions":[]})", role()),
        reads(R"({"id":"r","name":"Mod","permissions":{"administrator":true}})",
              role(with_admin())),
        reads(
            R"({"id":"r","name":"Mod","color":"#ff0000","position":3,)"
            R"("permissions":[true,true,true,true,true,true,false,false,false,false,true,false]})",
            RolePayload{.id = "r",
                        .name = "Mod",
                        .color = "#ff0000",
                        .position = 3,
                        .permissions = {true, true, true, true, true, true, false, false, false,
                                        false, true, false}}),
        fails<RolePayload>(R"({"id":"r","name":"Mod","permissions":null})",
                           "invalid type: null, expected struct RolePermissions"),
        fails<RolePayload>(R"({"id":"r","name":"Mod","permissions":{"sendMessages":null}})",
                           "invalid type: null, expected a boolean"),
        fails<RolePayload>(R"({"id":"r","name":"Mod","permissions":)"
                           R"([true,true,true,true,true,true,true,true,true,true,true,true,true]})",
                           "invalid length 13, expected fewer elements in array"),
        fails<RolePayload>(R"({"id":"r","name":"Mod","color":16711680})",
                           "invalid type: integer `16711680`, expected a string"),
        fails<RolePayload>(R"({"id":"r","name":"Mod","color":null})",
                           "invalid type: null, expected a string"),
        fails<RolePayload>(R"([])",
                           "invalid length 0, expected struct RolePayload with 5 elements")));

TEST(RolePermissionsWire, DefaultSet) {
  const RolePermissions p = RolePermissions::default_set();
  EXPECT_EQ(p, (RolePermissions{false, false, false, false, false, false, true, true, true, true,
                                false, true}));
  EXPECT_EQ(RolePermissions{}, (RolePermissions{false, false, false, false, false, false, false,
                                                false, false, false, false, false}));
}

TEST(RolePermissionsWire, WritesAllTwelveKeysInOrder) {
  json::object out;
  out["name"] = "Mod";
  write_role_permissions_wire(out, RolePermissions{});
  EXPECT_EQ(write_json_value(out),
            R"({"name":"Mod","permissions":{"administrator":false,"manageChannels":false,)"
            R"("manageRoles":false,"kickMembers":false,"banMembers":false,)"
            R"("manageMessages":false,"sendMessages":false,"readMessages":false,)"
            R"("attachFiles":false,"addReactions":false,"mentionEveryone":false,)"
            R"("createInvites":false}})");
  RolePermissions p;
  p.administrator = true;
  p.create_invites = true;
  write_role_permissions_wire(out, p);
  auto back = read_role_permissions_wire(out.at("permissions"));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p);
  EXPECT_EQ(out.size(), 2u) << "a second write replaces the key in place";
  write_role_permissions_wire(out, std::nullopt);
  EXPECT_EQ(write_json_value(out), R"({"name":"Mod","permissions":null})");
}

// --- UserStatus ---------------------------------------------------------------------------------

struct StatusCase {
  const char* json;
  std::optional<UserStatus> want;
  const char* error;
};

class UserStatusReading : public ::testing::TestWithParam<StatusCase> {};

TEST_P(UserStatusReading, Reads) {
  auto r = read_user_status(boost::json::parse(GetParam().json));
  if (GetParam().want) {
    ASSERT_TRUE(r) << GetParam().json << ": " << r.error().display();
    EXPECT_EQ(*r, *GetParam().want) << GetParam().json;
  } else {
    ASSERT_FALSE(r) << GetParam().json;
    EXPECT_EQ(r.error().display(), GetParam().error) << GetParam().json;
  }
}

constexpr const char* kRaw = "data did not match any variant of untagged enum Raw";

INSTANTIATE_TEST_SUITE_P(
    Wire, UserStatusReading,
    ::testing::Values(
        StatusCase{"0", UserStatus::Online, nullptr}, StatusCase{"1", UserStatus::Idle, nullptr},
        StatusCase{"2", UserStatus::DoNotDisturb, nullptr},
        StatusCase{"3", UserStatus::Offline, nullptr},
        StatusCase{R"("online")", UserStatus::Online, nullptr},
        StatusCase{R"("IDLE")", UserStatus::Idle, nullptr},
        StatusCase{R"("dnd")", UserStatus::DoNotDisturb, nullptr},
        StatusCase{R"("DnD")", UserStatus::DoNotDisturb, nullptr},
        StatusCase{R"("DoNotDisturb")", UserStatus::DoNotDisturb, nullptr},
        StatusCase{R"("doNOTdisturb")", UserStatus::DoNotDisturb, nullptr},
        StatusCase{R"("OffLine")", UserStatus::Offline, nullptr},
        StatusCase{"4", std::nullopt, "invalid UserStatus: 4"},
        StatusCase{"18446744073709551615", std::nullopt,
                   "invalid UserStatus: 18446744073709551615"},
        StatusCase{R"("do-not-disturb")", std::nullopt, "invalid UserStatus: do-not-disturb"},
        StatusCase{R"("do not disturb")", std::nullopt, "invalid UserStatus: do not disturb"},
        StatusCase{R"("Online ")", std::nullopt, "invalid UserStatus: Online "},
        StatusCase{R"("1")", std::nullopt, "invalid UserStatus: 1"},
        StatusCase{R"("")", std::nullopt, "invalid UserStatus: "},
        // Only ASCII capitals fold: a dotted capital I is not "i".
        StatusCase{"\"\xc4\xb0"
                   "dle\"",
                   std::nullopt,
                   "invalid UserStatus: \xc4\xb0"
                   "dle"},
        StatusCase{"-1", std::nullopt, kRaw}, StatusCase{"1.0", std::nullopt, kRaw},
        StatusCase{"true", std::nullopt, kRaw}, StatusCase{"null", std::nullopt, kRaw},
        StatusCase{"[0]", std::nullopt, kRaw}, StatusCase{R"({"status":0})", std::nullopt, kRaw}));

TEST(UserStatusWire, NumberForm) {
  EXPECT_EQ(user_status_number(UserStatus::Online), 0u);
  EXPECT_EQ(user_status_number(UserStatus::Idle), 1u);
  EXPECT_EQ(user_status_number(UserStatus::DoNotDisturb), 2u);
  EXPECT_EQ(user_status_number(UserStatus::Offline), 3u);
}

// --- DMs, calls and the list readers ------------------------------------------------------------

class CallStateReading : public ::testing::TestWithParam<ReadCase<CallStatePayload>> {};
TEST_P(CallStateReading, Reads) {
  check_read(&read_call_state_payload, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Records, CallStateReading,
    ::testing::Values(
        reads(R"({"channelId":"c"})", CallStatePayload{.channel_id = "c"}),
        reads(R"(["c",null])", CallStatePayload{.channel_id = "c"}),
        reads(R"({"channelId":"c","participants":[{"userId":"u","displayName":"U"},["v","V"]]})",
              CallStatePayload{.channel_id = "c", .participants = {{"u", "U"}, {"v", "V"}}}),
        fails<CallStatePayload>(R"({"channelId":"c","participants":[["u"]]})",
                                "invalid length 1, expected struct CallParticipantPayload with 2 "
                                "elements"),
        fails<CallStatePayload>(R"({"channelId":"c","participants":[{"userId":"u"}]})",
                                "missing field `displayName`"),
        fails<CallStatePayload>(R"([])",
                                "invalid length 0, expected struct CallStatePayload with 2 "
                                "elements")));

TEST(DmState, ReadsAsStateElement) {
  const char* base = R"({"serverName":"S","yourUserId":"me","dms":)";
  auto ok = read_server_state_payload(boost::json::parse(
      std::string(base) + R"([["dm"],{"channelId":"d2","unreadCount":7,"participants":[)"
                          R"([false,"u","ann","Ann",null,"idle"]]}]})"));
  ASSERT_TRUE(ok) << ok.error().display();
  ASSERT_EQ(ok->dms.size(), 2u);
  EXPECT_EQ(ok->dms[0], (DmStatePayload{.channel_id = "dm", .notification_level = "all"}));
  EXPECT_EQ(ok->dms[1].unread_count, 7u);
  EXPECT_EQ(ok->dms[1].notification_level, "all");
  ASSERT_EQ(ok->dms[1].participants.size(), 1u);
  EXPECT_EQ(ok->dms[1].participants[0].status, UserStatus::Idle);

  struct Bad {
    const char* dms;
    const char* error;
  };
  for (const Bad& bad : {
           Bad{R"([[]])", "invalid length 0, expected struct DmStatePayload with 4 elements"},
           Bad{R"([{"channelId":"d","notificationLevel":null}])",
               "invalid type: null, expected a string"},
           Bad{R"([{"channelId":"d","unreadCount":-1}])",
               "invalid value: integer `-1`, expected u32"},
           Bad{R"([["d",[],0,"all",1]])", "invalid length 5, expected fewer elements in array"},
       }) {
    auto r = read_server_state_payload(boost::json::parse(std::string(base) + bad.dms + "}"));
    ASSERT_FALSE(r) << bad.dms;
    EXPECT_EQ(r.error().display(), bad.error) << bad.dms;
  }
}

TEST(StringList, FollowsTheListRule) {
  EXPECT_TRUE(read_string_list_value(nullptr)->empty());
  EXPECT_EQ(*read_string_list_value(boost::json::parse(R"(["a","","a"])")),
            (std::vector<std::string>{"a", "", "a"}));
  EXPECT_EQ(read_string_list_value(boost::json::parse(R"(["a",null])")).error().display(),
            "invalid type: null, expected a string");
  EXPECT_EQ(read_string_list_value(boost::json::parse(R"("a")")).error().display(),
            "invalid type: string \"a\", expected a sequence");
}

TEST(ElementReaders, TakeOneElementAtATime) {
  const json::value v = boost::json::parse(R"(["a",null,["x","y"],[["c",[["u","U"]]]],5])");
  ArrayElements elements{v.get_array()};
  EXPECT_EQ(*next_string_element(elements), std::optional<std::string>("a"));
  EXPECT_EQ(*next_opt_string_element(elements),
            std::optional<std::optional<std::string>>(std::optional<std::string>()));
  EXPECT_EQ(*next_string_list_element(elements),
            std::optional<std::vector<std::string>>({"x", "y"}));
  auto calls = next_call_states_element(elements);
  ASSERT_TRUE(calls && *calls);
  ASSERT_EQ((*calls)->size(), 1u);
  EXPECT_EQ((**calls)[0].participants[0].display_name, "U");
  EXPECT_EQ(next_string_element(elements).error().display(),
            "invalid type: integer `5`, expected a string");
  EXPECT_EQ(elements.next, 4u) << "a failed element is not consumed";

  const json::value empty = json::array();
  ArrayElements none{empty.get_array()};
  EXPECT_EQ(*next_string_element(none), std::nullopt);
  EXPECT_EQ(*next_opt_string_element(none), std::nullopt);
  EXPECT_EQ(*next_string_list_element(none), std::nullopt);
  EXPECT_EQ(*next_call_states_element(none), std::nullopt);
}

TEST(NotificationLevel, DefaultIsAll) {
  EXPECT_EQ(default_notification_level(), "all");
}

}  // namespace
}  // namespace korvel::proto
