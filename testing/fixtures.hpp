#pragma once

// Realistic wire frames for tests and benchmarks, built deterministically.

#include <cstddef>
#include <string>

namespace korvel::testing {

// A whole SERVER_STATE frame: `members` members (with presence, avatars, status texts and
// roles), `channels` channels in categories of ten, ten roles, a few direct messages and
// one call. The own user is "user-0".
std::string make_server_state_json(std::size_t members, std::size_t channels);

// A MESSAGE_CREATE frame with a seq: a reply with markdown content, two reaction groups
// and one attachment.
std::string make_message_create_json();

}  // namespace korvel::testing
