// The shared text helpers and lookups.
#include <gtest/gtest.h>

#include "desktop/app/fakes/sample_data.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/text_helpers.hpp"

namespace korvel::desktop::app {
namespace {

using fakes::sample_member;

// Checks the text helpers and lookups as plain functions: each test passes in values and compares
// the result, with no app, engine or state shared between tests. Much of it concerns which unit or
// comparison a helper uses, such as characters against bytes, Unicode against ASCII folding, and
// exact ids.
TEST(TakeCharsTest, CountsUnicodeScalarValues) {
  struct Case {
    std::string text;
    std::size_t count;
    std::string taken;
  } cases[] = {
      {"hello", 3, "hel"},
      {"hi", 80, "hi"},
      {"", 5, ""},
      {"h\xC3\xA9llo", 2, "h\xC3\xA9"},
      {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80"},
      {"ab\xFF"
       "cd",
       3, "ab\xFF"},  // a stray byte is one character
      {"abc", 0, ""},
  };
  // The count is in characters, not bytes: taking 2 from "héllo" gives three bytes, since é takes
  // two. A count beyond the end, such as 80 for "hi", gives the whole text.
  for (const auto& c : cases) EXPECT_EQ(take_chars(c.text, c.count), c.taken) << c.text;
}

TEST(MentionsMeTest, FoldsCaseAsTheMentionScanDoes) {
  struct Case {
    std::string text;
    std::string name;
    bool mentioned;
  } cases[] = {
      {"@everyone hi", "bob", true},
      {"hi @HERE", "bob", true},
      {"hi @bob", "bob", true},
      {"hi @BOB!", "bob", true},
      {"hi @bob", "BoB", true},
      {"hi @\xC3\x84rger", "\xC3\xA4rger", true},                          // Ärger and ärger
      {"hi @\xCE\xA3\xCE\xB9\xCE\xBC", "\xCF\x83\xCE\xB9\xCE\xBC", true},  // Σιμ and σιμ
      {"hi @bobby", "bob", false},
      {"mail bob@example.com", "example", false},
      {"`@bob` in code", "bob", false},
      {"hi bob", "bob", false},
      {"hi @bob", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mentions_me(c.text, c.name), c.mentioned) << c.text << " / " << c.name;
  }
}

TEST(DmTitleTest, NamesTheOtherParticipants) {
  const auto me = sample_member("me", "me_user", "Me");
  auto blank = sample_member("b", "bob", "x");
  blank.display_name = "  ";
  auto padded = sample_member("p", "pat", " Pat ");
  auto lonely = sample_member("me", "me_user", "x");
  lonely.display_name = "";
  // The user is left out, and a display name made of blanks gives way to the username, here "bob".
  EXPECT_EQ(dm_title({sample_member("a", "ann", "Ann"), me, blank}, "me"), "Ann, bob");
  EXPECT_EQ(dm_title({padded}, "me"), " Pat ");
  // When the user is the sole participant, the own display name is used as it is, without the
  // fallback to the username, so an empty one gives an empty title.
  EXPECT_EQ(dm_title({lonely}, "me"), "");
  EXPECT_EQ(dm_title({me}, "me"), "Me");
  EXPECT_EQ(dm_title({}, "me"), "Direct Message");
}

TEST(PercentEncodeTest, KeepsUnreservedBytes) {
  EXPECT_EQ(percent_encode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(percent_encode("a b&c"), "a%20b%26c");
  // Encoding works byte by byte with capital hex digits, so é, two bytes in UTF-8, becomes two
  // escapes.
  EXPECT_EQ(percent_encode("\xC3\xA9"), "%C3%A9");
  EXPECT_EQ(percent_encode("https://x/?y=1"), "https%3A%2F%2Fx%2F%3Fy%3D1");
  EXPECT_EQ(percent_encode(""), "");
}

TEST(ChannelTitleTest, ChannelsConversationsAndNothing) {
  ServerEntry entry = new_server_entry(fakes::sample_saved_server("srv"), std::nullopt);
  EXPECT_EQ(channel_title(entry, "c1"), std::nullopt) << "no snapshot";
  entry.snapshot = fakes::sample_snapshot("srv", {fakes::sample_channel("c1", "general")});
  entry.snapshot->dms.push_back(fakes::sample_dm(
      "d1", {sample_member("me", "me_user", "Me"), sample_member("a", "ann", "Ann")}));
  EXPECT_EQ(channel_title(entry, "c1"), (ChannelTitle{"general", false}));
  EXPECT_EQ(channel_title(entry, "d1"), (ChannelTitle{"Ann", true}));
  EXPECT_EQ(channel_title(entry, "C1"), std::nullopt) << "ids are compared exactly";
  EXPECT_EQ(channel_title(entry, "zz"), std::nullopt);
}

// The function is a strict less-than: names that differ in ASCII case alone compare false both
// ways and so count as equal when sorting. É begins with the byte C3, above "z" (7A), which puts
// "Émile" after "zed".
TEST(CmpNamesTest, FoldsOnlyAsciiLetters) {
  auto m = [](std::string name) {
    core::Member member;
    member.display_name = std::move(name);
    return member;
  };
  EXPECT_FALSE(cmp_names_case_insensitive(m("alice"), m("ALICE")));
  EXPECT_FALSE(cmp_names_case_insensitive(m("ALICE"), m("alice")));
  EXPECT_TRUE(cmp_names_case_insensitive(m("Al"), m("alice")));
  EXPECT_FALSE(cmp_names_case_insensitive(m("alice"), m("Al")));
  EXPECT_TRUE(cmp_names_case_insensitive(m("Bob"), m("carol")));
  EXPECT_TRUE(cmp_names_case_insensitive(m("zed"), m("\xC3\x89mile")))
      << "a name that begins with an accented capital sorts after ASCII letters";
  EXPECT_FALSE(cmp_names_case_insensitive(m(""), m("")));
  EXPECT_TRUE(cmp_names_case_insensitive(m(""), m("a")));
}

TEST(FindServerEntryTest, TheFirstExactMatch) {
  std::vector<ServerEntry> servers;
  // Two entries share the id "a", so the name "first" shows that the search stops at the earlier
  // one. An id that is not found gives a null pointer, hence the fatal check before the
  // dereference.
  servers.push_back(new_server_entry(fakes::sample_saved_server("a", "first"), std::nullopt));
  servers.push_back(new_server_entry(fakes::sample_saved_server("b"), std::nullopt));
  servers.push_back(new_server_entry(fakes::sample_saved_server("a", "second"), std::nullopt));
  ASSERT_NE(find_server_entry(servers, "a"), nullptr);
  EXPECT_EQ(find_server_entry(servers, "a")->saved.name, "first");
  EXPECT_EQ(find_server_entry(servers, "A"), nullptr);
  EXPECT_EQ(find_server_entry(servers, ""), nullptr);
}

}  // namespace
}  // namespace korvel::desktop::app
