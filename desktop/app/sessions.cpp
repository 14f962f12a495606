// Server menu, connection, sign-out, removal, the local label and the own presence.
#include "desktop/app/sessions.hpp"

#include <algorithm>
#include <utility>

#include "desktop/app/background_results.hpp"
#include "desktop/app/channels.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/modals.hpp"
#include "desktop/app/notices.hpp"
#include "desktop/app/servers.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::app {
namespace {

// Unlike a plain re-rendering action this does not mark the change; the callers do so once at
// their end, on success and failure alike.
void error_notice(KorvelApp& app, std::string text) {
  set_status_notice(app, std::move(text), NoticeKind::Error);
}

}  // namespace

// An id without a listed entry, or an entry without a token, falls through to the store. The
// callers get a copy, so they may move it into a request without emptying the entry's own token.
std::optional<std::string> session_token_for(KorvelApp& app, std::string_view server_id) {
  if (const ServerEntry* entry = find_server_entry(app.servers, server_id);
      entry != nullptr && entry->token) {
    return entry->token;
  }
  auto stored = app.ports.tokens->load(server_id);
  // A failed load ends here as "no token", which leaves callers a single case to handle:
  // connecting asks for a sign-in, signing out clears the local session.
  if (!stored) return std::nullopt;
  return std::move(*stored);
}

void open_server_menu_action(KorvelApp& app, std::string_view server_id) {
  app.server_menu_for = std::string(server_id);
  app.mark_changed();
}

void close_server_menu_action(KorvelApp& app) {
  app.server_menu_for.reset();
  app.mark_changed();
}

void open_server_settings_action(KorvelApp& app, std::string_view server_id) {
  select_server(app, server_id);
  // The server is selected first because this call names only the tab, not the server it is meant
  // for.
  select_management_tab(app, ManagementTab::Overview);
  app.mark_changed();
}

void connect_saved_server(KorvelApp& app, std::string_view server_id_in) {
  // Copied before the menu is closed: the argument may be a view into server_menu_for, which the
  // next line empties.
  const std::string server_id(server_id_in);
  app.server_menu_for.reset();
  const auto token = session_token_for(app, server_id);
  if (!token) {
    set_status_notice_str(app, kSignInToConnectText, NoticeKind::Error);
  } else if (auto failed = connect_server_in_runtime(app, server_id, *token)) {
    error_notice(app, std::move(*failed));
  }
  app.mark_changed();
}

void reconnect_action(KorvelApp& app) {
  if (!app.active_server_id) return;
  // Passes a temporary copy, so the id stays valid for the whole call even if the active server
  // changes meanwhile.
  connect_saved_server(app, std::string(*app.active_server_id));
}

// The connected flag is the state the caller had on display; it is not checked against the engine
// here.
void toggle_server_connection_action(KorvelApp& app, std::string_view server_id, bool connected) {
  if (!connected) {
    connect_saved_server(app, server_id);
    return;
  }
  const std::string id(server_id);
  app.server_menu_for.reset();
  app.ports.engine->disconnect_server(id);
  app.mark_changed();
}

void open_logout_confirm(KorvelApp& app, std::string_view server_id, bool all_devices) {
  app.server_menu_for.reset();
  app.modal = modal::ConfirmLogout{std::string(server_id), all_devices};
  app.mark_changed();
}

void sign_out_action(KorvelApp& app, std::string_view server_id_in, bool all_devices) {
  // The id may come from the dialog closed below.
  const std::string server_id(server_id_in);
  app.modal = modal::None{};
  // With a token the work is handed to the spawner, and this function leaves the stored token, the
  // connection and the entry as they are.
  if (auto token = session_token_for(app, server_id)) {
    if (all_devices) {
      app.ports.spawner->logout_all(server_id, std::move(*token));
    } else {
      app.ports.spawner->logout(server_id, std::move(*token));
    }
  } else {
    // No request can be made without a token, so all_devices makes no difference in this branch.
    static_cast<void>(app.ports.tokens->remove(server_id));
    app.ports.engine->disconnect_server(server_id);
    if (ServerEntry* entry = find_server_entry(app.servers, server_id)) {
      entry->token.reset();
      entry->snapshot.reset();
    }
  }
  app.mark_changed();
}

void open_remove_server_confirm(KorvelApp& app, std::string_view server_id, std::string_view name) {
  app.server_menu_for.reset();
  app.modal = modal::ConfirmRemoveServer{std::string(server_id), std::string(name)};
  app.mark_changed();
}

void remove_server_action(KorvelApp& app, std::string_view server_id_in) {
  // The id may come from the dialog closed below or from the entry removed below.
  const std::string server_id(server_id_in);
  app.modal = modal::None{};
  app.server_menu_for.reset();
  static_cast<void>(app.ports.tokens->remove(server_id));
  if (const auto removed = app.ports.engine->remove_server(server_id); !removed) {
    error_notice(app, operation_error_text(removed.error()));
  }
  // From here on only the local copy of the id is used, because the entry that may have supplied
  // it is gone.
  std::erase_if(app.servers, [&](const ServerEntry& e) { return e.saved.id == server_id; });
  std::erase_if(app.pending_sends, [&](const PendingSend& s) { return s.server_id == server_id; });
  app.settings.last_channel_by_server.erase(server_id);
  if (is_active_server(app, server_id)) {
    std::optional<std::string> next;
    // Chosen after the erase, so the removed server cannot be picked. With A, B, C listed and B
    // active, removing B activates A; removing C leaves B active. With nothing left, both ids
    // below become empty.
    if (!app.servers.empty()) next = app.servers.front().saved.id;
    app.active_server_id = next;
    app.settings.last_active_server_id = next;
    // The reply, edit, menus and attachments named the removed server's messages and
    // uploads; the next server must not receive them.
    clear_server_composing_state(app);
    if (next) restore_last_channel(app, *next);
  }
  // Written even when another server was active, since the remembered channel was dropped in
  // either case.
  static_cast<void>(app.ports.settings->save(app.settings));
  app.mark_changed();
}

void save_server_label_action(KorvelApp& app, std::string_view server_id) {
  const std::string_view label = proto::trim_white_space(app.server_label_input);
  auto renamed = app.ports.engine->rename_server(server_id, label);
  if (!renamed) {
    error_notice(app, operation_error_text(renamed.error()));
  } else {
    if (ServerEntry* entry = find_server_entry(app.servers, server_id)) {
      // Takes over the whole record the engine returned rather than the typed text, so the list
      // shows what the engine holds.
      entry->saved = std::move(*renamed);
    }
    set_status_notice_str(app, "Server label updated", NoticeKind::Info);
  }
  app.mark_changed();
}

void set_presence_action(KorvelApp& app, core::UserStatus status) {
  app.status_menu_open = false;
  if (!app.active_server_id) return;
  const std::string_view text = proto::trim_white_space(app.custom_status_input);
  std::optional<std::string_view> status_text;
  // A blank field stays an empty optional instead of an empty string: "  " sends no text, " lunch
  // " sends "lunch".
  if (!text.empty()) status_text = text;
  const auto sent =
      app.ports.engine->send_presence_update(*app.active_server_id, status, status_text);
  if (!sent) error_notice(app, operation_error_text(sent.error()));
  app.mark_changed();
}

}  // namespace korvel::desktop::app
