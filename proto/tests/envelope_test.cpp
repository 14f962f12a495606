/*
 * Checks reading and writing of the envelope, the frame of op, seq, nonce and d around a payload.
 * Two parameterised suites run tables of cases, one through read_envelope for success or the exact
 * error text, the other through write_envelope for finite and non-finite numbers. The single tests
 * cover round trips, the hand-over of d to decode_payload, nesting depth, escapes and the
 * positional array form.
 */
#include "proto/envelope.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <cmath>
#include <limits>

namespace korvel::proto {
namespace {

TEST(Envelope, PingFrameRoundTrip) {
  auto frame = write_op_only_envelope("PING");
  ASSERT_TRUE(frame);
  EXPECT_EQ(*frame, R"({"op":"PING"})");
  EXPECT_EQ(frame->size(), 13u);
  auto read = read_envelope(*frame);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->op, "PING");
  EXPECT_FALSE(read->seq);
  EXPECT_FALSE(read->nonce);
  EXPECT_FALSE(read->d);
  // Absent fields are left out and not written as null, so the frame survives the round trip byte
  // for byte.
  EXPECT_EQ(write_envelope(*read), *frame);
}

struct FrameCase {
  const char* frame;
  const char* failure;  // nullptr: reads
};

class EnvelopeFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(EnvelopeFrames, Read) {
  auto r = read_envelope(GetParam().frame);
  if (GetParam().failure == nullptr) {
    // gtest evaluates the streamed part only when the check fails, so error() is not called on a
    // result that holds a value.
    EXPECT_TRUE(r) << r.error().display();
  } else {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ProtoErrorKind::Json);
    EXPECT_EQ(r.error().text, GetParam().failure);
  }
}

// A duplicate key is reported at the opening quote of its second occurrence: column 11 in
// {"op":"A","op":"B"}. A first value of null counts as given, and an escaped quote in a skipped
// text takes two columns. Missing fields and wrong types report column 2 in these object frames,
// wherever the field stands: in {"op":"A","seq":-1} the key seq begins at column 11. A number out
// of range is reported where the number starts, and one under an unknown key is let through.
INSTANTIATE_TEST_SUITE_P(
    Rules, EnvelopeFrames,
    ::testing::Values(
        FrameCase{R"({"op":"X","seq":18446744073709551615})", nullptr},
        FrameCase{R"({"op":"X","seq":0,"nonce":null,"d":null})", nullptr},
        FrameCase{R"({"op":"X","junk":{"a":[1,{"b":[]}]},"d":{"k":1}})", nullptr},
        FrameCase{" \n\t{\"op\":\"X\"}\r\n ", nullptr}, FrameCase{R"(["HELLO"])", nullptr},
        FrameCase{R"(["X",1,"n",{"a":1}])", nullptr},
        FrameCase{R"({"seq":1})", "missing field `op` at line 1 column 2"},
        FrameCase{R"({"op":null})", "invalid type: null, expected a string at line 1 column 2"},
        FrameCase{R"({"op":"A","op":"B"})", "duplicate field `op` at line 1 column 11"},
        FrameCase{R"({"op":"A","seq":null,"seq":5})", "duplicate field `seq` at line 1 column 22"},
        FrameCase{R"({"op":"A","note":"a\"b","op":"B"})",
                  "duplicate field `op` at line 1 column 25"},
        FrameCase{R"({"op":"A","seq":-1})",
                  "invalid value: integer `-1`, expected u64 at line 1 column 2"},
        FrameCase{R"({"op":"A","seq":1.5})",
                  "invalid type: floating point `1.5`, expected u64 at line 1 column 2"},
        FrameCase{R"({"op":"A","seq":"5"})",
                  "invalid type: string \"5\", expected u64 at line 1 column 2"},
        FrameCase{R"({"op":"A","nonce":5})",
                  "invalid type: integer `5`, expected a string at line 1 column 2"},
        FrameCase{R"([])", "invalid length 0, expected struct Envelope with 4 elements"},
        FrameCase{R"(["A",null,null,null,null])",
                  "invalid length 5, expected fewer elements in array"},
        FrameCase{R"(["A",])", "expected value at line 1 column 6"},
        FrameCase{R"("PING")", "invalid type: string \"PING\", expected struct Envelope"},
        FrameCase{R"(42)", "invalid type: integer `42`, expected struct Envelope"},
        FrameCase{R"(null)", "invalid type: null, expected struct Envelope"},
        FrameCase{R"({"op":"A"}x)", "trailing characters at line 1 column 11"},
        // Numbers must fit a double: an infinity could not be written back.
        FrameCase{R"({"op":"X","d":[1.5,-1e308,1e-400,18446744073709551616]})", nullptr},
        FrameCase{R"({"op":"X","d":{"v":1e400}})", "number out of range at line 1 column 20"},
        FrameCase{"{\"op\":\"X\",\n\"d\":[0,-1e400]}", "number out of range at line 2 column 8"},
        FrameCase{R"({"op":"X","seq":1e309})", "number out of range at line 1 column 17"},
        FrameCase{R"(["X",null,null,{"a":[2e999]}])", "number out of range at line 1 column 22"},
        FrameCase{R"({"op":"X","skipped":1e400})", nullptr},
        FrameCase{"", "EOF while parsing a value at line 1 column 0"}));

