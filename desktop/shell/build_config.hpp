#pragma once

#include <string_view>

namespace korvel::desktop {

// Values fixed when the program is built (CMake cache variables VESSAMY_UPDATE_BASE_URL
// and VESSAMY_WEB_APP_BASE_URL); their defaults name no real host.

// The running version, shown in the settings and sent in the update client's User-Agent.
inline constexpr std::string_view kRunningVersion = "1.0.0";

// The update server: absolute HTTPS URL without a trailing "/".
std::string_view update_base_url();

// The web application that joins voice calls in the browser.
std::string_view web_app_base_url();

}  // namespace korvel::desktop
