// Reply, edit, reactions, pins, deletion and copying of one message.
#include "desktop/app/message_actions.hpp"

#include <string>
#include <utility>

#include "desktop/app/notices.hpp"
#include "desktop/app/text_helpers.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::app {
namespace {

// A request the engine could not queue; the view state the action changed stays changed.
void notice_on_failure(KorvelApp& app, const core::CoreResult<void>& result) {
  // Success stays silent. This does not call mark_changed, so callers must do so themselves,
  // before or after the call.
  if (!result) set_status_notice(app, operation_error_text(result.error()), NoticeKind::Error);
}

void copy_with_notice(KorvelApp& app, std::string_view text, std::string_view done) {
  const auto copied = app.ports.clipboard->copy_text(text);
  if (copied) {
    set_status_notice_str(app, done, NoticeKind::Info);
  } else {
    // The clipboard's error is already display text, so it does not go through
    // operation_error_text.
    set_status_notice(app, copied.error(), NoticeKind::Error);
  }
  app.mark_changed();
}

}  // namespace

void start_reply_action(KorvelApp& app, const core::Message& message) {
  // The reply target carries the id, the author's name and a shortened preview, so the reply bar
  // does not need to look the message up again.
  app.reply_target =
      ReplyTarget{message.id, message.author_name, take_chars(message.content, kReplyPreviewChars)};
  app.focus_request = FocusTarget::Composer;
  app.mark_changed();
}

void cancel_reply_action(KorvelApp& app) {
  app.reply_target.reset();
  app.mark_changed();
}

void start_edit_action(KorvelApp& app, const core::Message& message) {
  app.editing_message_id = message.id;
  // Replaces whatever an earlier edit left behind, since cancel_edit_action clears only the id.
  app.edit_message_input = message.content;
  app.focus_request = FocusTarget::EditMessage;
  app.mark_changed();
}

void cancel_edit_action(KorvelApp& app) {
  app.editing_message_id.reset();
  app.mark_changed();
}

void save_message_edit(KorvelApp& app) {
  if (!app.active_server_id) return;
  // Takes the id and ends the edit in one step. It comes after the server check, so a missing
  // server leaves the edit open. If the engine then fails to queue the request, the edit is
  // already closed, but the text is still in edit_message_input.
  const auto message_id = std::exchange(app.editing_message_id, std::nullopt);
  if (!message_id) return;
  // The text is trimmed only for sending; the input itself is not changed.
  const std::string_view content = proto::trim_white_space(app.edit_message_input);
  if (!content.empty()) {
    notice_on_failure(
        app, app.ports.engine->send_edit_message(*app.active_server_id, *message_id, content));
  }
  app.mark_changed();
}

void toggle_reaction_picker_action(KorvelApp& app, std::string_view message_id) {
  // An empty optional equals no id, so a closed picker opens. One open on another message moves to
  // this message.
  if (app.reaction_picker_for == message_id) {
    app.reaction_picker_for.reset();
  } else {
    app.reaction_picker_for = std::string(message_id);
  }
  app.mark_changed();
}

void toggle_reaction(KorvelApp& app, std::string_view message_id, std::string_view emoji,
                     bool already_reacted) {
  // The picker closes before the server check, so it closes even with no active server. message_id
  // is still read below, so it must not be a view into reaction_picker_for.
  app.reaction_picker_for.reset();
  app.mark_changed();
  if (!app.active_server_id) return;
  const std::string& server_id = *app.active_server_id;
  // The flag is the state before the click: true sends a removal, false an addition.
  notice_on_failure(app, already_reacted
                             ? app.ports.engine->send_reaction_remove(server_id, message_id, emoji)
                             : app.ports.engine->send_reaction_add(server_id, message_id, emoji));
}

void set_message_pinned(KorvelApp& app, std::string_view message_id, bool pinned) {
  if (!app.active_server_id) return;
  // Here too the flag is the current state, so true sends UNPIN_MESSAGE.
  notice_on_failure(
      app, app.ports.engine->send_pin(*app.active_server_id,
                                      pinned ? "UNPIN_MESSAGE" : "PIN_MESSAGE", message_id));
  app.mark_changed();
}

void open_delete_message_confirm(KorvelApp& app, std::string_view message_id) {
  // Sends nothing yet; the id waits in the dialog until delete_message_confirmed_action is called
  // with it.
  app.modal = modal::ConfirmDeleteMessage{std::string(message_id)};
  app.mark_changed();
}

void delete_message_confirmed_action(KorvelApp& app, std::string_view message_id) {
  // The dialog closes whatever follows, so the view is drawn again in every case.
  app.modal = modal::None{};
  app.mark_changed();
  if (!app.active_server_id) return;
  // The dialog's own strings are gone by now, so message_id must not be a view into the modal that
  // was replaced above.
  notice_on_failure(app, app.ports.engine->send_delete_message(*app.active_server_id, message_id));
}

void copy_message_text_action(KorvelApp& app, std::string_view content) {
  copy_with_notice(app, content, "Copied message text");
}

void copy_code_block_action(KorvelApp& app, std::string_view code) {
  copy_with_notice(app, code, "Copied code block");
}

}  // namespace korvel::desktop::app
