// Tests of the display helpers: colours, initials, times, role colours, sizes, avatars, cuts.

#include "desktop/views/chat/display.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace korvel::desktop::views::chat {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::sys_seconds;

// Checks the display helpers mostly through tables that pair an input with its exact result, each
// row aimed at one boundary. Time tests build their own LocalClock from a fixed "now" and an
// offset function, so their results do not depend on the machine; only the last test reads the
// system clock. The instants for those clocks go through parse_rfc3339, so a fault there also
// shows up in the formatting tests.
constexpr Hsla kFallback{0.5f, 0.25f, 0.75f, 0.5f};

// Bad text is reported but the epoch is still returned: gtest's ASSERT macros cannot be used in a
// function that returns a value.
sys_seconds at(std::string_view text) {
  const auto instant = parse_rfc3339(text);
  EXPECT_TRUE(instant.has_value()) << text;
  return instant ? instant->seconds : sys_seconds{};
}

// The offset is captured by value, so the returned clock stays valid after this call.
LocalClock fixed_zone(std::string_view now, seconds offset) {
  return LocalClock{at(now), [offset](sys_seconds) { return std::optional<seconds>(offset); }};
}

// Outer white space, including U+00A0, and leading "#" signs are removed, then exactly six
// characters must remain. One "+" may stand in for the first digit, so "+12345" reads as 0x12345,
// but "-" or a second "+" fails.
TEST(ParseColorHsla, ReadsSixHexDigitsOrGivesTheFallback) {
  struct Case {
    std::string_view text;
    bool parses;
  };
  const std::vector<Case> cases = {
      {"#6366f1", true},       {"##6366f1", true}, {"  #6366F1 \t", true},
      {"6366f1", true},        {"#fff", false},    {"#1234567", false},
      {"#12345g", false},      {"", false},        {"#", false},
      {"+12345", true},        {"#-12345", false}, {"++1234", false},
      {"\u00a0#abcdef", true},
  };
  for (const Case& c : cases) {
    const Hsla color = parse_color_hsla(c.text, kFallback);
    // A parsed colour has alpha 1 and the fallback 0.5, so no parsed colour can be mistaken for
    // the fallback.
    EXPECT_EQ(color != kFallback, c.parses) << c.text;
  }
}

// For "#ff00ff" red is the maximum and (0 - 1) / 1 = -1, which wraps to 5 of 6 sectors. For
// "+f0000" red is 15, so the lightness is (15 + 0) / 2 / 255 = 7.5 / 255.
TEST(ParseColorHsla, ConvertsToHueSaturationLightness) {
  struct Case {
    std::string_view text;
    Hsla expected;
  };
  const std::vector<Case> cases = {
      {"#000000", {0, 0, 0, 1}},
      {"#ffffff", {0, 0, 1, 1}},
      {"#ff0000", {0, 1, 0.5f, 1}},
      {"#00ff00", {1.0f / 3, 1, 0.5f, 1}},
      {"#0000ff", {2.0f / 3, 1, 0.5f, 1}},
      {"#ff00ff", {5.0f / 6, 1, 0.5f, 1}},  // negative remainder wraps round
      {"#808080", {0, 0, 128.0f / 255, 1}},
      {"+f0000", {0, 1, 7.5f / 255, 1}},  // "+" then five digits: 0x0f0000
  };
  for (const Case& c : cases) {
    const Hsla color = parse_color_hsla(c.text, kFallback);
    EXPECT_NEAR(color.h, c.expected.h, 1e-6) << c.text;
    EXPECT_NEAR(color.s, c.expected.s, 1e-6) << c.text;
    EXPECT_NEAR(color.l, c.expected.l, 1e-6) << c.text;
    EXPECT_EQ(color.a, 1.0f) << c.text;
  }
}

TEST(NameInitials, TakesTheUpperCasedFirstCharactersOfTwoWords) {
  struct Case {
    std::string_view name;
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {"ada  lovelace king", "AL"},
      {"x", "X"},
      {"   ", "?"},
      {"", "?"},
      {"\u00e9lan vital", "\u00c9V"},
      {"\u00df", "SS"},
      {"\u65e5\u672c \u8a9e", "\u65e5\u8a9e"},
      {" \u2003bob\u3000smith ", "BS"},
      {"\U0001F600 face", "\U0001F600F"},
  };
  for (const Case& c : cases) EXPECT_EQ(name_initials(c.name), c.expected) << c.name;
}

