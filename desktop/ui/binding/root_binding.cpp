// The root view's properties from the app state, its controls' actions, and the window's
// keys and dropped files.
#include "desktop/ui/binding/root_binding.hpp"

#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include "desktop/app/attachments.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/message_actions.hpp"
#include "desktop/app/modals.hpp"
#include "desktop/app/notices.hpp"
#include "desktop/app/sessions.hpp"
#include "desktop/views/root/root_keys.hpp"

namespace korvel::desktop::ui {
namespace {

using views::ServerMenuRow;

// Mirrors the app state into the root view's properties and sends user input back as app actions.
// A refresh works out the main area, the connection message, the server menu and the toast, and
// signals just the groups whose stored values changed. Clicks, drops and keys go the other way,
// through the context's act; they leave the mirrored members alone, which change at the next
// refresh.
KeyedListModel<ServerMenuRow>* make_menu_rows(QObject* parent) {
  return new KeyedListModel<ServerMenuRow>(
      [](const ServerMenuRow& row) { return row.key; },
      {
          {"kind", [](const ServerMenuRow& r) { return QVariant(static_cast<int>(r.kind)); }},
          {"elementId", [](const ServerMenuRow& r) { return qt_variant(r.element_id); }},
          {"label", [](const ServerMenuRow& r) { return qt_variant(r.label); }},
          {"icon", [](const ServerMenuRow& r) { return qt_variant(r.icon); }},
          {"colorSlot", [](const ServerMenuRow& r) { return QVariant(static_cast<int>(r.color)); }},
          {"action", [](const ServerMenuRow& r) { return QVariant(static_cast<int>(r.action)); }},
          {"serverId", [](const ServerMenuRow& r) { return qt_variant(r.server_id); }},
          {"serverName", [](const ServerMenuRow& r) { return qt_variant(r.server_name); }},
          {"connected", [](const ServerMenuRow& r) { return QVariant(r.connected); }},
      },
      parent);
}

// QML passes UTF-16 text, while the app's actions take UTF-8.
std::string utf8(const QString& text) {
  return text.toStdString();
}

// QML reads the view rules' numbers through the binding's enums.
static_assert(static_cast<int>(views::MenuRowKind::divider) ==
              static_cast<int>(RootBinding::MenuRowKind::DividerRow));
// If remove_server stops being 5, the build ends here, before a menu click in QML could run
// another item's action.
static_assert(static_cast<int>(views::MenuAction::remove_server) ==
              static_cast<int>(RootBinding::MenuAction::RemoveServer));
static_assert(static_cast<int>(views::MainArea::chat) ==
              static_cast<int>(RootBinding::MainArea::Chat));

}  // namespace

RootBinding::RootBinding(BindingContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)), menu_rows_(make_menu_rows(this)) {}

// Each assign stores a value and reports whether it differed, so an unchanged state emits nothing.
// Where several properties share a signal, all of them are stored before it is emitted, so a
// handler never reads a half-updated group.
void RootBinding::refresh() {
  const app::KorvelApp& app = context_.app();

  // Stays empty without an active server, and main_area then gets a null pointer.
  std::optional<views::ActiveEntryState> active;
  if (const app::ServerEntry* entry = app::active_entry(app)) {
    active = views::ActiveEntryState{entry->saved.name, entry->token.has_value(),
                                     entry->snapshot.has_value(), entry->session_check_pending,
                                     entry->connection_state};
  }
  const auto area = static_cast<MainArea>(views::main_area(active ? &*active : nullptr));
  if (assign(main_area_, area)) emit mainAreaChanged();

  views::ConnectionMessage message;
  // Reading active here relies on main_area answering Connection only when there is an entry. In
  // the other areas the default message is stored, so an earlier connection text does not linger.
  if (area == MainArea::Connection) message = views::connection_message(*active);
  const bool text_changed = assign(connection_text_, qt_text(message.text));
  // The text was assigned on its own line above, and this assign stands left of the ||, so both
  // values are stored even when both change.
  if (assign(show_reconnect_, message.show_reconnect) || text_changed) emit connectionChanged();

  if (assign(show_right_panel_, app.settings.show_member_sidebar)) emit showRightPanelChanged();
  if (assign(modal_open_, !std::holds_alternative<app::modal::None>(app.modal))) {
    emit modalOpenChanged();
  }
  if (assign(file_drag_hover_, app.file_drag_hover)) emit fileDragHoverChanged();

  // The menu is drawn only while its id names an entry; the id itself is left as it is.
  const app::ServerEntry* menu_entry =
      app.server_menu_for ? app::find_server_entry(app.servers, *app.server_menu_for) : nullptr;
  // Left empty when no entry matches, which clears the rows of the menu shown before.
  std::vector<ServerMenuRow> rows;
  if (menu_entry != nullptr) {
    rows = views::server_menu_rows({menu_entry->saved.id, menu_entry->saved.name,
                                    menu_entry->token.has_value(), menu_entry->connection_state});
  }
  menu_rows_->update(std::move(rows));
  // Comes after the rows are updated, so a handler that opens the menu finds the new server's
  // items in place.
  if (assign(server_menu_open_, menu_entry != nullptr)) emit serverMenuOpenChanged();

  views::ToastView toast;
  if (app.status_notice) {
    toast = views::toast_view(app.status_notice->text,
                              app.status_notice->kind == app::NoticeKind::Error);
  }
  bool toast_changed = assign(toast_visible_, app.status_notice.has_value());
  // The assign must stay left of the ||. With the order reversed, a toast that had just become
  // visible would make toast_changed true, skip the remaining assigns and show the previous text,
  // icon and colours.
  toast_changed = assign(toast_text_, qt_text(toast.text)) || toast_changed;
  toast_changed = assign(toast_icon_, qt_text(toast.icon)) || toast_changed;
  toast_changed = assign(toast_icon_slot_, static_cast<int>(toast.icon_color)) || toast_changed;
  toast_changed = assign(toast_border_slot_, static_cast<int>(toast.border)) || toast_changed;
  if (toast_changed) emit toastChanged();
}

