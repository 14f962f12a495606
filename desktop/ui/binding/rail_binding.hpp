// The server rail's binding: one row per saved server, in rail order, and the rail's
// controls (select, context menu, add server, settings).
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <string>

#include "desktop/ui/binding/binding_context.hpp"
#include "desktop/ui/binding/keyed_list_model.hpp"
#include "desktop/views/nav/server_rail.hpp"

namespace korvel::desktop::ui {

// One rail item as the view rules made it, with the initials it shows.
struct RailRow {
  views::nav::RailItemView view;
  std::string initials;
};

class ServerRailBinding : public QObject, public Refreshable {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the controller")

  // Roles: elementId, serverId, initials, selected, dotSlot, badge (0 none, 1 mention,
  // 2 unread), badgeText.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* servers READ servers CONSTANT)

 public:
  ServerRailBinding(BindingContext context, QObject* parent = nullptr);

  void refresh() override;

  KeyedListModelBase* servers() const { return servers_; }

  // A left click on an item, and a press of its secondary button.
  Q_INVOKABLE void selectServer(const QString& serverId);
  Q_INVOKABLE void openServerMenu(const QString& serverId);
  // "rail-add-server" and "rail-settings-btn".
  Q_INVOKABLE void openAddServer();
  Q_INVOKABLE void openSettings();

 private:
  BindingContext context_;
  KeyedListModel<RailRow>* servers_;
};

}  // namespace korvel::desktop::ui
