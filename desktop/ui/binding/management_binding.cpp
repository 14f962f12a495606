// The server settings dialog's tabs and lists from the view rules, and its controls' actions.
#include "desktop/ui/binding/management_binding.hpp"

#include <utility>
#include <vector>

#include "desktop/app/attachments.hpp"
#include "desktop/app/channels.hpp"
#include "desktop/app/invites_dms.hpp"
#include "desktop/app/modals.hpp"
#include "desktop/app/roles_members.hpp"
#include "desktop/app/sessions.hpp"
#include "desktop/ui/binding/dialog_qt.hpp"
#include "desktop/ui/window/theme.hpp"
#include "desktop/views/chat/display.hpp"

namespace korvel::desktop::ui {
namespace {

namespace dialogs = views::dialogs;

// Carries a palette slot to QML as its number, so a delegate looks the colour up itself. Compare
// read_color, which settles on a finished colour here.
QVariant slot(views::PaletteSlot value) {
  return QVariant(static_cast<int>(value));
}

// {checked, backgroundSlot, borderSlot, showsCheck, icon}, as CheckboxIndicator reads it.
QVariant checkbox_variant(const dialogs::CheckboxView& box) {
  // Built anew on each read, yet an unchanged box signals nothing: the list model compares role
  // values, and two maps with equal entries compare equal.
  return QVariantMap{{"checked", box.checked},
                     {"backgroundSlot", static_cast<int>(box.background)},
                     {"borderSlot", static_cast<int>(box.border)},
                     {"showsCheck", box.shows_check},
                     {"icon", kit_icon_name(box.check_icon)}};
}

// A colour text as drawn, with a palette slot of the current theme where it does not read.
QColor read_color(std::string_view text, views::PaletteSlot fallback) {
  // The fallback is looked up in the theme current at the time of the call. The rows keep the
  // finished QColor, so a later change of theme reaches them only when refresh() builds them
  // again.
  return qt_color(
      views::chat::parse_color_hsla(text, ThemePalette::instance()->colours()[fallback]));
}

// The key and role lambdas here and in the makers below capture nothing, because the model stores
// them as plain function pointers. Whatever a role shows must therefore already be in the row
// struct. The parent passed in owns the new model.
KeyedListModel<dialogs::ManagementTabButtonView>* make_tabs(QObject* parent) {
  using Row = dialogs::ManagementTabButtonView;
  return new KeyedListModel<Row>(
      [](const Row& r) { return std::string(r.element_id); },
      {
          {"elementId", [](const Row& r) { return qt_variant(r.element_id); }},
          {"label", [](const Row& r) { return qt_variant(r.label); }},
          {"tab", [](const Row& r) { return QVariant(static_cast<int>(r.tab)); }},
          {"active", [](const Row& r) { return QVariant(r.active); }},
      },
      parent);
}

KeyedListModel<ManagementRoleRow>* make_roles(QObject* parent) {
  using Row = ManagementRoleRow;
  // Keyed by the role's id, so a renamed or recoloured role keeps its delegate and signals only
  // "name" or "dotColor". The dot is a ready colour in the row, since a role lambda has no place
  // to keep one.
  return new KeyedListModel<Row>(
      [](const Row& r) { return r.view.role_id; },
      {
          {"elementId", [](const Row& r) { return qt_variant(r.view.row_id); }},
          {"deleteId", [](const Row& r) { return qt_variant(r.view.delete_id); }},
          {"roleId", [](const Row& r) { return qt_variant(r.view.role_id); }},
          {"name", [](const Row& r) { return qt_variant(r.view.name); }},
          {"dotColor", [](const Row& r) { return QVariant::fromValue(r.dot); }},
          {"selected", [](const Row& r) { return QVariant(r.view.selected); }},
      },
      parent);
}

KeyedListModel<ManagementSwatchRow>* make_swatches(QObject* parent) {
  using Row = ManagementSwatchRow;
  // With unchanged element ids, a ring that passes from row 2 to row 3 changes "ringed" in both
  // rows, and the model reports that as one change covering rows 2 to 3.
  return new KeyedListModel<Row>(
      [](const Row& r) { return r.view.element_id; },
      {
          {"elementId", [](const Row& r) { return qt_variant(r.view.element_id); }},
          {"colorText", [](const Row& r) { return qt_variant(r.view.color); }},
          {"fill", [](const Row& r) { return QVariant::fromValue(r.fill); }},
          {"ringed", [](const Row& r) { return QVariant(r.view.ringed); }},
      },
      parent);
}

KeyedListModel<dialogs::PermissionToggleView>* make_permissions(QObject* parent) {
  using Row = dialogs::PermissionToggleView;
  // The role called "key" is ordinary row data. The model tells rows apart by element_id. A
  // flipped toggle keeps its row and signals just the roles whose values differ.
  return new KeyedListModel<Row>(
      [](const Row& r) { return r.element_id; },
      {
          {"elementId", [](const Row& r) { return qt_variant(r.element_id); }},
          {"key", [](const Row& r) { return qt_variant(r.key); }},
          {"label", [](const Row& r) { return qt_variant(r.label); }},
          {"checked", [](const Row& r) { return QVariant(r.checked); }},
          {"checkbox", [](const Row& r) { return checkbox_variant(r.checkbox); }},
      },
      parent);
}

KeyedListModel<dialogs::ExpiryOptionView>* make_expiry_options(QObject* parent) {
  using Row = dialogs::ExpiryOptionView;
  // QML gets an expiry without hours as -1, and selectInviteExpiry turns a negative number back
  // into no value. Zero is a real number of hours on both sides, so the two must change together.
  return new KeyedListModel<Row>(
      [](const Row& r) { return std::string(r.element_id); },
      {
          {"elementId", [](const Row& r) { return qt_variant(r.element_id); }},
          {"label", [](const Row& r) { return qt_variant(r.label); }},
          {"hours",
           [](const Row& r) { return QVariant(r.hours ? static_cast<int>(*r.hours) : -1); }},
          {"selected", [](const Row& r) { return QVariant(r.selected); }},
      },
      parent);
}

KeyedListModel<dialogs::InviteRowView>* make_invites(QObject* parent) {
  using Row = dialogs::InviteRowView;
  // The code is the row's identity, so a new uses text updates the row in place, while a different
  // code removes one row and inserts another.
  return new KeyedListModel<Row>(
      [](const Row& r) { return r.code; },
      {
          {"elementId", [](const Row& r) { return qt_variant(r.row_id); }},
          {"copyId", [](const Row& r) { return qt_variant(r.copy_id); }},
          {"dismissId", [](const Row& r) { return qt_variant(r.dismiss_id); }},
          {"code", [](const Row& r) { return qt_variant(r.code); }},
          {"usesText", [](const Row& r) { return qt_variant(r.uses_text); }},
      },
      parent);
}

KeyedListModel<dialogs::BanRowView>* make_bans(QObject* parent) {
  using Row = dialogs::BanRowView;
  // A missing reason reaches QML as an empty string. "hasReason" is what tells it from a reason
  // that is present but empty.
  return new KeyedListModel<Row>(
      [](const Row& r) { return r.user_id; },
      {
          {"elementId", [](const Row& r) { return qt_variant(r.row_id); }},
          {"unbanId", [](const Row& r) { return qt_variant(r.unban_id); }},
          {"userId", [](const Row& r) { return qt_variant(r.user_id); }},
          {"nameLine", [](const Row& r) { return qt_variant(r.name_line); }},
          {"reason", [](const Row& r) { return qt_variant(r.reason.value_or(std::string())); }},
          {"hasReason", [](const Row& r) { return QVariant(r.reason.has_value()); }},
      },
      parent);
}

KeyedListModel<dialogs::ReportRowView>* make_reports(QObject* parent) {
  using Row = dialogs::ReportRowView;
  // Keyed by report id, so a report whose status changes keeps its delegate. Optional ids become
  // empty strings without a flag of their own; only the message content has one, which separates
  // empty content from none.
  return new KeyedListModel<Row>(
      [](const Row& r) { return r.report_id; },
      {
          {"elementId", [](const Row& r) { return qt_variant(r.row_id); }},
          {"reportId", [](const Row& r) { return qt_variant(r.report_id); }},
          {"header", [](const Row& r) { return qt_variant(r.header); }},
          {"status", [](const Row& r) { return qt_variant(r.status); }},
          {"statusSlot", [](const Row& r) { return slot(r.status_color); }},
          {"reasonLine", [](const Row& r) { return qt_variant(r.reason_line); }},
          {"messageContent",
           [](const Row& r) { return qt_variant(r.message_content.value_or(std::string())); }},
          {"hasMessageContent",
           [](const Row& r) { return QVariant(r.message_content.has_value()); }},
          {"actionable", [](const Row& r) { return QVariant(r.actionable); }},
          {"jumpId", [](const Row& r) { return qt_variant(r.jump_id.value_or(std::string())); }},
          {"jumpChannelId", [](const Row& r) { return qt_variant(r.jump_channel_id); }},
          {"jumpMessageId", [](const Row& r) { return qt_variant(r.jump_message_id); }},
          {"resolveId",
           [](const Row& r) { return qt_variant(r.resolve_id.value_or(std::string())); }},
          {"dismissId",
           [](const Row& r) { return qt_variant(r.dismiss_id.value_or(std::string())); }},
      },
      parent);
}

}  // namespace

// The QObject base is built before the members, so each maker can already take this object as
// parent, and Qt deletes the lists along with it. All lists start empty and gain rows only through
// refresh().
ManagementBinding::ManagementBinding(BindingContext context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      tabs_(make_tabs(this)),
      roles_(make_roles(this)),
      swatches_(make_swatches(this)),
      permissions_(make_permissions(this)),
      expiry_options_(make_expiry_options(this)),
      invites_(make_invites(this)),
      bans_(make_bans(this)),
      reports_(make_reports(this)) {}

// Computes the whole dialog once, then hands it out group by group. Plain properties are compared
// with their stored values and share one signal per group, while rows go through their models,
// which signal for themselves. A refresh that finds nothing different emits nothing.
void ManagementBinding::refresh() {
  // A local value that the code below takes apart by moving from it, so any field has to be read
  // before the line that moves it away.
  dialogs::ServerManagementView view = dialogs::server_management(context_.app());

  bool frame_changed = assign(drawable_, view.drawable);
  // The assign call stands left of || on purpose. With frame_changed first, a true value would
  // short-circuit the expression and the remaining properties would keep their old values.
  frame_changed = assign(frame_width_, static_cast<qreal>(view.frame.width)) || frame_changed;
  frame_changed = assign(title_, qt_text(view.header.title)) || frame_changed;
  frame_changed = assign(server_id_, qt_text(view.server_id)) || frame_changed;
  frame_changed = assign(tab_, static_cast<int>(view.tab)) || frame_changed;
  // Stored without a signal, as removeBanner reads it from C++. It is renewed in the same pass as
  // server_id_, so the two always come from one view.
  token_ = std::move(view.token);
  tabs_->update(std::move(view.tabs));
  // Sent after the tab rows are updated, so a handler that reads both the current tab and the tab
  // list finds them in agreement.
  if (frame_changed) Q_EMIT frameChanged();

  // Without an overview a default-constructed one stands in, which sets these properties back to
  // its defaults instead of leaving those of an earlier view.
  const dialogs::OverviewTabView overview = view.overview.value_or(dialogs::OverviewTabView{});
  bool overview_changed = assign(address_line_, qt_text(overview.address_line));
  overview_changed = assign(show_banner_section_, overview.show_banner_section) || overview_changed;
  overview_changed = assign(show_remove_banner_, overview.show_remove_banner) || overview_changed;
  if (overview_changed) Q_EMIT overviewChanged();

  // A tab that is not shown holds no rows, so that its delegates go with it.
  std::vector<ManagementRoleRow> roles;
  std::vector<ManagementSwatchRow> swatches;
  std::vector<dialogs::PermissionToggleView> toggles;
  QString save_label;
  // When this part is absent the vectors stay empty and the updates below still run. A list of
  // five roles then loses rows 0 to 4 in one removal, and a list that was already empty signals
  // nothing.
  if (view.roles) {
    roles.reserve(view.roles->roles.size());
    for (dialogs::RoleRowView& row : view.roles->roles) {
      // The colour has to be worked out before the next line moves the row away, because it reads
      // the row's own colour text. The swatches below are copied, so there the order does not
      // matter.
      const QColor dot = read_color(row.color, row.color_fallback);
      roles.push_back({std::move(row), dot});
    }
    for (const dialogs::SwatchView& swatch : view.roles->swatches) {
      swatches.push_back({swatch, read_color(swatch.color, swatch.color_fallback)});
    }
    toggles.assign(view.roles->toggles.begin(), view.roles->toggles.end());
    save_label = qt_text(view.roles->save_label);
  }
  roles_->update(std::move(roles));
  swatches_->update(std::move(swatches));
  permissions_->update(std::move(toggles));
  // Covers the button label alone; the three models above have already announced their own rows.
  if (assign(save_role_label_, save_label)) Q_EMIT rolesChanged();

  std::vector<dialogs::ExpiryOptionView> options;
  std::vector<dialogs::InviteRowView> invites;
  QString invites_empty;
  if (view.invites) {
    options.assign(view.invites->expiry_options.begin(), view.invites->expiry_options.end());
    invites = std::move(view.invites->rows);
    // No text and no invites part both end as an empty string, so QML needs no separate flag for
    // whether there is something to show.
    invites_empty = qt_text(view.invites->empty_text.value_or(std::string_view()));
  }
  expiry_options_->update(std::move(options));
  invites_->update(std::move(invites));

  std::vector<dialogs::BanRowView> bans;
  QString bans_status;
  if (view.bans) {
    bans = std::move(view.bans->rows);
    bans_status = qt_text(view.bans->status_text.value_or(std::string_view()));
  }
  bans_->update(std::move(bans));

  std::vector<dialogs::ReportRowView> reports;
  QString reports_status;
  if (view.reports) {
    reports = std::move(view.reports->rows);
    reports_status = qt_text(view.reports->status_text.value_or(std::string_view()));
  }
  reports_->update(std::move(reports));

  // The texts of three tabs share one signal, sent once all models hold their new rows. A list's
  // own count signal comes earlier, while the matching text is still the previous one.
  bool lists_changed = assign(invites_empty_text_, invites_empty);
  lists_changed = assign(bans_status_text_, bans_status) || lists_changed;
  lists_changed = assign(reports_status_text_, reports_status) || lists_changed;
  if (lists_changed) Q_EMIT listsChanged();
}

void ManagementBinding::selectTab(int tab) {
  // QML passes a bare int, so the range is checked before the cast. The check relies on Overview
  // being the lowest and Reports the highest enumerator: a tab numbered above Reports would be
  // ignored here until the bound moves.
  if (tab < static_cast<int>(app::ManagementTab::Overview) ||
      tab > static_cast<int>(app::ManagementTab::Reports)) {
    return;
  }
  // tab_ is left alone: the choice goes to the app state, and the property follows at the next
  // refresh().
  context_.act([tab](app::KorvelApp& a) {
    app::select_management_tab(a, static_cast<app::ManagementTab>(tab));
  });
}

void ManagementBinding::saveServerLabel(const QString& serverId) {
  // The lambda borrows serverId by reference, as most actions below do with their arguments, so it
  // relies on act running it before this method returns.
  context_.act(
      [&](app::KorvelApp& a) { app::save_server_label_action(a, serverId.toStdString()); });
}

void ManagementBinding::uploadBanner() {
  // Only opens the picker and names the purpose of the file. No server id goes along, unlike in
  // removeBanner.
  context_.act(
      [](app::KorvelApp& a) { app::open_file_picker(a, app::FilePickKind::ServerBanner); });
}

// If the dialog has been refreshed for server B while the call still names A, the ids differ and
// the action runs for A with no token, so B's token is never sent with A's id.
void ManagementBinding::removeBanner(const QString& serverId) {
  // Only the token drawn with that server's dialog goes with it.
  const std::optional<std::string> token = serverId == server_id_ ? token_ : std::nullopt;
  context_.act(
      [&](app::KorvelApp& a) { app::remove_banner_action(a, serverId.toStdString(), token); });
}

void ManagementBinding::openRoleEditor(const QString& roleId) {
  // An empty id from QML means no role at all, and is passed on as an absent value rather than as
  // a role whose id is "".
  std::optional<std::string> role_id;
  if (!roleId.isEmpty()) role_id = roleId.toStdString();
  context_.act([&](app::KorvelApp& a) { app::open_role_editor(a, role_id); });
}

void ManagementBinding::deleteRole(const QString& roleId) {
  context_.act([&](app::KorvelApp& a) { app::delete_role_action(a, roleId.toStdString()); });
}

void ManagementBinding::setRoleColor(const QString& color) {
  context_.act([&](app::KorvelApp& a) { app::choose_role_color(a, color.toStdString()); });
}

void ManagementBinding::toggleRolePermission(const QString& key) {
  context_.act([&](app::KorvelApp& a) { app::toggle_role_permission(a, key.toStdString()); });
}

void ManagementBinding::saveRole() {
  // The action needs nothing but the app, so it is passed directly. No form values come through
  // here; it has only what the app already holds.
  context_.act(app::save_role_action);
}

void ManagementBinding::selectInviteExpiry(int hours) {
  std::optional<std::uint64_t> chosen;
  // The sign is tested before the cast, since -1 as an unsigned 64-bit number would be
  // 18446744073709551615 hours. So -1 gives no value, 0 gives 0 and 24 gives 24.
  if (hours >= 0) chosen = static_cast<std::uint64_t>(hours);
  context_.act([chosen](app::KorvelApp& a) { app::choose_invite_expiry(a, chosen); });
}

void ManagementBinding::createInvite() {
  context_.act(app::create_invite_action);
}

void ManagementBinding::copyInviteCode(const QString& code) {
  context_.act([&](app::KorvelApp& a) { app::copy_invite_code_action(a, code.toStdString()); });
}

void ManagementBinding::hideInvite(const QString& code) {
  context_.act([&](app::KorvelApp& a) { app::hide_invite_action(a, code.toStdString()); });
}

void ManagementBinding::unbanUser(const QString& userId) {
  context_.act([&](app::KorvelApp& a) { app::unban_user_action(a, userId.toStdString()); });
}

void ManagementBinding::jumpToReportedMessage(const QString& channelId, const QString& messageId) {
  context_.act([&](app::KorvelApp& a) {
    app::jump_to_reported_message_action(a, channelId.toStdString(), messageId.toStdString());
  });
}

void ManagementBinding::resolveReport(const QString& reportId) {
  context_.act([&](app::KorvelApp& a) {
    // Resolving and dismissing are one action told apart by this status word. The row is not
    // touched here and changes when a refresh brings the report's new state.
    app::resolve_report_action(a, reportId.toStdString(), "resolved");
  });
}

void ManagementBinding::dismissReport(const QString& reportId) {
  context_.act([&](app::KorvelApp& a) {
    app::resolve_report_action(a, reportId.toStdString(), "dismissed");
  });
}

}  // namespace korvel::desktop::ui
