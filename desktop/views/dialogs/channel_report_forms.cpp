// The channel and report forms' view models and input checks.
#include "desktop/views/dialogs/channel_report_forms.hpp"

#include <fmt/format.h>

#include <variant>

#include "proto/utf8.hpp"

namespace korvel::desktop::views::dialogs {

// Turns the open modal into the view model of a channel or report form, and checks the text typed
// into it. The builders return none when another modal is open, so the result also tells whether
// the form applies. The validators take only the raw input text and return either the cleaned
// values or a message, leaving the app state alone.
std::optional<ChannelFormView> channel_form(const app::KorvelApp& app) {
  const bool create = std::holds_alternative<app::modal::CreateChannel>(app.modal);
  if (!create && !std::holds_alternative<app::modal::EditChannel>(app.modal)) return std::nullopt;
  ChannelFormView view;
  view.create = create;
  view.header = modal_header(create ? "Create Channel" : "Edit Channel");
  view.name = {"channel-name-input", "Channel Name", "general", false};
  view.topic = {"channel-topic-input", "Topic", "Channel topic (optional)", false};
  // The edit form leaves the private choice unset, so it offers no way to change that setting.
  if (create) {
    PrivateChoiceView choice;
    choice.checkbox = checkbox_indicator(app.channel_form_private);
    view.private_choice = choice;
  }
  view.submit = {"submit-channel-btn", create ? "Create Channel" : "Save Changes"};
  return view;
}

std::optional<ReportFormView> report_form(const app::ModalState& modal) {
  ReportFormView view;
  // The alternative held by the modal picks the header and which id is filled in; the other id
  // stays unset, so the target's kind can be read from the view.
  if (const auto* message = std::get_if<app::modal::ReportMessage>(&modal)) {
    view.header = modal_header(fmt::format("Report message from {}", message->author_name));
    view.message_id = message->message_id;
  } else if (const auto* user = std::get_if<app::modal::ReportUser>(&modal)) {
    view.header = modal_header(fmt::format("Report {}", user->name));
    view.user_id = user->user_id;
  } else {
    return std::nullopt;
  }
  // The empty label means none is drawn above the input.
  view.reason = {"report-reason-input", "", "Reason for report", false};
  view.submit = {"submit-report-btn", "Submit Report"};
  return view;
}

std::expected<ChannelFormInput, std::string> validate_channel_form(std::string_view name_input,
                                                                   std::string_view topic_input) {
  const std::string_view name = proto::trim_white_space(name_input);
  // The name is checked before the topic is looked at. Input " general " with a blank topic passes
  // as "general" with no topic, while a name of spaces alone fails.
  if (name.empty()) return std::unexpected(std::string(kChannelNameRequired));
  ChannelFormInput input;
  input.name = std::string(name);
  const std::string_view topic = proto::trim_white_space(topic_input);
  if (!topic.empty()) input.topic = std::string(topic);
  return input;
}

std::expected<std::string, std::string> validate_report_reason(std::string_view reason_input) {
  const std::string_view reason = proto::trim_white_space(reason_input);
  // Reason and error are both strings, so `std::unexpected` is what marks this one as the failure.
  if (reason.empty()) return std::unexpected(std::string(kReportReasonRequired));
  return std::string(reason);
}

}  // namespace korvel::desktop::views::dialogs
