#pragma once

// Creating, editing and deleting channels and creating categories of the active server.
// Each sends one request through the engine without waiting for the server; the channel
// list changes when the server's event arrives. The views offer these controls only to
// users who may manage channels.

#include <string_view>

#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

void toggle_channel_private(KorvelApp& app);

// The channel form's submit: a blank name is refused with "Channel name is required"; a
// blank topic is not sent. Closes the form once the request is queued; a request that
// cannot be queued is an Error notice and the form stays open.
void save_channel_action(KorvelApp& app);

// Closes the confirmation first, then asks to delete the channel.
void delete_channel_action(KorvelApp& app, std::string_view channel_id);

// A blank name does nothing at all; otherwise like the channel form.
void create_category_action(KorvelApp& app);

}  // namespace korvel::desktop::app
