/*
 * Covers the JSON text of cached messages, both written by write_cached_message and read by
 * read_cached_message. Round trips and one exact text fix the written form, while a table of edits
 * to kBase fixes which inputs are rejected and with what message. The reader is also shown to
 * accept arrays in place of objects, for the message and for its nested items.
 */
#include "core/model/message.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace korvel::core {
namespace {

// Holds values that are easily damaged in JSON: quotes, a backslash, a newline, non-ASCII text and
// a reaction with no users. The first size is 2^64 - 1, the largest 64-bit unsigned value, which a
// double could not hold exactly.
Message full_message() {
  Message m;
  m.id = "m-1";
  m.channel_id = "ch-1";
  m.author_id = "u-1";
  m.author_name = "Ada \"the\" first";
  m.author_is_bot = true;
  m.content = "line one\nline two \\ `code` \xf0\x9f\x98\x80";
  m.timestamp = "2024-02-03T04:05:06.789Z";
  m.reply_to_id = "m-0";
  m.edited = true;
  m.edited_at = "2024-02-03T05:00:00Z";
  m.pinned = true;
  m.reactions = {{"\xf0\x9f\x91\x8d", 5, {"u-1", "u-2"}}, {":custom:", 0, {}}};
  m.attachments = {{"a-1", "big.iso", "application/octet-stream", 18446744073709551615ull,
                    "https://cdn.example/a-1"},
                   {"a-2", "pic.png", "image/png", 4294967296ull, "/files/a-2"}};
  return m;
}

// Uses EXPECT because ASSERT returns without a value and cannot be used in a function that returns
// one. After a failed write the caller gets an empty string.
std::string written(const Message& m) {
  auto text = write_cached_message(m);
  EXPECT_TRUE(text);
  return text ? *text : std::string();
}

TEST(CachedMessage, FullMessageRoundTrips) {
  const Message m = full_message();
  const std::string text = written(m);
  auto back = read_cached_message(text);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, m);
  // Writing the message again must give the same bytes, so the text form is stable as well as the
  // values.
  EXPECT_EQ(written(*back), text);
  EXPECT_EQ(back->reactions[0].count, 5u) << "count is kept apart from user_ids";
  EXPECT_EQ(back->attachments[0].size_bytes, 18446744073709551615ull);
}

TEST(CachedMessage, SmallMessageIsWrittenExactly) {
  Message m;
  m.id = "m";
  m.channel_id = "c";
  m.author_id = "a";
  m.author_name = "A";
  m.content = "hi";
  m.timestamp = "t";
  // Fixes the key order and shows that unset optionals are written as null and empty lists as [],
  // not left out.
  EXPECT_EQ(written(m),
            R"({"id":"m","channel_id":"c","author_id":"a","author_name":"A","author_is_bot":false,)"
            R"("content":"hi","timestamp":"t","reply_to_id":null,"edited":false,"edited_at":null,)"
            R"("pinned":false,"reactions":[],"attachments":[]})");

  m.reactions = {{"x", 2, {"u"}}};
  m.attachments = {{"f", "n", "text/plain", 4294967296ull, "u"}};
  const std::string text = written(m);
  // The fragment runs to the closing brace, so it also shows that attachments come last.
  EXPECT_NE(text.find(R"("reactions":[{"emoji":"x","count":2,"user_ids":["u"]}],)"
                      R"("attachments":[{"id":"f","filename":"n","content_type":"text/plain",)"
                      R"("size_bytes":4294967296,"url":"u"}]})"),
            std::string::npos)
      << text;
}

// The text is 212 characters long and valid as it stands; the column numbers in read_case are
// counted on it.
constexpr const char* kBase =
    R"({"id":"m","channel_id":"c","author_id":"a","author_name":"A","author_is_bot":false,)"
    R"("content":"hi","timestamp":"t","reply_to_id":null,"edited":false,"edited_at":null,)"
    R"("pinned":false,"reactions":[],"attachments":[]})";

