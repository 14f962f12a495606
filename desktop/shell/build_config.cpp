/*
 * Returns the URLs that the build sets through two macros.
 */
#include "desktop/shell/build_config.hpp"

namespace korvel::desktop {

std::string_view update_base_url() {
  return VESSAMY_UPDATE_BASE_URL;
}

std::string_view web_app_base_url() {
  return VESSAMY_WEB_APP_BASE_URL;
}

}  // namespace korvel::desktop
