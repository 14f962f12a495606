// The member card's properties and lists from the active snapshot, and its controls' actions.
#include "desktop/ui/binding/dialog_member_card.hpp"

#include <vector>

#include "desktop/app/invites_dms.hpp"
#include "desktop/app/modals.hpp"
#include "desktop/app/roles_members.hpp"
#include "desktop/ui/binding/dialog_qt.hpp"
#include "desktop/ui/window/theme.hpp"
#include "desktop/views/chat/display.hpp"

namespace korvel::desktop::ui {
namespace {

using views::dialogs::MemberAction;

// Turns the open member card into two keyed models, one of action buttons and one of role rows,
// plus a few plain properties that share a single change signal. Each refresh rebuilds the rows
// and updates the models first, then compares the properties, so a handler of the signal finds
// lists that match. Every row carries the member's id, and a click hands the row's own values back
// to run or toggleRole, which pass them to the app as actions.
KeyedListModel<MemberActionRow>* make_actions(QObject* parent) {
  return new KeyedListModel<MemberActionRow>(
      [](const MemberActionRow& row) { return std::string(row.view.element_id); },
      {
          {"elementId", [](const MemberActionRow& r) { return qt_variant(r.view.element_id); }},
          {"label", [](const MemberActionRow& r) { return qt_variant(r.view.label); }},
          {"action",
           [](const MemberActionRow& r) { return QVariant(static_cast<int>(r.view.action)); }},
          {"backgroundSlot",
           [](const MemberActionRow& r) { return QVariant(static_cast<int>(r.view.background)); }},
          {"textSlot",
           [](const MemberActionRow& r) { return QVariant(static_cast<int>(r.view.text_color)); }},
          {"bold", [](const MemberActionRow& r) { return QVariant(r.view.bold); }},
          {"userId", [](const MemberActionRow& r) { return qt_variant(r.user_id); }},
          {"displayName", [](const MemberActionRow& r) { return qt_variant(r.display_name); }},
          {"isBlocked", [](const MemberActionRow& r) { return QVariant(r.is_blocked); }},
      },
      parent);
}

// Rows are keyed by role id. A role without a readable colour reports hasColor as false, and its
// dotColor is then a black filler that should not be drawn.
KeyedListModel<MemberRoleRow>* make_roles(QObject* parent) {
  return new KeyedListModel<MemberRoleRow>(
      [](const MemberRoleRow& row) { return row.view.role_id; },
      {
          {"elementId", [](const MemberRoleRow& r) { return qt_variant(r.view.element_id); }},
          {"roleId", [](const MemberRoleRow& r) { return qt_variant(r.view.role_id); }},
          {"name", [](const MemberRoleRow& r) { return qt_variant(r.view.name); }},
          {"hasColor", [](const MemberRoleRow& r) { return QVariant(r.color.has_value()); }},
          {"dotColor",
           [](const MemberRoleRow& r) { return QVariant(r.color.value_or(QColor(Qt::black))); }},
          {"hasRole", [](const MemberRoleRow& r) { return QVariant(r.view.has_role); }},
          {"checkbox",
           [](const MemberRoleRow& r) { return QVariant(checkbox_map(r.view.checkbox)); }},
          {"userId", [](const MemberRoleRow& r) { return qt_variant(r.user_id); }},
      },
      parent);
}

// The role's colour, or none where its text does not read as one (the dot then takes
// text_muted of whichever theme is drawn).
std::optional<QColor> role_color(std::string_view text) {
  // The fallback is a value no real colour has, as its parts are negative. Getting it back
  // therefore means the text could not be read, whereas a fallback of black could not be told from
  // a role that is black.
  constexpr views::Hsla unreadable{-1.0F, -1.0F, -1.0F, -1.0F};
  const views::Hsla parsed = views::chat::parse_color_hsla(text, unreadable);
  if (parsed == unreadable) return std::nullopt;
  return qt_color(parsed);
}

// The view rules number the actions as the binding does.
static_assert(static_cast<int>(MemberAction::ban) ==
              static_cast<int>(MemberCardBinding::Action::Ban));
// run casts the number from QML straight to MemberAction, so a renumbering of either enum must be
// made in the other as well.
static_assert(static_cast<int>(MemberAction::send_dm) ==
              static_cast<int>(MemberCardBinding::Action::SendDm));

}  // namespace

// Both models are children of this binding and exist before the first refresh, which uses them
// without a null check.
MemberCardBinding::MemberCardBinding(BindingContext context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      actions_(make_actions(this)),
      roles_(make_roles(this)) {}

void MemberCardBinding::refresh() {
  // Built only while the card is open; otherwise every list is empty.
  views::dialogs::MemberCardView card;
  // When no card comes back, the default one goes through the same steps below, which is how the
  // previous member's values are cleared.
  if (auto open = views::dialogs::member_card(context_.app())) card = std::move(*open);

  std::vector<MemberActionRow> actions;
  actions.reserve(card.actions.size());
  for (const auto& button : card.actions) {
    // The member's values are copied into each row, so a click acts on the member its button was
    // drawn for, even if the card has since moved on.
    actions.push_back({button, card.user_id, card.display_name, card.is_blocked});
  }
  actions_->update(std::move(actions));

  std::vector<MemberRoleRow> roles;
  // With roles hidden the vector stays empty, and the update below removes any rows shown before.
  if (card.show_roles) {
    roles.reserve(card.roles.size());
    for (auto& role : card.roles) {
      // The colour must be read before the next statement moves the role away, which may leave its
      // text empty.
      std::optional<QColor> color = role_color(role.color);
      roles.push_back({std::move(role), card.user_id, color});
    }
  }
  roles_->update(std::move(roles));

  // The assign call stands to the left of || in the lines below so that it runs even when any is
  // already true. If found_ has just changed, title_ must still take its new text; with the
  // operands swapped it would be skipped.
  bool any = assign(found_, card.found);
  any = assign(title_, qt_text(card.header.title)) || any;
  any = assign(handle_, qt_text(card.handle)) || any;
  any = assign(show_roles_, card.show_roles) || any;
  // One signal serves all four properties, so it is sent once, after the last of them is stored.
  if (any) emit changed();
}

// The arguments are what the clicked row held, not the state of the card now. The display name is
// used only by the report, and a number that matches no case does nothing.
void MemberCardBinding::run(int action, const QString& userId, const QString& displayName,
                            bool isBlocked) {
  const std::string user = userId.toStdString();
  switch (static_cast<MemberAction>(action)) {
    case MemberAction::send_dm:
      context_.act([&](app::KorvelApp& app) { app::open_dm_action(app, user); });
      break;
    case MemberAction::toggle_block:
      // isBlocked is the state the button showed, from which the app works out the direction of
      // the toggle.
      context_.act([&](app::KorvelApp& app) { app::toggle_block_action(app, user, isBlocked); });
      break;
    case MemberAction::report:
      context_.act([&](app::KorvelApp& app) {
        app::open_report_user(app, user, displayName.toStdString());
      });
      break;
    case MemberAction::kick:
      context_.act([&](app::KorvelApp& app) { app::kick_member_action(app, user); });
      break;
    case MemberAction::ban:
      context_.act([&](app::KorvelApp& app) { app::ban_member_action(app, user); });
      break;
  }
}

// hasRole is likewise the state the row showed when clicked, not the state wanted after it.
void MemberCardBinding::toggleRole(const QString& userId, const QString& roleId, bool hasRole) {
  context_.act([&](app::KorvelApp& app) {
    app::toggle_member_role_action(app, userId.toStdString(), roleId.toStdString(), hasRole);
  });
}

}  // namespace korvel::desktop::ui
