#pragma once

// Media requests: every image the current view needs and every file the user opens is
// fetched once into the local media cache, named by its media key.

#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// "{server id}::{reference}", the reference exactly as given.
std::string media_key(std::string_view server_id, std::string_view reference);

// A file of the server that needs the session token. A loaded file opened externally goes
// to the system opener at once; a pending one is fetched again only to be opened.
void request_auth_file(KorvelApp& app, std::string_view server_id, std::string_view token,
                       std::string_view reference, bool open_externally);

// An image the server serves to anyone; nothing for a loaded or pending one.
void request_public_image(KorvelApp& app, std::string_view server_id, std::string_view url);

// The active server's banner, its members' avatars and the image attachments of the
// selected channel; keys already loaded or pending are skipped.
void request_visible_media(KorvelApp& app);

// The image viewer on a loaded image: its media key, the kind byte the attachment view
// passes through, and the file name. Replaces any open dialog.
void open_image_lightbox_action(KorvelApp& app, std::string_view key, std::uint8_t kind,
                                std::string_view name);

}  // namespace korvel::desktop::app
