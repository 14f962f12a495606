#pragma once

// The per-channel view state of a server: which channel the user is looking at (the
// session's active_channel_id), unread counts and notification levels. The operations on
// it are methods of Engine (engine.hpp): set_active_channel, mark_channel_read,
// set_notification_pref and close_dm.

#include <string_view>

namespace korvel::core {

// The notification levels the system uses. Any other text is stored and sent as given and
// behaves like a level that is neither "all" nor "muted".
inline constexpr std::string_view kNotifyAll = "all";
inline constexpr std::string_view kNotifyMentions = "mentions";
// Compared byte for byte: a muted channel still counts unread messages, but it is left out
// of the server's unread total and never notifies.
inline constexpr std::string_view kNotifyMuted = "muted";

}  // namespace korvel::core
