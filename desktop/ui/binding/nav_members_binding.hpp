// The member list of the right-hand panel: its title and one flat list of presence-group
// headers and member rows, which regroups and resorts row by row when presence, roles or
// names change, so that a large server's list keeps its delegates and scroll position.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

// Each presence group's members (online, idle, do not disturb, offline; empty groups too) as
// indices into the snapshot's members, in the list's order.
using MemberListOrder = std::array<std::vector<std::uint32_t>, 4>;

// The rows of a drawable member list, in order, and the order they were built in.
std::vector<MemberListRow> member_list_rows(const views::nav::ActiveServer& active,
                                            const views::nav::NavHelpers& helpers,
                                            MemberListOrder& order);

// A member list's model together with the order its rows were built in, so that a change to
// a few members of a large server (a presence, a name, the roles one holds) moves and
// changes just the rows it touches, and the rows that slide by one get their new element
// ids, instead of every row being rebuilt and compared.
class MemberListRows {
 public:
  explicit MemberListRows(KeyedListModel<MemberListRow>* model) : model_(model) {}

  // Builds every row of `active` and brings the model to them (a reset when `reset`).
  void rebuild(const views::nav::ActiveServer& active, const views::nav::NavHelpers& helpers,
               bool reset);
  // The model without rows.
  void clear();

  // Brings the model from the members it was built from, `members`, to `active`'s, which
  // must hold the same user ids in the same order under the same roles, and updates
  // `members` to them. False, with nothing changed, where that is not a change of a few
  // members that leaves every presence group with or without members as it was: then
  // rebuild() is the way.
  bool update(std::vector<core::Member>& members, const views::nav::ActiveServer& active,
              const views::nav::NavHelpers& helpers);

  // Most members one update moves row by row; more are rebuilt.
  static constexpr std::size_t kMostChanged = 32;

 private:
  std::size_t header_row(std::size_t bucket) const;
  std::size_t group_number(std::size_t bucket) const;
  void number_rows(std::size_t bucket, std::size_t first, std::size_t end);

  KeyedListModel<MemberListRow>* model_;
  MemberListOrder order_;
};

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
  MemberListRows list_;
  std::string shown_server_;
  std::optional<Inputs> built_from_;
  bool drawable_ = false;
  QString title_;
};

}  // namespace korvel::desktop::ui
