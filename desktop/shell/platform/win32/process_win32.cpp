#include <windows.h>
// windows.h first: the headers below need its definitions.
#include <shobjidl.h>

#include "desktop/shell/platform/process.hpp"
#include "desktop/shell/platform/win32/text.hpp"

namespace korvel::desktop::platform {

void set_app_user_model_id(std::string_view id) {
  const std::wstring wide = win32::widen(id);
  SetCurrentProcessExplicitAppUserModelID(wide.c_str());
}

}  // namespace korvel::desktop::platform
