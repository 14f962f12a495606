// The modal host's properties from the open dialog, and the actions of its dialogs' controls.
#include "desktop/ui/binding/modal_binding.hpp"

#include <QUrl>
#include <string>

#include "desktop/app/channel_admin.hpp"
#include "desktop/app/invites_dms.hpp"
#include "desktop/app/message_actions.hpp"
#include "desktop/app/modals.hpp"
#include "desktop/app/notices.hpp"
#include "desktop/app/servers.hpp"
#include "desktop/app/sessions.hpp"
#include "desktop/ui/binding/dialog_qt.hpp"
#include "desktop/views/dialogs/modal_host.hpp"

namespace korvel::desktop::ui {
namespace {

namespace dialogs = views::dialogs;

// The form's view takes no app state, so the constructor builds this map once and the property can
// be constant; refresh() does not touch it.
QVariantMap add_server_map() {
  const dialogs::AddServerFormView view = dialogs::add_server_form();
  return {{"title", qt_text(view.header.title)},
          {"url", field_map(view.url)},
          {"name", field_map(view.name)},
          {"submit", button_map(view.submit)}};
}

QVariantMap create_category_map() {
  const dialogs::CreateCategoryFormView view = dialogs::create_category_form();
  return {{"title", qt_text(view.header.title)},
          {"name", field_map(view.name)},
          {"submit", button_map(view.submit)}};
}

// One map serves both creating and editing a channel. "create" tells the two apart, and
// "hasPrivateChoice" says whether the private row is there at all.
QVariantMap channel_form_map(const dialogs::ChannelFormView& view) {
  QVariantMap map{
      {"title", qt_text(view.header.title)}, {"create", view.create},
      {"name", field_map(view.name)},        {"topic", field_map(view.topic)},
      {"submit", button_map(view.submit)},   {"hasPrivateChoice", view.private_choice.has_value()}};
  // The edit form has no private choice: its row is hidden, with an unchecked box.
  const dialogs::PrivateChoiceView choice =
      view.private_choice.value_or(dialogs::PrivateChoiceView{});
  // The id comes from the real choice alone. Without one it is an empty string, so the hidden row
  // does not carry the default view's id.
  map.insert("privateId", view.private_choice ? qt_text(choice.element_id) : QString());
  map.insert("privateLabel", qt_text(choice.label));
  map.insert("checkbox", checkbox_map(choice.checkbox));
  return map;
}

// A message id wins over a user id. With message "m1" and user "u1" the map holds forMessage true
// and targetId "m1"; with the user alone, false and "u1"; with neither, false and an empty id.
// submitReport() takes the same pair back.
QVariantMap report_form_map(const dialogs::ReportFormView& view) {
  return {{"title", qt_text(view.header.title)},
          {"reason", field_map(view.reason)},
          {"submit", button_map(view.submit)},
          {"forMessage", view.message_id.has_value()},
          {"targetId", qt_text(view.message_id ? *view.message_id : view.user_id.value_or(""))}};
}

// The action travels as a plain number next to the ids it applies to. confirm() gets them back
// from the click and casts the number to the enum again.
QVariantMap confirmation_map(const dialogs::ConfirmationView& view) {
  return {{"backdropId", qt_text(view.backdrop_id)},
          {"title", qt_text(view.title)},
          {"body", qt_text(view.body)},
          {"cancelId", qt_text(view.cancel_id)},
          {"cancelLabel", qt_text(view.cancel_label)},
          {"okId", qt_text(view.ok_id)},
          {"okLabel", qt_text(view.ok_label)},
          {"action", static_cast<int>(view.action)},
          {"targetId", qt_text(view.target_id)},
          {"allDevices", view.all_devices},
          {"width", view.width}};
}

// The image path becomes a file URL, because QML would resolve a bare path against the component's
// own location. Without an image the URL is empty and hasImage is false; in the same way canOpen
// is false when openTarget is empty for want of a target.
QVariantMap lightbox_map(const dialogs::LightboxView& view) {
  return {{"backdropId", qt_text(view.backdrop_id)},
          {"imageBoxId", qt_text(view.image_box_id)},
          {"barId", qt_text(view.bar_id)},
          {"hasImage", view.image_path.has_value()},
          {"imageUrl", view.image_path ? QUrl::fromLocalFile(qt_text(*view.image_path)) : QUrl()},
          {"fileName", qt_text(view.file_name)},
          {"maxWidth", view.max_width},
          {"maxHeight", view.max_height},
          {"openExternalId", qt_text(view.open_external_id)},
          {"openExternalLabel", qt_text(view.open_external_label)},
          {"canOpen", view.open_external_target.has_value()},
          {"openTarget", qt_text(view.open_external_target.value_or(""))},
          {"closeId", qt_text(view.close_id)},
          {"closeLabel", qt_text(view.close_label)}};
}

// QML reads the view rules' numbers through the binding's enums.
static_assert(static_cast<int>(dialogs::DialogKind::lightbox) ==
              static_cast<int>(ModalBinding::Kind::Lightbox));
// refresh() casts the view's kind straight to the binding's Kind, so a number that drifts apart
// here has to stop the build instead of loading another dialog.
static_assert(static_cast<int>(dialogs::DialogKind::settings) ==
              static_cast<int>(ModalBinding::Kind::Settings));
static_assert(static_cast<int>(dialogs::DialogKind::server_management) ==
              static_cast<int>(ModalBinding::Kind::ServerManagement));
// confirm() casts in the other direction, from the number QML holds to the view's action, so 3
// must mean removing a server on both sides.
static_assert(static_cast<int>(dialogs::ConfirmAction::remove_server) ==
              static_cast<int>(ModalBinding::ConfirmAction::RemoveServer));

}  // namespace

// The member card and the picker are children of this object, which deletes them with itself. They
// get the same context, but refresh() has to pass each update on to them.
ModalBinding::ModalBinding(BindingContext context, QObject* parent)
    : QObject(parent),
      context_(context),
      member_card_(new MemberCardBinding(context, this)),
      dm_picker_(new DmPickerBinding(context, this)),
      add_server_(add_server_map()),
      create_category_(create_category_map()) {}

// Each map is compared with the stored one and its signal sent only on a change, so a refresh that
// alters nothing leaves the QML bindings alone. The order matters: content first, then the frame's
// width, and the kind last.
void ModalBinding::refresh() {
  const app::KorvelApp& app = context_.app();
  const dialogs::ModalHostView host = dialogs::modal_host(app);

  // The open dialog's own view first, so that the component loaded for a new kind reads it.
  switch (host.kind) {
    case dialogs::DialogKind::channel_form:
      // If the view comes back empty, the map and its signal are left alone, so the dialog keeps
      // its last content.
      if (auto view = dialogs::channel_form(app)) {
        if (assign(channel_form_, channel_form_map(*view))) emit channelFormChanged();
      }
      break;
    case dialogs::DialogKind::report_form:
      if (auto view = dialogs::report_form(app.modal)) {
        if (assign(report_form_, report_form_map(*view))) emit reportFormChanged();
      }
      break;
    case dialogs::DialogKind::confirmation:
      if (auto view = dialogs::confirmation(app.modal)) {
        if (assign(confirmation_, confirmation_map(*view))) emit confirmationChanged();
      }
      break;
    case dialogs::DialogKind::lightbox:
      if (auto view = dialogs::lightbox(app)) {
        if (assign(lightbox_, lightbox_map(*view))) emit lightboxChanged();
      }
      break;
    // The other kinds have no map to rebuild here: their forms are constant or their content lives
    // in another binding. Maps of dialogs shown earlier keep their last values.
    default:
      break;
  }
  // Both children are refreshed whichever dialog is open, and before kindChanged, so a card or
  // picker that is about to load finds current data.
  member_card_->refresh();
  dm_picker_->refresh();

  const qreal width = host.frame ? host.frame->width : 0.0;
  if (assign(frame_width_, width)) emit frameWidthChanged();
  // Sent last, since this change makes the host load another component, which reads the maps and
  // the width at once.
  if (assign(kind_, static_cast<Kind>(host.kind))) emit kindChanged();
}

void ModalBinding::closeModal() {
  context_.act(app::close_modal);
}

// Nothing is passed from QML: the action gets the app alone and works from the state it holds at
// the click. The category and channel actions below do the same.
void ModalBinding::addServerFromInput() {
  context_.act(app::add_server_from_input);
}

void ModalBinding::createCategory() {
  context_.act(app::create_category_action);
}

void ModalBinding::saveChannel() {
  context_.act(app::save_channel_action);
}

void ModalBinding::toggleChannelPrivate() {
  context_.act(app::toggle_channel_private);
}

// The target starts as a user and is replaced when the form was opened for a message, so exactly
// one kind reaches the action. The lambda captures it by reference, which requires act() to run
// the action before it returns.
void ModalBinding::submitReport(bool forMessage, const QString& targetId) {
  app::ReportTarget target = app::UserReportTarget{targetId.toStdString()};
  if (forMessage) target = app::MessageReportTarget{targetId.toStdString()};
  context_.act([&](app::KorvelApp& app) { app::submit_report_action(app, target); });
}

// The ids come from the drawn dialog, not from the app's current modal. A number outside the enum
// matches no case and does nothing. allDevices matters for signing out alone; the other cases
// ignore it.
void ModalBinding::confirm(int action, const QString& targetId, bool allDevices) {
  const std::string target = targetId.toStdString();
  switch (static_cast<dialogs::ConfirmAction>(action)) {
    case dialogs::ConfirmAction::delete_channel:
      context_.act([&](app::KorvelApp& app) { app::delete_channel_action(app, target); });
      break;
    case dialogs::ConfirmAction::delete_message:
      context_.act([&](app::KorvelApp& app) { app::delete_message_confirmed_action(app, target); });
      break;
    case dialogs::ConfirmAction::sign_out:
      context_.act([&](app::KorvelApp& app) { app::sign_out_action(app, target, allDevices); });
      break;
    case dialogs::ConfirmAction::remove_server:
      context_.act([&](app::KorvelApp& app) { app::remove_server_action(app, target); });
      break;
  }
}

// The path is the map's openTarget, which is empty when canOpen is false.
void ModalBinding::openExternally(const QString& path) {
  context_.act(
      [&](app::KorvelApp& app) { app::open_link_or_error_notice(app, path.toStdString()); });
}

}  // namespace korvel::desktop::ui
