// The picker's rows from the filter and the active snapshot, and its row's action.
#include "desktop/ui/binding/dialog_dm_picker.hpp"

#include <variant>
#include <vector>

#include "desktop/app/invites_dms.hpp"
#include "desktop/ui/binding/dialog_qt.hpp"

namespace korvel::desktop::ui {
namespace {

using views::dialogs::DmPickRowView;

// Feeds the direct-message picker: refresh builds rows from the app's state and hands them to one
// long-lived model, whose role getters turn a row into QML values. Rows are keyed by user id, the
// same id that a click passes to openDm, which runs as an app action. The fixed texts bypass
// refresh and come from a view built once.
KeyedListModel<DmPickRowView>* make_rows(QObject* parent) {
  return new KeyedListModel<DmPickRowView>(
      [](const DmPickRowView& row) { return row.user_id; },
      {
          {"elementId", [](const DmPickRowView& r) { return qt_variant(r.element_id); }},
          {"userId", [](const DmPickRowView& r) { return qt_variant(r.user_id); }},
          {"displayName", [](const DmPickRowView& r) { return qt_variant(r.display_name); }},
          {"handle", [](const DmPickRowView& r) { return qt_variant(r.handle); }},
          {"icon", [](const DmPickRowView& r) { return QVariant(kit_icon_name(r.icon)); }},
      },
      parent);
}

// The picker's fixed texts, as the view rules give them.
const views::dialogs::DmPickerView& fixed_view() {
  // Built on the first call and then kept, so the CONSTANT properties keep reading the same texts.
  // Only the header is set here; the other fields keep the view's defaults.
  static const views::dialogs::DmPickerView view = [] {
    views::dialogs::DmPickerView made;
    made.header = views::dialogs::modal_header("Start Direct Message");
    return made;
  }();
  return view;
}

}  // namespace

// The model is a child of this binding, which deletes it. The pointer stays the same for the
// binding's life; only the model's contents change.
DmPickerBinding::DmPickerBinding(BindingContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)), rows_(make_rows(this)) {}

QString DmPickerBinding::title() const {
  return qt_text(fixed_view().header.title);
}
QString DmPickerBinding::filter_input_id() const {
  return qt_text(fixed_view().filter_input_id);
}
QString DmPickerBinding::filter_placeholder() const {
  return qt_text(fixed_view().filter_placeholder);
}
QString DmPickerBinding::list_id() const {
  return qt_text(fixed_view().list_id);
}

void DmPickerBinding::refresh() {
  const app::KorvelApp& app = context_.app();
  // The members are filtered only while the picker is open.
  std::vector<DmPickRowView> rows;
  if (std::holds_alternative<app::modal::StartDm>(app.modal)) {
    rows = views::dialogs::dm_picker(app).rows;
  }
  // Runs for a closed picker too, with an empty vector, so that rows of an earlier opening do not
  // linger.
  rows_->update(std::move(rows));
}

void DmPickerBinding::openDm(const QString& userId) {
  context_.act([&](app::KorvelApp& app) { app::open_dm_action(app, userId.toStdString()); });
}

}  // namespace korvel::desktop::ui
