#pragma once

// Snapshots shared instead of copied. A server with 10,000 members has a snapshot of several
// megabytes; every change of it used to be copied whole into its event, again for its save
// and again for each listener. Now the session holds its snapshot in a SnapshotCell, which
// hands out immutable SharedSnapshot handles of it (to the event, to the save) and changes
// it in place while no handle is held, or copies it first when one is (copy on write), so
// that a handle always shows the state it was taken at.

#include <memory>
#include <optional>
#include <utility>

#include "core/model/snapshot.hpp"

namespace korvel::core {

// An immutable snapshot shared by whoever holds it: it reads and compares like the snapshot
// itself, and copying the handle copies nothing else. The default handle holds an empty
// snapshot.
class SharedSnapshot {
 public:
  SharedSnapshot();
  // Takes the snapshot over (a copy of an lvalue); implicit, as the handle reads like it.
  SharedSnapshot(ServerSnapshot snapshot);

  const ServerSnapshot& get() const { return *value_; }
  const ServerSnapshot& operator*() const { return *value_; }
  const ServerSnapshot* operator->() const { return value_.get(); }
  operator const ServerSnapshot&() const { return *value_; }

  const std::shared_ptr<const ServerSnapshot>& pointer() const { return value_; }

  friend bool operator==(const SharedSnapshot& a, const SharedSnapshot& b) {
    return a.value_ == b.value_ || *a.value_ == *b.value_;
  }
  friend bool operator==(const SharedSnapshot& a, const ServerSnapshot& b) {
    return *a.value_ == b;
  }

 private:
  friend class SnapshotCell;
  // Every value is made as a mutable snapshot, so that a cell that adopts a handle may change
  // it in place once it is the only holder.
  explicit SharedSnapshot(std::shared_ptr<ServerSnapshot> value) : value_(std::move(value)) {}

  std::shared_ptr<const ServerSnapshot> value_;
};

// The snapshot of a session: none, or one that changes in place while it is not shared and is
// copied before a change while a handle of it is held. It reads like an optional snapshot; the
// mutable accessors (edit, operator*, operator->) are the changes.
//
// Concurrency: like the session that holds it, under the sessions lock. Handles may be dropped
// on any thread; one is only taken (share) under the lock, so a cell that finds itself the
// only holder is.
class SnapshotCell {
 public:
  SnapshotCell() = default;

  SnapshotCell& operator=(ServerSnapshot snapshot) {
    value_ = std::make_shared<ServerSnapshot>(std::move(snapshot));
    return *this;
  }
  SnapshotCell& operator=(std::optional<ServerSnapshot> snapshot) {
    if (snapshot) return *this = std::move(*snapshot);
    value_.reset();
    return *this;
  }
  SnapshotCell& operator=(std::nullopt_t) {
    value_.reset();
    return *this;
  }
  // Holds the handle's snapshot itself: no copy until the next change while it is shared.
  SnapshotCell& operator=(const SharedSnapshot& shared) {
    value_ = std::const_pointer_cast<ServerSnapshot>(shared.value_);
    return *this;
  }

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  void reset() { value_.reset(); }

  // Reading: null when there is no snapshot.
  const ServerSnapshot* get() const { return value_.get(); }
  const ServerSnapshot& operator*() const { return *value_; }
  const ServerSnapshot* operator->() const { return value_.get(); }

  // Changing (the cell must hold a snapshot): copies it first while a handle holds it.
  ServerSnapshot& edit() {
    if (value_.use_count() > 1) value_ = std::make_shared<ServerSnapshot>(*value_);
    return *value_;
  }
  ServerSnapshot& operator*() { return edit(); }
  ServerSnapshot* operator->() { return &edit(); }

  // A handle of the snapshot as it stands (the cell must hold one).
  SharedSnapshot share() const { return SharedSnapshot(value_); }

  // A copy, as an optional snapshot.
  operator std::optional<ServerSnapshot>() const {
    if (!value_) return std::nullopt;
    return *value_;
  }

  friend bool operator==(const SnapshotCell& cell, std::nullopt_t) { return !cell.value_; }

 private:
  std::shared_ptr<ServerSnapshot> value_;
};

}  // namespace korvel::core
