// The rail's rows from the saved servers, and its controls' actions.
#include "desktop/ui/binding/rail_binding.hpp"

#include <vector>

#include "desktop/app/servers.hpp"
#include "desktop/app/sessions.hpp"
#include "desktop/app/settings_actions.hpp"
#include "desktop/views/chat/display.hpp"

namespace korvel::desktop::ui {
namespace {

// Keeps the rail's list in step with the saved servers and passes its clicks on to the app. A
// refresh rebuilds each row from the app state and hands the whole set to one keyed model, whose
// role table here is what QML reads. The controls do not touch the rows: they run an app action
// through the context, and the rows follow at a later refresh.
KeyedListModel<RailRow>* make_servers(QObject* parent) {
  return new KeyedListModel<RailRow>(
      [](const RailRow& row) { return row.view.server_id; },
      {
          {"elementId", [](const RailRow& r) { return qt_variant(r.view.element_id); }},
          {"serverId", [](const RailRow& r) { return qt_variant(r.view.server_id); }},
          {"initials", [](const RailRow& r) { return qt_variant(r.initials); }},
          {"selected", [](const RailRow& r) { return QVariant(r.view.selected); }},
          {"dotSlot", [](const RailRow& r) { return QVariant(static_cast<int>(r.view.dot_slot)); }},
          {"badge", [](const RailRow& r) { return QVariant(static_cast<int>(r.view.badge)); }},
          {"badgeText", [](const RailRow& r) { return qt_variant(r.view.badge_text); }},
      },
      parent);
}

}  // namespace

// The QObject base is built before the members, so this can already serve as the model's parent.
ServerRailBinding::ServerRailBinding(BindingContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)), servers_(make_servers(this)) {}

void ServerRailBinding::refresh() {
  const app::KorvelApp& app = context_.app();
  std::vector<RailRow> rows;
  rows.reserve(app.servers.size());
  for (std::size_t i = 0; i < app.servers.size(); ++i) {
    const app::ServerEntry& entry = app.servers[i];
    // Borrows the entry's snapshot and mention counts by pointer, so it is used only within this
    // pass of the loop.
    const views::nav::RailEntry rail{entry.saved.id, entry.saved.name,
                                     entry.snapshot ? &*entry.snapshot : nullptr,
                                     &entry.mention_counts, entry.connection_state};
    RailRow row{
        views::nav::server_rail_item(i, rail, views::nav::optional_view(app.active_server_id)), {}};
    // Filled in second because the text to shorten, initials_of, comes from the finished view.
    row.initials = views::chat::name_initials(row.view.initials_of);
    rows.push_back(std::move(row));
  }
  // The full list goes in, so a server that was removed is simply absent from it.
  servers_->update(std::move(rows));
}

void ServerRailBinding::selectServer(const QString& serverId) {
  // The lambda borrows serverId, so it has to run before this call returns.
  context_.act([&](app::KorvelApp& app) { app::select_server(app, serverId.toStdString()); });
}

void ServerRailBinding::openServerMenu(const QString& serverId) {
  context_.act(
      [&](app::KorvelApp& app) { app::open_server_menu_action(app, serverId.toStdString()); });
}

void ServerRailBinding::openAddServer() {
  context_.act(app::open_add_server_modal);
}

void ServerRailBinding::openSettings() {
  context_.act(app::open_settings_action);
}

}  // namespace korvel::desktop::ui
