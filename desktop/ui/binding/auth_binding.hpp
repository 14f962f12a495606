// The sign-in screen's binding: its title and subtitle, the theme toggle's icon, the two
// tabs, the fields the tab shows (each bound to its input of FormInputs), the error box,
// the submit button and the note, and the actions of its controls.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

#include "desktop/ui/binding/binding_context.hpp"
#include "desktop/ui/binding/form_inputs.hpp"
#include "desktop/ui/binding/keyed_list_model.hpp"
#include "desktop/views/dialogs/auth_screen.hpp"

namespace korvel::desktop::ui {

// One field with the input of FormInputs it binds to: the property it reads and writes and
// the input its Enter goes to.
struct AuthFieldRow {
  views::dialogs::AuthFieldView view;
  FormInputs::Input input = FormInputs::Input::AuthUsername;
  const char* input_property = "";
  // Whether the app subscribes to the input's Enter; the server name has no subscription and
  // submits through the screen's own submit.
  bool subscribed = true;
};

class AuthBinding : public QObject, public Refreshable {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the controller")

  Q_PROPERTY(QString title READ title NOTIFY headerChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY headerChanged)
  Q_PROPERTY(QString themeToggleId READ theme_toggle_id CONSTANT)
  Q_PROPERTY(QString themeIcon READ theme_icon NOTIFY headerChanged)
  // Roles: elementId, label, tab, selected.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* tabs READ tabs CONSTANT)
  // Roles: inputId, label, placeholder, masked, maskToggle, enterSubmits, input,
  // inputProperty, subscribed.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* fields READ fields CONSTANT)
  Q_PROPERTY(bool hasError READ has_error NOTIFY errorChanged)
  Q_PROPERTY(QString errorText READ error_text NOTIFY errorChanged)
  Q_PROPERTY(QString errorIcon READ error_icon CONSTANT)
  Q_PROPERTY(QString submitId READ submit_id CONSTANT)
  Q_PROPERTY(QString submitLabel READ submit_label NOTIFY submitChanged)
  Q_PROPERTY(bool submitEnabled READ submit_enabled NOTIFY submitChanged)
  Q_PROPERTY(QString note READ note CONSTANT)

 public:
  AuthBinding(BindingContext context, QObject* parent = nullptr);

  void refresh() override;

  QString title() const { return title_; }
  QString subtitle() const { return subtitle_; }
  QString theme_toggle_id() const;
  QString theme_icon() const { return theme_icon_; }
  KeyedListModelBase* tabs() const { return tabs_; }
  KeyedListModelBase* fields() const { return fields_; }
  bool has_error() const { return has_error_; }
  QString error_text() const { return error_text_; }
  QString error_icon() const;
  QString submit_id() const;
  QString submit_label() const { return submit_label_; }
  bool submit_enabled() const { return submit_enabled_; }
  QString note() const;

  // "auth-theme-toggle", a tab (also the selected one), and the enabled submit button.
  Q_INVOKABLE void toggleTheme();
  Q_INVOKABLE void selectTab(int tab);
  Q_INVOKABLE void submit();

 signals:
  void headerChanged();
  void errorChanged();
  void submitChanged();

 private:
  BindingContext context_;
  KeyedListModel<views::dialogs::AuthTabView>* tabs_;
  KeyedListModel<AuthFieldRow>* fields_;
  QString title_;
  QString subtitle_;
  QString theme_icon_;
  bool has_error_ = false;
  QString error_text_;
  QString submit_label_;
  bool submit_enabled_ = true;
};

}  // namespace korvel::desktop::ui
