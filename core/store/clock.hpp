#pragma once

// The core's wall-clock readings, always in UTC.

#include <chrono>
#include <cstdint>
#include <string>

namespace korvel::core {

// The current time as RFC 3339 text, e.g. "2025-03-01T09:15:42.123+00:00". The fraction is
// left out on a whole second and otherwise has 3, 6 or 9 digits, the fewest that are exact.
std::string now_rfc3339();

// The current time in whole milliseconds since the Unix epoch.
std::int64_t now_unix_ms();

// `now_rfc3339` for a given instant.
std::string format_rfc3339(std::chrono::sys_time<std::chrono::nanoseconds> instant);

}  // namespace korvel::core
