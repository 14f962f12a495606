// The channel form (create or edit) and the report form (a message or a user): their
// labels, placeholders and buttons, and the checks their submit actions make first.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/app/state.hpp"
#include "desktop/views/dialogs/modal_frame.hpp"

namespace korvel::desktop::views::dialogs {

inline constexpr float kChannelFormWidth = 420.0F;
inline constexpr float kReportFormWidth = 420.0F;

inline constexpr std::string_view kChannelNameRequired = "Channel name is required";
inline constexpr std::string_view kReportReasonRequired = "Please provide a reason";

// One labelled single-line input of a form.
struct FormFieldView {
  std::string_view input_id;
  std::string_view label;  // empty: no label above the input
  std::string_view placeholder;
  bool enter_submits = false;

  bool operator==(const FormFieldView&) const = default;
};

struct FormButtonView {
  std::string_view element_id;
  std::string_view label;

  bool operator==(const FormButtonView&) const = default;
};

// The private-channel choice of the create form; a click on the row runs
// toggle_channel_private_action.
struct PrivateChoiceView {
  std::string_view element_id = "toggle-private-ch";
  std::string_view label = "Private channel (role-restricted)";
  CheckboxView checkbox;

  bool operator==(const PrivateChoiceView&) const = default;
};

struct ChannelFormView {
  ModalHeaderView header;  // "Create Channel" or "Edit Channel"
  bool create = true;
  FormFieldView name;                               // channel_name_input
  FormFieldView topic;                              // channel_topic_input
  std::optional<PrivateChoiceView> private_choice;  // create mode only
  FormButtonView submit;  // save_channel_action: "Create Channel" or "Save Changes"
};

// CreateChannel gives the create form, EditChannel the edit form; other variants none.
// Reads modal and channel_form_private.
std::optional<ChannelFormView> channel_form(const app::KorvelApp& app);

struct ReportFormView {
  ModalHeaderView header;                 // "Report message from {}" or "Report {}"
  FormFieldView reason;                   // report_reason_input
  FormButtonView submit;                  // submit_report_action with the two ids below
  std::optional<std::string> message_id;  // exactly one of the two is set
  std::optional<std::string> user_id;
};

// ReportMessage and ReportUser give the form; other variants none. Reads modal.
std::optional<ReportFormView> report_form(const app::ModalState& modal);

// What the channel form's submit sends: the name and the topic trimmed, a blank topic as
// none.
struct ChannelFormInput {
  std::string name;
  std::optional<std::string> topic;

  bool operator==(const ChannelFormInput&) const = default;
};

// A blank name fails with kChannelNameRequired.
std::expected<ChannelFormInput, std::string> validate_channel_form(std::string_view name_input,
                                                                   std::string_view topic_input);

// The reason trimmed; a blank one fails with kReportReasonRequired.
std::expected<std::string, std::string> validate_report_reason(std::string_view reason_input);

}  // namespace korvel::desktop::views::dialogs
