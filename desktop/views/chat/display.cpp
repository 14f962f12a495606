// The display helpers: colour parsing, initials, message times, role colours, sizes, avatars.

#include "desktop/views/chat/display.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "proto/utf8.hpp"

namespace korvel::desktop::views::chat {

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

// Turns stored values into what the chat shows: colours, initials, sizes, shortened text and
// times. The time path runs from parse_rfc3339, which yields a UTC instant, through to_local,
// which asks the given LocalClock for the offset at that instant, to clock_text and the date
// wording. Nothing here keeps state between calls, and input that cannot be read gives a fallback
// colour, an empty optional or an empty string. Passing the clock in lets a caller fix both the
// current time and the zone.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};

bool is_white_space(char32_t c) {
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads hexadecimal digits the way an unsigned-integer parser does: one optional leading
// "+", then at least one digit and nothing else.
std::optional<std::uint32_t> read_hex(std::string_view digits) {
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  // There is no overflow check: eight digits fill the 32 bits, and more would push the first ones
  // out. parse_color_hsla passes six characters, which stay within 24 bits.
  std::uint32_t value = 0;
  for (char c : digits) {
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(d);
  }
  return value;
}

// The full Unicode upper-case form of one character (the sharp s gives "SS").
void append_upper(std::string& out, char32_t c) {
  UChar source[2];
  std::int32_t source_length = 0;
  UBool error = false;
  U16_APPEND(source, source_length, 2, static_cast<UChar32>(c), error);
  if (error) {
    proto::append_utf8(out, c);
    return;
  }
  UChar upper[8];
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale name selects ICU's root rules, so the result does not follow the user's
  // language (Turkish rules would give i a dotted capital). A result too long for the buffer sets
  // a failure status, and the character is then kept as it was.
  const std::int32_t length = u_strToUpper(upper, 8, source, source_length, "", &status);
  if (U_FAILURE(status) || length > 8) {
    proto::append_utf8(out, c);
    return;
  }
  for (std::int32_t i = 0; i < length;) {
    UChar32 cp = 0;
    U16_NEXT(upper, i, length, cp);
    proto::append_utf8(out, static_cast<char32_t>(cp));
  }
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The number written by exactly `count` digits at `at`, or none.
std::optional<int> read_digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!is_digit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

struct LocalDateTime {
  std::chrono::year_month_day date;
  std::chrono::hh_mm_ss<seconds> time{seconds{0}};
};

// The local calendar date and time of an instant, or none when the zone cannot convert it.
std::optional<LocalDateTime> to_local(sys_seconds instant, const LocalClock& clock) {
  if (!clock.utc_offset) return std::nullopt;
  const std::optional<seconds> offset = clock.utc_offset(instant);
  if (!offset) return std::nullopt;
  const sys_seconds local = instant + *offset;
  // floor rounds to the earlier day before 1970 too, so the time of day is never negative: one
  // second before the epoch is 23:59:59 on the previous day.
  const sys_days day = std::chrono::floor<days>(local);
  LocalDateTime out;
  out.date = std::chrono::year_month_day{day};
  out.time = std::chrono::hh_mm_ss<seconds>{local - day};
  if (!out.date.ok()) return std::nullopt;
  return out;
}

// "%-I:%M %p": the 12-hour clock without a leading zero (12 at noon and at midnight).
std::string clock_text(const std::chrono::hh_mm_ss<seconds>& time) {
  const long hour = time.hours().count();
  const long hour12 = hour % 12 == 0 ? 12 : hour % 12;
  return fmt::format("{}:{:02} {}", hour12, time.minutes().count(), hour < 12 ? "AM" : "PM");
}

// "%Y": the year with at least four digits.
std::string year_text(int year) {
  // Parsed years start at 0, but a negative offset can move the first hours of year 0 into year
  // -1, which is written "-0001".
  return year < 0 ? fmt::format("-{:04}", -static_cast<long>(year)) : fmt::format("{:04}", year);
}

std::optional<seconds> system_utc_offset(sys_seconds instant) {
  const auto count = instant.time_since_epoch().count();
  if (count < std::numeric_limits<std::time_t>::min() ||
      count > std::numeric_limits<std::time_t>::max()) {
    return std::nullopt;
  }
  const auto stamp = static_cast<std::time_t>(count);
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &stamp) != 0) return std::nullopt;
#else
  if (localtime_r(&stamp, &local) == nullptr) return std::nullopt;
#endif
  // The local fields read as if they were UTC differ from the instant by the offset, which
  // avoids the platform-specific offset field of struct tm.
  const std::chrono::year_month_day date{
      std::chrono::year{local.tm_year + 1900},
      std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
      std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
  if (!date.ok()) return std::nullopt;
  // In a zone two hours ahead, an instant at 12:00 UTC has local fields of 14:00, and the
  // difference is 7200 seconds.
  const sys_seconds as_utc = sys_days{date} + hours{local.tm_hour} + minutes{local.tm_min} +
                             seconds{std::min(local.tm_sec, 59)};
  return as_utc - instant;
}

}  // namespace

// Drops outer white space and any number of leading "#", then needs exactly six characters, so a
// short form such as "#fff" gives the fallback. Hue, saturation and lightness are all scaled to 0
// to 1, and alpha is 1.
Hsla parse_color_hsla(std::string_view text, Hsla fallback) {
  std::string_view rest = proto::trim_white_space(text);
  while (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
  if (rest.size() != 6) return fallback;
  const std::optional<std::uint32_t> value = read_hex(rest);
  if (!value) return fallback;

  const float r = static_cast<float>((*value >> 16) & 0xFF) / 255.0f;
  const float g = static_cast<float>((*value >> 8) & 0xFF) / 255.0f;
  const float b = static_cast<float>(*value & 0xFF) / 255.0f;
  const float max = std::max({r, g, b});
  const float min = std::min({r, g, b});
  const float d = max - min;
  const float l = (max + min) * 0.5f;

  float s = 0;
  // Black and white are left out because their divisor would be zero; their saturation stays 0.
  if (l != 0.0f && l != 1.0f) s = l < 0.5f ? d / (2.0f * l) : d / (2.0f - 2.0f * l);

  float h = 0;
  if (d != 0.0f) {
    if (max == r) {
      // With red as the maximum the hue can come out negative and is wrapped round once: "#FF0080"
      // gives about -0.502, then 5.498, and so a hue of 0.916.
      float remainder = std::fmod((g - b) / d, 6.0f);
      if (remainder < 0) remainder += 6.0f;
      h = remainder / 6.0f;
    } else if (max == g) {
      h = ((b - r) / d + 2.0f) / 6.0f;
    } else {
      h = ((r - g) / d + 4.0f) / 6.0f;
    }
  }
  return Hsla{h, s, l, 1.0f};
}

// Takes the first code point of each of the first two words, so "red fox den" gives "RF". The
// limit counts words and not letters: a word starting with a sharp s adds "SS" and still counts as
// one.
std::string name_initials(std::string_view name) {
  const std::string_view trimmed = proto::trim_white_space(name);
  if (trimmed.empty()) return "?";
  std::string out;
  int words = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < trimmed.size() && words < 2;) {
    const char32_t c = proto::next_utf8_code_point(trimmed, i);
    if (is_white_space(c)) {
      in_word = false;
      continue;
    }
    if (!in_word) {
      append_upper(out, c);
      ++words;
      in_word = true;
    }
  }
  return out;
}

bool role_has_visible_color(std::span<const std::string> role_ids, const core::Role& role) {
  if (std::find(role_ids.begin(), role_ids.end(), role.id) == role_ids.end()) return false;
  if (proto::trim_white_space(role.color).empty()) return false;
  return role.color != "#000000";
}

// The unit is chosen before rounding: 1536 gives "1.5 KB", 1048575 gives "1024.0 KB", and
// everything from 1048576 up is shown in MB.
std::string format_file_size(std::uint64_t size_bytes) {
  constexpr std::uint64_t kKib = 1024;
  constexpr std::uint64_t kMib = 1024 * 1024;
  if (size_bytes < kKib) return fmt::format("{} B", size_bytes);
  if (size_bytes < kMib) {
    return fmt::format("{:.1f} KB", static_cast<double>(size_bytes) / static_cast<double>(kKib));
  }
  return fmt::format("{:.1f} MB", static_cast<double>(size_bytes) / static_cast<double>(kMib));
}

Hsla avatar_color(std::string_view id) {
  std::uint32_t hash = 2166136261u;
  for (char c : id) {
    // Without the cast, bytes above 127 would be sign-extended where char is signed, and the same
    // id could get another colour on another platform. An id also keeps its colour only while the
    // order and size of the palette stay as they are.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return parse_color_hsla(AVATAR_PALETTE[hash % AVATAR_PALETTE.size()],
                          parse_color_hsla(AVATAR_PALETTE[0], Hsla{}));
}

// Counts code points and cuts only between them, so two characters of "éa" take three bytes. The
// result points into text and must not outlive its storage.
std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) {
    proto::next_utf8_code_point(text, end);
  }
  return text.substr(0, end);
}

