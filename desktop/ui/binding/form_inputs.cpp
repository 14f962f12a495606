// The inputs' texts both ways and the subscriptions: which handler a text change and an
// Enter of each input run.
#include "desktop/ui/binding/form_inputs.hpp"

#include <optional>
#include <string>

#include "desktop/app/composer.hpp"
#include "desktop/ui/binding/qt_text.hpp"

namespace korvel::desktop::ui {
namespace {

using Input = FormInputs::Input;

// What an input is subscribed to: the composer's own handler, a form input's, or nothing
// (its view reads the text when it needs it).
struct InputSpec {
  // Points at the app's own string for this input; refresh reads through it and set_text writes
  // through it.
  std::string app::KorvelApp::*field;
  // Tested before form, so an entry with this set goes to the composer's handler.
  bool composer = false;
  // Tells the shared form handler which input fired; when empty, and composer is false, no handler
  // runs.
  std::optional<app::FormInput> form;
  // The notify signal of the matching property, called through emit_changed.
  void (FormInputs::*changed)();
};

// Indexed by the number of Input, so the rows must stand in the enum's order: Input::Search is 10,
// and row 10 holds search_input. A missing row would still compile and leave null member pointers
// at the end of the array.
constexpr std::array<InputSpec, FormInputs::kInputCount> kInputs{{
    {&app::KorvelApp::auth_server_url_input, false, app::FormInput::AuthServerUrl,
     &FormInputs::authServerUrlInputChanged},
    {&app::KorvelApp::auth_server_name_input, false, std::nullopt,
     &FormInputs::authServerNameInputChanged},
    {&app::KorvelApp::auth_username_input, false, app::FormInput::AuthUsername,
     &FormInputs::authUsernameInputChanged},
    {&app::KorvelApp::auth_display_name_input, false, app::FormInput::AuthDisplayName,
     &FormInputs::authDisplayNameInputChanged},
    {&app::KorvelApp::auth_password_input, false, app::FormInput::AuthPassword,
     &FormInputs::authPasswordInputChanged},
    {&app::KorvelApp::auth_invite_code_input, false, app::FormInput::AuthInviteCode,
     &FormInputs::authInviteCodeInputChanged},
    {&app::KorvelApp::add_server_url_input, false, app::FormInput::AddServerUrl,
     &FormInputs::addServerUrlInputChanged},
    {&app::KorvelApp::add_server_name_input, false, std::nullopt,
     &FormInputs::addServerNameInputChanged},
    {&app::KorvelApp::composer_input, true, std::nullopt, &FormInputs::composerInputChanged},
    {&app::KorvelApp::edit_message_input, false, app::FormInput::EditMessage,
     &FormInputs::editMessageInputChanged},
    {&app::KorvelApp::search_input, false, app::FormInput::Search, &FormInputs::searchInputChanged},
    {&app::KorvelApp::channel_name_input, false, std::nullopt,
     &FormInputs::channelNameInputChanged},
    {&app::KorvelApp::channel_topic_input, false, std::nullopt,
     &FormInputs::channelTopicInputChanged},
    {&app::KorvelApp::category_name_input, false, std::nullopt,
     &FormInputs::categoryNameInputChanged},
    {&app::KorvelApp::dm_filter_input, false, app::FormInput::DmFilter,
     &FormInputs::dmFilterInputChanged},
    {&app::KorvelApp::report_reason_input, false, std::nullopt,
     &FormInputs::reportReasonInputChanged},
    {&app::KorvelApp::custom_status_input, false, std::nullopt,
     &FormInputs::customStatusInputChanged},
    {&app::KorvelApp::server_label_input, false, std::nullopt,
     &FormInputs::serverLabelInputChanged},
    {&app::KorvelApp::role_name_input, false, std::nullopt, &FormInputs::roleNameInputChanged},
    {&app::KorvelApp::invite_max_uses_input, false, std::nullopt,
     &FormInputs::inviteMaxUsesInputChanged},
}};

// Does no range check: refresh stays below kInputCount by its loop, and set_text and enterPressed
// test the index first.
const InputSpec& spec(Input input) {
  return kInputs[static_cast<std::size_t>(input)];
}

// QML reads the app's focus targets through the binding's enum, by number.
static_assert(static_cast<int>(app::FocusTarget::AddServerUrl) ==
              static_cast<int>(FormInputs::FocusTarget::FocusAddServerUrl));

}  // namespace

FormInputs::FormInputs(BindingContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {}

void FormInputs::refresh() {
  app::KorvelApp& app = context_.app();
  for (std::size_t i = 0; i < kInputCount; ++i) {
    const auto input = static_cast<Input>(i);
    // Only inputs whose text differs from the cached copy signal, so an unchanged field does not
    // disturb its view.
    if (assign(texts_[i], qt_text(app.*spec(input).field))) emit_changed(input);
  }
  if (app.focus_request) {
    const auto target = static_cast<FocusTarget>(*app.focus_request);
    // Cleared before the signal goes out, so that a handler which leads to another refresh does
    // not get the same request again.
    app.focus_request.reset();
    emit focusRequested(target);
  }
}

void FormInputs::set_text(Input input, const QString& text) {
  const std::size_t i = static_cast<std::size_t>(input);
  // The equality test ends the two-way loop: a view that writes back the text it was just given
  // stops here, without running a handler.
  if (i >= kInputCount || texts_[i] == text) return;
  // The cache and the app's string take the same text before any handler runs. A later refresh
  // then signals this input only if the app has changed the text, for example by clearing it.
  texts_[i] = text;
  const InputSpec& s = spec(input);
  app::KorvelApp& app = context_.app();
  // Must come before act, so that the handler finds the new text in the app.
  app.*s.field = text.toStdString();
  emit_changed(input);
  const app::InputEvent change{app::InputEvent::Kind::Change, false, false};
  // An input with neither kind of handler is done by now: its text is stored and signalled, and
  // nothing else runs.
  if (s.composer) {
    context_.act([&](app::KorvelApp& a) { app::composer_input_changed(a, change); });
  } else if (s.form) {
    context_.act([&](app::KorvelApp& a) { app::form_input_changed(a, *s.form, change); });
  }
}

// Carries no text, because set_text has already stored the latest edit in the app. An input
// without a handler ignores Enter.
void FormInputs::enterPressed(korvel::desktop::ui::FormInputs::Input input, int modifiers) {
  const std::size_t i = static_cast<std::size_t>(input);
  if (i >= kInputCount) return;
  const InputSpec& s = spec(input);
  // The modifiers arrive from QML as a bit mask. Shift+Enter gives false for Control and true for
  // Shift, and the handler decides what that means.
  const app::InputEvent enter{app::InputEvent::Kind::PressEnter,
                              (modifiers & Qt::ControlModifier) != 0,
                              (modifiers & Qt::ShiftModifier) != 0};
  if (s.composer) {
    context_.act([&](app::KorvelApp& a) { app::composer_input_changed(a, enter); });
  } else if (s.form) {
    context_.act([&](app::KorvelApp& a) { app::form_input_changed(a, *s.form, enter); });
  }
}

void FormInputs::emit_changed(Input input) {
  // The member access binds tighter than ->*, so the signal pointer is looked up first and then
  // called on this object.
  emit(this->*spec(input).changed)();
}

}  // namespace korvel::desktop::ui
