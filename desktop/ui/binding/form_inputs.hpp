// The app's 20 text inputs for QML, bound both ways, with the subscriptions the root view
// makes on them (text changes and Enter), and the app's requests to focus one of them.
//
//   TextField {
//       text: inputs.searchInput
//       onTextEdited: inputs.searchInput = text
//       Keys.onReturnPressed: (event) => inputs.enterPressed(FormInputs.Search, event.modifiers)
//       Connections {
//           target: inputs
//           function onFocusRequested(target) { if (target === FormInputs.FocusSearch)
//           forceActiveFocus() }
//       }
//   }
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <array>
#include <cstddef>

#include "desktop/ui/binding/binding_context.hpp"

namespace korvel::desktop::ui {

// Keeps a QString copy of every input's text between QML and the app's strings. An edit goes
// through a property's setter to set_text, which updates the copy and the app, signals, and runs
// the input's handler if it has one; changes made by the app come back through refresh, which
// signals just the texts that differ. The named getters, setters and signals are thin fronts over
// text, set_text and emit_changed, all indexed by Input. A new input therefore needs an enum
// value, a table row, a higher count and its own property, accessors and signal.
class FormInputs : public QObject, public Refreshable {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the controller")

  Q_PROPERTY(QString authServerUrlInput READ authServerUrlInput WRITE setAuthServerUrlInput NOTIFY
                 authServerUrlInputChanged)
  Q_PROPERTY(QString authServerNameInput READ authServerNameInput WRITE setAuthServerNameInput
                 NOTIFY authServerNameInputChanged)
  Q_PROPERTY(QString authUsernameInput READ authUsernameInput WRITE setAuthUsernameInput NOTIFY
                 authUsernameInputChanged)
  Q_PROPERTY(QString authDisplayNameInput READ authDisplayNameInput WRITE setAuthDisplayNameInput
                 NOTIFY authDisplayNameInputChanged)
  Q_PROPERTY(QString authPasswordInput READ authPasswordInput WRITE setAuthPasswordInput NOTIFY
                 authPasswordInputChanged)
  Q_PROPERTY(QString authInviteCodeInput READ authInviteCodeInput WRITE setAuthInviteCodeInput
                 NOTIFY authInviteCodeInputChanged)
  Q_PROPERTY(QString addServerUrlInput READ addServerUrlInput WRITE setAddServerUrlInput NOTIFY
                 addServerUrlInputChanged)
  Q_PROPERTY(QString addServerNameInput READ addServerNameInput WRITE setAddServerNameInput NOTIFY
                 addServerNameInputChanged)
  Q_PROPERTY(
      QString composerInput READ composerInput WRITE setComposerInput NOTIFY composerInputChanged)
  Q_PROPERTY(QString editMessageInput READ editMessageInput WRITE setEditMessageInput NOTIFY
                 editMessageInputChanged)
  Q_PROPERTY(QString searchInput READ searchInput WRITE setSearchInput NOTIFY searchInputChanged)
  Q_PROPERTY(QString channelNameInput READ channelNameInput WRITE setChannelNameInput NOTIFY
                 channelNameInputChanged)
  Q_PROPERTY(QString channelTopicInput READ channelTopicInput WRITE setChannelTopicInput NOTIFY
                 channelTopicInputChanged)
  Q_PROPERTY(QString categoryNameInput READ categoryNameInput WRITE setCategoryNameInput NOTIFY
                 categoryNameInputChanged)
  Q_PROPERTY(
      QString dmFilterInput READ dmFilterInput WRITE setDmFilterInput NOTIFY dmFilterInputChanged)
  Q_PROPERTY(QString reportReasonInput READ reportReasonInput WRITE setReportReasonInput NOTIFY
                 reportReasonInputChanged)
  Q_PROPERTY(QString customStatusInput READ customStatusInput WRITE setCustomStatusInput NOTIFY
                 customStatusInputChanged)
  Q_PROPERTY(QString serverLabelInput READ serverLabelInput WRITE setServerLabelInput NOTIFY
                 serverLabelInputChanged)
  Q_PROPERTY(
      QString roleNameInput READ roleNameInput WRITE setRoleNameInput NOTIFY roleNameInputChanged)
  Q_PROPERTY(QString inviteMaxUsesInput READ inviteMaxUsesInput WRITE setInviteMaxUsesInput NOTIFY
                 inviteMaxUsesInputChanged)

