#include "proto/json_read.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <string>

namespace korvel::proto {
namespace {

struct Inner {
  std::string name;
  bool on = true;
};

struct Sample {
  std::string id;
  std::optional<std::string> note;
  std::optional<std::string> topic;
  bool flag = false;
  std::uint32_t count = 0;
  std::int32_t position = 0;
  std::vector<std::string> tags;
  std::string level;
  std::vector<Inner> inners;
};

std::string all_level() {
  return "all";
}
bool yes() {
  return true;
}

inline constexpr auto kInnerSchema =
    schema<Inner>("Inner", required("name", &Inner::name), defaulted("on", &Inner::on, &yes));

inline constexpr auto kSampleSchema =
    schema<Sample>("Sample", required("id", &Sample::id), optional("note", &Sample::note),
                   defaulted("topic", &Sample::topic), defaulted("flag", &Sample::flag),
                   defaulted("count", &Sample::count), defaulted("position", &Sample::position),
                   defaulted("tags", &Sample::tags), defaulted("level", &Sample::level, &all_level),
                   defaulted("inners", &Sample::inners));

}  // namespace

template <>
struct RecordSchema<Inner> : SchemaOf<kInnerSchema> {};
template <>
struct RecordSchema<Sample> : SchemaOf<kSampleSchema> {};

namespace {

// `count` escaped line feeds: more than the parser's own buffer holds at once.
std::string repeat_escape(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "\\n";
  return out;
}

ReadResult<Sample> read_value(std::string_view text) {
  return read_record(kSampleSchema, boost::json::parse(text));
}

std::string error_of(const ReadResult<Sample>& r) {
  return r ? std::string("<ok>") : r.error().display();
}

TEST(RecordReading, ObjectFormWithDefaults) {
  auto r = read_value(R"({"id":"a","extra":{"deep":[1,2,{"x":null}]}})");
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(r->id, "a");
  EXPECT_FALSE(r->note);
  EXPECT_FALSE(r->topic);
  EXPECT_FALSE(r->flag);
  EXPECT_EQ(r->count, 0u);
  EXPECT_TRUE(r->tags.empty());
  EXPECT_EQ(r->level, "all");
}

TEST(RecordReading, ObjectFormReadsEveryField) {
  auto r = read_value(
      R"({"level":"muted","inners":[{"name":"n"},["m",false]],"tags":["x","y"],"id":"b",)"
      R"("note":"n","topic":"t","flag":true,"count":4294967295,"position":-2147483648})");
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(r->note, "n");
  EXPECT_EQ(r->topic, "t");
  EXPECT_TRUE(r->flag);
  EXPECT_EQ(r->count, 4294967295u);
  EXPECT_EQ(r->position, -2147483648);
  EXPECT_EQ(r->tags, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(r->level, "muted");
  ASSERT_EQ(r->inners.size(), 2u);
  EXPECT_TRUE(r->inners[0].on);
  EXPECT_EQ(r->inners[1].name, "m");
  EXPECT_FALSE(r->inners[1].on);
}

struct Case {
  const char* input;
  const char* expected;  // "<ok>" or the failure text
};

class RecordFailures : public ::testing::TestWithParam<Case> {};

TEST_P(RecordFailures, Text) {
  EXPECT_EQ(error_of(read_value(GetParam().input)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kit, RecordFailures,
    ::testing::Values(
        Case{R"({})", "missing field `id`"},
        Case{R"({"id":null})", "invalid type: null, expected a string"},
        Case{R"({"id":"a","note":null,"topic":null,"tags":null,"inners":null})", "<ok>"},
        Case{R"({"id":"a","flag":null})", "invalid type: null, expected a boolean"},
        Case{R"({"id":"a","level":null})", "invalid type: null, expected a string"},
        Case{R"({"id":"a","count":4294967296})",
             "invalid value: integer `4294967296`, expected u32"},
        Case{R"({"id":"a","count":-1})", "invalid value: integer `-1`, expected u32"},
        Case{R"({"id":"a","count":2.0})", "invalid type: floating point `2.0`, expected u32"},
        Case{R"({"id":"a","count":1e2})", "invalid type: floating point `100.0`, expected u32"},
        Case{R"({"id":"a","position":2147483648})",
             "invalid value: integer `2147483648`, expected i32"},
        Case{R"({"id":"a","count":"5"})", "invalid type: string \"5\", expected u32"},
        Case{R"({"id":"a","tags":["x",1]})", "invalid type: integer `1`, expected a string"},
        Case{R"({"id":"a","tags":{}})", "invalid type: map, expected a sequence"},
        Case{R"({"id":"a","inners":[{}]})", "missing field `name`"},
        Case{R"({"id":"a","inners":[null]})", "invalid type: null, expected struct Inner"},
        Case{R"({"ID":"a"})", "missing field `id`"},
        Case{R"("a")", "invalid type: string \"a\", expected struct Sample"},
        Case{R"(true)", "invalid type: boolean `true`, expected struct Sample"},
        Case{R"(null)", "invalid type: null, expected struct Sample"},
        // Positional form: a non-defaulted optional may not be left off the end.
        Case{R"([])", "invalid length 0, expected struct Sample with 9 elements"},
        Case{R"(["a"])", "invalid length 1, expected struct Sample with 9 elements"},
        Case{R"(["a",null])", "<ok>"}, Case{R"(["a",null,"t",true,1,2,["x"],"all",[]])", "<ok>"},
        Case{R"(["a",null,"t",true,1,2,["x"],"all",[],0])",
             "invalid length 10, expected fewer elements in array"},
        Case{R"(["a",null,null,null])", "invalid type: null, expected a boolean"}));

TEST(RecordReading, PositionalDefaultsAfterEnd) {
  auto r = read_value(R"(["a","n","t"])");
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(r->note, "n");
  EXPECT_EQ(r->topic, "t");
  EXPECT_EQ(r->level, "all");
}

// An integer too long for 64 bits is read as a double; beyond a double's range it has no
// value at all.
TEST(TextReading, NumbersBeyondADoubleAreRefusedWhereverTheyStand) {
  const std::string huge = "1" + std::string(400, '0');
  for (const std::string& text :
       {huge, "[\n  -" + huge + "]", std::string(R"({"id":"a","count":1E+999})")}) {
    auto parsed = parse_text(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error().message, "number out of range") << text;
  }
  EXPECT_EQ(parse_text(huge).error().display(), "number out of range at line 1 column 1");
  EXPECT_EQ(parse_text("[\n  -" + huge + "]").error().display(),
            "number out of range at line 2 column 3");
  auto fits = parse_text("[" + huge.substr(0, 300) + ",-1e-999]");
  ASSERT_TRUE(fits) << fits.error().display();
  EXPECT_EQ(write_json_value(fits->value), "[1e+299,-0.0]");
}

TEST(RecordReading, PayloadValueTakesLaterDuplicate) {
  auto parsed = parse_text(R"({"id":"first","count":1,"id":"second"})");
  ASSERT_TRUE(parsed);
  // Without the text context the parsed value is a payload: the later value wins and keeps
  // the place of the first occurrence.
  EXPECT_EQ(write_json_value(parsed->value), R"({"id":"second","count":1})");
  auto r = read_record(kSampleSchema, parsed->value);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, "second");
}

TEST(RecordReading, TextRefusesDeclaredDuplicates) {
  auto r = read_from_text<Sample>("{\"id\":\"a\",\n \"flag\":null, \"id\":\"b\"}");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "duplicate field `id` at line 2 column 15");

  auto nested = read_from_text<Sample>(R"({"id":"a","inners":[{"name":"x","name":"y"}]})");
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error().message, "duplicate field `name`");

  // Undeclared keys may repeat.
  auto undeclared =
      read_from_text<Sample>(R"({"id":"a","zz":1,"zz":2,"inners":[{"name":"x","q":1,"q":2}]})");
  EXPECT_TRUE(undeclared) << undeclared.error().display();

  // The later value of a repeated undeclared key displaces an object whose own keys
  // repeated; objects built after it must not inherit what the text said about it.
  for (int later = 1; later <= 4; ++later) {
    std::string text = R"({"id":"a","inners":[{"name":"x","zz":{"name":1,"name":2},"zz":0})";
    for (int i = 0; i < later; ++i) text += R"(,{"name":"y","on":true})";
    text += "]}";
    auto displaced = read_from_text<Sample>(text);
    ASSERT_TRUE(displaced) << text << ": " << displaced.error().display();
    EXPECT_EQ(displaced->inners.size(), static_cast<std::size_t>(later + 1));
  }
}

TEST(RecordReading, TextFailuresGiveTheFailingObjectsPosition) {
  auto r = read_from_text<Sample>("{\"id\":\"a\",\n \"inners\":[{\"name\":\"x\"}, {\"on\":true}]}");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "missing field `name` at line 2 column 27");
  // A payload value has no text to point into.
  auto value = read_record(kSampleSchema, boost::json::parse(R"({"inners":[{}]})"));
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().display(), "missing field `name`");
}

