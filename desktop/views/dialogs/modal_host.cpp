// The modal host's choice of dialog and its own dialogs.
#include "desktop/views/dialogs/modal_host.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <variant>

#include "desktop/app/lookups.hpp"
#include "desktop/views/dialogs/channel_report_forms.hpp"
#include "desktop/views/dialogs/dm_picker.hpp"
#include "desktop/views/dialogs/member_card.hpp"
#include "desktop/views/dialogs/server_management.hpp"
#include "desktop/views/dialogs/settings_modal.hpp"

namespace korvel::desktop::views::dialogs {
namespace {

namespace modal = app::modal;  // the variants, by their names

// Maps the app's current modal variant to a dialog kind and a frame, and builds the views of the
// dialogs the host draws itself. KindVisitor does the mapping, dialog_kind applies it, and
// modal_host turns the kind into a frame width, reading further app state only where the width
// depends on a record being there. confirmation and lightbox test the variant again themselves and
// return nothing when it is not theirs, so they can be called without checking the kind first.
struct KindVisitor {
  DialogKind operator()(const modal::None&) const { return DialogKind::none; }
  DialogKind operator()(const modal::AddServer&) const { return DialogKind::add_server; }
  // Creating and editing share one kind and so one frame width; the variant itself still tells
  // which of the two is open.
  DialogKind operator()(const modal::CreateChannel&) const { return DialogKind::channel_form; }
  DialogKind operator()(const modal::EditChannel&) const { return DialogKind::channel_form; }
  DialogKind operator()(const modal::ConfirmDeleteChannel&) const {
    return DialogKind::confirmation;
  }
  DialogKind operator()(const modal::CreateCategory&) const { return DialogKind::create_category; }
  DialogKind operator()(const modal::StartDm&) const { return DialogKind::dm_picker; }
  DialogKind operator()(const modal::MemberActions&) const { return DialogKind::member_card; }
  DialogKind operator()(const modal::ReportMessage&) const { return DialogKind::report_form; }
  DialogKind operator()(const modal::ReportUser&) const { return DialogKind::report_form; }
  DialogKind operator()(const modal::ServerManagement&) const {
    return DialogKind::server_management;
  }
  DialogKind operator()(const modal::Settings&) const { return DialogKind::settings; }
  DialogKind operator()(const modal::ImageLightbox&) const { return DialogKind::lightbox; }
  DialogKind operator()(const modal::ConfirmDeleteMessage&) const {
    return DialogKind::confirmation;
  }
  DialogKind operator()(const modal::ConfirmLogout&) const { return DialogKind::confirmation; }
  DialogKind operator()(const modal::ConfirmRemoveServer&) const {
    return DialogKind::confirmation;
  }
};

// Whether the member card finds its member in the active snapshot.
bool member_found(const app::KorvelApp& app, std::string_view user_id) {
  // This repeats the search member_card does, by the same user id in the same snapshot. Change
  // both together, or the frame width no longer agrees with the card's own width.
  const app::ServerEntry* active = app::active_entry(app);
  if (!active || !active->snapshot) return false;
  const auto& members = active->snapshot->members;
  return std::ranges::find(members, user_id, &core::Member::user_id) != members.end();
}

}  // namespace

DialogKind dialog_kind(const app::ModalState& modal) {
  // std::visit needs an overload for each alternative and KindVisitor has no catch-all, so a new
  // alternative in ModalState does not compile until it is given a kind.
  return std::visit(KindVisitor{}, modal);
}

ModalHostView modal_host(const app::KorvelApp& app) {
  ModalHostView view;
  view.kind = dialog_kind(app.modal);
  // Each DialogKind is listed and there is no default, which lets a compiler warn when a new kind
  // has no case.
  switch (view.kind) {
    case DialogKind::none:
    case DialogKind::confirmation:
    case DialogKind::lightbox:
      // The frame stays empty for these three kinds, so a caller has to test it before reading a
      // width.
      break;
    case DialogKind::add_server:
      view.frame = modal_frame(kAddServerWidth);
      break;
    case DialogKind::channel_form:
      view.frame = modal_frame(kChannelFormWidth);
      break;
    case DialogKind::create_category:
      view.frame = modal_frame(kCreateCategoryWidth);
      break;
    case DialogKind::dm_picker:
      view.frame = modal_frame(kDmPickerWidth);
      break;
    case DialogKind::member_card: {
      // std::get throws on any other variant. It holds here because KindVisitor gives member_card
      // for MemberActions alone; mapping a second variant to that kind would break this line.
      const auto& dialog = std::get<modal::MemberActions>(app.modal);
      view.frame =
          modal_frame(member_found(app, dialog.user_id) ? kMemberCardWidth : kMemberCardEmptyWidth);
      break;
    }
    case DialogKind::report_form:
      view.frame = modal_frame(kReportFormWidth);
      break;
    case DialogKind::server_management:
      // Only the active entry counts: a server that has no snapshot yet still gets the full width,
      // the same rule as in server_management.
      view.frame = modal_frame(app::active_entry(app) ? kServerManagementWidth
                                                      : kServerManagementEmptyWidth);
      break;
    case DialogKind::settings:
      view.frame = modal_frame(kSettingsWidth);
      break;
  }
  return view;
}

AddServerFormView add_server_form() {
  AddServerFormView view;
  view.header = modal_header("Add Server");
  // The initialisers are positional, so their order has to follow the members of FormFieldView.
  view.url = {"add-server-url-input", "Server URL", "https://chat.example.com", true};
  view.name = {"add-server-name-input", "Display Name (optional)", "Display name (optional)",
               false};
  view.submit = {"submit-add-server", "Add Server"};
  return view;
}

CreateCategoryFormView create_category_form() {
  CreateCategoryFormView view;
  view.header = modal_header("Create Category");
  view.name = {"category-name-input", "Category Name", "Category name", false};
  view.submit = {"submit-category-btn", "Create Category"};
  return view;
}

std::optional<ConfirmationView> confirmation(const app::ModalState& modal) {
  // Each matching branch must set its own action, because the default is delete_channel and
  // target_id would otherwise be handed to the wrong operation. When no branch matches, the view
  // is dropped and the result is empty.
  ConfirmationView view;
  if (const auto* dialog = std::get_if<app::modal::ConfirmDeleteChannel>(&modal)) {
    // The title owns its text and can be formatted, whereas body and ok_label are string views and
    // must point at text that outlives the view, such as literals.
    view.title = fmt::format("Delete #{}?", dialog->name);
    view.body = "All messages in this channel will be permanently removed.";
    view.ok_label = "Delete Channel";
    view.action = ConfirmAction::delete_channel;
    view.target_id = dialog->channel_id;
  } else if (const auto* message = std::get_if<app::modal::ConfirmDeleteMessage>(&modal)) {
    view.title = "Delete Message?";
    view.body = "This message will be permanently deleted for everyone.";
    view.ok_label = "Delete";
    view.action = ConfirmAction::delete_message;
    view.target_id = message->message_id;
  } else if (const auto* logout = std::get_if<app::modal::ConfirmLogout>(&modal)) {
    view.action = ConfirmAction::sign_out;
    view.target_id = logout->server_id;
    // Both forms of logout use the sign_out action, so this flag has to travel with the server id
    // to tell them apart; the texts below differ to match.
    view.all_devices = logout->all_devices;
    if (logout->all_devices) {
      view.title = "Log out of all devices?";
      view.body =
          "Every active desktop, mobile, web, and CLI session on this server will be "
          "invalidated.";
      view.ok_label = "Log Out All";
    } else {
      view.title = "Log out of this server?";
      view.body = "Your session token will be revoked and removed from OS Credential Manager.";
      view.ok_label = "Log Out";
    }
  } else if (const auto* remove = std::get_if<app::modal::ConfirmRemoveServer>(&modal)) {
    view.title = fmt::format("Remove {}?", remove->name);
    view.body = "Removes this server from your local client and deletes its stored token.";
    view.ok_label = "Remove";
    view.action = ConfirmAction::remove_server;
    view.target_id = remove->server_id;
  } else {
    return std::nullopt;
  }
  return view;
}

std::optional<LightboxView> lightbox(const app::KorvelApp& app) {
  const auto* dialog = std::get_if<app::modal::ImageLightbox>(&app.modal);
  if (!dialog) return std::nullopt;
  LightboxView view;
  view.media_key = dialog->key;
  view.kind = dialog->kind;
  view.file_name = dialog->name;
  // The attachment view hands on the cached file's path as loaded_media holds it; a media
  // key naming a loaded file is read as that file. Either way only a file that is still
  // loaded is drawn or opened, so that a cleared cache never sends a stale path to the
  // opener.
  std::optional<std::string> path;
  // The key is first read as a media key, then as a path. With loaded_media holding "m1" for
  // "/cache/a.png", the key "m1" gives "/cache/a.png" through find, and the key "/cache/a.png"
  // gives itself through the scan of the values. Once that entry is gone, both lookups fail and
  // path stays empty.
  if (const auto loaded = app.loaded_media.find(dialog->key); loaded != app.loaded_media.end()) {
    path = loaded->second;
  } else if (std::ranges::any_of(app.loaded_media,
                                 [&](const auto& entry) { return entry.second == dialog->key; })) {
    path = dialog->key;
  }
  // Both members take the same value, so the image drawn and the file opened cannot differ, and
  // they are empty together.
  view.image_path = path;
  view.open_external_target = path;
  return view;
}

}  // namespace korvel::desktop::views::dialogs
