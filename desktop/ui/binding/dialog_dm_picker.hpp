// The direct-message picker's binding: the members matching the typed filter, one row each
// in the snapshot's order, and the row's click that opens the conversation.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

#include "desktop/ui/binding/binding_context.hpp"
#include "desktop/ui/binding/keyed_list_model.hpp"
#include "desktop/views/dialogs/dm_picker.hpp"

namespace korvel::desktop::ui {

class DmPickerBinding : public QObject, public Refreshable {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the modal binding")

  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString filterInputId READ filter_input_id CONSTANT)
  Q_PROPERTY(QString filterPlaceholder READ filter_placeholder CONSTANT)
  Q_PROPERTY(QString listId READ list_id CONSTANT)
  Q_PROPERTY(qreal listMaxHeight READ list_max_height CONSTANT)
  // Roles: elementId, userId, displayName, handle, icon.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* rows READ rows CONSTANT)

 public:
  DmPickerBinding(BindingContext context, QObject* parent = nullptr);

  void refresh() override;

  QString title() const;
  QString filter_input_id() const;
  QString filter_placeholder() const;
  QString list_id() const;
  qreal list_max_height() const { return views::dialogs::kDmPickerListMaxHeight; }
  KeyedListModelBase* rows() const { return rows_; }

  // A row's click, with the member it showed.
  Q_INVOKABLE void openDm(const QString& userId);

 private:
  BindingContext context_;
  KeyedListModel<views::dialogs::DmPickRowView>* rows_;
};

}  // namespace korvel::desktop::ui
