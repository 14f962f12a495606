// The member card's binding: the member the card shows, its action buttons by the user's
// permissions and the server's roles as checkbox rows, and what their clicks run.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QString>
#include <string>

#include "desktop/ui/binding/binding_context.hpp"
#include "desktop/ui/binding/keyed_list_model.hpp"
#include "desktop/views/dialogs/member_card.hpp"

namespace korvel::desktop::ui {

// One button, with the member values its click hands on.
struct MemberActionRow {
  views::dialogs::MemberActionButtonView view;
  std::string user_id;
  std::string display_name;
  bool is_blocked = false;
};

// One role row, with the member it belongs to and its dot's colour (none: the text_muted
// fallback, which follows the theme).
struct MemberRoleRow {
  views::dialogs::MemberRoleRowView view;
  std::string user_id;
  std::optional<QColor> color;
};

class MemberCardBinding : public QObject, public Refreshable {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the modal binding")

  // False while the member is not found: the empty 400 px card.
  Q_PROPERTY(bool found READ found NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString handle READ handle NOTIFY changed)
  Q_PROPERTY(bool showRoles READ show_roles NOTIFY changed)
  Q_PROPERTY(QString rolesHeading READ roles_heading CONSTANT)
  // Roles: elementId, label, action, backgroundSlot, textSlot, bold, userId, displayName,
  // isBlocked.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* actions READ actions CONSTANT)
  // Roles: elementId, roleId, name, hasColor, dotColor, hasRole, checkbox, userId.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* roles READ roles CONSTANT)

 public:
  // What a button runs, by the view rules' numbers.
  enum class Action { SendDm = 0, ToggleBlock = 1, Report = 2, Kick = 3, Ban = 4 };
  Q_ENUM(Action)

  MemberCardBinding(BindingContext context, QObject* parent = nullptr);

  void refresh() override;

  bool found() const { return found_; }
  QString title() const { return title_; }
  QString handle() const { return handle_; }
  bool show_roles() const { return show_roles_; }
  QString roles_heading() const { return QStringLiteral("ROLES"); }
  KeyedListModelBase* actions() const { return actions_; }
  KeyedListModelBase* roles() const { return roles_; }

  // A button's click with what its row held.
  Q_INVOKABLE void run(int action, const QString& userId, const QString& displayName,
                       bool isBlocked);
  // A role row's click: takes the role when the member had it, else gives it.
  Q_INVOKABLE void toggleRole(const QString& userId, const QString& roleId, bool hasRole);

 signals:
  void changed();

 private:
  BindingContext context_;
  KeyedListModel<MemberActionRow>* actions_;
  KeyedListModel<MemberRoleRow>* roles_;
  bool found_ = false;
  QString title_;
  QString handle_;
  bool show_roles_ = false;
};

}  // namespace korvel::desktop::ui
