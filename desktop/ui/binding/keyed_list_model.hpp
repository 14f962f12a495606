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
    const std::unordered_set<std::string> wanted(next_keys.begin(), next_keys.end());

    // Removals, from the end, one signal per run of neighbouring rows.
    for (std::size_t end = keys_.size(); end > 0;) {
      if (wanted.contains(keys_[end - 1])) {
        --end;
        continue;
      }
      std::size_t first = end - 1;
      while (first > 0 && !wanted.contains(keys_[first - 1])) --first;
      beginRemoveRows({}, static_cast<int>(first), static_cast<int>(end - 1));
      rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(first),
                  rows_.begin() + static_cast<std::ptrdiff_t>(end));
      keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(first),
                  keys_.begin() + static_cast<std::ptrdiff_t>(end));
      endRemoveRows();
      end = first;
    }

    // Every row left is wanted; place each at its new position in turn.
    std::unordered_set<std::string> unplaced(keys_.begin(), keys_.end());
    std::vector<std::pair<std::size_t, QList<int>>> changed;
    std::size_t pos = 0;
    while (pos < next.size()) {
      const std::string& key = next_keys[pos];
      if (pos < keys_.size() && keys_[pos] == key) {
        unplaced.erase(key);
        replace(pos, std::move(next[pos]), changed);
        ++pos;
        continue;
      }
      if (unplaced.contains(key)) {
        const auto from = static_cast<std::size_t>(
            std::find(keys_.begin() + static_cast<std::ptrdiff_t>(pos) + 1, keys_.end(), key) -
            keys_.begin());
        beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {},
                      static_cast<int>(pos));
        move_to(from, pos);
        endMoveRows();
        unplaced.erase(key);
        replace(pos, std::move(next[pos]), changed);
        ++pos;
        continue;
      }
      std::size_t end = pos + 1;
      while (end < next.size() && !unplaced.contains(next_keys[end])) ++end;
      beginInsertRows({}, static_cast<int>(pos), static_cast<int>(end - 1));
      rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(pos),
                   std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(pos)),
                   std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(end)));
      keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(pos),
                   next_keys.begin() + static_cast<std::ptrdiff_t>(pos),
                   next_keys.begin() + static_cast<std::ptrdiff_t>(end));
      endInsertRows();
      pos = end;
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

  void move_to(std::size_t from, std::size_t to) {
    // from > to: the row at `from` goes before the row at `to`.
    std::rotate(rows_.begin() + static_cast<std::ptrdiff_t>(to),
                rows_.begin() + static_cast<std::ptrdiff_t>(from),
                rows_.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    std::rotate(keys_.begin() + static_cast<std::ptrdiff_t>(to),
                keys_.begin() + static_cast<std::ptrdiff_t>(from),
                keys_.begin() + static_cast<std::ptrdiff_t>(from) + 1);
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
