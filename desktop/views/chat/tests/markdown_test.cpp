// Tests of message markdown: blocks, runs, links and mentions, and hostile bodies.

#include "desktop/views/chat/markdown.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel::desktop::views::chat {

// Readable failure messages: each run and block printed as its kind and fields.
namespace run {
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to sit in the
// namespace of the types they print. A flag shows up when it is set: bold italic a prints as
// Text("a" b i).
void PrintTo(const Text& r, std::ostream* os) {
  *os << "Text(\"" << r.text << "\"" << (r.bold ? " b" : "") << (r.italic ? " i" : "")
      << (r.strikethrough ? " s" : "") << ")";
}
void PrintTo(const Code& r, std::ostream* os) {
  *os << "Code(\"" << r.text << "\")";
}
void PrintTo(const Link& r, std::ostream* os) {
  *os << "Link(\"" << r.text << "\", " << r.url << (r.bold ? " b" : "") << (r.italic ? " i" : "")
      << ")";
}
void PrintTo(const Mention& r, std::ostream* os) {
  *os << "Mention(" << r.text << (r.is_broadcast ? " all" : "") << (r.mentions_me ? " me" : "")
      << ")";
}
}  // namespace run

namespace block {
// The qualified call switches off lookup by argument, so every alternative of InlineRun needs its
// overload in run above before this compiles.
void print_runs(const std::vector<InlineRun>& runs, std::ostream* os) {
  for (const InlineRun& r : runs) {
    std::visit([os](const auto& v) { run::PrintTo(v, os); }, r);
    *os << " ";
  }
}
void PrintTo(const Paragraph& b, std::ostream* os) {
  *os << "P[ ";
  print_runs(b.runs, os);
  *os << "]";
}
// A std::uint8_t streamed directly would come out as a character, so the level is widened to int
// first and level 3 prints as H3.
void PrintTo(const Heading& b, std::ostream* os) {
  *os << "H" << int{b.level} << "[ ";
  print_runs(b.runs, os);
  *os << "]";
}
// The dash keeps a missing language apart from an empty one in a failure message.
void PrintTo(const CodeBlock& b, std::ostream* os) {
  *os << "Code(\"" << b.code << "\", " << b.language.value_or("-") << ")";
}
void PrintTo(const Quote& b, std::ostream* os) {
  *os << "Q[ ";
  print_runs(b.runs, os);
  *os << "]";
}
void PrintTo(const ListItem& b, std::ostream* os) {
  *os << "Li" << (b.number ? std::to_string(*b.number) : "*") << "[ ";
  print_runs(b.runs, os);
  *os << "]";
}
void PrintTo(const Rule&, std::ostream* os) {
  *os << "Rule";
}
}  // namespace block

namespace {

using Blocks = std::vector<MarkdownBlock>;
using Runs = std::vector<InlineRun>;

run::Text T(std::string text, bool bold = false, bool italic = false, bool strike = false) {
  return run::Text{std::move(text), bold, italic, strike};
}
run::Text Italic(std::string text) {
  return T(std::move(text), false, true);
}
run::Text Strike(std::string text) {
  return T(std::move(text), false, false, true);
}
run::Code C(std::string text) {
  return run::Code{std::move(text)};
}
run::Link L(std::string text, std::string url, bool bold = false, bool italic = false) {
  return run::Link{std::move(text), std::move(url), bold, italic};
}
// Both parameters get a copy: moving url into one could empty it before the other is filled, as
// their order is unspecified.
run::Link Bare(std::string url) {
  return L(url, url);
}
run::Mention M(std::string text, bool broadcast = false, bool me = false) {
  return run::Mention{std::move(text), broadcast, me};
}
block::Paragraph P(Runs runs) {
  return block::Paragraph{std::move(runs)};
}
block::Heading H(std::uint8_t level, Runs runs) {
  return block::Heading{level, std::move(runs)};
}
block::Quote Q(Runs runs) {
  return block::Quote{std::move(runs)};
}
// std::nullopt stands for a bullet; an ordered item carries its number.
block::ListItem Li(std::optional<std::uint64_t> number, Runs runs) {
  return block::ListItem{number, std::move(runs)};
}
block::CodeBlock Code(std::string code, std::optional<std::string> language) {
  return block::CodeBlock{std::move(code), std::move(language)};
}

// username is the reader's own name, against which mentions are matched. It comes last with a
// default so that rows which do not depend on it can leave it out.
struct Case {
  std::string name;
  std::string text;
  Blocks expected;
  std::optional<std::string> username = std::nullopt;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The view points into the case, which the caller's table keeps alive for the whole loop.
    const std::optional<std::string_view> username =
        c.username ? std::optional<std::string_view>(*c.username) : std::nullopt;
    // EXPECT lets the later rows run after a failure. The comparison goes run by run, so text
    // split at another place fails even when it reads the same.
    EXPECT_EQ(parse_message_blocks(c.text, username), c.expected) << c.name;
  }
}

