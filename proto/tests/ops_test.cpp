/*
 * Checks the op helpers: the shape and uniqueness of generated nonces, and the two predicates that
 * classify ops by name. The expected counts are written out by hand, so a change to an op list has
 * to be matched here.
 */
#include "proto/ops.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace korvel::proto {
namespace {

TEST(Ops, NoncesAreFreshVersion4Uuids) {
  // The fixed 4 is the UUID version digit, and [89ab] covers the standard variant bits.
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string nonce = new_nonce();
    EXPECT_TRUE(std::regex_match(nonce, form)) << nonce;
    seen.insert(nonce);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(Ops, WhichOpsAwaitAReply) {
  for (auto awaited : {op::kSendMessage, op::kFetchMessages, op::kFetchPinned, op::kSearch,
                       op::kDmOpen, op::kBlockUser, op::kUnblockUser, op::kFetchBans,
                       op::kFetchReports, op::kResolveReport, op::kCreateInvite}) {
    EXPECT_TRUE(awaits_reply(awaited)) << awaited;
  }
  for (auto plain : {op::kIdentify, op::kResume, op::kPing, op::kSubscribe, op::kMarkRead,
                     op::kTypingStart, op::kDmClose}) {
    EXPECT_FALSE(awaits_reply(plain)) << plain;
  }
  EXPECT_FALSE(awaits_reply("send_message")) << "ops compare byte for byte";
}

TEST(Ops, ConnectionConsumesSixOps) {
  int consumed = 0;
  for (auto o : kServerOps) consumed += is_connection_op(o) ? 1 : 0;
  // Counted over the whole server list, so an op newly accepted by the predicate fails here even
  // if nobody names it below.
  EXPECT_EQ(consumed, 6);
  EXPECT_TRUE(is_connection_op(op::kServerState));
  EXPECT_FALSE(is_connection_op(op::kError));
  EXPECT_FALSE(is_connection_op("SOMETHING_NEW"));
  EXPECT_EQ(kClientOps.size(), 41u);
  EXPECT_EQ(kServerOps.size(), 37u);
}

}  // namespace
}  // namespace korvel::proto
