// The one list model that every list of the views uses: rows are structs that the view
// rules computed, each named by a key; an update from a fresh list of rows is turned into
// the removes, moves, inserts and data changes that lead there, so that delegates keep their
// state, focus and scroll position. data() is a lookup into the row structs.
//
// A list is declared by its row type, a key and its roles:
//
//   struct RailRow { std::string server_id; std::string initials; bool selected; ... };
//   auto* servers = new KeyedListModel<RailRow>(
//       [](const RailRow& r) { return r.server_id; },
//       {{"serverId", [](const RailRow& r) { return qt_variant(r.server_id); }},
//        {"selected", [](const RailRow& r) { return QVariant(r.selected); }}},
//       parent);
//   servers->update(build_rows(app));   // on every refresh
//
// QML delegates read the roles as required properties of the same names.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "desktop/ui/binding/qt_text.hpp"

namespace korvel::desktop::ui {

// What QML sees of every keyed list: the rows and their count.
class KeyedListModelBase : public QAbstractListModel {
  Q_OBJECT
  QML_NAMED_ELEMENT(KeyedListModel)
  QML_UNCREATABLE("Lists are made by the binding objects")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  using QAbstractListModel::QAbstractListModel;
  int count() const { return rowCount(); }

 signals:
  void countChanged();
};

template <class Row>
struct ListRole {
  const char* name;
  QVariant (*value)(const Row&);
};

// Keys are made unique within one list by counting repeats, so that a list holding the
// same key twice (a server that sent one message twice) is still updated row by row.
std::vector<std::string> unique_list_keys(std::vector<std::string> keys);

template <class Row>
class KeyedListModel final : public KeyedListModelBase {
 public:
  using KeyOf = std::string (*)(const Row&);

