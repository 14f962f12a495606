#pragma once

#include <string_view>

namespace korvel::desktop::platform {

inline constexpr std::string_view kAppUserModelId = "chat.korvel.desktop";

// Groups the program's windows and notifications under its own identity on the Windows
// taskbar; a failure is ignored. Other systems take this from the desktop entry instead.
void set_app_user_model_id(std::string_view id);

}  // namespace korvel::desktop::platform