std::optional<Rfc3339Instant> parse_rfc3339(std::string_view text) {
  // YYYY-MM-DD
  const auto year = read_digits(text, 0, 4);
  const auto month = read_digits(text, 5, 2);
  const auto day = read_digits(text, 8, 2);
  // The separators are read only once the day at 8 and 9 was found, which proves that the text has
  // at least 10 characters.
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
  if (text.size() < 11 || (text[10] != 'T' && text[10] != 't' && text[10] != ' ')) {
    return std::nullopt;
  }
  // hh:mm:ss
  const auto hour = read_digits(text, 11, 2);
  const auto minute = read_digits(text, 14, 2);
  const auto second = read_digits(text, 17, 2);
  if (!hour || !minute || !second || text[13] != ':' || text[16] != ':') return std::nullopt;
  // Second 60 is let through for leap seconds and cut to 59 when the instant is built.
  if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;

  std::size_t at = 19;
  std::uint32_t nanos = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    const std::size_t first = at;
    // The first decimal is worth 100000000 nanoseconds, so ".5" gives 500000000. After nine digits
    // the scale is 0, so further digits are still consumed but add nothing.
    std::uint32_t scale = 100000000;
    while (at < text.size() && is_digit(text[at])) {
      nanos += static_cast<std::uint32_t>(text[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    if (at == first) return std::nullopt;
  }

  seconds offset{0};
  if (at >= text.size()) return std::nullopt;
  if (text[at] == 'Z' || text[at] == 'z') {
    ++at;
  } else if (text[at] == '+' || text[at] == '-') {
    const auto offset_hours = read_digits(text, at + 1, 2);
    const auto offset_minutes = read_digits(text, at + 4, 2);
    if (!offset_hours || !offset_minutes || text[at + 3] != ':') return std::nullopt;
    if (*offset_hours > 23 || *offset_minutes > 59) return std::nullopt;
    offset = hours{*offset_hours} + minutes{*offset_minutes};
    if (text[at] == '-') offset = -offset;
    at += 6;
  } else {
    return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;

  const std::chrono::year_month_day date{std::chrono::year{*year},
                                         std::chrono::month{static_cast<unsigned>(*month)},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  if (!date.ok()) return std::nullopt;
  const sys_seconds local =
      sys_days{date} + hours{*hour} + minutes{*minute} + seconds{std::min(*second, 59)};
  // The written offset is subtracted to reach UTC: 12:00 at +02:00 becomes 10:00.
  return Rfc3339Instant{local - offset, nanos};
}

LocalClock system_local_clock() {
  return LocalClock{std::chrono::floor<seconds>(std::chrono::system_clock::now()),
                    &system_utc_offset};
}

std::string format_message_time(std::string_view timestamp, const LocalClock& clock) {
  const std::optional<Rfc3339Instant> instant = parse_rfc3339(timestamp);
  if (!instant) return {};
  const std::optional<LocalDateTime> when = to_local(instant->seconds, clock);
  // Both instants are converted on their own because their offsets can differ, for example across
  // a daylight saving change. "Today" then means the same local date, not the last 24 hours.
  const std::optional<LocalDateTime> now = to_local(clock.now, clock);
  if (!when || !now) return {};
  const std::string time = clock_text(when->time);
  if (when->date == now->date) return "Today at " + time;
  // to_local returns only dates that pass ok(), so the month is 1 to 12 and the index 0 to 11.
  const auto month = kMonthNames[static_cast<unsigned>(when->date.month()) - 1];
  const auto day = static_cast<unsigned>(when->date.day());
  if (when->date.year() == now->date.year()) return fmt::format("{} {}, {}", month, day, time);
  return fmt::format("{} {}, {} {}", month, day, year_text(static_cast<int>(when->date.year())),
                     time);
}

std::string format_message_time(std::string_view timestamp) {
  return format_message_time(timestamp, system_local_clock());
}

// Uses the clock only for its offset, so the result does not depend on clock.now.
std::string format_clock_time(std::string_view timestamp, const LocalClock& clock) {
  const std::optional<Rfc3339Instant> instant = parse_rfc3339(timestamp);
  if (!instant) return {};
  const std::optional<LocalDateTime> when = to_local(instant->seconds, clock);
  return when ? clock_text(when->time) : std::string{};
}

}  // namespace korvel::desktop::views::chat
