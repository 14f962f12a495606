// The settings dialog's rows and lines from the view rules, and its controls' actions.
#include "desktop/ui/binding/settings_binding.hpp"

#include <utility>
#include <vector>

#include "desktop/app/attachments.hpp"
#include "desktop/app/invites_dms.hpp"
#include "desktop/app/sessions.hpp"
#include "desktop/app/settings_actions.hpp"

namespace korvel::desktop::ui {
namespace {

namespace dialogs = views::dialogs;

// Turns the settings view computed from the app state into the models and properties QML reads,
// and turns clicks back into app actions. refresh() asks settings_modal for a whole view, feeds
// the three keyed models, and gathers the results of assign() in one flag per signal, so a signal
// goes out only when a value in its group changed. The invokable methods go the other way, handing
// context_.act a callable to run on the app. Both directions share profile_server_id_ and
// profile_token_, which refresh() writes as a pair and the avatar removal reads.
QVariant slot(views::PaletteSlot value) {
  return QVariant(static_cast<int>(value));
}

// Rows are keyed by element_id. The setting and the palette slots leave as plain ints, since a
// QVariant of the view's own enum would mean nothing to QML.
KeyedListModel<dialogs::SwitchRowView>* make_switches(QObject* parent) {
  using Row = dialogs::SwitchRowView;
  return new KeyedListModel<Row>(
      [](const Row& r) { return std::string(r.element_id); },
      {
          {"elementId", [](const Row& r) { return qt_variant(r.element_id); }},
          {"label", [](const Row& r) { return qt_variant(r.label); }},
          {"setting", [](const Row& r) { return QVariant(static_cast<int>(r.setting)); }},
          {"on", [](const Row& r) { return QVariant(r.on); }},
          {"pillText", [](const Row& r) { return qt_variant(r.pill_text); }},
          {"pillSlot", [](const Row& r) { return slot(r.pill_background); }},
          {"pillTextSlot", [](const Row& r) { return slot(r.pill_text_color); }},
      },
      parent);
}

KeyedListModel<dialogs::SessionButtonView>* make_session_buttons(QObject* parent) {
  using Row = dialogs::SessionButtonView;
  return new KeyedListModel<Row>(
      [](const Row& r) { return std::string(r.element_id); },
      {
          {"elementId", [](const Row& r) { return qt_variant(r.element_id); }},
          {"label", [](const Row& r) { return qt_variant(r.label); }},
          {"action", [](const Row& r) { return QVariant(static_cast<int>(r.action)); }},
          {"backgroundSlot", [](const Row& r) { return slot(r.background); }},
          {"textSlot", [](const Row& r) { return slot(r.text_color); }},
      },
      parent);
}

// The key is the user id and not the row id, because row ids carry the position: when the first
// user is unblocked, the next one goes from "blk-row-1" to "blk-row-0" but keeps its key.
KeyedListModel<dialogs::BlockedRowView>* make_blocked(QObject* parent) {
  using Row = dialogs::BlockedRowView;
  return new KeyedListModel<Row>(
      [](const Row& r) { return r.user_id; },
      {
          {"elementId", [](const Row& r) { return qt_variant(r.row_id); }},
          {"buttonId", [](const Row& r) { return qt_variant(r.button_id); }},
          {"userId", [](const Row& r) { return qt_variant(r.user_id); }},
          {"label", [](const Row& r) { return qt_variant(r.label); }},
      },
      parent);
}

// QML reads the view rules' numbers through the binding's enums.
static_assert(static_cast<int>(dialogs::SettingSwitch::launch_at_login) ==
              static_cast<int>(SettingsBinding::SettingSwitch::LaunchAtLogin));
// The last enumerator stands for the length of the list: a value inserted before logout_all on one
// side makes it 4 against 3 and the build stops. The order of the earlier values has to be kept
// equal by hand.
static_assert(static_cast<int>(dialogs::SessionAction::logout_all) ==
              static_cast<int>(SettingsBinding::SessionAction::LogoutAll));

}  // namespace

// The models are made once, with this object as parent, and the pointers are not reassigned
// afterwards; the CONSTANT properties rely on that.
SettingsBinding::SettingsBinding(BindingContext context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      switches_(make_switches(this)),
      session_buttons_(make_session_buttons(this)),
      blocked_(make_blocked(this)) {}

void SettingsBinding::refresh() {
  dialogs::SettingsView view = dialogs::settings_modal(context_.app());

  switches_->update({view.switches.begin(), view.switches.end()});

  bool profile_changed = assign(profile_shown_, view.profile.has_value());
  // Stays empty when there is no profile, so the update below also clears the buttons of a server
  // that is no longer active.
  std::vector<dialogs::SessionButtonView> buttons;
  if (view.profile) {
    buttons.assign(view.profile->buttons.begin(), view.profile->buttons.end());
    // assign() has to stand left of the ||. With the flag first, a true value would short-circuit
    // and the new server id would not be stored.
    profile_changed =
        assign(profile_server_id_, qt_text(view.profile->server_id)) || profile_changed;
    // The token does not count as a change: no property exposes it, so a new token alone emits
    // nothing.
    profile_token_ = std::move(view.profile->token);
  } else {
    // Without a profile the id and the token are cleared together, so a token is not left behind
    // under another id.
    profile_changed = assign(profile_server_id_, QString()) || profile_changed;
    profile_token_.reset();
  }
  session_buttons_->update(std::move(buttons));
  // Emitted after the button model is updated, so a handler that reads both sees the same server's
  // data.
  if (profile_changed) Q_EMIT profileChanged();

  blocked_->update(std::move(view.blocked));

  bool update_changed = assign(version_line_, qt_text(view.version_line));
  // An absent status line and an empty one both reach QML as an empty string.
  update_changed = assign(status_line_, qt_text(view.update.status_line.value_or(std::string()))) ||
                   update_changed;
  update_changed = assign(update_label_, qt_text(view.update.button_label)) || update_changed;
  update_changed = assign(update_install_, view.update.install) || update_changed;
  if (update_changed) Q_EMIT updateChanged();
}

void SettingsBinding::toggleSwitch(SettingSwitch setting) {
  switch (setting) {
    case SettingSwitch::DarkMode:
      context_.act(app::toggle_dark_mode_action);
      break;
    case SettingSwitch::Notifications:
      context_.act(app::toggle_notifications_action);
      break;
    case SettingSwitch::CloseToTray:
      context_.act(app::toggle_close_to_tray_action);
      break;
    case SettingSwitch::LaunchAtLogin:
      context_.act(app::toggle_launch_at_login);
      break;
  }
}

// The lambdas capture server_id and token by reference, so those captures hold only for the length
// of the act() call.
void SettingsBinding::runSessionAction(SessionAction action, const QString& serverId) {
  const std::string server_id = serverId.toStdString();
  switch (action) {
    case SessionAction::UploadAvatar:
      context_.act([](app::KorvelApp& a) { app::open_file_picker(a, app::FilePickKind::Avatar); });
      break;
    case SessionAction::RemoveAvatar: {
      // Only the token drawn with that server's buttons goes with it.
      const std::optional<std::string> token =
          serverId == profile_server_id_ ? profile_token_ : std::nullopt;
      // If the buttons were drawn for one server and refresh() has since moved to another, the ids
      // differ and the action gets nullopt instead of the other server's token.
      context_.act([&](app::KorvelApp& a) { app::remove_avatar_action(a, server_id, token); });
      break;
    }
    case SessionAction::Logout:
      // Logging out only opens a confirmation here; the flag tells one session (false) from all of
      // them (true).
      context_.act([&](app::KorvelApp& a) { app::open_logout_confirm(a, server_id, false); });
      break;
    case SessionAction::LogoutAll:
      context_.act([&](app::KorvelApp& a) { app::open_logout_confirm(a, server_id, true); });
      break;
  }
}

void SettingsBinding::unblockUser(const QString& userId) {
  context_.act([&](app::KorvelApp& a) { app::unblock_user_action(a, userId.toStdString()); });
}

void SettingsBinding::clearMediaCache() {
  context_.act(app::clear_media_cache_action);
}

void SettingsBinding::updateButton(bool install) {
  // The flag comes from the caller and not from update_install_, so the click keeps the meaning it
  // was passed with.
  context_.act([install](app::KorvelApp& a) { app::update_button_action(a, install); });
}

}  // namespace korvel::desktop::ui