// A null d reads the same as an absent one, so the decoder reports a missing payload and not a
// type error about null.
TEST(Envelope, NullPayloadIsNone) {
  auto r = read_envelope(R"({"op":"MESSAGE_CREATE","d":null})");
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->d);
  auto decoded = decode_payload<std::string>(*r);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().kind, ProtoErrorKind::MissingPayload);
  EXPECT_EQ(decoded.error().display(), "Missing payload for opcode MESSAGE_CREATE");
}

TEST(Envelope, DecoderNamesTheOp) {
  auto r = read_envelope(R"({"op":"TYPING_START","d":5})");
  ASSERT_TRUE(r);
  auto decoded = decode_payload<std::string>(*r);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().text, "TYPING_START: invalid type: integer `5`, expected a string");
  EXPECT_TRUE(r->d) << "the decoder reads a copy and leaves the envelope intact";
}

// Unlike the envelope's own keys, a key repeated inside d is no error: the later "b" wins and is
// written in the first one's place, ahead of messageId.
TEST(Envelope, PayloadDuplicateTakesLaterValue) {
  auto r = read_envelope(R"({"op":"X","d":{"channelId":"a","messageId":"m","channelId":"b"}})");
  ASSERT_TRUE(r);
  EXPECT_EQ(write_json_value(*r->d), R"({"channelId":"b","messageId":"m"})");
}

// With the envelope's own level, 126 nested arrays make 127 levels and read, while 127 arrays make
// 128 and fail. The value of an unknown key is not held to this limit, as the 500 levels show.
TEST(Envelope, PayloadDepth) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // The envelope itself is the first level.
  EXPECT_TRUE(read_envelope(R"({"op":"X","d":)" + nested(126) + "}"));
  EXPECT_FALSE(read_envelope(R"({"op":"X","d":)" + nested(127) + "}"));
  EXPECT_TRUE(read_envelope(R"({"op":"X","skipped":)" + nested(500) + "}"));
}

TEST(Envelope, WritesKeysInOrderAndSeqZero) {
  Envelope e = envelope_new("MARK_READ", std::nullopt);
  e.d = boost::json::parse(R"({"channelId":"c","messageId":"m"})");
  EXPECT_EQ(*write_envelope(e), R"({"op":"MARK_READ","d":{"channelId":"c","messageId":"m"}})");
  // A seq of 0 is still a seq, so the writer must test for presence and not for a non-zero value.
  // It must also place seq and nonce before d, although they are set after it here.
  e.seq = 0;
  e.nonce = "n";
  EXPECT_EQ(*write_envelope(e),
            R"({"op":"MARK_READ","seq":0,"nonce":"n","d":{"channelId":"c","messageId":"m"}})");
}

