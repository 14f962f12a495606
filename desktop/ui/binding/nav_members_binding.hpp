// The member list of the right-hand panel: its title and one flat list of presence-group
// headers and member rows, which regroups and resorts row by row when presence, roles or
// names change, so that a large server's list keeps its delegates and scroll position.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/model/records.hpp"
#include "desktop/app/state.hpp"
#include "desktop/ui/binding/binding_context.hpp"
#include "desktop/ui/binding/keyed_list_model.hpp"
#include "desktop/views/nav/member_list.hpp"

namespace korvel::desktop::ui {

// One row of the list: a group's header ("ONLINE — 3") or a member of the group above it.
struct MemberListRow {
  enum class Kind { Header = 0, Member = 1 };
  Kind kind = Kind::Member;
  // "group:{label}" for a header; the member's user id (with its repeat count) otherwise, so
  // a member that changes group is moved, not removed and inserted.
  std::string key;
  std::size_t group_index = 0;
  std::string header;                // Header
  views::nav::MemberRowView member;  // Member
  std::string initials;              // name_initials of the display name

  bool operator==(const MemberListRow&) const = default;
};

// The rows of a drawable member list, in order.
std::vector<MemberListRow> member_list_rows(const views::nav::ActiveServer& active,
                                            const views::nav::NavHelpers& helpers);

// The list model of those rows with the roles below.
KeyedListModel<MemberListRow>* make_member_list_model(QObject* parent);

class MemberListBinding : public QObject, public Refreshable {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the controller")

  // False while the list is not shown, or without an active server or snapshot.
  Q_PROPERTY(bool drawable READ drawable NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // Roles: kind (RowKind), key, groupIndex; Header: header; Member: elementId, userId,
  // displayName, hasNameColor, nameColor (else the secondary text colour), isBot,
  // statusLine (empty: none), rowOpacity, avatarPath (the loaded picture, drawn round; empty: the
  // initials), initials, avatarColor, presenceSlot.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* rows READ rows CONSTANT)
  // The badge after a bot's name.
  Q_PROPERTY(QString botBadge READ bot_badge CONSTANT)

 public:
  enum class RowKind { HeaderKind = 0, MemberKind = 1 };
  Q_ENUM(RowKind)

  MemberListBinding(BindingContext context, QObject* parent = nullptr);

  void refresh() override;

  bool drawable() const { return drawable_; }
  QString title() const { return title_; }
  KeyedListModelBase* rows() const { return rows_; }
  QString bot_badge() const;

  // A member row's click: the member card.
  Q_INVOKABLE void openMemberCard(const QString& userId);

 signals:
  void changed();

 private:
  // What the rows were last built from: a refresh that finds the same skips the rebuild,
  // which for a large server costs far more than the comparison.
  struct Inputs {
    bool shown = false;
    std::string server;
    std::vector<core::Member> members;
    std::vector<core::Role> roles;
    std::size_t loaded_media = 0;
  };
  bool same_inputs(bool shown, const app::ServerEntry* entry, std::size_t loaded_media) const;

  BindingContext context_;
  KeyedListModel<MemberListRow>* rows_;
  std::string shown_server_;
  std::optional<Inputs> built_from_;
  bool drawable_ = false;
  QString title_;
};

}  // namespace korvel::desktop::ui
