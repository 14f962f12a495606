// The channel sidebar's binding: the header and its buttons, the banner, one flat list of
// the scroll area's rows (uncategorised channels, category headers with their channels,
// the direct-message header and rows), the call bar, the status menu and the user card.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <string>
#include <vector>

#include "desktop/ui/binding/binding_context.hpp"
#include "desktop/ui/binding/keyed_list_model.hpp"
#include "desktop/views/nav/channel_sidebar.hpp"

namespace korvel::desktop::ui {

// One row of the sidebar's scroll area. A category's section is its header row followed by
// its channel rows; the direct-message section is its header row and its conversations.
struct SidebarRow {
  enum class Kind { Channel = 0, Category = 1, DmHeader = 2, Dm = 3 };
  Kind kind = Kind::Channel;
  // By record id, so that a row keeps its delegate when rows before it come or go.
  std::string key;
  views::nav::ChannelRowView channel;        // Channel
  views::nav::CategorySectionView category;  // Category (its header; rows follow)
  views::nav::DmSectionView dm_section;      // DmHeader (its rows follow)
  views::nav::DmRowView dm;                  // Dm

  bool operator==(const SidebarRow&) const = default;
};

// The scroll area's rows of a drawable sidebar, in order.
std::vector<SidebarRow> sidebar_rows(views::nav::SidebarView& view);

class ChannelSidebarBinding : public QObject, public Refreshable {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the controller")

  Q_PROPERTY(bool drawable READ drawable NOTIFY headerChanged)
  Q_PROPERTY(QString serverName READ server_name NOTIFY headerChanged)
  Q_PROPERTY(bool showNewCategoryButton READ show_new_category NOTIFY headerChanged)
  Q_PROPERTY(bool showNewChannelButton READ show_new_channel NOTIFY headerChanged)
  Q_PROPERTY(bool showManagementButton READ show_management NOTIFY headerChanged)
  // A file URL once the banner is loaded, else empty (no strip).
  Q_PROPERTY(QString bannerSource READ banner_source NOTIFY headerChanged)

  // Roles: kind (RowKind), elementId and, by kind:
  //  Channel: channelId, name, icon, selected, muted, textSlot, livePill, mentionPill,
  //    unreadPill, participants, menuOpen, menuButtonId, menuLevels ([{elementId, label,
  //    level, marked}]), joinCallId, showEditDelete, editId, deleteId;
  //  Category: categoryId, title, collapseKey, collapsed, chevron, showAdd, addId;
  //  DmHeader: collapseKey, collapsed, chevron;
  //  Dm: channelId, title, selected, presenceSlot, textSlot, unreadPill, closeId.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* rows READ rows CONSTANT)

  Q_PROPERTY(bool callBarVisible READ call_bar_visible NOTIFY callBarChanged)
  Q_PROPERTY(QString callChannelId READ call_channel_id NOTIFY callBarChanged)
  Q_PROPERTY(QString callLiveText READ call_live_text NOTIFY callBarChanged)
  Q_PROPERTY(QString callCountText READ call_count_text NOTIFY callBarChanged)
  Q_PROPERTY(QStringList callParticipants READ call_participants NOTIFY callBarChanged)

  Q_PROPERTY(bool statusMenuOpen READ status_menu_open NOTIFY statusMenuChanged)
  // The status menu's choices: [{elementId, label, status, dotSlot}], in menu order.
  Q_PROPERTY(QVariantList statusItems READ status_items CONSTANT)
  // The fixed texts and ids of the sidebar's parts: notifications, joinCall, edit, delete
  // (the channel menu), joinWebId, joinWebLabel (the call bar), customStatusId,
  // customStatusPlaceholder (the status menu's field), statusButtonId, settingsButtonId
  // (the user card).
  Q_PROPERTY(QVariant texts READ texts CONSTANT)