// Black is matched on the exact text, so " #000000" counts as visible, while blankness ignores
// spaces. "red" is visible too although it does not parse; author_name_color deals with that case
// afterwards.
TEST(RoleHasVisibleColor, NeedsTheRoleAndAColourThatIsNotBlackOrBlank) {
  struct Case {
    std::vector<std::string> role_ids;
    std::string color;
    bool visible;
  };
  const std::vector<Case> cases = {
      {{"r1"}, "#ff0000", true},  {{}, "#ff0000", false},     {{"r2"}, "#ff0000", false},
      {{"r1"}, "#000000", false}, {{"r1"}, " #000000", true}, {{"r1"}, "#000000 ", true},
      {{"r1"}, "   ", false},     {{"r1"}, "", false},        {{"r2", "r1"}, "red", true},
  };
  for (const Case& c : cases) {
    core::Role role;
    role.id = "r1";
    role.color = c.color;
    EXPECT_EQ(role_has_visible_color(c.role_ids, role), c.visible) << "'" << c.color << "'";
  }
}

// The unit is picked from the byte count before rounding, so 1048575 shows as "1024.0 KB" and not
// "1.0 MB". Megabytes are the largest unit: UINT64_MAX is about 2^64 / 2^20 = 2^44 of them.
TEST(FormatFileSize, UsesBytesKilobytesAndMegabytesWithTiesToEven) {
  struct Case {
    std::uint64_t size;
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1280, "1.2 KB"},  // 1.25 exactly: the tie goes to the even digit
      {1792, "1.8 KB"},  // 1.75 exactly
      {1536, "1.5 KB"},
      {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},
      {1310720, "1.2 MB"},  // 1.25 MB
      {5ull * 1024 * 1024 * 1024, "5120.0 MB"},
      {UINT64_MAX, "17592186044416.0 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_file_size(c.size), c.expected) << c.size;
}

// The colour depends on the id's bytes alone, so a user keeps it between runs. The empty id is
// valid too: its hash is the FNV starting value.
TEST(AvatarColor, PicksThePaletteEntryByFnv1aHash) {
  struct Case {
    std::string_view id;
    std::size_t index;
  };
  // FNV-1a: "" 2166136261, "abc" 440920331, "a" 3826002220, "user-1" 4115888500.
  const std::vector<Case> cases = {{"", 1}, {"abc", 1}, {"a", 0}, {"user-1", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(avatar_color(c.id), parse_color_hsla(AVATAR_PALETTE[c.index], kFallback)) << c.id;
  }
}

// An invalid byte counts as one character, and so does a truncated sequence, so bad UTF-8 is
// passed through and not dropped. The literal with "ab" is in two pieces because a hex escape
// would otherwise take in the letters after it.
TEST(FirstCharacters, CountsScalarValuesAndNeverSplitsASequence) {
  struct Case {
    std::string_view text;
    std::size_t count;
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {"hello", 3, "hel"},
      {"hello", 10, "hello"},
      {"h\u00e9llo", 2, "h\u00e9"},
      {"\U0001F600\U0001F601", 1, "\U0001F600"},
      {"\xff\xfe"
       "ab",
       1, "\xff"},
      {"\xe2\x82", 1, "\xe2\x82"},  // a truncated sequence is one character
      {"", 5, ""},
      {"abc", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(first_characters(c.text, c.count), c.expected);
}

// The offset is subtracted to reach UTC: 01:00 at +01:00 is second 0. It is required and needs its
// colon. Digits past nanoseconds are cut off, not rounded, and a bare "." without digits is
// refused.
TEST(ParseRfc3339, ReadsDateTimesWithOffsets) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> unix_seconds;
    std::uint32_t nanos = 0;
  };
  const std::vector<Case> cases = {
      {"1970-01-01T00:00:00Z", 0},
      {"1970-01-01t00:00:01z", 1},
      {"1970-01-01 00:01:00+00:00", 60},
      {"1970-01-01T01:00:00+01:00", 0},
      {"1969-12-31T19:00:00-05:00", 0},
      {"1970-01-01T05:30:00+05:30", 0},
      {"1970-01-01T00:00:00.5Z", 0, 500000000},
      {"1970-01-01T00:00:00.123456789123Z", 0, 123456789},
      {"2024-02-29T12:00:00Z", 1709208000},
      {"1970-01-01T00:00:60Z", 59},  // a leap second reads as second 59
      {"2023-02-29T12:00:00Z", std::nullopt},
      {"2024-13-01T00:00:00Z", std::nullopt},
      {"2024-01-01T24:00:00Z", std::nullopt},
      {"2024-01-01T00:00:00", std::nullopt},
      {"2024-01-01T00:00:00+0100", std::nullopt},
      {"2024-01-01T00:00:00.Z", std::nullopt},
      {"2024-01-01T00:00:00Zjunk", std::nullopt},
      {"2024-01-01", std::nullopt},
      {"not a date", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto instant = parse_rfc3339(c.text);
    // Stops the test on a mismatch, so the dereferences below run only when both sides hold a
    // value.
    ASSERT_EQ(instant.has_value(), c.unix_seconds.has_value()) << c.text;
    if (!instant) continue;
    EXPECT_EQ(instant->seconds.time_since_epoch().count(), *c.unix_seconds) << c.text;
    EXPECT_EQ(instant->nanos, c.nanos) << c.text;
  }
}

// Days and years are compared in local time: 22:00 UTC on 3 March is 00:00 on 4 March here, hence
// "Today". The year is padded to four digits, and text that does not parse gives an empty string.
TEST(FormatMessageTime, NamesTodayDatesOtherDaysAndAddsTheYearForOtherYears) {
  // Local time is UTC+2; it is 12:00 local on 4 March 2024.
  const LocalClock clock = fixed_zone("2024-03-04T10:00:00Z", hours{2});
  struct Case {
    std::string_view timestamp;
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {"2024-03-04T07:05:00Z", "Today at 9:05 AM"},
      {"2024-03-03T22:00:00Z", "Today at 12:00 AM"},  // local midnight
      {"2024-03-03T23:30:00Z", "Today at 1:30 AM"},   // the previous day in UTC
      {"2024-03-04T10:00:00Z", "Today at 12:00 PM"},  // noon
      {"2024-03-04T21:59:59Z", "Today at 11:59 PM"},
      {"2024-03-03T21:59:59Z", "Mar 3, 11:59 PM"},  // yesterday, local
      {"2024-03-04T22:00:00Z", "Mar 5, 12:00 AM"},  // tomorrow, local
      {"2024-03-04T12:30:00+02:00", "Today at 12:30 PM"},
      {"2023-12-31T21:59:00Z", "Dec 31, 2023 11:59 PM"},
      {"2023-12-31T22:00:00Z", "Jan 1, 12:00 AM"},  // already 2024 locally
      {"0005-06-07T08:09:00Z", "Jun 7, 0005 10:09 AM"},
      {"garbage", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_message_time(c.timestamp, clock), c.expected) << c.timestamp;
  }
}

TEST(FormatMessageTime, UsesTheOffsetInEffectAtEachInstant) {
  // Summer time starts at 01:00 UTC on 31 March: +1 before, +2 after.
  const sys_seconds change = at("2024-03-31T01:00:00Z");
  // "Now" falls after the change, at +2. Using that offset for 22:59 UTC on 30 March would give
  // 00:59 today, but the offset of that instant, +1, gives 11:59 PM on the day before.
  LocalClock clock{at("2024-03-31T12:00:00Z"), [change](sys_seconds t) {
                     return std::optional<seconds>(t < change ? hours{1} : hours{2});
                   }};
  EXPECT_EQ(format_message_time("2024-03-30T23:30:00Z", clock), "Today at 12:30 AM");
  EXPECT_EQ(format_message_time("2024-03-31T01:30:00Z", clock), "Today at 3:30 AM");
  EXPECT_EQ(format_message_time("2024-03-30T22:59:00Z", clock), "Mar 30, 11:59 PM");
}

TEST(FormatMessageTime, GivesNothingWhenTheZoneCannotConvert) {
  LocalClock clock{at("2024-03-04T10:00:00Z"),
                   [](sys_seconds) { return std::optional<seconds>{}; }};
  EXPECT_EQ(format_message_time("2024-03-04T07:05:00Z", clock), "");
  EXPECT_EQ(format_clock_time("2024-03-04T07:05:00Z", clock), "");
  // A default LocalClock has no offset function set, and formatting must cope with that as with a
  // failed conversion.
  EXPECT_EQ(format_message_time("2024-03-04T07:05:00Z", LocalClock{}), "");
}

// Only the time of day matters, so the 2020 date leaves no trace. Seconds are dropped, not
// rounded: 14:07:59 less five hours is 9:07 AM.
TEST(FormatClockTime, ShowsTheLocalTimeOfDay) {
  const LocalClock clock = fixed_zone("2024-03-04T10:00:00Z", -hours{5});
  EXPECT_EQ(format_clock_time("2024-03-04T05:00:00Z", clock), "12:00 AM");
  EXPECT_EQ(format_clock_time("2024-03-04T17:00:00Z", clock), "12:00 PM");
  EXPECT_EQ(format_clock_time("2020-01-01T14:07:59Z", clock), "9:07 AM");
  EXPECT_EQ(format_clock_time("nope", clock), "");
}

// The machine's zone is unknown, so this only bounds the offset and checks that the call without a
// clock gives some text.
TEST(SystemLocalClock, GivesAnOffsetForTheCurrentInstant) {
  const LocalClock clock = system_local_clock();
  const auto offset = clock.utc_offset(clock.now);
  ASSERT_TRUE(offset.has_value());
  EXPECT_LE(std::abs(offset->count()), 18 * 3600);
  EXPECT_FALSE(format_message_time("2024-03-04T07:05:00Z").empty());
}

}  // namespace
}  // namespace korvel::desktop::views::chat