struct WriteCase {
  const char* name;
  // Built in memory and not parsed, since JSON text has no spelling for an infinity or NaN.
  boost::json::value d;
  const char* frame;  // nullptr: the writer fails
};

class EnvelopeWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(EnvelopeWrites, WritesFiniteNumbersAndFailsOnOthers) {
  Envelope e = envelope_new("X", std::nullopt);
  e.d = GetParam().d;
  auto written = write_envelope(e);
  if (GetParam().frame != nullptr) {
    ASSERT_TRUE(written) << GetParam().name << ": " << written.error().display();
    EXPECT_EQ(*written, GetParam().frame) << GetParam().name;
    auto back = read_envelope(*written);
    ASSERT_TRUE(back) << GetParam().name;
    // The value must come back equal, which is why 2.0 is expected with its fraction in the frame
    // and not as the integer 2.
    EXPECT_EQ(back->d, e.d) << GetParam().name;
  } else {
    ASSERT_FALSE(written) << GetParam().name << " wrote " << *written;
    EXPECT_EQ(written.error(), ProtoError::json("number is not finite")) << GetParam().name;
    EXPECT_EQ(written.error().display(), "JSON error: number is not finite");
    EXPECT_FALSE(write_json_value(*e.d)) << GetParam().name;
  }
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Numbers, EnvelopeWrites,
    ::testing::Values(
        WriteCase{"finite", boost::json::array{1.5, -0.25, 1e300, 2.0},
                  R"({"op":"X","d":[1.5,-0.25,1e+300,2.0]})"},
        WriteCase{"infinite d", boost::json::value(kInfinity), nullptr},
        WriteCase{"negative infinity in an array", boost::json::array{1, -kInfinity}, nullptr},
        WriteCase{"NaN in an object", boost::json::object{{"a", 1}, {"v", std::nan("")}}, nullptr},
        WriteCase{
            "deep",
            boost::json::object{{"a", boost::json::array{boost::json::object{{"b", kInfinity}}}}},
            nullptr}));

TEST(Envelope, WritesEscapes) {
  Envelope e = envelope_new("A\"B\\C\nD\xc3\xa9", std::string_view("n/\"1"));
  // The quote, backslash and newline are escaped, while the slash and the two UTF-8 bytes of the
  // accented letter go out as they are.
  EXPECT_EQ(*write_envelope(e), "{\"op\":\"A\\\"B\\\\C\\nD\xc3\xa9\",\"nonce\":\"n/\\\"1\"}");
  auto back = read_envelope(*write_envelope(e));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->op, e.op);
  EXPECT_EQ(back->nonce, e.nonce);
}

// The reader must step over the escaped quotes inside trace; taking one for the end of the text
// would lose its place before nonce and d.
TEST(Envelope, SkippedKeyWithEscapedTextKeepsTheFieldsAfterIt) {
  auto r = read_envelope(R"({"op":"X","trace":"line\nnext \"q\"","nonce":"n","d":{"k":"v"}})");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->op, "X");
  EXPECT_EQ(r->nonce, "n");
  ASSERT_TRUE(r->d);
  EXPECT_EQ(write_json_value(*r->d), R"({"k":"v"})");
}

// The elements stand in the order op, seq, nonce, d.
TEST(Envelope, PositionalFormFields) {
  auto r = read_envelope(R"(["X",7,"n",{"a":[1]}])");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->seq, 7u);
  EXPECT_EQ(r->nonce, "n");
  EXPECT_EQ(write_json_value(*r->d), R"({"a":[1]})");
}

}  // namespace
}  // namespace korvel::proto
