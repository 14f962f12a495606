// Tests of the timeline rules: grouping, blocked authors, reply lookup and the typing line.

#include "desktop/views/chat/timeline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel::desktop::views::chat {
namespace {

// Exercises the timeline functions on small hand-built lists: the pairwise grouping test, the row
// builder, the lookup from message index to row, and the typing text. The helper below builds the
// messages with a fixed channel and an author name equal to the author id, so the cases vary in
// id, author, timestamp and reply target. Rows point into the list they were built from, so the
// lists that yield rows are named locals that outlive them. The tests share no state and can run
// in any order.
core::Message message(std::string id, std::string author, std::string timestamp,
                      std::optional<std::string> reply_to = std::nullopt) {
  core::Message m;
  m.id = std::move(id);
  m.channel_id = "c1";
  m.author_id = std::move(author);
  m.author_name = m.author_id;
  m.timestamp = std::move(timestamp);
  m.reply_to_id = std::move(reply_to);
  return m;
}

// Both messages have the same author and neither is a reply, so the timestamps alone decide each
// case.
TEST(ContinuesGroup, SameAuthorWithinFiveMinutes) {
  struct Case {
    std::string above_time;
    std::string row_time;
    bool continues;
  };
  // The cases step across both ends of the window. Truncation widens each end by just under a
  // second: 300.999 s counts as 300 and -0.95 s as 0, while 301 s and -1 s fall outside. The
  // +01:00 time is 10:04:00Z, a gap of 240 s; read without its offset it would be 64 minutes.
  const std::vector<Case> cases = {
      {"2024-01-01T10:00:00Z", "2024-01-01T10:00:00Z", true},       // 0 s
      {"2024-01-01T10:00:00Z", "2024-01-01T10:05:00Z", true},       // 300 s
      {"2024-01-01T10:00:00Z", "2024-01-01T10:05:01Z", false},      // 301 s
      {"2024-01-01T10:00:00Z", "2024-01-01T10:05:00.999Z", true},   // 300.999 s truncates
      {"2024-01-01T10:00:00.5Z", "2024-01-01T10:00:00Z", true},     // -0.5 s truncates to 0
      {"2024-01-01T10:00:01Z", "2024-01-01T10:00:00Z", false},      // -1 s
      {"2024-01-01T10:00:00.9Z", "2024-01-01T09:59:59.95Z", true},  // -0.95 s
      {"2024-01-01T10:00:00Z", "2024-01-01T11:04:00+01:00", true},  // offsets compared as instants
      {"2024-01-01T10:00:00Z", "not a time", false},
      {"not a time", "2024-01-01T10:00:00Z", false},
  };
  for (const Case& c : cases) {
    // EXPECT lets the remaining cases run after a failure, and the two printed times tell which
    // case failed.
    EXPECT_EQ(continues_group(message("a", "u1", c.above_time), message("b", "u1", c.row_time)),
              c.continues)
        << c.above_time << " -> " << c.row_time;
  }
}

// The 10 s gap lies well inside the window, so a false result here comes from the author or the
// reply.
TEST(ContinuesGroup, NeedsTheSameAuthorAndNoReply) {
  const core::Message above = message("a", "u1", "2024-01-01T10:00:00Z");
  EXPECT_FALSE(continues_group(above, message("b", "u2", "2024-01-01T10:00:10Z")));
  // Author ids are compared exactly, so a difference in case makes two authors.
  EXPECT_FALSE(continues_group(above, message("b", "U1", "2024-01-01T10:00:10Z")));
  EXPECT_FALSE(continues_group(above, message("b", "u1", "2024-01-01T10:00:10Z", "a")));
  // Whether the row above is a reply does not matter.
  const core::Message reply_above = message("a", "u1", "2024-01-01T10:00:00Z", "z");
  EXPECT_TRUE(continues_group(reply_above, message("b", "u1", "2024-01-01T10:00:10Z")));
}

TEST(BuildTimelineRows, GroupsVisibleMessagesAndFindsReplies) {
  const std::vector<core::Message> messages = {
      message("m1", "u1", "2024-01-01T10:00:00Z"),
      message("m2", "blocked", "2024-01-01T10:00:05Z"),
      message("m3", "u1", "2024-01-01T10:00:10Z"),        // continues m1 across the hidden m2
      message("m4", "u1", "2024-01-01T10:00:20Z", "m1"),  // a reply starts a group
      message("m5", "u1", "2024-01-01T10:00:30Z"),        // continues the reply
      message("m6", "u2", "garbage"),
      message("m7", "u2", "2024-01-01T10:00:40Z", "m2"),  // the blocked target is not found
      message("m8", "u2", "2024-01-01T10:00:50Z", "gone"),
      message("m9", "u2", "garbage"),
      message("m10", "u2", "2024-01-01T10:01:00Z"),  // the unreadable row above breaks it
  };
  // The first id matches no author, so the search has to go past the first entry to hide m2.
  const std::vector<std::string> blocked = {"x", "blocked"};
  const std::vector<TimelineRow> rows = build_timeline_rows(messages, blocked);
  // Ten messages less the hidden m2. The loop below indexes `expected` by row, so a wrong count
  // must stop the test before it reads past the nine entries.
  ASSERT_EQ(rows.size(), 9u);

  struct Expected {
    std::string_view id;
    bool continuation;
    std::optional<std::string_view> replied_to;
  };
  const std::vector<Expected> expected = {
      {"m1", false, std::nullopt}, {"m3", true, std::nullopt},  {"m4", false, "m1"},
      {"m5", true, std::nullopt},  {"m6", false, std::nullopt}, {"m7", false, std::nullopt},
      {"m8", false, std::nullopt}, {"m9", false, std::nullopt}, {"m10", false, std::nullopt},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Row numbers count drawn rows only: m3 is at index 2 in `messages` but in row 1.
    EXPECT_EQ(rows[i].row_index, i);
    EXPECT_EQ(rows[i].message->id, expected[i].id);
    EXPECT_EQ(rows[i].continuation, expected[i].continuation) << expected[i].id;
    if (expected[i].replied_to) {
      // ASSERT rather than EXPECT, because the next line dereferences the pointer.
      ASSERT_NE(rows[i].replied_to, nullptr) << expected[i].id;
      EXPECT_EQ(rows[i].replied_to->id, *expected[i].replied_to);
    } else {
      EXPECT_EQ(rows[i].replied_to, nullptr) << expected[i].id;
    }
  }
}

TEST(BuildTimelineRows, ALaterMessageWithTheSameIdAnswersTheReply) {
  std::vector<core::Message> messages = {
      message("dup", "u1", "2024-01-01T10:00:00Z"),
      message("dup", "u2", "2024-01-01T10:00:01Z"),
      message("r", "u3", "2024-01-01T10:00:02Z", "dup"),
  };
  messages[1].content = "later";
  const std::vector<TimelineRow> rows = build_timeline_rows(messages, {});
  ASSERT_EQ(rows.size(), 3u);
  // Compares addresses, since both candidates have the id "dup" and an id check would pass for
  // either.
  EXPECT_EQ(rows[2].replied_to, &messages[1]);
}

// Covers both ways to get no rows: every message filtered out, and no messages at all.
TEST(BuildTimelineRows, AllBlockedGivesNoRows) {
  const std::vector<core::Message> messages = {message("m1", "b", "2024-01-01T10:00:00Z")};
  const std::vector<std::string> blocked = {"b"};
  EXPECT_TRUE(build_timeline_rows(messages, blocked).empty());
  EXPECT_TRUE(build_timeline_rows({}, {}).empty());
}

TEST(RowOfMessage, MapsATimelineIndexPastHiddenMessages) {
  const std::vector<core::Message> messages = {
      message("m1", "u1", "2024-01-01T10:00:00Z"),
      message("m2", "blocked", "2024-01-01T10:00:05Z"),
      message("m3", "u1", "2024-01-01T10:00:10Z"),
  };
  const std::vector<std::string> blocked = {"blocked"};
  const std::vector<TimelineRow> rows = build_timeline_rows(messages, blocked);
  struct Case {
    std::size_t index;
    std::optional<std::size_t> row;
  };
  // Indexes 1 and 3 both give none, by different paths: 1 is the hidden message, which the search
  // does not find, and 3 equals the list size, which the bounds check rejects.
  for (const Case c : {Case{0, 0}, Case{1, std::nullopt}, Case{2, 1}, Case{3, std::nullopt}}) {
    EXPECT_EQ(row_of_message(rows, messages, c.index), c.row) << c.index;
  }
}

TEST(TypingText, NamesUpToTwoAndCountsTheRest) {
  // The id differs from the name, so a text built from ids instead of display names would fail.
  const auto entry = [](std::string name) { return core::TypingEntry{"id-" + name, name, 0}; };
  struct Case {
    std::vector<core::TypingEntry> typing;
    std::optional<std::string> expected;
  };
  // Three entries are the fewest that reach the counting form. The number is the size less the two
  // names shown, so five entries give 3.
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{entry("Ann")}, "Ann is typing..."},
      {{entry("Ann"), entry("Bob")}, "Ann and Bob are typing..."},
      {{entry("Ann"), entry("Bob"), entry("Cy")}, "Ann, Bob and 1 others are typing..."},
      {{entry("Ann"), entry("Bob"), entry("Cy"), entry("Di"), entry("Ed")},
       "Ann, Bob and 3 others are typing..."},
  };
  for (const Case& c : cases) EXPECT_EQ(typing_text(c.typing), c.expected);
}

}  // namespace
}  // namespace korvel::desktop::views::chat
