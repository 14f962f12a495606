// The timeline rules: visible messages, grouping, reply lookup and the typing line.

#include "desktop/views/chat/timeline.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "desktop/views/chat/display.hpp"

namespace korvel::desktop::views::chat {

namespace {

// The difference `later - earlier` in whole seconds, truncated toward zero.
long long whole_seconds_between(const Rfc3339Instant& earlier, const Rfc3339Instant& later) {
  // Seconds and nanoseconds are subtracted separately, so the two differences can have opposite
  // signs; the whole seconds are then one too far from zero, which the two checks below correct.
  long long seconds = (later.seconds - earlier.seconds).count();
  const long long nanos =
      static_cast<long long>(later.nanos) - static_cast<long long>(earlier.nanos);
  // From 3.5 s to 5.2 s the parts are 2 s and -0.3 s; the true gap is 1.7 s, so 2 becomes 1.
  if (seconds > 0 && nanos < 0) --seconds;
  // The mirror case: from 10:00:00.9 to 09:59:59.95 the parts are -1 s and +0.05 s, and -0.95 s
  // truncates to 0.
  if (seconds < 0 && nanos > 0) ++seconds;
  return seconds;
}

// Takes times already parsed, so `build_timeline_rows` can reuse the previous row's time while
// `continues_group` parses both.
bool continues(const core::Message& above, const std::optional<Rfc3339Instant>& above_time,
               const core::Message& row, const std::optional<Rfc3339Instant>& row_time) {
  if (row.author_id != above.author_id || row.reply_to_id) return false;
  if (!above_time || !row_time) return false;
  const long long gap = whole_seconds_between(*above_time, *row_time);
  return gap >= 0 && gap <= kGroupWindowSeconds;
}

}  // namespace

bool continues_group(const core::Message& above, const core::Message& row) {
  return continues(above, parse_rfc3339(above.timestamp), row, parse_rfc3339(row.timestamp));
}

std::vector<TimelineRow> build_timeline_rows(std::span<const core::Message> messages,
                                             std::span<const std::string> blocked_user_ids) {
  std::vector<const core::Message*> visible;
  visible.reserve(messages.size());
  for (const core::Message& message : messages) {
    const bool blocked = std::find(blocked_user_ids.begin(), blocked_user_ids.end(),
                                   message.author_id) != blocked_user_ids.end();
    if (!blocked) visible.push_back(&message);
  }

  // The keys are views of the ids inside `messages`, so no id is copied. The map is complete
  // before the first row is made, so a reply can also resolve to a message further down the list.
  std::unordered_map<std::string_view, const core::Message*> index;
  index.reserve(visible.size());
  for (const core::Message* message : visible) index[message->id] = message;

  std::vector<TimelineRow> rows;
  rows.reserve(visible.size());
  std::optional<Rfc3339Instant> above_time;
  for (std::size_t i = 0; i < visible.size(); ++i) {
    const core::Message& message = *visible[i];
    // Each timestamp is read once and carried to the next row.
    std::optional<Rfc3339Instant> time = parse_rfc3339(message.timestamp);
    TimelineRow row;
    row.message = &message;
    row.row_index = i;
    // The neighbour comes from `visible`, so a blocked message between two others does not split
    // their group. The `i > 0` test must come first, as `i - 1` would wrap for the first row.
    row.continuation = i > 0 && continues(*visible[i - 1], above_time, message, time);
    if (message.reply_to_id && !index.empty()) {
      const auto found = index.find(*message.reply_to_id);
      if (found != index.end()) row.replied_to = found->second;
    }
    rows.push_back(row);
    // Carried over even when unreadable, so the next row starts a new group instead of being
    // measured against an older row.
    above_time = time;
  }
  return rows;
}

std::optional<std::size_t> row_of_message(std::span<const TimelineRow> rows,
                                          std::span<const core::Message> messages,
                                          std::size_t message_index) {
  if (message_index >= messages.size()) return std::nullopt;
  // Rows are matched by address, so `messages` must be the same list the rows were built from; an
  // equal copy would match nothing.
  const core::Message* target = &messages[message_index];
  // Rows keep the messages' order, so the row lies at or before the message's own index.
  const auto end =
      rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), message_index + 1));
  const auto found = std::find_if(rows.begin(), end,
                                  [&](const TimelineRow& row) { return row.message == target; });
  if (found == end) return std::nullopt;
  return found->row_index;
}

std::optional<std::string> typing_text(std::span<const core::TypingEntry> typing) {
  switch (typing.size()) {
    case 0:
      return std::nullopt;
    case 1:
      return fmt::format("{} is typing...", typing[0].display_name);
    case 2:
      return fmt::format("{} and {} are typing...", typing[0].display_name, typing[1].display_name);
    default:
      // Reached with three or more entries, so the subtraction gives at least 1 and cannot wrap.
      return fmt::format("{}, {} and {} others are typing...", typing[0].display_name,
                         typing[1].display_name, typing.size() - 2);
  }
}

}  // namespace korvel::desktop::views::chat