TEST(TextParsing, Failures) {
  struct TextCase {
    std::string input;
    std::string expected;
  };
  const TextCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {R"({"id":"a"} x)", "trailing characters at line 1 column 12"},
      {R"({"id":"a"}{})", "trailing characters at line 1 column 11"},
      {R"({"id":"a",})", "expected value at line 1 column 11"},
      {R"({"id":)", "EOF while parsing a value at line 1 column 6"},
  };
  for (const auto& c : cases) {
    auto r = parse_text(c.input);
    ASSERT_FALSE(r) << c.input;
    EXPECT_EQ(r.error().display(), c.expected) << c.input;
  }
  EXPECT_TRUE(parse_text(" \t\r\n{\"id\":\"a\"} \n"));
}

TEST(TextParsing, DepthLimit) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parse_text(nested(127)));
  auto deep = parse_text(nested(128));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "recursion limit exceeded");

  // Values of keys the record does not declare are skipped whatever their depth.
  const std::string_view keys[] = {"id"};
  TextOptions options{keys, 1};
  auto skipped = parse_text(R"({"id":"a","deep":)" + nested(1000) + "}", options);
  ASSERT_TRUE(skipped) << skipped.error().display();
  EXPECT_EQ(write_json_value(skipped->value), R"({"id":"a"})");
}

