#pragma once

// The rules of the chat timeline: which messages are drawn, which row continues the group
// of the row above it, which loaded message a reply answers, and the typing line.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/engine/engine.hpp"
#include "core/model/message.hpp"

namespace korvel::desktop::views::chat {

// The longest gap, in whole seconds, after which a message still continues its author's
// group.
inline constexpr long kGroupWindowSeconds = 300;

// One drawn row of the timeline. The pointers point into the message list handed to
// `build_timeline_rows` and live as long as it does.
struct TimelineRow {
  const core::Message* message = nullptr;
  const core::Message* replied_to = nullptr;  // the loaded message it answers, if any
  bool continuation = false;
  std::size_t row_index = 0;  // position among the drawn rows, from 0
};

// Whether `row` continues the group of `above`, the visible message drawn just before it:
// same author, no reply of its own, both timestamps readable, and `row` dated from 0 to 300
// whole seconds (truncated toward zero) after `above`.
bool continues_group(const core::Message& above, const core::Message& row);

// The rows of a channel's timeline, oldest first: its messages without those of blocked
// authors, each with its continuation flag and the visible message its reply answers (a
// later message with the same id wins; blocked and unloaded messages are never found).
std::vector<TimelineRow> build_timeline_rows(std::span<const core::Message> messages,
                                             std::span<const std::string> blocked_user_ids);

// The drawn row of the message at `message_index` in the list the rows were built from, for
// a scroll request that names a message by its place in the timeline; none when that
// message is not drawn (a blocked author) or the index lies past the list.
std::optional<std::size_t> row_of_message(std::span<const TimelineRow> rows,
                                          std::span<const core::Message> messages,
                                          std::size_t message_index);

// "{} is typing...", "{} and {} are typing...", "{}, {} and {} others are typing..." from
// the channel's typing list in its stored order; none for an empty list.
std::optional<std::string> typing_text(std::span<const core::TypingEntry> typing);

}  // namespace korvel::desktop::views::chat
