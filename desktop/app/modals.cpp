// The dialog openers, closing, the channel menu and the server settings' tabs.
#include "desktop/app/modals.hpp"

#include <utility>

#include "desktop/app/lookups.hpp"

namespace korvel::desktop::app {

// Controls the single dialog slot app.modal and the pop-up menus, which are kept in fields of
// their own. An opener first prepares the text inputs its form uses, then assigns app.modal, which
// drops any dialog already there, and some also request the focus. Ids and names are stored in the
// dialog value, so later actions can tell what it was opened for. Each function ends with
// mark_changed.
void close_modal(KorvelApp& app) {
  app.modal = modal::None{};
  app.server_menu_for.reset();
  app.channel_menu_for.reset();
  app.reaction_picker_for.reset();
  app.status_menu_open = false;
  app.mark_changed();
}

void open_create_channel_form(KorvelApp& app, std::optional<std::string> category_id) {
  // The create and edit forms share these inputs, and close_modal keeps their text, so without
  // clearing, a new channel would start with leftovers.
  app.channel_name_input.clear();
  app.channel_topic_input.clear();
  app.channel_form_private = false;
  app.modal = modal::CreateChannel{std::move(category_id)};
  app.focus_request = FocusTarget::ChannelName;
  app.mark_changed();
}

void open_edit_channel_form(KorvelApp& app, std::string_view channel_id) {
  // channel_id is still read after this reset, so it must not be a view into channel_menu_for.
  app.channel_menu_for.reset();
  // Starting from empty strings means an unknown channel clears the inputs instead of showing
  // another channel's text.
  std::string name;
  std::string topic;
  if (const ServerEntry* entry = active_entry(app); entry != nullptr && entry->snapshot) {
    for (const auto& channel : entry->snapshot->channels) {
      if (channel.id != channel_id) continue;
      name = channel.name;
      topic = channel.topic.value_or("");
      break;
    }
  }
  app.channel_name_input = std::move(name);
  app.channel_topic_input = std::move(topic);
  app.modal = modal::EditChannel{std::string(channel_id)};
  app.mark_changed();
}

void open_delete_channel_confirm(KorvelApp& app, std::string_view channel_id,
                                 std::string_view name) {
  app.channel_menu_for.reset();
  app.modal = modal::ConfirmDeleteChannel{std::string(channel_id), std::string(name)};
  app.mark_changed();
}

void open_create_category_modal(KorvelApp& app) {
  app.category_name_input.clear();
  app.modal = modal::CreateCategory{};
  app.focus_request = FocusTarget::CategoryName;
  app.mark_changed();
}

void open_start_dm_modal(KorvelApp& app) {
  app.dm_filter_input.clear();
  app.modal = modal::StartDm{};
  app.focus_request = FocusTarget::DmFilter;
  app.mark_changed();
}

void open_member_actions(KorvelApp& app, std::string_view user_id) {
  app.modal = modal::MemberActions{std::string(user_id)};
  app.mark_changed();
}

void open_report_message(KorvelApp& app, std::string_view message_id,
                         std::string_view author_name) {
  // Both report forms use this one input, which submit_report_action reads. Clearing it keeps a
  // reason typed for one report out of the next.
  app.report_reason_input.clear();
  app.modal = modal::ReportMessage{std::string(message_id), std::string(author_name)};
  app.mark_changed();
}

void open_report_user(KorvelApp& app, std::string_view user_id, std::string_view name) {
  app.report_reason_input.clear();
  app.modal = modal::ReportUser{std::string(user_id), std::string(name)};
  app.mark_changed();
}

void select_management_tab(KorvelApp& app, ManagementTab tab) {
  app.server_menu_for.reset();
  if (ServerEntry* entry = active_entry(app)) {
    // Runs on every tab change, so an edited label that was not saved is replaced by the saved
    // name.
    app.server_label_input = entry->saved.name;
    if (tab == ManagementTab::Bans) {
      // The flag goes up before the fetch starts, and nothing here lowers it again. Selecting the
      // tab once more starts another fetch.
      entry->bans_loading = true;
      app.ports.spawner->fetch_bans(entry->saved.id);
    } else if (tab == ManagementTab::Reports) {
      entry->reports_loading = true;
      app.ports.spawner->fetch_reports(entry->saved.id);
    }
  }
  app.modal = modal::ServerManagement{tab};
  app.mark_changed();
}

void toggle_channel_menu(KorvelApp& app, std::string_view channel_id) {
  // A menu open on another channel's row moves to this one; only a second call for the same
  // channel closes it.
  if (app.channel_menu_for == channel_id) {
    app.channel_menu_for.reset();
  } else {
    app.channel_menu_for = std::string(channel_id);
  }
  app.mark_changed();
}

}  // namespace korvel::desktop::app
