#pragma once

// The composer and sending: typing signals while the user writes, Enter in the composer and
// in the single-line form inputs, the send rules, and putting a message whose send failed
// back into the composer.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/message.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// A typing signal goes out at most this often while the user types.
inline constexpr std::chrono::seconds kTypingSignalInterval{3};

inline constexpr std::string_view kWaitForUploadsText = "Wait for attachments to finish uploading";

// One event of a text input, as the widget kit reports it: the text changed (the front end
// has written the new text into the bound field already), Enter was pressed with or without
// the secondary modifier (Control) and Shift, or the input gained or lost the focus.
struct InputEvent {
  enum class Kind : std::uint8_t { Change = 0, PressEnter = 1, Focus = 2, Blur = 3 };
  Kind kind = Kind::Change;
  bool secondary = false;
  bool shift = false;
};

// The single-line inputs whose Enter submits a form, and the member filter that only
// re-renders.
enum class FormInput : std::uint8_t {
  AuthServerUrl = 0,
  AuthUsername = 1,
  AuthDisplayName = 2,
  AuthPassword = 3,
  AuthInviteCode = 4,
  AddServerUrl = 5,
  EditMessage = 6,
  Search = 7,
  DmFilter = 8
};

// The composer's events: Enter without Shift sends (Shift+Enter is the editor's line break);
// a change sends TYPING_START (at most every three seconds) while the text holds anything
// but white space, and TYPING_STOP whenever it is left blank. Re-renders on a change.
void composer_input_changed(KorvelApp& app, const InputEvent& event);

// Enter submits the input's form (sign-in, Add Server, the message edit, the search); a
// change re-renders; the focus events do nothing.
void form_input_changed(KorvelApp& app, FormInput input, const InputEvent& event);

// Whether the user may send in the entry's server: no snapshot yet, or send_messages or
// administrator among the effective permissions.
bool may_send_messages(const ServerEntry& entry);

// Sends the trimmed composer text with the reply target and the uploaded attachments to the
// selected channel of the active server, and empties the composer. Nothing happens without
// a channel, without the permission or with nothing to send; an attachment still uploading
// is refused with an Error notice. The message is kept until its result arrives.
void send_message(KorvelApp& app);

// The kept message of the send whose result arrived for the server: for a success (the
// message as stored) the oldest one sent to its channel with its text, else the oldest one
// sent to its channel; for a failure (null) the oldest one of the server.
std::optional<PendingSend> take_pending_send(KorvelApp& app, std::string_view server_id,
                                             const core::Message* stored);

// A failed send's message goes back into the composer when nothing has been written there
// since (no text, attachment or reply): the text always, the attachments while its server
// is active and the reply target while its channel is still the one selected.
void restore_failed_send(KorvelApp& app, PendingSend sent);

}  // namespace korvel::desktop::app
