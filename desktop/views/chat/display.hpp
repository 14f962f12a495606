#pragma once

// Small pure helpers that turn model records into the texts and colours the views show:
// colours, initials, message times, role colours, file sizes, avatar colours and text cuts.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/model/records.hpp"
#include "desktop/views/root/theme_colors.hpp"

namespace korvel::desktop::views::chat {

// The background colours of picture-less avatars, also the role editor's colour choices.
inline constexpr std::array<std::string_view, 10> AVATAR_PALETTE = {
    "#6366f1", "#8b5cf6", "#ec4899", "#ef4444", "#f97316",
    "#eab308", "#22c55e", "#14b8a6", "#06b6d4", "#3b82f6",
};

// "#rrggbb" (any number of leading "#", white space around it, either letter case) as a
// colour; anything else gives `fallback`.
Hsla parse_color_hsla(std::string_view text, Hsla fallback);

// The upper-cased first characters of the first two words, or "?" for a blank name.
std::string name_initials(std::string_view name);

// Whether `role` colours the name of a member holding `role_ids`: the member holds it and
// its colour is neither blank nor exactly "#000000".
bool role_has_visible_color(std::span<const std::string> role_ids, const core::Role& role);

// "1023 B", "1.5 KB", "5120.0 MB": one decimal, ties to the even digit.
std::string format_file_size(std::uint64_t size_bytes);

// One of `AVATAR_PALETTE`, chosen by the 32-bit FNV-1a hash of the id's bytes.
Hsla avatar_color(std::string_view id);

// The first `count` characters (Unicode scalar values) of `text`. A cut never falls inside
// a UTF-8 sequence; a byte that is not UTF-8 counts as one character and stays as it is.
std::string_view first_characters(std::string_view text, std::size_t count);

// An instant read from an RFC 3339 date-time: whole seconds since the Unix epoch and the
// nanoseconds past them.
struct Rfc3339Instant {
  std::chrono::sys_seconds seconds{};
  std::uint32_t nanos = 0;

  bool operator==(const Rfc3339Instant&) const = default;
};

// "2024-03-04T12:30:00Z", "2024-03-04 12:30:00.5+01:00": date, "T" (either case) or a
// space, time with optional fraction, then "Z" (either case) or a signed "hh:mm" offset.
// A leap second (second 60) reads as second 59. Anything else gives none.
std::optional<Rfc3339Instant> parse_rfc3339(std::string_view text);

// The wall clock and the local time zone, injectable so that tests choose both.
struct LocalClock {
  std::chrono::sys_seconds now{};
  // The offset of local time from UTC in effect at an instant; none when the zone cannot
  // say (an instant out of the platform's range).
  std::function<std::optional<std::chrono::seconds>(std::chrono::sys_seconds)> utc_offset;
};

// The system clock's current second and the machine's time zone.
LocalClock system_local_clock();

// The time beside a message: "Today at 9:05 AM" on the local day of `clock.now`,
// "Mar 4, 12:30 PM" earlier or later in the same local year, else "Dec 31, 2023 11:59 PM".
// A timestamp that does not parse, or a time the zone cannot convert, gives "".
std::string format_message_time(std::string_view timestamp, const LocalClock& clock);

// `format_message_time` with the system clock and the machine's time zone.
std::string format_message_time(std::string_view timestamp);

// The local time of day alone, "9:05 AM"; "" under the same conditions as above.
std::string format_clock_time(std::string_view timestamp, const LocalClock& clock);

}  // namespace korvel::desktop::views::chat