// Containers come out flat. In "- a\n  - b" the outer item turns into a paragraph and b alone
// stays a list item; leaving an inner quote ends the outer one too, so c is plain. Code loses its
// final line breaks but keeps inner blank lines and spaces. A body whose markup yields no block,
// such as a lone ">" or a single HTML block, falls back to its raw text, while one of white space
// gives nothing.
TEST(ParseMessageBlocks, Blocks) {
  check({
      {"empty", "", {}},
      {"white space only", "  \n\t ", {}},
      {"paragraph", "hello", {P({T("hello")})}},
      {"two lines", "line1\nline2", {P({T("line1"), T("\n"), T("line2")})}},
      {"hard break", "a  \nb", {P({T("a"), T("\n"), T("b")})}},
      {"heading", "### Title", {H(3, {T("Title")})}},
      {"heading level 6", "###### six", {H(6, {T("six")})}},
      {"heading in quote", "> # Inside", {H(1, {T("Inside")})}},
      {"fenced code", "```rust   \nfn x\n\n  y  \n\n\n```", {Code("fn x\n\n  y  ", "rust")}},
      {"fence without info", "```\ncode\n```", {Code("code", std::nullopt)}},
      {"indented code", "    ind\n    code", {Code("ind\ncode", std::nullopt)}},
      {"code keeps markup",
       "```\n*a* @bob https://x.test\n```",
       {Code("*a* @bob https://x.test", std::nullopt)}},
      {"tight ordered list", "1. a\n2. b", {Li(1, {T("a")}), Li(2, {T("b")})}},
      {"loose ordered list", "1. a\n\n2. b", {Li(1, {T("a")}), Li(2, {T("b")})}},
      {"list from three", "3. x\n4. y", {Li(3, {T("x")}), Li(4, {T("y")})}},
      {"bullet list", "- a\n* b", {Li(std::nullopt, {T("a")}), Li(std::nullopt, {T("b")})}},
      {"task list",
       "- [x] done\n- [ ] todo",
       {Li(std::nullopt, {T("done")}), Li(std::nullopt, {T("todo")})}},
      {"nested bullet", "- a\n  - b", {P({T("a")}), Li(std::nullopt, {T("b")})}},
      {"nested quote ends the quote",
       "> a\n>\n> > b\n>\n> c",
       {Q({T("a")}), Q({T("b")}), P({T("c")})}},
      {"rule", "a\n\n---\n\nb", {P({T("a")}), block::Rule{}, P({T("b")})}},
      {"table stays text",
       "| a |\n|---|\n| 1 |",
       {P({T("| a |"), T("\n"), T("|---|"), T("\n"), T("| 1 |")})}},
      {"html block alone", "<div>hi</div>", {P({T("<div>hi</div>")})}},
      {"image tag is plain text",
       "<img src=x onerror=alert(1)>",
       {P({T("<img src=x onerror=alert(1)>")})}},
      {"html block dropped beside text", "<div>\nhidden\n</div>\n\nshown", {P({T("shown")})}},
      {"lone quote marker", ">", {P({T(">")})}},
  });
}

// A style is a switch, not a counter: in "*a *b* c*" the inner close already ends the italics, so
// " c" is plain, whereas bold survives the end of an italic part. Entities and escapes join the
// text around them into one run, but a dropped HTML tag leaves a boundary. The null character row
// passes the length 3 because a plain literal would end at the null.
TEST(ParseMessageBlocks, InlineStyles) {
  check({
      {"emphasis",
       "*a* **b** ~~c~~",
       {P({Italic("a"), T(" "), T("b", true), T(" "), Strike("c")})}},
      {"nested emphasis of one kind", "*a *b* c*", {P({Italic("a "), Italic("b"), T(" c")})}},
      {"nested kinds", "**a *b* c**", {P({T("a ", true), T("b", true, true), T(" c", true)})}},
      {"code span", "use `x *y*` now", {P({T("use "), C("x *y*"), T(" now")})}},
      {"code span over lines", "`a\nb`", {P({C("a b")})}},
      {"code in heading", "# a `b`", {H(1, {T("a "), C("b")})}},
      {"inline html text stays", "a <b>bold</b> c", {P({T("a "), T("bold"), T(" c")})}},
      {"image shows its alt text",
       "![alt *x*](http://img.test/a.png)",
       {P({T("alt "), Italic("x")})}},
      {"entities",
       "AT&amp;T &ouml; &#35; &#x1F600; &bogus; &#0;",
       {P({T("AT&T \u00f6 # \U0001F600 &bogus; \uFFFD")})}},
      {"escapes merge into one run", "\\*not\\* emphasis", {P({T("*not* emphasis")})}},
      {"null character", std::string("a\0b", 3), {P({T("a\uFFFDb")})}},
  });
}

