#pragma once

#include <libsecret/secret.h>

namespace korvel::desktop::platform::linux_desktop {

// The Secret Service items of the session tokens: attribute "target" holds the credential
// target ("Vessamy:token:" and the server id), "user" the fixed user name.
const SecretSchema* token_schema();

}  // namespace korvel::desktop::platform::linux_desktop
