// Channel and category administration.
#include "desktop/app/channel_admin.hpp"

#include <optional>

#include "desktop/app/notices.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::app {
namespace {

// Closes the dialog once the request is queued, else keeps it open with a notice.
void close_when_queued(KorvelApp& app, const core::CoreResult<void>& result) {
  // The send call has already returned when this runs, so replacing the modal cannot pull away the
  // ids and names that callers pass as views into the open dialog.
  if (result) {
    app.modal = modal::None{};
  } else {
    set_status_notice(app, operation_error_text(result.error()), NoticeKind::Error);
  }
}

// The result is a view into the caller's text, which has to outlive it.
std::optional<std::string_view> non_empty(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

void toggle_channel_private(KorvelApp& app) {
  app.channel_form_private = !app.channel_form_private;
  app.mark_changed();
}

// The open dialog picks the request: CreateChannel sends the category and the private flag along
// with name and topic, EditChannel only name and topic. With any other modal a valid name sends
// nothing.
void save_channel_action(KorvelApp& app) {
  if (!app.active_server_id) return;
  const std::string& server_id = *app.active_server_id;
  const std::string_view name = proto::trim_white_space(app.channel_name_input);
  if (name.empty()) {
    set_status_notice_str(app, "Channel name is required", NoticeKind::Error);
    app.mark_changed();
    return;
  }
  const auto topic = non_empty(proto::trim_white_space(app.channel_topic_input));
  if (const auto* create = std::get_if<modal::CreateChannel>(&app.modal)) {
    std::optional<std::string_view> category_id;
    // A view into the dialog's own string. It holds through the send, because close_when_queued
    // replaces the dialog only afterwards.
    if (create->category_id) category_id = *create->category_id;
    close_when_queued(app, app.ports.engine->send_create_channel(server_id, name, category_id,
                                                                 topic, app.channel_form_private));
  } else if (const auto* edit = std::get_if<modal::EditChannel>(&app.modal)) {
    close_when_queued(
        app, app.ports.engine->send_edit_channel(server_id, edit->channel_id, name, topic));
  }
  app.mark_changed();
}

void delete_channel_action(KorvelApp& app, std::string_view channel_id) {
  app.modal = modal::None{};
  app.mark_changed();
  if (!app.active_server_id) return;
  const auto deleted = app.ports.engine->send_delete_channel(*app.active_server_id, channel_id);
  // The confirmation is already closed by now, so a refusal can only show as a notice; there is no
  // form to keep open.
  if (!deleted) set_status_notice(app, operation_error_text(deleted.error()), NoticeKind::Error);
}

void create_category_action(KorvelApp& app) {
  if (!app.active_server_id) return;
  const std::string_view name = proto::trim_white_space(app.category_name_input);
  if (name.empty()) return;
  close_when_queued(app, app.ports.engine->send_create_category(*app.active_server_id, name));
  app.mark_changed();
}

}  // namespace korvel::desktop::app