  KeyedListModel(KeyOf key_of, std::vector<ListRole<Row>> roles, QObject* parent = nullptr)
      : KeyedListModelBase(parent), key_of_(key_of), roles_(std::move(roles)) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
      return {};
    }
    const int slot = role - kFirstRole;
    if (slot < 0 || slot >= static_cast<int>(roles_.size())) return {};
    return roles_[static_cast<std::size_t>(slot)].value(
        rows_[static_cast<std::size_t>(index.row())]);
  }

  QHash<int, QByteArray> roleNames() const override {
    QHash<int, QByteArray> names;
    for (std::size_t i = 0; i < roles_.size(); ++i) {
      names.insert(kFirstRole + static_cast<int>(i), QByteArray(roles_[i].name));
    }
    return names;
  }

  const std::vector<Row>& rows() const { return rows_; }

  // Brings the list to `next`: rows whose key is gone are removed, rows that moved are moved,
  // new keys are inserted where they stand, and a kept row whose role values differ is
  // reported as changed in just those roles. Nothing is signalled when nothing differs.
  void update(std::vector<Row> next) {
    const int count_before = count();
    std::vector<std::string> next_keys = keys_of(next);
    std::vector<std::pair<std::size_t, QList<int>>> changed;

    if (keys_.empty() && !next.empty()) {
      // A first fill: every row is new.
      beginInsertRows({}, 0, static_cast<int>(next.size()) - 1);
      rows_ = std::move(next);
      keys_ = std::move(next_keys);
      endInsertRows();
    } else if (next_keys == keys_) {
      // The same rows in the same order, the common refresh: only their data can differ.
      for (std::size_t pos = 0; pos < next.size(); ++pos) {
        replace(pos, std::move(next[pos]), changed);
      }
    } else {
      place(next, next_keys, changed);
    }

    // The rows are where they end up; report the changes in runs of neighbouring rows.
    for (std::size_t i = 0; i < changed.size();) {
      std::size_t j = i + 1;
      QList<int> roles = changed[i].second;
      while (j < changed.size() && changed[j].first == changed[j - 1].first + 1) {
        for (int role : changed[j].second) {
          if (!roles.contains(role)) roles.push_back(role);
        }
        ++j;
      }
      Q_EMIT dataChanged(index(static_cast<int>(changed[i].first)),
                         index(static_cast<int>(changed[j - 1].first)), roles);
      i = j;
    }
    if (count() != count_before) Q_EMIT countChanged();
  }

  // Direct edits, for a binding that knows which rows changed and would rather not rebuild
  // and compare every row of a long list. Keys stay as they are.

  // Replaces the row at `pos`, whose key stays, and signals the roles whose values differ.
  void set_row(std::size_t pos, Row row) {
    std::vector<std::pair<std::size_t, QList<int>>> changed;
    replace(pos, std::move(row), changed);
    for (const auto& [at, roles] : changed) {
      Q_EMIT dataChanged(index(static_cast<int>(at)), index(static_cast<int>(at)), roles);
    }
  }

  // Moves the row at `from` so that it ends up at `to`.
  void move_row_to(std::size_t from, std::size_t to) {
    if (from != to) move_row(from, to > from ? to + 1 : to);
  }

  // Runs `edit` on each row of [first, end), which changes no key and no role but `roles`,
  // and signals them as one change of that run.
  template <class Edit>
  void edit_rows(std::size_t first, std::size_t end, const QList<int>& roles, Edit edit) {
    if (first >= end) return;
    for (std::size_t pos = first; pos < end; ++pos) edit(rows_[pos]);
    Q_EMIT dataChanged(index(static_cast<int>(first)), index(static_cast<int>(end - 1)), roles);
  }

  // The role number of a role name, or -1.
  int role_of(std::string_view name) const {
    for (std::size_t i = 0; i < roles_.size(); ++i) {
      if (name == roles_[i].name) return kFirstRole + static_cast<int>(i);
    }
    return -1;
  }

  // Replaces every row at once. For a switch to another channel or server only: the views
  // lose their delegates' state.
  void reset(std::vector<Row> next) {
    const int count_before = count();
    beginResetModel();
    keys_ = keys_of(next);
    rows_ = std::move(next);
    endResetModel();
    if (count() != count_before) Q_EMIT countChanged();
  }

 private:
  static constexpr int kFirstRole = Qt::UserRole + 1;

  std::vector<std::string> keys_of(const std::vector<Row>& rows) const {
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const Row& row : rows) keys.push_back(key_of_(row));
    return unique_list_keys(std::move(keys));
  }

  // Removes, moves and inserts rows until the keys are `next_keys`, and replaces each kept
  // row with its new value, noting the rows whose roles changed.
  void place(std::vector<Row>& next, const std::vector<std::string>& next_keys,
             std::vector<std::pair<std::size_t, QList<int>>>& changed) {
    // The views point into next_keys, which stays as it is throughout.
    std::unordered_map<std::string_view, std::size_t> new_index;
    new_index.reserve(next_keys.size());
    for (std::size_t p = 0; p < next_keys.size(); ++p) new_index.emplace(next_keys[p], p);

    // Removals, from the end, one signal per run of neighbouring rows.
    const auto wanted = [&new_index](const std::string& key) { return new_index.contains(key); };
    for (std::size_t end = keys_.size(); end > 0;) {
      if (wanted(keys_[end - 1])) {
        --end;
        continue;
      }
      std::size_t first = end - 1;
      while (first > 0 && !wanted(keys_[first - 1])) --first;
      beginRemoveRows({}, static_cast<int>(first), static_cast<int>(end - 1));
      rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(first),
                  rows_.begin() + static_cast<std::ptrdiff_t>(end));
      keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(first),
                  keys_.begin() + static_cast<std::ptrdiff_t>(end));
      endRemoveRows();
      end = first;
    }

    // Every row left is wanted. The kept rows whose old positions rise along the new order
    // (the longest such run) stay where they are and only the others move, so that one row
    // that moves far, up or down, costs one move and not one for each row it passes.
    // old_at[p]: the current position of the row that belongs at p, or none for a new one.
    constexpr std::size_t kNew = SIZE_MAX;
    std::vector<std::size_t> old_at(next_keys.size(), kNew);
    for (std::size_t i = 0; i < keys_.size(); ++i) old_at[new_index.find(keys_[i])->second] = i;
    const std::vector<bool> stays = staying_rows(old_at);
    // For each new position, the first staying position after it (none: the end).
    std::vector<std::size_t> stay_after(next.size(), next.size());
    for (std::size_t p = next.size(); p > 1; --p) {
      stay_after[p - 2] = stays[p - 1] ? p - 1 : stay_after[p - 1];
    }

    std::size_t pos = 0;
    while (pos < next.size()) {
      const std::string& key = next_keys[pos];
      if (old_at[pos] == kNew) {
        std::size_t end = pos + 1;
        while (end < next.size() && old_at[end] == kNew) ++end;
        beginInsertRows({}, static_cast<int>(pos), static_cast<int>(end - 1));
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(pos),
                     std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(pos)),
                     std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(end)));
        keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(pos),
                     next_keys.begin() + static_cast<std::ptrdiff_t>(pos),
                     next_keys.begin() + static_cast<std::ptrdiff_t>(end));
        endInsertRows();
        pos = end;
        continue;
      }
      if (keys_[pos] == key) {
        replace(pos, std::move(next[pos]), changed);
        ++pos;
        continue;
      }
      if (!stays[pos]) {
        // A moving row comes up from below to its place.
        move_row(index_of(key, pos + 1), pos);
        replace(pos, std::move(next[pos]), changed);
        ++pos;
        continue;
      }
      // A staying row is held back by a moving row in its way: that one goes down, just
      // before the first staying row that follows its own new place (rows that stay never
      // pass each other, so that is its final neighbourhood).
      const std::size_t next_stay = stay_after[new_index.find(keys_[pos])->second];
      move_row(pos,
               next_stay < next.size() ? index_of(next_keys[next_stay], pos + 1) : keys_.size());
    }
  }

  // The position of `key` at or after `from`.
  std::size_t index_of(const std::string& key, std::size_t from) const {
    return static_cast<std::size_t>(
        std::find(keys_.begin() + static_cast<std::ptrdiff_t>(from), keys_.end(), key) -
        keys_.begin());
  }

  // Moves the row at `from` to stand before the row now at `before` (the end when it is the
  // size), as Qt numbers a move.
  void move_row(std::size_t from, std::size_t before) {
    beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(before));
    const auto rows = rows_.begin();
    const auto keys = keys_.begin();
    const auto f = static_cast<std::ptrdiff_t>(from);
    const auto b = static_cast<std::ptrdiff_t>(before);
    if (before < from) {
      std::rotate(rows + b, rows + f, rows + f + 1);
      std::rotate(keys + b, keys + f, keys + f + 1);
    } else {
      std::rotate(rows + f, rows + f + 1, rows + b);
      std::rotate(keys + f, keys + f + 1, keys + b);
    }
    endMoveRows();
  }

  // Marks, by new position, the kept rows of a longest run whose old positions rise along
  // the new order: those need not move. `old_at` holds each new position's old one.
  static std::vector<bool> staying_rows(const std::vector<std::size_t>& old_at) {
    std::vector<bool> stays(old_at.size(), false);
    // Patience sorting: tails[k] is the new position whose old position ends the best run
    // of length k + 1 found so far; back[p] links each position to its predecessor.
    std::vector<std::size_t> tails;
    std::vector<std::size_t> back(old_at.size(), SIZE_MAX);
    for (std::size_t p = 0; p < old_at.size(); ++p) {
      if (old_at[p] == SIZE_MAX) continue;
      const auto at = std::lower_bound(
          tails.begin(), tails.end(), old_at[p],
          [&old_at](std::size_t tail, std::size_t old) { return old_at[tail] < old; });
      if (at != tails.begin()) back[p] = *(at - 1);
      if (at == tails.end()) {
        tails.push_back(p);
      } else {
        *at = p;
      }
    }
    for (std::size_t p = tails.empty() ? SIZE_MAX : tails.back(); p != SIZE_MAX; p = back[p]) {
      stays[p] = true;
    }
    return stays;
  }

  void replace(std::size_t pos, Row row, std::vector<std::pair<std::size_t, QList<int>>>& changed) {
    Row& current = rows_[pos];
    if constexpr (std::equality_comparable<Row>) {
      if (current == row) return;
    }
    QList<int> roles;
    for (std::size_t i = 0; i < roles_.size(); ++i) {
      if (roles_[i].value(current) != roles_[i].value(row)) {
        roles.push_back(kFirstRole + static_cast<int>(i));
      }
    }
    current = std::move(row);
    if (!roles.isEmpty()) changed.emplace_back(pos, std::move(roles));
  }

  KeyOf key_of_;
  std::vector<ListRole<Row>> roles_;
  std::vector<Row> rows_;
  std::vector<std::string> keys_;
};

}  // namespace korvel::desktop::ui
