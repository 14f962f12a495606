#pragma once

// Channel selection and timelines: choosing a server's channel without user input and
// putting a channel's cached messages in place before its first page is fetched.

#include <cstdint>
#include <string_view>

#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// The number of messages of a page request and of a cache read.
inline constexpr std::uint32_t kPageSize = 50;

// Keeps the entry's selected channel when the snapshot still has it, else opens the
// remembered one, else the first channel, else the first conversation, else none. Writes no
// settings and changes nothing of the composing state. No re-render of its own.
void restore_last_channel(KorvelApp& app, std::string_view server_id);

// Tells the engine which channel is viewed (active server only), puts the cached messages
// into an empty timeline and, while no page is loaded or loading and the server is
// Connected, starts the request for the newest page. No re-render of its own.
void load_cached_messages(KorvelApp& app, std::string_view server_id, std::string_view channel_id);

}  // namespace korvel::desktop::app
