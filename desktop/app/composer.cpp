// Typing signals, Enter in the inputs, sending and the restored draft of a failed send.
#include "desktop/app/composer.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "desktop/app/lookups.hpp"
#include "desktop/app/message_actions.hpp"
#include "desktop/app/notices.hpp"
#include "desktop/app/search_pins.hpp"
#include "desktop/app/servers.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::app {

// Turns input events into typing signals, form submissions and sends, and keeps a copy of a sent
// draft until its result is known. The handlers read the text from `app.composer_input`, since the
// event carries none. A send moves the draft into `app.pending_sends`; take_pending_send later
// picks the entry a result belongs to, and restore_failed_send puts a failed one back. The typing
// and sending paths share `app.last_typing_sent_at`, which a send clears so that the next text
// typed signals at once.
void composer_input_changed(KorvelApp& app, const InputEvent& event) {
  if (event.kind == InputEvent::Kind::PressEnter) {
    if (!event.shift) send_message(app);
    return;
  }
  if (event.kind != InputEvent::Kind::Change) return;
  const bool blank = proto::trim_white_space(app.composer_input).empty();
  const ServerEntry* entry = active_entry(app);
  if (!app.active_server_id || entry == nullptr || !entry->selected_channel_id) {
    app.mark_changed();
    return;
  }
  const std::string& server_id = *app.active_server_id;
  const std::string& channel_id = *entry->selected_channel_id;
  if (!blank) {
    const MonotonicTime now = app.ports.clock->monotonic_now();
    // The cast drops fractions: 2.9 s counts as 2 and holds the signal back, 3.0 s counts as 3 and
    // lets it out. A held-back change leaves the stored time alone, so steady typing cannot keep
    // postponing the next signal.
    if (app.last_typing_sent_at && std::chrono::duration_cast<std::chrono::seconds>(
                                       now - *app.last_typing_sent_at) < kTypingSignalInterval) {
      app.mark_changed();
      return;
    }
    app.last_typing_sent_at = now;
    static_cast<void>(app.ports.engine->send_typing_start(server_id, channel_id));
  } else {
    // Forgetting the time lets the first character after a blank field signal at once, even within
    // the interval.
    app.last_typing_sent_at.reset();
    static_cast<void>(app.ports.engine->send_typing_stop(server_id, channel_id));
  }
  app.mark_changed();
}

void form_input_changed(KorvelApp& app, FormInput input, const InputEvent& event) {
  if (event.kind == InputEvent::Kind::Change) {
    app.mark_changed();
    return;
  }
  if (event.kind != InputEvent::Kind::PressEnter) return;
  switch (input) {
    case FormInput::AuthServerUrl:
    case FormInput::AuthUsername:
    case FormInput::AuthDisplayName:
    case FormInput::AuthPassword:
    case FormInput::AuthInviteCode:
      submit_auth(app);
      break;
    case FormInput::AddServerUrl:
      add_server_from_input(app);
      break;
    case FormInput::EditMessage:
      save_message_edit(app);
      break;
    case FormInput::Search:
      run_search(app);
      break;
    case FormInput::DmFilter:
      break;
  }
}

bool may_send_messages(const ServerEntry& entry) {
  if (!entry.snapshot) return true;
  const auto& permissions = entry.snapshot->effective_permissions;
  return permissions.send_messages || permissions.administrator;
}

void send_message(KorvelApp& app) {
  const ServerEntry* entry = active_entry(app);
  if (entry == nullptr || !may_send_messages(*entry) || !entry->selected_channel_id) return;
  const bool uploading =
      std::any_of(app.composer_attachments.begin(), app.composer_attachments.end(),
                  [](const PendingAttachment& attachment) { return attachment.uploading; });
  if (uploading) {
    set_status_notice_str(app, kWaitForUploadsText, NoticeKind::Error);
    app.mark_changed();
    return;
  }
  std::string content(proto::trim_white_space(app.composer_input));
  std::vector<std::string> attachment_ids;
  for (const auto& attachment : app.composer_attachments) {
    if (attachment.uploaded) attachment_ids.push_back(attachment.uploaded->id);
  }
  // White space alone counts as no text, but one uploaded file is enough to send with an empty
  // `content`.
  if (content.empty() && attachment_ids.empty()) return;

  const std::string server_id = entry->saved.id;
  const std::string channel_id = *entry->selected_channel_id;
  // Kept until the result arrives, so that a failed send loses nothing the user wrote.
  app.pending_sends.push_back(PendingSend{server_id, channel_id, app.composer_input,
                                          app.reply_target, app.composer_attachments});
  // The id must be read before the reset below, just as the kept copy above had to be made before
  // the composer is emptied.
  std::optional<std::string> reply_to;
  if (app.reply_target) reply_to = app.reply_target->message_id;
  app.reply_target.reset();
  app.composer_attachments.clear();
  app.last_typing_sent_at.reset();
  app.composer_input.clear();
  static_cast<void>(app.ports.engine->send_typing_stop(server_id, channel_id));

  // Without files the argument stays nullopt, which is distinct from an empty list.
  std::optional<std::vector<std::string>> ids;
  if (!attachment_ids.empty()) ids = std::move(attachment_ids);
  app.ports.spawner->send_message(server_id, channel_id, std::move(content), std::move(reply_to),
                                  std::move(ids));
  app.mark_changed();
}

std::optional<PendingSend> take_pending_send(KorvelApp& app, std::string_view server_id,
                                             const core::Message* stored) {
  auto& sends = app.pending_sends;
  const auto first = [&](auto&& matches) {
    return std::find_if(sends.begin(), sends.end(), [&](const PendingSend& s) {
      return s.server_id == server_id && matches(s);
    });
  };
  auto found = sends.end();
  if (stored != nullptr) {
    // The kept text is untrimmed while the sent text was trimmed, hence the trim here: a kept "
    // hi  " matches a stored "hi". With "a" and "b" pending in one channel, a result for "b" takes
    // the second entry and leaves "a" waiting.
    found = first([&](const PendingSend& s) {
      return s.channel_id == stored->channel_id &&
             proto::trim_white_space(s.text) == stored->content;
    });
    if (found == sends.end()) {
      found = first([&](const PendingSend& s) { return s.channel_id == stored->channel_id; });
    }
  }
  // Reached with a null `stored`, and also when no kept send matches the stored message's channel.
  if (found == sends.end()) found = first([](const PendingSend&) { return true; });
  if (found == sends.end()) return std::nullopt;
  // Moved out first, because erase destroys the element and invalidates `found`.
  PendingSend taken = std::move(*found);
  sends.erase(found);
  return taken;
}

void restore_failed_send(KorvelApp& app, PendingSend sent) {
  // Something written since the send is the user's newer intent; it stays as it is.
  if (!proto::trim_white_space(app.composer_input).empty() || !app.composer_attachments.empty() ||
      app.reply_target) {
    return;
  }
  // This empties just `sent.text`; the ids, attachments and reply target of `sent` are still
  // intact for the checks below.
  app.composer_input = std::move(sent.text);
  app.mark_changed();
  const ServerEntry* entry = active_entry(app);
  if (entry == nullptr || entry->saved.id != sent.server_id) return;
  // Uploaded files belong to their server, a reply target to its channel.
  app.composer_attachments = std::move(sent.attachments);
  // With no channel selected the optional is empty and compares unequal, so the reply target is
  // dropped.
  if (entry->selected_channel_id == sent.channel_id)
    app.reply_target = std::move(sent.reply_target);
}

}  // namespace korvel::desktop::app
