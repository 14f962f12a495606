#pragma once

// The UI pump's tick, every 40 ms on the UI thread: tray commands first, then every queued
// AppEvent in arrival order, then the scroll request, the expiry of the notice, the
// highlight and (every 25th tick) the typing lists, and once the automatic update check.
// Also the window's close decision, the composer's paste decision and the update check.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "desktop/app/app_event.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

inline constexpr std::chrono::milliseconds kTickInterval{40};
inline constexpr std::uint64_t kTypingSweepEvery = 25;
inline constexpr std::uint64_t kAutoUpdateCheckTick = 100;

// One pass with the tick number counted from 1. True when anything changed, so that the
// front end renders again; an idle tick changes nothing and returns false, and so does a
// tick that a tray Quit ended.
bool app_tick(KorvelApp& app, std::uint64_t tick);

// Applies one event: an engine event with the window's current focus, any other through
// apply_background_result.
void apply_app_event(KorvelApp& app, AppEvent event);

// The main window's should-close answer: false keeps it open (hidden to the tray when the
// tray exists, close_to_tray is on and the program is not quitting); true lets it close,
// after marking the program as quitting and disconnecting every server.
bool on_window_should_close(KorvelApp& app);

// What a paste into the composer carries.
struct ClipboardItem {
  std::vector<std::filesystem::path> file_paths;  // in order
  bool has_image = false;
  bool has_text = false;
};

// Whether the paste was taken: file paths are attached, an image becomes a pasted
// attachment, text is left to the input itself.
bool on_composer_paste(KorvelApp& app, const ClipboardItem& item);

// Starts the update check; the result arrives as UpdateCheckResult. Changes no state.
void start_update_check(KorvelApp& app, bool automatic);

}  // namespace korvel::desktop::app
