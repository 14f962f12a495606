#include "proto/ops.hpp"

#include <algorithm>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace korvel::proto {

namespace {

constexpr std::array<std::string_view, 11> kAwaited = {
    op::kSendMessage,  op::kFetchMessages, op::kFetchPinned, op::kSearch,
    op::kDmOpen,       op::kBlockUser,     op::kUnblockUser, op::kFetchBans,
    op::kFetchReports, op::kResolveReport, op::kCreateInvite};

}  // namespace

bool awaits_reply(std::string_view op) {
  return std::find(kAwaited.begin(), kAwaited.end(), op) != kAwaited.end();
}

bool is_connection_op(std::string_view op) {
  return std::find(kServerOps.begin(), kServerOps.begin() + 6, op) != kServerOps.begin() + 6;
}

std::string new_nonce() {
  // One generator per thread: it is not safe to share, and seeding it is the costly part.
  thread_local boost::uuids::random_generator generator;
  return boost::uuids::to_string(generator());
}

}  // namespace korvel::proto
