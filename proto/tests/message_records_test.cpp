#include "proto/message_records.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "proto/tests/wire_test_support.hpp"

namespace korvel::proto {
namespace {

using testing::check_read;
using testing::fails;
using testing::ReadCase;
using testing::reads;

constexpr const char* kBare =
    R"("id":"m","channelId":"c","authorId":"a","authorName":"Ann","content":"hi",)"
    R"("timestamp":"2024-05-01T10:00:00Z")";

std::string message_with(std::string_view extra) {
  std::string out = "{";
  out += kBare;
  if (!extra.empty()) {
    out += ",";
    out += extra;
  }
  out += "}";
  return out;
}

MessagePayload bare() {
  return {.id = "m",
          .channel_id = "c",
          .author_id = "a",
          .author_name = "Ann",
          .content = "hi",
          .timestamp = "2024-05-01T10:00:00Z"};
}

MessagePayload full() {
  MessagePayload m = bare();
  m.author_is_bot = true;
  m.reply_to_id = "p";
  m.edited = true;
  m.edited_at = "2024-05-01T10:05:00Z";
  m.pinned = true;
  m.reactions = {{.emoji = "👍", .count = 5, .user_ids = {"u1", "u2"}}, {.emoji = "x", .count = 2}};
  m.attachments = {{.id = "f",
                    .filename = "a.png",
                    .content_type = "image/png",
                    .size_bytes = 18446744073709551615u,
                    .url = "/api/files/f"}};
  return m;
}

class MessageReading : public ::testing::TestWithParam<ReadCase<MessagePayload>> {};
TEST_P(MessageReading, Reads) {
  check_read(&read_message_payload, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Records, MessageReading,
    ::testing::Values(
        reads(message_with(""), bare()),
        reads(message_with(R"("authorIsBot":true,"replyToId":"p","edited":true,)"
                           R"("editedAt":"2024-05-01T10:05:00Z","pinned":true,)"
                           R"("reactions":[{"emoji":"👍","count":5,"userIds":["u1","u2"]},["x",2]],)"
                           R"("attachments":[["f","a.png","image/png",18446744073709551615,)"
                           R"("/api/files/f"]],"Id":"ignored","extra":[{"deep":null}])"),
              full()),
        reads(message_with(R"("replyToId":null,"editedAt":null,"reactions":null,)"
                           R"("attachments":null)"),
              bare()),
        reads(R"([false,"m","c","a","Ann","hi","2024-05-01T10:00:00Z"])", bare()),
        reads(R"([false,"m","c","a","Ann","hi","2024-05-01T10:00:00Z",null,false,null,false,)"
              R"(null,null])",
              bare()),
        reads(R"({"id":"","channelId":"","authorId":"","authorName":"","content":"",)"
              R"("timestamp":"not a time","edited":false,"editedAt":"x"})",
              MessagePayload{.timestamp = "not a time", .edited_at = "x"}),
        fails<MessagePayload>(message_with(R"("edited":null)"),
                              "invalid type: null, expected a boolean"),
        fails<MessagePayload>(message_with(R"("authorIsBot":null)"),
                              "invalid type: null, expected a boolean"),
        fails<MessagePayload>(message_with(R"("pinned":1)"),
                              "invalid type: integer `1`, expected a boolean"),
        fails<MessagePayload>(R"({"id":null})", "invalid type: null, expected a string"),
        fails<MessagePayload>(R"({"id":"m","channelId":"c","authorId":"a","authorName":"Ann"})",
                              "missing field `content`"),
        fails<MessagePayload>(
            R"({"Id":"m","channelId":"c","authorId":"a","authorName":"A","content":"",)"
            R"("timestamp":""})",
            "missing field `id`"),
        // Member values are read before the required keys are tested.
        fails<MessagePayload>(R"({"edited":1})", "invalid type: integer `1`, expected a boolean"),
        fails<MessagePayload>(message_with(R"("replyToId":5)"),
                              "invalid type: integer `5`, expected a string"),
        fails<MessagePayload>(message_with(R"("attachments":[null])"),
                              "invalid type: null, expected struct AttachmentPayload"),
        fails<MessagePayload>(message_with(R"("reactions":{})"),
                              "invalid type: map, expected a sequence"),
        fails<MessagePayload>(R"([false,"m","c","a","Ann","hi"])",
                              "invalid length 6, expected struct MessagePayload with 13 elements"),
        fails<MessagePayload>(R"([])",
                              "invalid length 0, expected struct MessagePayload with 13 elements"),
        fails<MessagePayload>(R"([false,"m","c","a","Ann","hi","t",null,false,null,false,null,)"
                              R"(null,null])",
                              "invalid length 14, expected fewer elements in array"),
        fails<MessagePayload>(R"(null)", "invalid type: null, expected struct MessagePayload")));

// Attachments and reaction groups are read only as parts of a message.
struct PartCase {
  const char* field;  // "attachments":[...] or "reactions":[...]
  const char* error;  // nullptr: reads
};

class MessagePartReading : public ::testing::TestWithParam<PartCase> {};

TEST_P(MessagePartReading, Reads) {
  auto r = read_message_payload(boost::json::parse(message_with(GetParam().field)));
  if (GetParam().error == nullptr) {
    EXPECT_TRUE(r) << GetParam().field << ": " << r.error().display();
  } else {
    ASSERT_FALSE(r) << GetParam().field;
    EXPECT_EQ(r.error().display(), GetParam().error) << GetParam().field;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, MessagePartReading,
    ::testing::Values(
        PartCase{R"("attachments":[{"id":"f","filename":"n","contentType":"t","sizeBytes":0,)"
                 R"("url":"u"}])",
                 nullptr},
        PartCase{R"("attachments":[{"id":"f","filename":"n","contentType":"t","sizeBytes":-1,)"
                 R"("url":"u"}])",
                 "invalid value: integer `-1`, expected u64"},
        PartCase{R"("attachments":[{"id":"f","filename":"n","contentType":"t","sizeBytes":1.5,)"
                 R"("url":"u"}])",
                 "invalid type: floating point `1.5`, expected u64"},
        PartCase{R"("attachments":[{"id":"f","filename":"n","contentType":null,"sizeBytes":1,)"
                 R"("url":"u"}])",
                 "invalid type: null, expected a string"},
        PartCase{R"("attachments":[{"id":"f","filename":"n","sizeBytes":1}])",
                 "missing field `contentType`"},
        PartCase{R"("attachments":[["f","n","t",1]])",
                 "invalid length 4, expected struct AttachmentPayload with 5 elements"},
        PartCase{R"("attachments":[["f","n","t",1,"u",2]])",
                 "invalid length 6, expected fewer elements in array"},
        PartCase{R"("reactions":[{"emoji":"x","count":4294967295}])", nullptr},
        PartCase{R"("reactions":[{"emoji":"x","count":4294967296}])",
                 "invalid value: integer `4294967296`, expected u32"},
        PartCase{R"("reactions":[{"emoji":"x","count":-1}])",
                 "invalid value: integer `-1`, expected u32"},
        PartCase{R"("reactions":[{"emoji":"x","count":3.0}])",
                 "invalid type: floating point `3.0`, expected u32"},
        PartCase{R"("reactions":[{"emoji":"x","count":null}])", "invalid type: null, expected u32"},
        PartCase{R"("reactions":[{"emoji":"x"}])", "missing field `count`"},
        PartCase{R"("reactions":[{"emoji":"x","count":1,"userIds":null}])", nullptr},
        PartCase{R"("reactions":[{"emoji":"x","count":1,"userIds":[null]}])",
                 "invalid type: null, expected a string"},
        PartCase{R"("reactions":[["x"]])",
                 "invalid length 1, expected struct ReactionGroup with 3 elements"},
        PartCase{R"("reactions":[[]])",
                 "invalid length 0, expected struct ReactionGroup with 3 elements"}));

TEST(MessageList, ReadsInOrderOrFailsWhole) {
  EXPECT_TRUE(read_message_payload_list(nullptr)->empty());
  auto list = read_message_payload_list(
      boost::json::parse("[" + message_with("") + R"(,[false,"m2","c","a","A","x","t"]])"));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0], bare());
  EXPECT_EQ((*list)[1].id, "m2");

  auto third_bad = read_message_payload_list(boost::json::parse(
      "[" + message_with("") + "," + message_with("") +
      R"(,{"id":"m","channelId":"c","authorId":"a","authorName":"A","content":"x"}])"));
  ASSERT_FALSE(third_bad);
  EXPECT_EQ(third_bad.error().display(), "missing field `timestamp`");
  EXPECT_EQ(read_message_payload_list(boost::json::parse("5")).error().display(),
            "invalid type: integer `5`, expected a sequence");
}

class ReactionUpdateReading
    : public ::testing::TestWithParam<ReadCase<MessageReactionUpdatePayload>> {};
TEST_P(ReactionUpdateReading, Reads) {
  check_read(&read_reaction_update_payload, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Records, ReactionUpdateReading,
    ::testing::Values(
        reads(R"({"messageId":"m","channelId":"c","userId":"u","emoji":"x","added":true})",
              MessageReactionUpdatePayload{"m", "c", "u", "x", true}),
        reads(R"(["m","c","u","x",false])",
              MessageReactionUpdatePayload{"m", "c", "u", "x", false}),
        fails<MessageReactionUpdatePayload>(
            R"({"messageId":"m","channelId":"c","userId":"u","emoji":"x"})",
            "missing field `added`"),
        fails<MessageReactionUpdatePayload>(
            R"({"messageId":"m","channelId":"c","userId":"u","emoji":"x","added":null})",
            "invalid type: null, expected a boolean"),
        fails<MessageReactionUpdatePayload>(
            R"(["m","c","u","x"])",
            "invalid length 4, expected struct MessageReactionUpdatePayload with 5 elements")));

}  // namespace
}  // namespace korvel::proto
