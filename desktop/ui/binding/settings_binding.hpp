// The settings dialog's binding: the four switches, the profile and session buttons of the
// active server, its blocked users, the version line and the update control, and the
// actions their clicks run.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "desktop/ui/binding/binding_context.hpp"
#include "desktop/ui/binding/keyed_list_model.hpp"
#include "desktop/views/dialogs/settings_modal.hpp"

namespace korvel::desktop::ui {

class SettingsBinding : public QObject, public Refreshable {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the controller")

  // Roles: elementId, label, setting (SettingSwitch), on, pillText, pillSlot, pillTextSlot.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* switches READ switches CONSTANT)
  // PROFILE & SESSION shows while a server is active.
  Q_PROPERTY(bool profileShown READ profile_shown NOTIFY profileChanged)
  Q_PROPERTY(QString profileServerId READ profile_server_id NOTIFY profileChanged)
  // Roles: elementId, label, action (SessionAction), backgroundSlot, textSlot.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* sessionButtons READ session_buttons CONSTANT)
  // Roles: elementId ("blk-row-{i}"), buttonId ("unblk-btn-{i}"), userId, label.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* blockedUsers READ blocked_users CONSTANT)
  Q_PROPERTY(QString versionLine READ version_line NOTIFY updateChanged)
  // Empty when the update state has no status line.
  Q_PROPERTY(QString statusLine READ status_line NOTIFY updateChanged)
  Q_PROPERTY(QString updateLabel READ update_label NOTIFY updateChanged)
  // What the update button hands its action: true exactly when drawn in Available.
  Q_PROPERTY(bool updateInstall READ update_install NOTIFY updateChanged)

 public:
  // The views' numbers for a switch and a session button.
  enum class SettingSwitch { DarkMode = 0, Notifications = 1, CloseToTray = 2, LaunchAtLogin = 3 };
  Q_ENUM(SettingSwitch)
  enum class SessionAction { UploadAvatar = 0, RemoveAvatar = 1, Logout = 2, LogoutAll = 3 };
  Q_ENUM(SessionAction)

  SettingsBinding(BindingContext context, QObject* parent = nullptr);

  void refresh() override;

  KeyedListModelBase* switches() const { return switches_; }
  bool profile_shown() const { return profile_shown_; }
  QString profile_server_id() const { return profile_server_id_; }
  KeyedListModelBase* session_buttons() const { return session_buttons_; }
  KeyedListModelBase* blocked_users() const { return blocked_; }
  QString version_line() const { return version_line_; }
  QString status_line() const { return status_line_; }
  QString update_label() const { return update_label_; }
  bool update_install() const { return update_install_; }

  // A switch row's click: the toggle of its setting.
  Q_INVOKABLE void toggleSwitch(korvel::desktop::ui::SettingsBinding::SettingSwitch setting);
  // A profile and session button, with the server id it was drawn for. "Remove Avatar" takes
  // the token the dialog was drawn with, which stays on this side of the binding.
  Q_INVOKABLE void runSessionAction(korvel::desktop::ui::SettingsBinding::SessionAction action,
                                    const QString& serverId);
  Q_INVOKABLE void unblockUser(const QString& userId);
  Q_INVOKABLE void clearMediaCache();
  Q_INVOKABLE void updateButton(bool install);

 signals:
  void profileChanged();
  void updateChanged();

 private:
  BindingContext context_;
  KeyedListModel<views::dialogs::SwitchRowView>* switches_;
  KeyedListModel<views::dialogs::SessionButtonView>* session_buttons_;
  KeyedListModel<views::dialogs::BlockedRowView>* blocked_;

  bool profile_shown_ = false;
  QString profile_server_id_;
  // The token of the server the profile buttons were drawn for.
  std::optional<std::string> profile_token_;
  QString version_line_;
  QString status_line_;
  QString update_label_;
  bool update_install_ = false;
};

}  // namespace korvel::desktop::ui
