// The root view's binding: which main area shows, the connection message, the server
// context menu, the status toast, the file-drag hint, and the window-wide keys and drops.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <string_view>

#include "desktop/ui/binding/binding_context.hpp"
#include "desktop/ui/binding/keyed_list_model.hpp"
#include "desktop/views/root/root_layout.hpp"

namespace korvel::desktop::ui {

class RootBinding : public QObject, public Refreshable {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the controller")

  Q_PROPERTY(MainArea mainArea READ main_area NOTIFY mainAreaChanged)
  Q_PROPERTY(QString connectionText READ connection_text NOTIFY connectionChanged)
  Q_PROPERTY(bool showReconnect READ show_reconnect NOTIFY connectionChanged)
  Q_PROPERTY(bool showRightPanel READ show_right_panel NOTIFY showRightPanelChanged)
  Q_PROPERTY(bool modalOpen READ modal_open NOTIFY modalOpenChanged)
  Q_PROPERTY(bool fileDragHover READ file_drag_hover NOTIFY fileDragHoverChanged)
  Q_PROPERTY(bool serverMenuOpen READ server_menu_open NOTIFY serverMenuOpenChanged)
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* serverMenuRows READ server_menu_rows CONSTANT)
  Q_PROPERTY(bool toastVisible READ toast_visible NOTIFY toastChanged)
  Q_PROPERTY(QString toastText READ toast_text NOTIFY toastChanged)
  Q_PROPERTY(QString toastIcon READ toast_icon NOTIFY toastChanged)
  Q_PROPERTY(int toastIconSlot READ toast_icon_slot NOTIFY toastChanged)
  Q_PROPERTY(int toastBorderSlot READ toast_border_slot NOTIFY toastChanged)

 public:
  enum class MainArea { SignIn = 0, Connection = 1, Chat = 2 };
  Q_ENUM(MainArea)
  // The server menu's row kinds (role "kind") and what an item's click runs (role "action").
  enum class MenuRowKind { HeadingRow = 0, ItemRow = 1, DividerRow = 2 };
  Q_ENUM(MenuRowKind)
  enum class MenuAction {
    NoAction = 0,
    ToggleConnection = 1,
    ServerSettings = 2,
    Logout = 3,
    LogoutAll = 4,
    RemoveServer = 5
  };
  Q_ENUM(MenuAction)

  RootBinding(BindingContext context, QObject* parent = nullptr);

  void refresh() override;

  MainArea main_area() const { return main_area_; }
  QString connection_text() const { return connection_text_; }
  bool show_reconnect() const { return show_reconnect_; }
  bool show_right_panel() const { return show_right_panel_; }
  bool modal_open() const { return modal_open_; }
  bool file_drag_hover() const { return file_drag_hover_; }
  bool server_menu_open() const { return server_menu_open_; }
  KeyedListModelBase* server_menu_rows() const { return menu_rows_; }
  bool toast_visible() const { return toast_visible_; }
  QString toast_text() const { return toast_text_; }
  QString toast_icon() const { return toast_icon_; }
  int toast_icon_slot() const { return toast_icon_slot_; }
  int toast_border_slot() const { return toast_border_slot_; }

  // The toast's click.
  Q_INVOKABLE void dismissNotice();
  // The Disconnected message's "Reconnect" (the active server).
  Q_INVOKABLE void reconnect();
  // The server menu's backdrop, and its items with what the row held when it was drawn.
  Q_INVOKABLE void closeServerMenu();
  Q_INVOKABLE void toggleServerConnection(const QString& serverId, bool connected);
  Q_INVOKABLE void openServerSettings(const QString& serverId);
  Q_INVOKABLE void openLogoutConfirm(const QString& serverId, bool allDevices);
  Q_INVOKABLE void openRemoveServerConfirm(const QString& serverId, const QString& name);

  // The window's drop area: files dragged over the window, and the drop itself.
  Q_INVOKABLE void setFileDragHover(bool hover);
  Q_INVOKABLE void dropFiles(const QList<QUrl>& urls);

  // A key press on the window, after the item with the focus had it: `name` as the root's
  // key rules read it ("escape", a letter), `control` whether Control was held.
  void handle_key(std::string_view name, bool control);

 signals:
  void mainAreaChanged();
  void connectionChanged();
  void showRightPanelChanged();
  void modalOpenChanged();
  void fileDragHoverChanged();
  void serverMenuOpenChanged();
  void toastChanged();

 private:
  BindingContext context_;
  KeyedListModel<views::ServerMenuRow>* menu_rows_;

  MainArea main_area_ = MainArea::SignIn;
  QString connection_text_;
  bool show_reconnect_ = false;
  bool show_right_panel_ = false;
  bool modal_open_ = false;
  bool file_drag_hover_ = false;
  bool server_menu_open_ = false;
  bool toast_visible_ = false;
  QString toast_text_;
  QString toast_icon_;
  int toast_icon_slot_ = 0;
  int toast_border_slot_ = 0;
};

}  // namespace korvel::desktop::ui
