/*
 * Default handles all share one static empty snapshot; its own reference makes a cell that adopts
 * it copy before changing it.
 */
#include "core/engine/shared_snapshot.hpp"

namespace korvel::core {

namespace {

const std::shared_ptr<ServerSnapshot>& empty_snapshot() {
  static const auto empty = std::make_shared<ServerSnapshot>();
  return empty;
}

}  // namespace

SharedSnapshot::SharedSnapshot() : value_(empty_snapshot()) {}

SharedSnapshot::SharedSnapshot(ServerSnapshot snapshot)
    : value_(std::make_shared<ServerSnapshot>(std::move(snapshot))) {}

}  // namespace korvel::core
