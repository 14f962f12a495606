// The tick, the close decision, the paste decision and the update check.
#include "desktop/app/tick.hpp"

#include <algorithm>
#include <utility>

#include "desktop/app/attachments.hpp"
#include "desktop/app/background_results.hpp"
#include "desktop/app/engine_events.hpp"

namespace korvel::desktop::app {
namespace {

// False when a Quit ended the tick.
bool apply_tray_commands(KorvelApp& app, bool& changed) {
  // Without a tray there are no commands, and the tick goes on.
  if (!app.tray) return true;
  for (const auto command : app.tray->take_all()) {
    switch (command) {
      case platform::TrayCommand::Show:
        app.ports.window->show();
        app.ports.window->activate();
        changed = true;
        break;
      case platform::TrayCommand::Hide:
        app.ports.window->hide();
        break;
      case platform::TrayCommand::Quit:
        app.quitting = true;
        app.ports.engine->disconnect_all_servers();
        app.ports.window->quit();
        // Commands behind the Quit have already been taken from the tray and are dropped.
        return false;
    }
  }
  return true;
}

bool sweep_typing(KorvelApp& app) {
  // One reading serves all servers, so entries with the same expiry go in the same sweep.
  const std::int64_t now = app.ports.clock->unix_ms();
  bool removed = false;
  for (auto& entry : app.servers) {
    for (auto& [channel, list] : entry.typing) {
      const auto erased =
          std::erase_if(list, [&](const core::TypingEntry& t) { return t.expires_at_ms <= now; });
      removed = removed || erased > 0;
    }
  }
  return removed;
}

}  // namespace

void apply_app_event(KorvelApp& app, AppEvent event) {
  if (auto* engine = std::get_if<core::EngineEvent>(&event.value)) {
    // Focus is read for each event, after the tray commands, so a Show or Hide of the same tick
    // comes first.
    const bool window_active = app.ports.window->is_active();
    apply_engine_event(app, std::move(*engine), window_active);
    return;
  }
  apply_background_result(app, std::move(event));
}

bool app_tick(KorvelApp& app, std::uint64_t tick) {
  bool changed = false;
  if (!apply_tray_commands(app, changed)) {
    // Taking the request discards it, so none is left over after the quit.
    app.take_render_request();
    return false;
  }

  // The whole batch is moved out first; events that handlers send meanwhile stay queued for the
  // next tick.
  std::vector<AppEvent> events = app.app_events().take_all();
  // Any event counts as a change, whatever its handler did with it.
  if (!events.empty()) changed = true;
  for (auto& event : events) apply_app_event(app, std::move(event));

  if (app.scroll_to_bottom_pending) {
    app.scroll_to_bottom_pending = false;
    app.timeline_scroll.scroll_to_bottom();
    changed = true;
  }

  // Read once, after the events, so both deadlines below are compared with the same time.
  const MonotonicTime now = app.ports.clock->monotonic_now();
  if (app.status_notice && now >= app.status_notice->expires_at) {
    app.status_notice.reset();
    changed = true;
  }
  if (app.highlight_expires_at && now >= *app.highlight_expires_at) {
    app.highlighted_message.reset();
    app.highlight_expires_at.reset();
    changed = true;
  }

  // The number is tested first, so the lists are walked only on each 25th tick, about once a
  // second at 40 ms a tick.
  if (tick % kTypingSweepEvery == 0 && sweep_typing(app)) changed = true;

  // Reached at tick 100, about 4 s after the start (100 * 40 ms), or at the next tick that comes
  // if 100 is skipped.
  if (tick >= kAutoUpdateCheckTick && !app.update_check_started &&
      !app.launch_options.disable_auto_update) {
    app.update_check_started = true;
    start_update_check(app, true);
  }

  // Handlers that asked for a re-render are served by this tick's.
  return app.take_render_request() || changed;
}

bool on_window_should_close(KorvelApp& app) {
  // Once quitting is set, a close must not be turned into hiding, or the window would stay.
  if (app.tray_available && app.settings.close_to_tray && !app.quitting) {
    app.ports.window->hide();
    return false;
  }
  app.quitting = true;
  app.ports.engine->disconnect_all_servers();
  return true;
}

bool on_composer_paste(KorvelApp& app, const ClipboardItem& item) {
  if (!item.file_paths.empty()) {
    attach_files(app, item.file_paths);
    return true;
  }
  // The order decides: paths win over an image and an image over text. An item that names none of
  // them still tries the clipboard image.
  if (item.has_image) return paste_clipboard_image(app);
  if (item.has_text) return false;
  return paste_clipboard_image(app);
}

void start_update_check(KorvelApp& app, bool automatic) {
  app.ports.spawner->check_for_update(automatic);
}

}  // namespace korvel::desktop::app
