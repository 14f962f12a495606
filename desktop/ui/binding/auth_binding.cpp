// The sign-in screen's properties and lists from the app, and its controls' actions.
#include "desktop/ui/binding/auth_binding.hpp"

#include <vector>

#include "desktop/app/servers.hpp"
#include "desktop/app/settings_actions.hpp"
#include "desktop/ui/binding/dialog_qt.hpp"

namespace korvel::desktop::ui {
namespace {

using views::dialogs::AuthField;
using views::dialogs::AuthTabView;

// The element id is each tab's key, so it must be unique among the tabs. The role names are what
// QML reads, and must match the list in the header.
KeyedListModel<AuthTabView>* make_tabs(QObject* parent) {
  return new KeyedListModel<AuthTabView>(
      [](const AuthTabView& tab) { return std::string(tab.element_id); },
      {
          {"elementId", [](const AuthTabView& t) { return qt_variant(t.element_id); }},
          {"label", [](const AuthTabView& t) { return qt_variant(t.label); }},
          {"tab", [](const AuthTabView& t) { return QVariant(static_cast<int>(t.tab)); }},
          {"selected", [](const AuthTabView& t) { return QVariant(t.selected); }},
      },
      parent);
}

// Rows are keyed by input id. Besides what the view supplies, a row carries the FormInputs side of
// the field twice: as a number in input and as a property name in inputProperty.
KeyedListModel<AuthFieldRow>* make_fields(QObject* parent) {
  return new KeyedListModel<AuthFieldRow>(
      [](const AuthFieldRow& row) { return std::string(row.view.input_id); },
      {
          {"inputId", [](const AuthFieldRow& r) { return qt_variant(r.view.input_id); }},
          {"label", [](const AuthFieldRow& r) { return qt_variant(r.view.label); }},
          {"placeholder", [](const AuthFieldRow& r) { return qt_variant(r.view.placeholder); }},
          {"masked", [](const AuthFieldRow& r) { return QVariant(r.view.masked); }},
          {"maskToggle", [](const AuthFieldRow& r) { return QVariant(r.view.mask_toggle); }},
          {"enterSubmits", [](const AuthFieldRow& r) { return QVariant(r.view.enter_submits); }},
          {"input", [](const AuthFieldRow& r) { return QVariant(static_cast<int>(r.input)); }},
          {"inputProperty",
           [](const AuthFieldRow& r) { return QVariant(QString::fromLatin1(r.input_property)); }},
          {"subscribed", [](const AuthFieldRow& r) { return QVariant(r.subscribed); }},
      },
      parent);
}

// Pairs a field of the view with its FormInputs entry. The enum value and the property name have
// to point to the same input, or a field would show one input and send its Enter to another.
AuthFieldRow field_row(const views::dialogs::AuthFieldView& view) {
  using Input = FormInputs::Input;
  // Starts as the username row, which is why that case below only breaks.
  AuthFieldRow row{view, Input::AuthUsername, "authUsernameInput", true};
  switch (view.field) {
    case AuthField::server_url:
      row.input = Input::AuthServerUrl;
      row.input_property = "authServerUrlInput";
      break;
    case AuthField::server_name:
      row.input = Input::AuthServerName;
      row.input_property = "authServerNameInput";
      // The one field whose Enter the app does not subscribe to.
      row.subscribed = false;
      break;
    case AuthField::username:
      break;
    case AuthField::display_name:
      row.input = Input::AuthDisplayName;
      row.input_property = "authDisplayNameInput";
      break;
    case AuthField::password:
      row.input = Input::AuthPassword;
      row.input_property = "authPasswordInput";
      break;
    case AuthField::invite_code:
      row.input = Input::AuthInviteCode;
      row.input_property = "authInviteCodeInput";
      break;
  }
  return row;
}

}  // namespace

// Both models are children of this object, so Qt deletes them with it; their addresses never
// change, which lets the header expose them as CONSTANT.
AuthBinding::AuthBinding(BindingContext context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      tabs_(make_tabs(this)),
      fields_(make_fields(this)) {}

QString AuthBinding::theme_toggle_id() const {
  return qt_text(views::dialogs::kAuthThemeToggleId);
}
QString AuthBinding::error_icon() const {
  // Reads the icon from a default-built view, as it does not depend on the app's state.
  return kit_icon_name(views::dialogs::AuthScreenView{}.error_icon);
}
QString AuthBinding::submit_id() const {
  return qt_text(views::dialogs::kAuthSubmitButtonId);
}
QString AuthBinding::note() const {
  return qt_text(views::dialogs::kTokenStorageNote);
}

// Computes the whole screen from the app once, then stores it group by group, with at most one
// signal for each group of properties.
void AuthBinding::refresh() {
  const views::dialogs::AuthScreenView view = views::dialogs::auth_screen(context_.app());

  bool header = assign(title_, qt_text(view.title));
  // assign stands on the left of || so that it runs even when an earlier field has already
  // changed; the other way round, the subtitle would stay old whenever the title changed.
  header = assign(subtitle_, qt_text(view.subtitle)) || header;
  header = assign(theme_icon_, kit_icon_name(view.theme_icon)) || header;
  if (header) emit headerChanged();

  tabs_->update({view.tabs.begin(), view.tabs.end()});
  std::vector<AuthFieldRow> fields;
  fields.reserve(view.fields.size());
  for (const auto& field : view.fields) fields.push_back(field_row(field));
  fields_->update(std::move(fields));

  bool error = assign(has_error_, view.error_text.has_value());
  // With no error the text is cleared too, so an old message does not linger behind has_error_.
  error = assign(error_text_, qt_text(view.error_text.value_or(""))) || error;
  if (error) emit errorChanged();

  bool submit = assign(submit_label_, qt_text(view.submit.label));
  submit = assign(submit_enabled_, view.submit.enabled) || submit;
  if (submit) emit submitChanged();
}

void AuthBinding::toggleTheme() {
  // No palette is touched here: AppController::refresh compares the dark mode setting with the
  // current theme and applies it before the bindings refresh.
  context_.act(app::toggle_dark_mode_action);
}

void AuthBinding::selectTab(int tab) {
  // QML passes a plain int, so only the two known tabs may reach the cast below. Another number
  // returns before act, and neither the app nor the views are touched.
  if (tab != static_cast<int>(app::AuthTab::SignIn) &&
      tab != static_cast<int>(app::AuthTab::Register)) {
    return;
  }
  context_.act(
      [tab](app::KorvelApp& app) { app::select_auth_tab(app, static_cast<app::AuthTab>(tab)); });
}

void AuthBinding::submit() {
  context_.act(app::submit_auth);
}

}  // namespace korvel::desktop::ui
