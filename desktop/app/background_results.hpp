#pragma once

// Applying the results of the background operations, the file dialog and the update tasks
// (AppEvent tags 13 to 31) to the app state, one arm per result.

#include "desktop/app/app_event.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// Applies one result; an engine event handed here changes nothing.
void apply_background_result(KorvelApp& app, AppEvent event);

}  // namespace korvel::desktop::app