  // The user card: the loaded picture's local path (drawn round), else empty and the
  // initials on the avatar colour.
  Q_PROPERTY(QString avatarPath READ avatar_path NOTIFY userCardChanged)
  Q_PROPERTY(QString initials READ initials NOTIFY userCardChanged)
  Q_PROPERTY(QColor avatarColor READ avatar_color NOTIFY userCardChanged)
  Q_PROPERTY(int presenceSlot READ presence_slot NOTIFY userCardChanged)
  Q_PROPERTY(QString shownName READ shown_name NOTIFY userCardChanged)
  Q_PROPERTY(QString handle READ handle NOTIFY userCardChanged)

 public:
  enum class RowKind { ChannelKind = 0, CategoryKind = 1, DmHeaderKind = 2, DmKind = 3 };
  Q_ENUM(RowKind)

  ChannelSidebarBinding(BindingContext context, QObject* parent = nullptr);

  void refresh() override;

  bool drawable() const { return drawable_; }
  QString server_name() const { return server_name_; }
  bool show_new_category() const { return show_new_category_; }
  bool show_new_channel() const { return show_new_channel_; }
  bool show_management() const { return show_management_; }
  QString banner_source() const { return banner_source_; }
  KeyedListModelBase* rows() const { return rows_; }
  bool call_bar_visible() const { return call_bar_visible_; }
  QString call_channel_id() const { return call_channel_id_; }
  QString call_live_text() const { return call_live_text_; }
  QString call_count_text() const { return call_count_text_; }
  QStringList call_participants() const { return call_participants_; }
  bool status_menu_open() const { return status_menu_open_; }
  QVariantList status_items() const;
  // A map; QML reads it by key, which a map-typed property would not let qmllint check.
  QVariant texts() const;
  QString avatar_path() const { return avatar_path_; }
  QString initials() const { return initials_; }
  QColor avatar_color() const { return avatar_color_; }
  int presence_slot() const { return presence_slot_; }
  QString shown_name() const { return shown_name_; }
  QString handle() const { return handle_; }

  // The header's buttons.
  Q_INVOKABLE void openCreateCategory();
  Q_INVOKABLE void openNewChannel();
  Q_INVOKABLE void openServerManagement();
  // A category or direct-message header.
  Q_INVOKABLE void toggleCollapsed(const QString& collapseKey);
  Q_INVOKABLE void addChannelToCategory(const QString& categoryId);
  Q_INVOKABLE void openStartDm();
  // A channel row, its menu button and the menu's items.
  Q_INVOKABLE void selectChannel(const QString& channelId);
  Q_INVOKABLE void toggleChannelMenu(const QString& channelId);
  Q_INVOKABLE void setNotificationLevel(const QString& channelId, const QString& level);
  Q_INVOKABLE void joinCallFromMenu(const QString& channelId);
  Q_INVOKABLE void editChannel(const QString& channelId);
  Q_INVOKABLE void deleteChannel(const QString& channelId, const QString& name);
  // A conversation's close button.
  Q_INVOKABLE void closeDm(const QString& channelId);
  // The call bar's "Join Call in Web App".
  Q_INVOKABLE void joinCallFromBar(const QString& channelId);
  // The user card and the status menu: 0 online, 1 idle, 2 do not disturb, 3 invisible.
  Q_INVOKABLE void toggleStatusMenu();
  Q_INVOKABLE void setPresence(int status);
  Q_INVOKABLE void openSettings();

 signals:
  void headerChanged();
  void callBarChanged();
  void statusMenuChanged();
  void userCardChanged();

 private:
  BindingContext context_;
  KeyedListModel<SidebarRow>* rows_;
  std::string shown_server_;  // the server whose rows the list holds

  bool drawable_ = false;
  QString server_name_;
  bool show_new_category_ = false;
  bool show_new_channel_ = false;
  bool show_management_ = false;
  QString banner_source_;
  bool call_bar_visible_ = false;
  QString call_channel_id_;
  QString call_live_text_;
  QString call_count_text_;
  QStringList call_participants_;
  bool status_menu_open_ = false;
  QString avatar_path_;
  QString initials_;
  QColor avatar_color_;
  int presence_slot_ = 0;
  QString shown_name_;
  QString handle_;
};

}  // namespace korvel::desktop::ui