TEST(TextParsing, SkippedStringsWithEscapesLeaveTheRestIntact) {
  // The parser hands over a string with escapes in parts; none of a skipped string's parts
  // may leak into the key or string that follows it.
  const std::string skipped[] = {
      R"("ab\ncd")",
      R"("\"")",
      R"("x\u00e9y")",
      "\"" + std::string(100, 'a') + "\\t" + std::string(100, 'b') + "\"",
      "\"" + repeat_escape(5000) + "\"",
  };
  for (const std::string& value : skipped) {
    auto r = read_from_text<Sample>(R"({"zz":)" + value + R"(,"id":"a","count":7,"zz":)" + value +
                                    R"(,"note":"n"})");
    ASSERT_TRUE(r) << value << ": " << error_of(r);
    EXPECT_EQ(r->id, "a");
    EXPECT_EQ(r->count, 7u);
    EXPECT_EQ(r->note, "n");

    auto twice = read_from_text<Sample>(R"({"id":"a","zz":)" + value + R"(,"id":"b"})");
    ASSERT_FALSE(twice) << value;
    EXPECT_EQ(twice.error().message, "duplicate field `id`") << value;
  }
}

TEST(Writing, StringEscapes) {
  std::string out;
  append_json_string(out, "q\"b\\n\nt\tc\x01/\xc3\xa9\x7f\b\f\r");
  EXPECT_EQ(out, "\"q\\\"b\\\\n\\nt\\tc\\u0001/\xc3\xa9\x7f\\b\\f\\r\"");
}

TEST(Writing, ValuesKeepKeyOrderAndNumberForms) {
  auto v = boost::json::parse(
      R"({"z":1,"a":-2,"m":[3.5,"x",true,null],"b":18446744073709551615,"c":1.0})");
  EXPECT_EQ(write_json_value(v),
            R"({"z":1,"a":-2,"m":[3.5,"x",true,null],"b":18446744073709551615,"c":1.0})");
}

}  // namespace
}  // namespace korvel::proto