 public:
  // The inputs, in the order of the app's table.
  enum class Input {
    // The numbers run from 0 without gaps because they index both texts_ and the handler table. A
    // value put in the middle shifts all later ones, so its table row must go in at the same
    // place.
    AuthServerUrl = 0,
    // Has no handler of its own, unlike the URL before it: an edit is stored and signalled, and
    // Enter does nothing.
    AuthServerName,
    AuthUsername,
    AuthDisplayName,
    AuthPassword,
    AuthInviteCode,
    AddServerUrl,
    AddServerName,
    // The one input whose changes and Enter go to the composer's handler instead of the shared
    // form handler.
    Composer,
    EditMessage,
    Search,
    ChannelName,
    ChannelTopic,
    CategoryName,
    DmFilter,
    ReportReason,
    CustomStatus,
    ServerLabel,
    RoleName,
    // The last value, 19, which makes the count below 20. An input added after it needs the count
    // raised, or set_text would drop its edits.
    InviteMaxUses,
  };
  // Lets QML write FormInputs.Search and pass it to enterPressed.
  Q_ENUM(Input)
  static constexpr std::size_t kInputCount = 20;

  // What the app asks to focus (its FocusTarget, by the same numbers).
  enum class FocusTarget {
    // Written out because refresh casts the app's value to this enum by number, so both enums must
    // agree on each one.
    FocusComposer = 0,
    FocusEditMessage = 1,
    // Not interchangeable with Input: the search box is 2 here but 10 there. The Focus prefix
    // keeps the two sets of names apart in QML, where both are reached through FormInputs.
    FocusSearch = 2,
    FocusChannelName = 3,
    FocusCategoryName = 4,
    FocusDmFilter = 5,
    // A static_assert in the source file ties this last number to the app's enum.
    FocusAddServerUrl = 6,
  };
  Q_ENUM(FocusTarget)

  FormInputs(BindingContext context, QObject* parent = nullptr);

  // Takes the texts the app holds (an action may have cleared or filled an input) and hands
  // on a pending focus request.
  void refresh() override;

  // Returns the cached copy, so a text the app has changed by itself shows up only after the next
  // refresh. The index is not checked, and the input must be one of the enum's values.
  QString text(Input input) const { return texts_[static_cast<std::size_t>(input)]; }
  // The user's edit: the app's input takes the text, then its subscription runs.
  void set_text(Input input, const QString& text);

  // Enter in an input: submits its form, or sends from the composer when Shift is not held.
  Q_INVOKABLE void enterPressed(korvel::desktop::ui::FormInputs::Input input, int modifiers);

  // The getters from here on only pick an entry of the cache; they never reach into the app.
  QString authServerUrlInput() const { return text(Input::AuthServerUrl); }
  QString authServerNameInput() const { return text(Input::AuthServerName); }
  QString authUsernameInput() const { return text(Input::AuthUsername); }
  QString authDisplayNameInput() const { return text(Input::AuthDisplayName); }
  QString authPasswordInput() const { return text(Input::AuthPassword); }
  QString authInviteCodeInput() const { return text(Input::AuthInviteCode); }
  QString addServerUrlInput() const { return text(Input::AddServerUrl); }
  QString addServerNameInput() const { return text(Input::AddServerName); }
  // Turns empty once the app has cleared its composer string and a refresh has run.
  QString composerInput() const { return text(Input::Composer); }
  QString editMessageInput() const { return text(Input::EditMessage); }
  QString searchInput() const { return text(Input::Search); }
  QString channelNameInput() const { return text(Input::ChannelName); }
  QString channelTopicInput() const { return text(Input::ChannelTopic); }
  QString categoryNameInput() const { return text(Input::CategoryName); }
  QString dmFilterInput() const { return text(Input::DmFilter); }
  QString reportReasonInput() const { return text(Input::ReportReason); }
  QString customStatusInput() const { return text(Input::CustomStatus); }
  QString serverLabelInput() const { return text(Input::ServerLabel); }
  QString roleNameInput() const { return text(Input::RoleName); }
  QString inviteMaxUsesInput() const { return text(Input::InviteMaxUses); }

