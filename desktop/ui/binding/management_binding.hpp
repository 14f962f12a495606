// The server settings dialog's binding: the title and the tab strip the user's permissions
// allow, and the stored tab's content (Overview; Roles with the role list, the swatches and
// the twelve toggles; Invites; Bans; Reports), with the actions their clicks run.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "desktop/ui/binding/binding_context.hpp"
#include "desktop/ui/binding/keyed_list_model.hpp"
#include "desktop/views/dialogs/server_management.hpp"

namespace korvel::desktop::ui {

// A role row with its dot's colour, read in the current theme (the fallback is a slot).
struct ManagementRoleRow {
  views::dialogs::RoleRowView view;
  QColor dot;
};

// A swatch with its fill.
struct ManagementSwatchRow {
  views::dialogs::SwatchView view;
  QColor fill;
};

class ManagementBinding : public QObject, public Refreshable {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the controller")

  // False without an active server entry: the narrower frame around nothing.
  Q_PROPERTY(bool drawable READ drawable NOTIFY frameChanged)
  Q_PROPERTY(qreal frameWidth READ frame_width NOTIFY frameChanged)
  Q_PROPERTY(QString title READ title NOTIFY frameChanged)
  Q_PROPERTY(QString serverId READ server_id NOTIFY frameChanged)
  // The stored tab (ManagementTab), which alone decides the content.
  Q_PROPERTY(int tab READ tab NOTIFY frameChanged)
  // Roles: elementId, label, tab, active.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* tabs READ tabs CONSTANT)

  // Overview.
  Q_PROPERTY(QString addressLine READ address_line NOTIFY overviewChanged)
  Q_PROPERTY(bool showBannerSection READ show_banner_section NOTIFY overviewChanged)
  Q_PROPERTY(bool showRemoveBanner READ show_remove_banner NOTIFY overviewChanged)

  // Roles. roles: elementId, deleteId, roleId, name, dotColor, selected. swatches: elementId,
  // colorText, fill, ringed. permissions: elementId, key, label, checked,
  // checkbox.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* roles READ roles CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* swatches READ swatches CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* permissions READ permissions CONSTANT)
  Q_PROPERTY(QString saveRoleLabel READ save_role_label NOTIFY rolesChanged)

  // Invites. expiryOptions: elementId, label, hours (-1 for Never), selected. invites:
  // elementId, copyId, dismissId, code, usesText.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* expiryOptions READ expiry_options CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* invites READ invites CONSTANT)
  // Empty while invites are listed.
  Q_PROPERTY(QString invitesEmptyText READ invites_empty_text NOTIFY listsChanged)

  // Bans: elementId, unbanId, userId, nameLine, reason, hasReason. Reports: elementId,
  // reportId, header, status, statusSlot, reasonLine, messageContent, hasMessageContent,
  // actionable, jumpId (empty: no Jump), jumpChannelId, jumpMessageId, resolveId, dismissId.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* bans READ bans CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* reports READ reports CONSTANT)
  // The loading or empty text over a list; empty when there is none.
  Q_PROPERTY(QString bansStatusText READ bans_status_text NOTIFY listsChanged)
  Q_PROPERTY(QString reportsStatusText READ reports_status_text NOTIFY listsChanged)

 public:
  ManagementBinding(BindingContext context, QObject* parent = nullptr);

  void refresh() override;

  bool drawable() const { return drawable_; }
  qreal frame_width() const { return frame_width_; }
  QString title() const { return title_; }
  QString server_id() const { return server_id_; }
  int tab() const { return tab_; }
  KeyedListModelBase* tabs() const { return tabs_; }
  QString address_line() const { return address_line_; }
  bool show_banner_section() const { return show_banner_section_; }
  bool show_remove_banner() const { return show_remove_banner_; }
  KeyedListModelBase* roles() const { return roles_; }
  KeyedListModelBase* swatches() const { return swatches_; }
  KeyedListModelBase* permissions() const { return permissions_; }
  QString save_role_label() const { return save_role_label_; }
  KeyedListModelBase* expiry_options() const { return expiry_options_; }
  KeyedListModelBase* invites() const { return invites_; }
  QString invites_empty_text() const { return invites_empty_text_; }
  KeyedListModelBase* bans() const { return bans_; }
  KeyedListModelBase* reports() const { return reports_; }
  QString bans_status_text() const { return bans_status_text_; }
  QString reports_status_text() const { return reports_status_text_; }

  // A tab button, also the active one (the Bans and Reports lists load again).
  Q_INVOKABLE void selectTab(int tab);
  // Overview, with the server id the tab was drawn for. "Remove Banner" takes the token the
  // dialog was drawn with, which stays on this side of the binding.
  Q_INVOKABLE void saveServerLabel(const QString& serverId);
  Q_INVOKABLE void uploadBanner();
  Q_INVOKABLE void removeBanner(const QString& serverId);
  // Roles: an empty id is "+ New Role".
  Q_INVOKABLE void openRoleEditor(const QString& roleId);
  Q_INVOKABLE void deleteRole(const QString& roleId);
  Q_INVOKABLE void setRoleColor(const QString& color);
  Q_INVOKABLE void toggleRolePermission(const QString& key);
  Q_INVOKABLE void saveRole();
  // Invites: hours below 0 is Never.
  Q_INVOKABLE void selectInviteExpiry(int hours);
  Q_INVOKABLE void createInvite();
  Q_INVOKABLE void copyInviteCode(const QString& code);
  Q_INVOKABLE void hideInvite(const QString& code);
  // Bans and reports.
  Q_INVOKABLE void unbanUser(const QString& userId);
  Q_INVOKABLE void jumpToReportedMessage(const QString& channelId, const QString& messageId);
  Q_INVOKABLE void resolveReport(const QString& reportId);
  Q_INVOKABLE void dismissReport(const QString& reportId);

 signals:
  void frameChanged();
  void overviewChanged();
  void rolesChanged();
  void listsChanged();

 private:
  BindingContext context_;
  KeyedListModel<views::dialogs::ManagementTabButtonView>* tabs_;
  KeyedListModel<ManagementRoleRow>* roles_;
  KeyedListModel<ManagementSwatchRow>* swatches_;
  KeyedListModel<views::dialogs::PermissionToggleView>* permissions_;
  KeyedListModel<views::dialogs::ExpiryOptionView>* expiry_options_;
  KeyedListModel<views::dialogs::InviteRowView>* invites_;
  KeyedListModel<views::dialogs::BanRowView>* bans_;
  KeyedListModel<views::dialogs::ReportRowView>* reports_;

  bool drawable_ = false;
  qreal frame_width_ = 0;
  QString title_;
  QString server_id_;
  // The token of the server the dialog was drawn for.
  std::optional<std::string> token_;
  int tab_ = 0;
  QString address_line_;
  bool show_banner_section_ = false;
  bool show_remove_banner_ = false;
  QString save_role_label_;
  QString invites_empty_text_;
  QString bans_status_text_;
  QString reports_status_text_;
};

}  // namespace korvel::desktop::ui
