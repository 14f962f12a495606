#pragma once

// The status notice (one transient banner, four seconds), the text shown for a failed
// operation, and the two link callbacks that report a failure to open as a notice.

#include <chrono>
#include <string>
#include <string_view>

#include "core/model/error.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

inline constexpr std::chrono::seconds kNoticeDuration{4};

// The reason shown when a link is not an absolute http or https address.
inline constexpr std::string_view kOnlyWebLinks = "only web links can be opened";

// Replaces any notice with this one, expiring four seconds from now. Asks for no re-render.
void set_status_notice(KorvelApp& app, std::string text, NoticeKind kind);
void set_status_notice_str(KorvelApp& app, std::string_view text, NoticeKind kind);

// The banner's click: removes the notice at once.
void dismiss_notice_action(KorvelApp& app);

// The error's message unchanged when it holds anything besides white space, else
// "Operation failed.".
std::string operation_error_text(const core::CoreError& error);

// A link in a message body. Only an absolute http or https address is handed to the system
// opener (in its parsed form); anything else, and a failure of the opener, becomes the Error
// notice "Could not open link: {}".
void open_link_or_notice(KorvelApp& app, std::string_view target);

// The image viewer's "Open Externally": the cached file goes to the opener as it is, and a
// failure becomes an Error notice with the opener's text alone.
void open_link_or_error_notice(KorvelApp& app, std::string_view target);

}  // namespace korvel::desktop::app
