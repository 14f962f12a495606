// The modal host's binding: which dialog is open and the width of its frame, the texts of
// the host's own dialogs (Add Server, Create Category, the confirmations, the image viewer)
// and of the channel and report forms, the member card and the direct-message picker, and
// the actions their controls run.
//
// The dialog bodies read their view as one map each (`modal.confirmation.title`); a
// control's click hands back what the map held when it was drawn (`modal.confirm(action,
// targetId, allDevices)`), so that it acts on the dialog the user saw.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariantMap>

#include "desktop/ui/binding/binding_context.hpp"
#include "desktop/ui/binding/dialog_dm_picker.hpp"
#include "desktop/ui/binding/dialog_member_card.hpp"

namespace korvel::desktop::ui {

class ModalBinding : public QObject, public Refreshable {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the controller")

  Q_PROPERTY(Kind kind READ kind NOTIFY kindChanged)
  // The card width of the shared frame; 0 for no dialog, a confirmation or the image viewer.
  Q_PROPERTY(qreal frameWidth READ frame_width NOTIFY frameWidthChanged)
  // {title, url, name (each {inputId, label, placeholder}), submit {elementId, label}}
  Q_PROPERTY(QVariantMap addServerForm READ add_server CONSTANT)
  // {title, name, submit}
  Q_PROPERTY(QVariantMap createCategoryForm READ create_category CONSTANT)
  // {title, create, name, topic, submit, hasPrivateChoice, privateId, privateLabel, checkbox}
  Q_PROPERTY(QVariantMap channelForm READ channel_form NOTIFY channelFormChanged)
  // {title, reason, submit, forMessage, targetId}
  Q_PROPERTY(QVariantMap reportForm READ report_form NOTIFY reportFormChanged)
  // {backdropId, title, body, cancelId, cancelLabel, okId, okLabel, action, targetId,
  // allDevices}
  Q_PROPERTY(QVariantMap confirmation READ confirmation NOTIFY confirmationChanged)
  // {backdropId, imageBoxId, barId, hasImage, imageUrl, fileName, maxWidth, maxHeight,
  // openExternalId, openExternalLabel, canOpen, openTarget, closeId, closeLabel}
  Q_PROPERTY(QVariantMap lightbox READ lightbox NOTIFY lightboxChanged)
  Q_PROPERTY(korvel::desktop::ui::MemberCardBinding* memberCard READ member_card CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::DmPickerBinding* dmPicker READ dm_picker CONSTANT)

 public:
  // The dialog the host loads, by the view rules' numbers.
  enum class Kind {
    NoDialog = 0,
    AddServer = 1,
    ChannelForm = 2,
    Confirmation = 3,
    CreateCategory = 4,
    DmPicker = 5,
    MemberCard = 6,
    ReportForm = 7,
    ServerManagement = 8,
    Settings = 9,
    Lightbox = 10,
  };
  Q_ENUM(Kind)
  // What a confirmation's OK runs.
  enum class ConfirmAction { DeleteChannel = 0, DeleteMessage = 1, SignOut = 2, RemoveServer = 3 };
  Q_ENUM(ConfirmAction)

  ModalBinding(BindingContext context, QObject* parent = nullptr);

  void refresh() override;

  Kind kind() const { return kind_; }
  qreal frame_width() const { return frame_width_; }
  QVariantMap add_server() const { return add_server_; }
  QVariantMap create_category() const { return create_category_; }
  QVariantMap channel_form() const { return channel_form_; }
  QVariantMap report_form() const { return report_form_; }
  QVariantMap confirmation() const { return confirmation_; }
  QVariantMap lightbox() const { return lightbox_; }
  MemberCardBinding* member_card() const { return member_card_; }
  DmPickerBinding* dm_picker() const { return dm_picker_; }

  // The frames' backdrops and close buttons, "Cancel" and the viewer's "Close".
  Q_INVOKABLE void closeModal();
  // "submit-add-server", "submit-category-btn", "submit-channel-btn" and the private row.
  Q_INVOKABLE void addServerFromInput();
  Q_INVOKABLE void createCategory();
  Q_INVOKABLE void saveChannel();
  Q_INVOKABLE void toggleChannelPrivate();
  // "submit-report-btn": the message or the user the form was opened for.
  Q_INVOKABLE void submitReport(bool forMessage, const QString& targetId);
  // "confirm-ok-btn": closes the dialog, then acts on the captured ids.
  Q_INVOKABLE void confirm(int action, const QString& targetId, bool allDevices);
  // "lb-open-ext": the cached file goes to the system opener; the viewer stays open.
  Q_INVOKABLE void openExternally(const QString& path);

 signals:
  void kindChanged();
  void frameWidthChanged();
  void channelFormChanged();
  void reportFormChanged();
  void confirmationChanged();
  void lightboxChanged();

 private:
  BindingContext context_;
  MemberCardBinding* member_card_;
  DmPickerBinding* dm_picker_;

  Kind kind_ = Kind::NoDialog;
  qreal frame_width_ = 0;
  QVariantMap add_server_;
  QVariantMap create_category_;
  QVariantMap channel_form_;
  QVariantMap report_form_;
  QVariantMap confirmation_;
  QVariantMap lightbox_;
};

}  // namespace korvel::desktop::ui