  // The setters all go through set_text, so writing the text already held has no effect: no signal
  // and no handler.
  void setAuthServerUrlInput(const QString& t) { set_text(Input::AuthServerUrl, t); }
  // Only stores and signals, as this input has no handler; the same goes for the other inputs
  // whose table row names none.
  void setAuthServerNameInput(const QString& t) { set_text(Input::AuthServerName, t); }
  void setAuthUsernameInput(const QString& t) { set_text(Input::AuthUsername, t); }
  void setAuthDisplayNameInput(const QString& t) { set_text(Input::AuthDisplayName, t); }
  void setAuthPasswordInput(const QString& t) { set_text(Input::AuthPassword, t); }
  void setAuthInviteCodeInput(const QString& t) { set_text(Input::AuthInviteCode, t); }
  void setAddServerUrlInput(const QString& t) { set_text(Input::AddServerUrl, t); }
  void setAddServerNameInput(const QString& t) { set_text(Input::AddServerName, t); }
  // Each differing text reaches the composer's handler as a Change event, with both modifier flags
  // false.
  void setComposerInput(const QString& t) { set_text(Input::Composer, t); }
  void setEditMessageInput(const QString& t) { set_text(Input::EditMessage, t); }
  void setSearchInput(const QString& t) { set_text(Input::Search, t); }
  void setChannelNameInput(const QString& t) { set_text(Input::ChannelName, t); }
  void setChannelTopicInput(const QString& t) { set_text(Input::ChannelTopic, t); }
  void setCategoryNameInput(const QString& t) { set_text(Input::CategoryName, t); }
  // Runs the form handler under FormInput::DmFilter as well as storing the text, so a typed filter
  // reaches the app at once.
  void setDmFilterInput(const QString& t) { set_text(Input::DmFilter, t); }
  void setReportReasonInput(const QString& t) { set_text(Input::ReportReason, t); }
  void setCustomStatusInput(const QString& t) { set_text(Input::CustomStatus, t); }
  void setServerLabelInput(const QString& t) { set_text(Input::ServerLabel, t); }
  void setRoleNameInput(const QString& t) { set_text(Input::RoleName, t); }
  // Takes whatever text is typed; nothing here checks that it is a number.
  void setInviteMaxUsesInput(const QString& t) { set_text(Input::InviteMaxUses, t); }

 signals:
  // Each of these is sent from two places: set_text after an edit from QML, and refresh after a
  // change made by the app. Their addresses stand in the handler table, so a renamed signal must
  // be renamed there too.
  void authServerUrlInputChanged();
  void authServerNameInputChanged();
  void authUsernameInputChanged();
  void authDisplayNameInputChanged();
  void authPasswordInputChanged();
  void authInviteCodeInputChanged();
  void addServerUrlInputChanged();
  void addServerNameInputChanged();
  // Sent before the composer's handler runs, so a listener sees the typed text and not yet what
  // the handler makes of it.
  void composerInputChanged();
  void editMessageInputChanged();
  void searchInputChanged();
  void channelNameInputChanged();
  void channelTopicInputChanged();
  void categoryNameInputChanged();
  void dmFilterInputChanged();
  void reportReasonInputChanged();
  void customStatusInputChanged();
  void serverLabelInputChanged();
  void roleNameInputChanged();
  void inviteMaxUsesInputChanged();
  // The input to give the keyboard focus to, once per request of the app.
  void focusRequested(korvel::desktop::ui::FormInputs::FocusTarget target);

 private:
  // Sends the notify signal of one input, found by its table row; the caller must have stored the
  // new text already, as QML reads the property in response.
  void emit_changed(Input input);

  BindingContext context_;
  // The texts as QML last saw them, one for each Input. They start empty, so the first refresh
  // signals the inputs that already hold text in the app.
  std::array<QString, kInputCount> texts_;
};

}  // namespace korvel::desktop::ui
