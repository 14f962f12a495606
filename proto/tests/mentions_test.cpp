#include "proto/mentions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel::proto {
namespace {

struct MentionCase {
  std::string text;
  std::vector<std::string> names;
  bool everyone = false;
  bool here = false;
};

class ParseMentions : public ::testing::TestWithParam<MentionCase> {};

TEST_P(ParseMentions, Scan) {
  const auto& c = GetParam();
  const MentionScan scan = parse_mentions(c.text);
  EXPECT_EQ(scan.names, c.names);
  EXPECT_EQ(scan.everyone, c.everyone);
  EXPECT_EQ(scan.here, c.here);
}

const std::string k40 = std::string(40, 'a');
const std::string k32 = std::string(32, 'a');

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    PlainText, ParseMentions,
    ::testing::Values(MentionCase{"hi @alpha and @Bravo", {"alpha", "Bravo"}},
                      MentionCase{"@bravo @BRAVO @Bravo", {"bravo"}},
                      MentionCase{"@ÉCHO @écho", {"ÉCHO"}}, MentionCase{"ask me@home now", {}},
                      MentionCase{"x_@delta", {}}, MentionCase{"@ab @abc", {"abc"}},
                      MentionCase{"@名前 @名前です", {"名前です"}},
                      MentionCase{"@José @123", {"José", "123"}},
                      MentionCase{"(@golf), @hotel.", {"golf", "hotel"}},
                      MentionCase{"@@india", {"india"}}, MentionCase{"@juliet@kilo", {"juliet"}},
                      MentionCase{"@Everyone look", {}, true, false},
                      MentionCase{"@HERE and @everyone", {}, true, true},
                      MentionCase{"@everyones", {"everyones"}}, MentionCase{"x@everyone", {}},
                      MentionCase{"@" + k40, {k32}}, MentionCase{"", {}}));

INSTANTIATE_TEST_SUITE_P(
    Edges, ParseMentions,
    ::testing::Values(
        // The rest of an over-long run is plain text, so an "@" right after it is blocked.
        MentionCase{"@" + k40 + "@bob", {k32}},
        // Length counts characters, not bytes.
        MentionCase{"@" + repeat("é", 40), {repeat("é", 32)}}, MentionCase{"@éé @ééé", {"ééé"}},
        // Numbers of every kind and letter-like numerals are word characters.
        MentionCase{"@ab² @½½½ @ⅫⅫⅫ @١٢٣", {"ab²", "½½½", "ⅫⅫⅫ", "١٢٣"}},
        MentionCase{"@a_b_c-d", {"a_b_c"}}, MentionCase{"٣@abc", {}},
        // Full lower-casing: a final capital sigma becomes ς, as in the typed lower form.
        MentionCase{"@ΣΟΦΟΣ @σοφος", {"ΣΟΦΟΣ"}}, MentionCase{"@ΣΟΦΟΣ @σοφοσ", {"ΣΟΦΟΣ", "σοφοσ"}},
        // Broadcast names ignore ASCII case only.
        MentionCase{"@HeRe @hereby", {"hereby"}, false, true}, MentionCase{"@@ @ @a@bcd", {}},
        MentionCase{"\xff@abc \xe2\x82@def", {"abc", "def"}},
        MentionCase{"line\n@abc\t@def\u3000@ghi", {"abc", "def", "ghi"}}));

INSTANTIATE_TEST_SUITE_P(Code, ParseMentions,
                         ::testing::Values(MentionCase{"`@lima` @mike", {"mike"}},
                                           MentionCase{"``code ` @x`` @oscar", {"oscar"}},
                                           MentionCase{"`open @papa", {"papa"}},
                                           MentionCase{"```\n@quebec\n```\n@romeo", {"romeo"}},
                                           MentionCase{"```\n@sierra", {}},
                                           MentionCase{"````\n@tango\n```\n@uniform\n````\n@victor",
                                                       {"victor"}},
                                           MentionCase{"~~~ `x`\n@whiskey\n~~~~\n@xray", {"xray"}},
                                           MentionCase{"```js`x\n@yankee", {"yankee"}},
                                           MentionCase{"    ```\n@zulu", {"zulu"}},
                                           MentionCase{"\t```\n@zulu", {"zulu"}}));

INSTANTIATE_TEST_SUITE_P(
    CodeEdges, ParseMentions,
    ::testing::Values(MentionCase{"```js\r\n@aaa\r\n```\r\n@bbb", {"bbb"}},
                      MentionCase{"   ```\n@aaa\n   ```  \u00a0\t\n@bbb", {"bbb"}},
                      MentionCase{"```\n@aaa\n~~~\n@bbb", {}},
                      MentionCase{"```\n@aaa\n``` x\n@bbb", {}},
                      MentionCase{"```\n@aaa\n    ```\n@bbb", {}},
                      MentionCase{"~~~\n@aaa\n```\n~~~\n@bbb", {"bbb"}},
                      MentionCase{"``\n@aaa\n``", {}}, MentionCase{"`a\n@bob\nb` @carl", {"carl"}},
                      MentionCase{"` `` @aaa `", {}}, MentionCase{"`` @aaa ` @bbb", {"aaa", "bbb"}},
                      MentionCase{"x`y`@bob", {"bob"}},
                      MentionCase{"a```b``` @ccc `@ddd`", {"ccc"}}));

TEST(ParseMentions, NamesAreSlicesOfTheText) {
  const std::string text = "Hi @Zoë, @ZOË and @zoë";
  const MentionScan scan = parse_mentions(text);
  ASSERT_EQ(scan.names.size(), 1u);
  EXPECT_EQ(scan.names[0], "Zoë");
}

}  // namespace
}  // namespace korvel::proto
