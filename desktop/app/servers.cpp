// The sign-in screen, the Add Server dialog and the choice of the active server.
#include "desktop/app/servers.hpp"

#include <optional>
#include <string>
#include <utility>

#include "desktop/app/channels.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/media.hpp"
#include "desktop/app/notices.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::app {
namespace {

void save_settings(KorvelApp& app) {
  static_cast<void>(app.ports.settings->save(app.settings));
}

// The saved server's entry: the one already listed for its id, else a new one at the end.
ServerEntry& entry_for_saved(KorvelApp& app, core::SavedServer saved) {
  // A listed entry is returned untouched and the record passed in is dropped. The reference points
  // into app.servers, so callers copy the id out at once rather than hold it while the list may
  // change.
  if (ServerEntry* found = find_server_entry(app.servers, saved.id)) return *found;
  return app.servers.emplace_back(new_server_entry(std::move(saved), std::nullopt));
}

// Marks the change itself, so a caller can return straight after a refusal and the notice still
// gets rendered.
void error_notice(KorvelApp& app, std::string_view text) {
  set_status_notice_str(app, text, NoticeKind::Error);
  app.mark_changed();
}

}  // namespace

void clear_server_composing_state(KorvelApp& app) {
  app.server_menu_for.reset();
  app.status_menu_open = false;
  clear_channel_composing_state(app);
}

void submit_auth(KorvelApp& app) {
  // The flag is raised further down, after the last check that can refuse, so a refused submit
  // does not block the next one.
  if (app.auth_in_flight) return;
  std::string username(proto::trim_white_space(app.auth_username_input));
  std::string password = app.auth_password_input;
  if (username.empty() || password.empty()) {
    error_notice(app, kCredentialsRequiredText);
    return;
  }

  std::string server_id;
  // With a server already active the address and name fields are not read at all; the sign-in goes
  // to that server.
  if (const ServerEntry* active = active_entry(app)) {
    server_id = active->saved.id;
  } else {
    const std::string_view url = proto::trim_white_space(app.auth_server_url_input);
    const std::string_view name = proto::trim_white_space(app.auth_server_name_input);
    if (url.empty()) {
      error_notice(app, kServerUrlRequiredText);
      return;
    }
    auto added = app.ports.engine->add_saved_server(url, name);
    if (!added) {
      error_notice(app, operation_error_text(added.error()));
      return;
    }
    // An address saved before comes back as its row; it keeps its one rail item.
    server_id = entry_for_saved(app, std::move(*added)).saved.id;
    // Whatever the composer held belonged to no server that is still shown.
    clear_server_composing_state(app);
    app.active_server_id = server_id;
    app.settings.last_active_server_id = server_id;
    save_settings(app);
  }
  app.auth_in_flight = true;
  // Looked up again by id because both branches above hand on only the id. Dropping the old status
  // text keeps an earlier error from standing beside the new attempt.
  if (ServerEntry* target = find_server_entry(app.servers, server_id)) target->status_text.reset();

  if (app.auth_tab == AuthTab::Register) {
    std::string display_name(proto::trim_white_space(app.auth_display_name_input));
    // Has to come before username is moved into the request. Username " ana " with a blank display
    // name registers "ana" for both.
    if (display_name.empty()) display_name = username;
    std::optional<std::string> invite_code;
    if (const auto code = proto::trim_white_space(app.auth_invite_code_input); !code.empty()) {
      invite_code = std::string(code);
    }
    app.ports.spawner->register_account(std::move(server_id), std::move(username),
                                        std::move(password), std::move(display_name),
                                        std::move(invite_code));
  } else {
    app.ports.spawner->login(std::move(server_id), std::move(username), std::move(password));
  }
  app.mark_changed();
}

void select_auth_tab(KorvelApp& app, AuthTab tab) {
  app.auth_tab = tab;
  if (ServerEntry* entry = active_entry(app)) entry->status_text.reset();
  app.mark_changed();
}

void open_add_server_modal(KorvelApp& app) {
  app.add_server_url_input.clear();
  app.add_server_name_input.clear();
  app.modal = modal::AddServer{};
  app.focus_request = FocusTarget::AddServerUrl;
  app.mark_changed();
}

void add_server_from_input(KorvelApp& app) {
  const std::string_view url = proto::trim_white_space(app.add_server_url_input);
  const std::string_view name = proto::trim_white_space(app.add_server_name_input);
  if (url.empty()) {
    error_notice(app, kEnterServerUrlText);
    return;
  }
  auto added = app.ports.engine->add_saved_server(url, name);
  // The dialog is closed only past this check, so the typed address survives a refusal and can be
  // corrected.
  if (!added) {
    error_notice(app, operation_error_text(added.error()));
    return;
  }
  const std::string server_id = entry_for_saved(app, std::move(*added)).saved.id;
  app.modal = modal::None{};
  select_server(app, server_id);
}

void select_server(KorvelApp& app, std::string_view server_id_in) {
  // The id may be a view into the state changed below.
  const std::string server_id(server_id_in);
  // Selecting the active server again skips the release: with A active, choosing B clears A's
  // viewed channel, choosing A does not. This must run before active_server_id is overwritten,
  // since the old id is read from there.
  if (app.active_server_id && *app.active_server_id != server_id) {
    static_cast<void>(app.ports.engine->set_active_channel(*app.active_server_id, std::nullopt));
  }
  app.active_server_id = server_id;
  app.settings.last_active_server_id = server_id;
  save_settings(app);
  clear_server_composing_state(app);
  app.right_panel_mode = RightPanelMode::Members;
  restore_last_channel(app, server_id);
  // Receives only app, so the new active server and its restored channel have to be in place by
  // now.
  request_visible_media(app);
  app.scroll_to_bottom_pending = true;
  app.mark_changed();
}

}  // namespace korvel::desktop::app