void RootBinding::dismissNotice() {
  context_.act(app::dismiss_notice_action);
}

void RootBinding::reconnect() {
  context_.act(app::reconnect_action);
}

void RootBinding::closeServerMenu() {
  context_.act(app::close_server_menu_action);
}

void RootBinding::toggleServerConnection(const QString& serverId, bool connected) {
  // The connected flag is the one the row held when drawn, not the state at the time of the click.
  context_.act([&](app::KorvelApp& app) {
    app::toggle_server_connection_action(app, utf8(serverId), connected);
  });
}

void RootBinding::openServerSettings(const QString& serverId) {
  context_.act([&](app::KorvelApp& app) { app::open_server_settings_action(app, utf8(serverId)); });
}

void RootBinding::openLogoutConfirm(const QString& serverId, bool allDevices) {
  context_.act(
      [&](app::KorvelApp& app) { app::open_logout_confirm(app, utf8(serverId), allDevices); });
}

void RootBinding::openRemoveServerConfirm(const QString& serverId, const QString& name) {
  context_.act([&](app::KorvelApp& app) {
    app::open_remove_server_confirm(app, utf8(serverId), utf8(name));
  });
}

void RootBinding::setFileDragHover(bool hover) {
  context_.act([hover](app::KorvelApp& app) {
    // Returning before mark_changed keeps repeated reports of the same hover value from counting
    // as changes.
    if (app.file_drag_hover == hover) return;
    app.file_drag_hover = hover;
    app.mark_changed();
  });
}

void RootBinding::dropFiles(const QList<QUrl>& urls) {
  context_.act([&](app::KorvelApp& app) {
    // The hint goes with the drop, whatever was dropped.
    if (app.file_drag_hover) app.mark_changed();
    // Cleared only after the test above, which needs the old value to tell whether anything
    // changed.
    app.file_drag_hover = false;
    // Paths are built from UTF-16, which the filesystem library converts to the native form, so
    // names outside the local code page survive on Windows. Dropping one local file and one web
    // address leaves one path.
    std::vector<std::filesystem::path> paths;
    for (const QUrl& url : urls) {
      // Only files of this machine can be attached; other addresses are dropped silently.
      if (url.isLocalFile()) paths.emplace_back(url.toLocalFile().toStdU16String());
    }
    // A drop without local files still clears the hint but attaches nothing.
    if (!paths.empty()) app::attach_files(app, paths);
  });
}

// Reads the state directly to decide what the key means, then makes the change through act. Keys
// the root rules do not know fall through to other and do nothing.
void RootBinding::handle_key(std::string_view name, bool control) {
  app::KorvelApp& app = context_.app();
  switch (views::root_key(name, control)) {
    case views::RootKey::escape: {
      const views::EscapeState state{
          .modal_open = !std::holds_alternative<app::modal::None>(app.modal),
          .server_menu_open = app.server_menu_for.has_value(),
          .channel_menu_open = app.channel_menu_for.has_value(),
          .status_menu_open = app.status_menu_open,
          .reaction_picker_open = app.reaction_picker_for.has_value(),
          .editing_message = app.editing_message_id.has_value(),
          .replying = app.reply_target.has_value(),
      };
      // One press takes one step. If a menu is open while a message is being edited, a single
      // press runs one of the two actions, and escape_step decides which.
      switch (views::escape_step(state)) {
        case views::EscapeStep::close_overlays:
          // Menus and the reaction picker have no case of their own here; close_modal is the one
          // call made for every overlay.
          context_.act(app::close_modal);
          break;
        case views::EscapeStep::cancel_edit:
          context_.act(app::cancel_edit_action);
          break;
        case views::EscapeStep::cancel_reply:
          context_.act(app::cancel_reply_action);
          break;
        case views::EscapeStep::nothing:
          break;
      }
      break;
    }
    case views::RootKey::paste: {
      const app::ServerEntry* entry = app::active_entry(app);
      // Without an active server the state is nullopt, which is distinct from any real connection
      // state, and paste_allowed decides on it.
      const auto state = entry != nullptr ? std::optional(entry->connection_state) : std::nullopt;
      if (views::paste_allowed(!std::holds_alternative<app::modal::None>(app.modal), state)) {
        // The result is dropped on purpose: nothing further happens here whether or not an image
        // was pasted.
        context_.act([](app::KorvelApp& a) { static_cast<void>(app::paste_clipboard_image(a)); });
      }
      break;
    }
    case views::RootKey::other:
      break;
  }
}

}  // namespace korvel::desktop::ui
