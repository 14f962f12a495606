/*
 * Checks the engine calls that queue a single frame and wait for no answer, by running one table
 * of calls through two tests. The first connects a session, makes the call and compares the queued
 * envelope, written as JSON text, with the row's frame. The second repeats the call while the
 * session is absent, still connecting, closed or without a handle, and expects a disconnected
 * error. Both reach into the engine's session map directly, so they take its lock first. Two
 * smaller tests cover the user id taken from the snapshot and the helpers that fill a JSON object.
 */
#include "core/engine/operations.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/engine/tests/engine_fixture.hpp"
#include "proto/json_read.hpp"

namespace korvel::core {
namespace {

using testing_support::EngineFixture;

// Mixes true and false so that the frame shows false permissions being written out too. The four
// flags set here must be the ones that are true in kPermissionsJson.
RolePermissions some_permissions() {
  RolePermissions p = no_permissions();
  p.administrator = true;
  p.kick_members = true;
  p.attach_files = true;
  p.create_invites = true;
  return p;
}

// Frames are compared as text, so the order of these twelve keys counts as well as their values.
constexpr const char* kPermissionsJson =
    R"({"administrator":true,"manageChannels":false,"manageRoles":false,"kickMembers":true,)"
    R"("banMembers":false,"manageMessages":false,"sendMessages":false,"readMessages":false,)"
    R"("attachFiles":true,"addReactions":false,"mentionEveryone":false,"createInvites":true})";

// The call receives the engine as an argument because the table outlives a single test, while the
// engine comes from the fixture.
struct OperationCase {
  std::function<CoreResult<void>(Engine&)> call;
  std::string frame;
};

const std::vector<OperationCase>& operation_cases() {
  // Built on first use and kept for the whole run, so references held by the tests stay valid.
  // Backslashes in the raw strings are literal: quotes around bot must arrive escaped, and the
  // real line break after héllo must be written as \n, while accented letters and emoji stay
  // unescaped. The server id s1 selects the session and never appears in a frame.
  static const std::vector<OperationCase> cases = {
      {[](Engine& e) { return e.send_ban_user("s1", "u1", std::nullopt); },
       R"({"op":"BAN_USER","d":{"userId":"u1"}})"},
      {[](Engine& e) { return e.send_ban_user("s1", "u1", ""); },
       R"({"op":"BAN_USER","d":{"userId":"u1","reason":""}})"},
      {[](Engine& e) { return e.send_kick_user("s1", "u1", std::nullopt); },
       R"({"op":"KICK_USER","d":{"userId":"u1"}})"},
      {[](Engine& e) { return e.send_kick_user("s1", "u1", "spam \"bot\""); },
       R"({"op":"KICK_USER","d":{"userId":"u1","reason":"spam \"bot\""}})"},
      {[](Engine& e) { return e.send_unban_user("s1", "u1"); },
       R"({"op":"UNBAN_USER","d":{"userId":"u1"}})"},
      {[](Engine& e) { return e.send_report_user("s1", "u1", "rude"); },
       R"({"op":"REPORT_USER","d":{"userId":"u1","reason":"rude"}})"},
      {[](Engine& e) { return e.send_report_message("s1", "m1", ""); },
       R"({"op":"REPORT_MESSAGE","d":{"messageId":"m1","reason":""}})"},
      {[](Engine& e) { return e.send_create_role("s1", "Mods", "#ff0000", std::nullopt); },
       R"({"op":"CREATE_ROLE","d":{"name":"Mods","color":"#ff0000"}})"},
      {[](Engine& e) { return e.send_create_role("s1", "Mods", "#ff0000", some_permissions()); },
       std::string(R"({"op":"CREATE_ROLE","d":{"name":"Mods","color":"#ff0000","permissions":)") +
           kPermissionsJson + "}}"},
      {[](Engine& e) {
         // An absent name leaves its key out, whereas the empty name in the next row is sent as
         // "". The two must not be merged.
         return e.send_edit_role("s1", "r1", std::nullopt, "#00ff00", std::nullopt);
       },
       R"({"op":"EDIT_ROLE","d":{"roleId":"r1","color":"#00ff00"}})"},
      {[](Engine& e) { return e.send_edit_role("s1", "r1", "", "#0", some_permissions()); },
       std::string(
           R"({"op":"EDIT_ROLE","d":{"roleId":"r1","name":"","color":"#0","permissions":)") +
           kPermissionsJson + "}}"},
      {[](Engine& e) {
         // An edit that changes nothing is still accepted and sent, with only the role id in it.
         return e.send_edit_role("s1", "r1", std::nullopt, std::nullopt, std::nullopt);
       },
       R"({"op":"EDIT_ROLE","d":{"roleId":"r1"}})"},
      {[](Engine& e) { return e.send_delete_role("s1", "r1"); },
       R"({"op":"DELETE_ROLE","d":{"roleId":"r1"}})"},
      {[](Engine& e) { return e.send_assign_role("s1", "u1", "r1"); },
       R"({"op":"ASSIGN_ROLE","d":{"userId":"u1","roleId":"r1"}})"},
      {[](Engine& e) { return e.send_revoke_role("s1", "u1", "r1"); },
       R"({"op":"REVOKE_ROLE","d":{"userId":"u1","roleId":"r1"}})"},
      {[](Engine& e) {
         // The absent category and topic drop out, but isPrivate is written even when it is false.
         return e.send_create_channel("s1", "general", std::nullopt, std::nullopt, false);
       },
       R"({"op":"CREATE_CHANNEL","d":{"name":"general","isPrivate":false}})"},
      {[](Engine& e) { return e.send_create_channel("s1", "staff", "c1", "Team only", true); },
       R"({"op":"CREATE_CHANNEL","d":{"name":"staff","categoryId":"c1","topic":"Team only",)"
       R"("isPrivate":true}})"},
      {[](Engine& e) { return e.send_create_channel("s1", "x", std::nullopt, "t", true); },
       R"({"op":"CREATE_CHANNEL","d":{"name":"x","topic":"t","isPrivate":true}})"},
      {[](Engine& e) { return e.send_edit_channel("s1", "ch1", std::nullopt, std::nullopt); },
       R"({"op":"EDIT_CHANNEL","d":{"channelId":"ch1"}})"},
      {[](Engine& e) { return e.send_edit_channel("s1", "ch1", std::nullopt, "New topic"); },
       R"({"op":"EDIT_CHANNEL","d":{"channelId":"ch1","topic":"New topic"}})"},
      {[](Engine& e) { return e.send_edit_channel("s1", "ch1", "renamed", "t"); },
       R"({"op":"EDIT_CHANNEL","d":{"channelId":"ch1","name":"renamed","topic":"t"}})"},
      {[](Engine& e) { return e.send_delete_channel("s1", "ch1"); },
       R"({"op":"DELETE_CHANNEL","d":{"channelId":"ch1"}})"},
      {[](Engine& e) { return e.send_create_category("s1", ""); },
       R"({"op":"CREATE_CATEGORY","d":{"name":""}})"},
      {[](Engine& e) { return e.send_edit_message("s1", "m1", "héllo\n**bold**"); },
       R"({"op":"EDIT_MESSAGE","d":{"messageId":"m1","content":"héllo\n**bold**"}})"},
      {[](Engine& e) { return e.send_delete_message("s1", "m1"); },
       R"({"op":"DELETE_MESSAGE","d":{"messageId":"m1"}})"},
      {[](Engine& e) { return e.send_reaction_add("s1", "m1", "👍"); },
       R"({"op":"REACTION_ADD","d":{"messageId":"m1","emoji":"👍"}})"},
      {[](Engine& e) { return e.send_reaction_remove("s1", "m1", "👍"); },
       R"({"op":"REACTION_REMOVE","d":{"messageId":"m1","emoji":"👍"}})"},
      {[](Engine& e) { return e.send_pin("s1", "PIN_MESSAGE", "m1"); },
       R"({"op":"PIN_MESSAGE","d":{"messageId":"m1"}})"},
      {[](Engine& e) { return e.send_pin("s1", "UNPIN_MESSAGE", "m1"); },
       R"({"op":"UNPIN_MESSAGE","d":{"messageId":"m1"}})"},
      {[](Engine& e) { return e.send_presence_update("s1", UserStatus::Idle, std::nullopt); },
       R"({"op":"PRESENCE_UPDATE","d":{"userId":"","status":1}})"},
      {[](Engine& e) {
         // The status travels as a number: Idle is 1 above and DoNotDisturb is 2 here. The userId
         // is empty because this test stores no snapshot to take it from.
         return e.send_presence_update("s1", UserStatus::DoNotDisturb, "In a meeting");
       },
       R"({"op":"PRESENCE_UPDATE","d":{"userId":"","status":2,"statusText":"In a meeting"}})"},
      {[](Engine& e) { return e.send_typing_start("s1", "ch1"); },
       R"({"op":"TYPING_START","d":{"channelId":"ch1","userId":""}})"},
      {[](Engine& e) { return e.send_typing_stop("s1", "ch1"); },
       R"({"op":"TYPING_STOP","d":{"channelId":"ch1","userId":""}})"},
      {[](Engine& e) { return e.send_mark_read("s1", "ch1", "m9"); },
       R"({"op":"MARK_READ","d":{"channelId":"ch1","messageId":"m9"}})"},
  };
  return cases;
}

class Operations : public EngineFixture, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(Operations, QueueExactlyTheirFrame) {
  auto session = connect("s1");
  const auto& c = operation_cases()[GetParam()];

  ASSERT_TRUE(c.call(*engine));

  auto sent = session.next_sent();
  ASSERT_TRUE(sent);
  EXPECT_EQ(proto::write_envelope(*sent), c.frame);
  // The one frame has already been taken out, so anything left would be a second, unwanted one.
  EXPECT_TRUE(session.nothing_queued());
  // Nothing waits for an answer.
  std::shared_lock lock(engine->sessions.lock);
  // The map lock taken above keeps the entry in place while the pending table is read under its
  // own mutex.
  std::lock_guard pending_lock(engine->sessions.map.at("s1").pending->mutex);
  EXPECT_TRUE(engine->sessions.map.at("s1").pending->waiting.empty());
}

TEST_P(Operations, FailWithoutAConnectedSessionAndQueueNothing) {
  const auto& c = operation_cases()[GetParam()];
  // No connect() has run in this test yet, so s1 is unknown. That must give the same error as a
  // session that exists but is not connected.
  EXPECT_EQ(c.call(*engine), std::unexpected(CoreError::disconnected("Server is not connected")));

  for (auto state : {ConnectionState::Connecting, ConnectionState::Reconnecting}) {
    auto session = connect("s1", state);
    EXPECT_EQ(c.call(*engine), std::unexpected(CoreError::disconnected("Server is not connected")));
    EXPECT_TRUE(session.nothing_queued());
  }

  // Moving the receiving end into a local of the inner block destroys it at the closing brace. The
  // session still counts as connected, so the failure shows up only when the frame is handed over,
  // and the message differs.
  auto ended = connect("s1");
  { auto task_gone = std::move(ended.commands); }
  EXPECT_EQ(c.call(*engine),
            std::unexpected(CoreError::disconnected("WebSocket session is closed")));

  connect("s1");
  {
    // The lock covers just the change to the entry and is released before the operation runs.
    std::unique_lock lock(engine->sessions.lock);
    // The entry stays connected but has nothing to send through, which is told apart from a closed
    // session by its message.
    engine->sessions.map.at("s1").handle.reset();
  }
  EXPECT_EQ(c.call(*engine),
            std::unexpected(CoreError::disconnected("Server has no active WebSocket")));
}

// The parameters are row indexes, so a new row is picked up by both tests without further change.
// The number in a failing test's name is the row, counted from 0: row 0 is the ban without a
// reason.
INSTANTIATE_TEST_SUITE_P(Frames, Operations,
                         ::testing::Range<std::size_t>(0, operation_cases().size()));

TEST_F(EngineFixture, PresenceCarriesTheOwnUserIdOfTheSnapshot) {
  auto session = connect("s1");
  ServerSnapshot snapshot;
  snapshot.server_id = "s1";
  snapshot.your_user_id = "me-42";
  {
    std::unique_lock lock(engine->sessions.lock);
    // Set after connecting, so the id must be looked up when the frame is built. Offline is sent
    // as 3.
    engine->sessions.map.at("s1").snapshot = snapshot;
  }
  ASSERT_TRUE(engine->send_presence_update("s1", UserStatus::Offline, std::nullopt));
  EXPECT_EQ(proto::write_envelope(*session.next_sent()),
            R"({"op":"PRESENCE_UPDATE","d":{"userId":"me-42","status":3}})");
  // Typing never sends the own id.
  ASSERT_TRUE(engine->send_typing_start("s1", "ch1"));
  EXPECT_EQ(proto::write_envelope(*session.next_sent()),
            R"({"op":"TYPING_START","d":{"channelId":"ch1","userId":""}})");
}

// Unlike the frames above, which leave an absent value out, these helpers write it as null. The
// limit is passed on as given, even when it is negative.
TEST(JsonMapPut, AddsKeysInOrderWithNullOnlyForAnAbsentOptional) {
  boost::json::object object;
  json_map_put_string(object, "query", "hi");
  json_map_put_optional_string(object, "channelId", std::nullopt);
  json_map_put_optional_string(object, "before", "m1");
  json_map_put_limit(object, -5);
  EXPECT_EQ(proto::write_json_value(object),
            R"({"query":"hi","channelId":null,"before":"m1","limit":-5})");
}

}  // namespace
}  // namespace korvel::core