TEST(ParseMessageBlocks, Links) {
  check({
      {"markdown link", "[text](http://u.test/a)", {P({L("text", "http://u.test/a")})}},
      {"bold link", "**[l](http://u.test)**", {P({L("l", "http://u.test", true)})}},
      {"emphasis inside a link is lost",
       "[**b** _i_](http://u.test)",
       {P({L("b i", "http://u.test")})}},
      {"empty link text shows the destination",
       "[](http://u.test)",
       {P({L("http://u.test", "http://u.test")})}},
      {"code and breaks in a link", "[`c`\nd](http://u.test)", {P({L("c d", "http://u.test")})}},
      {"entity in destination", "[t](http://u.test/a&amp;b)", {P({L("t", "http://u.test/a&b")})}},
      {"autolink", "<https://u.test/x>", {P({L("https://u.test/x", "https://u.test/x")})}},
      {"other scheme keeps its destination",
       "[run](javascript:alert(1))",
       {P({L("run", "javascript:alert(1)")})}},
      {"text inside a link is not split",
       "[see https://a.test @bob](http://u.test)",
       {P({L("see https://a.test @bob", "http://u.test")})},
       "bob"},
      {"bare address",
       "go https://x.test/a now",
       {P({T("go "), Bare("https://x.test/a"), T(" now")})}},
      {"trailing full stop",
       "see https://x.test/a.",
       {P({T("see "), Bare("https://x.test/a"), T(".")})}},
      {"trailing punctuation run",
       "(https://x.test/a)!?",
       {P({T("("), Bare("https://x.test/a"), T(")!?")})}},
      {"address ends at quotes and angles",
       "\"https://x.test/a\"'b",
       {P({T("\""), Bare("https://x.test/a"), T("\"'b")})}},
      {"address in the middle of a word", "xhttps://x.test", {P({T("x"), Bare("https://x.test")})}},
      {"too short", "http://a and https://", {P({T("http://a"), T(" and "), T("https://")})}},
      {"capital H", "Http://x.test", {P({T("Http://x.test")})}},
      {"underscores stay in the address",
       "https://x.test/a_b_c",
       {P({Bare("https://x.test/a_b_c")})}},
      {"escaped underscore merges", "https://x.test/\\_a", {P({Bare("https://x.test/_a")})}},
      {"star and bracket stay in the address",
       "https://x.test/a*b https://x.test/[x",
       {P({Bare("https://x.test/a*b"), T(" "), Bare("https://x.test/[x")})}},
      {"entity inside an address merges",
       "https://x.test/?a=1&amp;b=2",
       {P({Bare("https://x.test/?a=1&b=2")})}},
      {"only white space, quotes and angles end an address",
       "https://a.test,https://b.test",
       {P({Bare("https://a.test,https://b.test")})}},
      {"two addresses",
       "https://a.test https://b.test",
       {P({Bare("https://a.test"), T(" "), Bare("https://b.test")})}},
      {"styled address",
       "*https://x.test*",
       {P({L("https://x.test", "https://x.test", false, true)})}},
      {"struck address is a link without a line",
       "~~https://x.test~~",
       {P({Bare("https://x.test")})}},
  });
}

