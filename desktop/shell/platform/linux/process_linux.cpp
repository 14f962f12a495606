#include "desktop/shell/platform/process.hpp"

namespace korvel::desktop::platform {

// Desktops group a program's windows by the desktop entry that the UI application names.
void set_app_user_model_id(std::string_view /*id*/) {}

}  // namespace korvel::desktop::platform
