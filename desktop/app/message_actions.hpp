#pragma once

// What a user does to one message from its row: reply, edit in place, react, pin or unpin,
// delete after a confirmation, and copy its text or a code block. The server's answer comes
// back as engine events; nothing here changes a message locally.

#include <string_view>

#include "core/model/message.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

// The number of characters of a message kept as the reply bar's preview.
inline constexpr std::size_t kReplyPreviewChars = 80;

// Replies to the message (an edit in progress stays open) and focuses the composer.
void start_reply_action(KorvelApp& app, const core::Message& message);
void cancel_reply_action(KorvelApp& app);

// Opens the inline editor on the message with its content, focused.
void start_edit_action(KorvelApp& app, const core::Message& message);
// Ends the edit; the editor's text stays in the input.
void cancel_edit_action(KorvelApp& app);
// Sends the trimmed editor text as the message's new content; a blank text ends the edit
// without a request. With no active server the edit stays open.
void save_message_edit(KorvelApp& app);

// Opens the quick-reaction picker on the message, or closes it when it is open there.
void toggle_reaction_picker_action(KorvelApp& app, std::string_view message_id);
// Closes the picker, then removes the reaction when the user already reacted with the
// emoji, else adds it.
void toggle_reaction(KorvelApp& app, std::string_view message_id, std::string_view emoji,
                     bool already_reacted);

// Unpins a pinned message, pins any other.
void set_message_pinned(KorvelApp& app, std::string_view message_id, bool pinned);

void open_delete_message_confirm(KorvelApp& app, std::string_view message_id);
// Closes the confirmation first, then asks the server to delete the message.
void delete_message_confirmed_action(KorvelApp& app, std::string_view message_id);

// "Copied message text" / "Copied code block", or the clipboard's failure text.
void copy_message_text_action(KorvelApp& app, std::string_view content);
void copy_code_block_action(KorvelApp& app, std::string_view code);

}  // namespace korvel::desktop::app