TEST(ParseMessageBlocks, Mentions) {
  // The round brackets matter: with braces this would be a string of two characters, code 40 and
  // 'a'.
  const std::string forty(40, 'a');
  check({
      {"two letters", "@ab", {P({T("@ab")})}},
      {"three letters", "hi @abc!", {P({T("hi "), M("@abc"), T("!")})}},
      {"own name in other case", "@JOHN", {P({M("@JOHN", false, true)})}, "john"},
      {"longer name is not me", "@johnny", {P({M("@johnny")})}, "john"},
      {"broadcasts",
       "@Everyone @HERE",
       {P({M("@Everyone", true, true), T(" "), M("@HERE", true, true)})}},
      {"underscore in name", "@john_doe", {P({M("@john_doe", false, true)})}, "john_doe"},
      {"escaped underscore merges", "@john\\_doe", {P({M("@john_doe")})}},
      {"e-mail address", "mail a@bob.com", {P({T("mail a@bob.com")})}},
      {"in code", "`@john`", {P({C("@john")})}, "john"},
      {"cut at 32", "@" + forty, {P({M("@" + std::string(32, 'a')), T(std::string(8, 'a'))})}},
      {"@ right after a mention", "@abc@def", {P({M("@abc"), T("@def")})}},
      {"@ after a short name", "@ab@cde", {P({T("@ab@cde")})}},
      {"@ after @", "@@cde", {P({T("@"), M("@cde")})}},
      {"unicode name", "@\u00e9mile", {P({M("@\u00e9mile")})}},
      {"digits", "@123", {P({M("@123")})}},
      {"mention beside an address",
       "@bob https://x.test/@carl",
       {P({M("@bob"), T(" "), Bare("https://x.test/@carl")})}},
      {"styled mention carries no style", "**@bob x**", {P({M("@bob"), T(" x", true)})}},
  });
}

TEST(ParseMessageBlocks, ListsDeeperThanTheLimitNumberFromTheDeepestKeptList) {
  // 33 nested ordered lists; the innermost starts at 7 but is counted by the 32nd list.
  std::string text;
  // Each "1. " opens a list inside the one before, so the loop uses up the limit exactly and "7. "
  // opens the first list beyond it.
  for (std::size_t i = 0; i < kMaxListDepth; ++i) text += "1. ";
  text += "7. deep";
  const Blocks blocks = parse_message_blocks(text, std::nullopt);
  // The outer items have no text of their own and give no blocks. The number is 1 because the list
  // starting at 7 is not tracked.
  EXPECT_EQ(blocks, Blocks{Li(1, {T("deep")})});
}

TEST(ParseMessageBlocks, HostileBodiesStayBounded) {
  std::string quotes(10000, '>');
  quotes += " x";
  // Ten thousand levels flatten to a single quote.
  EXPECT_EQ(parse_message_blocks(quotes, std::nullopt), Blocks{Q({T("x")})});

  std::string lists;
  for (int i = 0; i < 10000; ++i) lists += "- ";
  lists += "x";
  EXPECT_EQ(parse_message_blocks(lists, std::nullopt), Blocks{Li(std::nullopt, {T("x")})});

  // The fence is left open on purpose of the case: without a closing line, the code block runs to
  // the end of the body.
  std::string code = "```\n";
  while (code.size() < 65536) code += "int x = 1;\n";
  const Blocks code_blocks = parse_message_blocks(code, std::nullopt);
  // ASSERT stops the test here, as the next line indexes the first element.
  ASSERT_EQ(code_blocks.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<block::CodeBlock>(code_blocks[0]));

  std::string links;
  for (int i = 0; i < 5000; ++i) links += "[a](http://x.test/" + std::to_string(i) + ") ";
  const Blocks link_blocks = parse_message_blocks(links, std::nullopt);
  ASSERT_EQ(link_blocks.size(), 1u);
  // Each of the 5000 links is followed by a space, and the last space is trimmed at the end of the
  // paragraph: 10000 - 1 runs.
  EXPECT_EQ(std::get<block::Paragraph>(link_blocks[0]).runs.size(), 2 * 5000u - 1);

  // None of these brackets ever closes, so they have to come back as one text run of the same
  // length.
  std::string brackets(20000, '[');
  const Blocks bracket_blocks = parse_message_blocks(brackets, std::nullopt);
  EXPECT_EQ(bracket_blocks, Blocks{P({T(brackets)})});
}

// The style reaches the pieces unevenly: text takes all three flags, a link takes bold and italic
// but has no strikethrough, and a mention takes none.
TEST(SplitLinkRuns, AppendsInTheGivenStyle) {
  Runs runs;
  split_link_runs("a https://x.test @bob", RunStyle{true, true, true}, "bob", runs);
  // The outer round brackets keep the macro from reading the commas inside the braces as separate
  // arguments.
  EXPECT_EQ(runs,
            (Runs{T("a ", true, true, true), L("https://x.test", "https://x.test", true, true),
                  T(" ", true, true, true), M("@bob", false, true)}));
}

}  // namespace
}  // namespace korvel::desktop::views::chat
