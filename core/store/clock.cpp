/*
 * Turns system-clock instants into UTC text or whole milliseconds; the text for the current time
 * is the general formatter applied to the clock's reading.
 */
#include "core/store/clock.hpp"

#include <fmt/format.h>

namespace korvel::core {

std::string format_rfc3339(std::chrono::sys_time<std::chrono::nanoseconds> instant) {
  using namespace std::chrono;
  // Rounding down, not toward zero, keeps the time of day non-negative before 1970: one nanosecond
  // before the epoch falls on 1969-12-31 at 23:59:59.999999999.
  const auto day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss time{instant - day};
  std::string out =
      fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  time.hours().count(), time.minutes().count(), time.seconds().count());
  const auto fraction = time.subseconds().count();
  // The coarsest unit is tried first: 120'000'000 ns gives ".120", 123'456'000 gives ".123456" and
  // 5 gives ".000000005".
  if (fraction % 1'000'000 == 0) {
    if (fraction != 0) fmt::format_to(std::back_inserter(out), ".{:03}", fraction / 1'000'000);
  } else if (fraction % 1'000 == 0) {
    fmt::format_to(std::back_inserter(out), ".{:06}", fraction / 1'000);
  } else {
    fmt::format_to(std::back_inserter(out), ".{:09}", fraction);
  }
  out.append("+00:00");
  return out;
}

std::string now_rfc3339() {
  return format_rfc3339(
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

std::int64_t now_unix_ms() {
  using namespace std::chrono;
  return floor<milliseconds>(system_clock::now()).time_since_epoch().count();
}

}  // namespace korvel::core