// Replaces the first occurrence of from in kBase. A fragment that is not found fails the test,
// since otherwise the case would quietly run on the unchanged text.
std::string replaced(std::string_view from, std::string_view to) {
  std::string text = kBase;
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct ReadCase {
  std::string text;
  const char* error;  // null: reads; else the whole Storage message
};

// Columns point just past the opening brace of the object being read: 2 for the message, 195 for
// an object in reactions, 212 for one in attachments. An error inside an item given as an array is
// reported at the enclosing object, hence column 2 again. A whole message given as an array with a
// wrong length has no position. Changing kBase's length moves these numbers.
const ReadCase& read_case(std::size_t i) {
  // reply_to_id and edited_at may be missing, while the lists and flags may not, nor may they be
  // null. Integers must fit their type: 4294967296 is one past u32, and 18446744073709551616 is
  // one past u64 and is reported as floating point. After the closing brace whitespace is
  // accepted, but a comma at column 213 is not.
  static const ReadCase cases[] = {
      {replaced(R"("reply_to_id":null,)", ""), nullptr},
      {replaced(R"("reply_to_id":null,"edited":false,"edited_at":null,)", R"("edited":false,)"),
       nullptr},
      {replaced(R"("reactions":[],)", ""), "missing field `reactions` at line 1 column 2"},
      {replaced(R"(,"attachments":[])", ""), "missing field `attachments` at line 1 column 2"},
      {replaced(R"("edited":false,)", ""), "missing field `edited` at line 1 column 2"},
      {replaced(R"("author_is_bot":false,)", ""),
       "missing field `author_is_bot` at line 1 column 2"},
      {replaced(R"("pinned":false,)", ""), "missing field `pinned` at line 1 column 2"},
      {replaced(R"("edited":false)", R"("edited":null)"),
       "invalid type: null, expected a boolean at line 1 column 2"},
      {replaced(R"("reactions":[])", R"("reactions":null)"),
       "invalid type: null, expected a sequence at line 1 column 2"},
      {replaced(R"("reactions":[])", R"("reactions":[{"emoji":"x","count":1}])"),
       "missing field `user_ids` at line 1 column 195"},
      {replaced(R"("reactions":[])",
                R"("reactions":[{"emoji":"x","count":4294967296,"user_ids":[]}])"),
       "invalid value: integer `4294967296`, expected u32 at line 1 column 195"},
      {replaced(
           R"("attachments":[])",
           R"("attachments":[{"id":"f","filename":"n","content_type":"t","size_bytes":-1,"url":"u"}])"),
       "invalid value: integer `-1`, expected u64 at line 1 column 212"},
      {replaced(
           R"("attachments":[])",
           R"("attachments":[{"id":"f","filename":"n","content_type":"t","size_bytes":1.5,"url":"u"}])"),
       "invalid type: floating point `1.5`, expected u64 at line 1 column 212"},
      {replaced(R"("attachments":[])", R"("attachments":[["f","n","t",18446744073709551616,"u"]])"),
       "invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1 column 2"},
      {replaced(R"("attachments":[])", R"("attachments":[["f","n","t",1]])"),
       "invalid length 4, expected struct Attachment with 5 elements at line 1 column 2"},
      {replaced(R"("reactions":[])", R"("reactions":[["x",1]])"),
       "invalid length 2, expected struct ReactionGroup with 3 elements at line 1 column 2"},
      {std::string(kBase) + "\n\t \r\n", nullptr},
      {std::string(kBase) + ",", "trailing characters at line 1 column 213"},
      {"{", "EOF while parsing a value at line 1 column 1"},
      {R"(["m","c","a","A",false,"hi","t",null,false,null,false,[]])",
       "invalid length 12, expected struct Message with 13 elements"},
      {R"(["m","c","a","A",false,"hi","t",null,false,null,false,[],[],0])",
       "invalid length 14, expected fewer elements in array"},
  };
  return cases[i];
}
// Has to match the rows in read_case, which indexes without a check.
constexpr std::size_t kReadCaseCount = 21;

class CachedMessageReading : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CachedMessageReading, Case) {
  const ReadCase& c = read_case(GetParam());
  auto r = read_cached_message(c.text);
  // Rows that read successfully are also expected to have no reply_to_id and no edited_at, so a
  // row setting either does not belong in this table.
  if (c.error == nullptr) {
    ASSERT_TRUE(r) << c.text << " -> " << r.error().message();
    EXPECT_FALSE(r->reply_to_id);
    EXPECT_FALSE(r->edited_at);
  } else {
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().kind(), ErrorKind::Storage);
    EXPECT_EQ(r.error().message(), c.error) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CachedMessageReading,
                         ::testing::Range<std::size_t>(0, kReadCaseCount));

TEST(CachedMessage, PositionalFormReadsLikeTheObjectForm) {
  const Message expected = [] {
    Message m;
    m.id = "m";
    m.channel_id = "c";
    m.author_id = "a";
    m.author_name = "A";
    m.content = "hi";
    m.timestamp = "t";
    m.edited = true;
    m.edited_at = "e";
    m.reactions = {{"x", 5, {"u1", "u2"}}, {"y", 1, {"u3"}}};
    m.attachments = {{"f", "n", "t", 4294967296ull, "u"}};
    return m;
  }();
  // The first text is an array that holds one reaction as an array and the next as an object. The
  // second is an object with its keys in reverse order and arrays inside. Both must give the same
  // message, so the two forms can be mixed at any of these levels and key order does not matter.
  const char* texts[] = {
      R"(["m","c","a","A",false,"hi","t",null,true,"e",false,)"
      R"([["x",5,["u1","u2"]],{"emoji":"y","count":1,"user_ids":["u3"]}],)"
      R"([{"id":"f","filename":"n","content_type":"t","size_bytes":4294967296,"url":"u"}]])",
      R"({"attachments":[["f","n","t",4294967296,"u"]],"reactions":[{"user_ids":["u1","u2"],)"
      R"("count":5,"emoji":"x"},["y",1,["u3"]]],"pinned":false,"edited_at":"e","edited":true,)"
      R"("timestamp":"t","content":"hi","author_is_bot":false,"author_name":"A","author_id":"a",)"
      R"("channel_id":"c","id":"m"})",
  };
  for (const char* text : texts) {
    auto r = read_cached_message(text);
    ASSERT_TRUE(r) << text << " -> " << r.error().message();
    EXPECT_EQ(*r, expected);
  }
}

}  // namespace
}  // namespace korvel::core
