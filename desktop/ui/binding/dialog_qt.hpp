// The dialog view rules' pieces as QML reads them: icon names for the Icon item, and a
// form's labelled fields, buttons and checkboxes as maps of their texts and colour slots.
#pragma once

#include <QString>
#include <QVariantMap>
#include <string_view>

#include "desktop/ui/binding/qt_text.hpp"
#include "desktop/views/dialogs/channel_report_forms.hpp"
#include "desktop/views/dialogs/modal_frame.hpp"

namespace korvel::desktop::ui {

// "icons/x.svg" as the Icon item names it: "x".
inline QString kit_icon_name(std::string_view path) {
  constexpr std::string_view prefix = "icons/";
  constexpr std::string_view suffix = ".svg";
  if (path.starts_with(prefix)) path.remove_prefix(prefix.size());
  if (path.ends_with(suffix)) path.remove_suffix(suffix.size());
  return qt_text(path);
}

// {inputId, label, placeholder}
inline QVariantMap field_map(const views::dialogs::FormFieldView& field) {
  return {{"inputId", qt_text(field.input_id)},
          {"label", qt_text(field.label)},
          {"placeholder", qt_text(field.placeholder)}};
}

// {elementId, label}
inline QVariantMap button_map(const views::dialogs::FormButtonView& button) {
  return {{"elementId", qt_text(button.element_id)}, {"label", qt_text(button.label)}};
}

// {checked, backgroundSlot, borderSlot, showsCheck, icon}
inline QVariantMap checkbox_map(const views::dialogs::CheckboxView& box) {
  return {{"checked", box.checked},
          {"backgroundSlot", static_cast<int>(box.background)},
          {"borderSlot", static_cast<int>(box.border)},
          {"showsCheck", box.shows_check},
          {"icon", kit_icon_name(box.check_icon)}};
}

}  // namespace korvel::desktop::ui
