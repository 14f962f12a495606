#pragma once

// Applying the results of the background operations, the file dialog and the update tasks
// (AppEvent tags 13 to 31) to the app state, one arm per result.

#include <optional>
#include <string>
#include <string_view>

#include "desktop/app/app_event.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

inline constexpr std::string_view kSessionExpiredText = "Session expired. Please sign in again.";

// Applies one result; an engine event handed here changes nothing.
void apply_background_result(KorvelApp& app, AppEvent event);

// Whether a failed profile check means the stored session is no longer valid: a refused
// token (Auth) always does, a network failure or a time-out never does, and for any other
// kind, or when the kind is not known, the failure text decides ("unauthorized", "invalid"
// or "expired" in any ASCII case).
bool session_check_expired(std::string_view failure, std::optional<core::ErrorKind> kind);

// Connects the server's session through the engine (inside the core run time); the failure
// text shown for a refusal, or none.
std::optional<std::string> connect_server_in_runtime(KorvelApp& app, std::string_view server_id,
                                                     std::string_view token);

}  // namespace korvel::desktop::app
