/*
 * Spells out JSON frames by formatting straight into one string, with no JSON library to escape or
 * balance anything. Values are fixed text or arithmetic on an index, so equal arguments give equal
 * bytes. The server-state builder goes through categories, channels, direct messages, members and
 * roles, leaving channel and member objects to two helpers that write no comma around them; the
 * loops put one before each entry but the first. Ids are recomputed in each place, so their
 * formulas must stay in step.
 */
#include "testing/fixtures.hpp"

#include <fmt/format.h>

#include <iterator>

namespace korvel::testing {

namespace {

constexpr std::size_t kRoles = 10;
// Ready-made JSON fragments, so the text status carries its own quotes. Indexed with i % 4, which
// needs four entries.
constexpr const char* kStatuses[] = {"0", "1", "\"dnd\"", "3"};

void append_member(std::string& out, std::size_t i) {
  auto it = std::back_inserter(out);
  fmt::format_to(it,
                 R"({{"isBot":{},"userId":"user-{}","username":"member{}","displayName":)"
                 R"("Member Number {}",)",
                 i % 97 == 0 ? "true" : "false", i, i, i);
  if (i % 3 == 0) {
    out.append(R"("avatarUrl":null,)");
  } else {
    fmt::format_to(it, R"("avatarUrl":"/api/files/avatar-{}.png",)", i);
  }
  fmt::format_to(it, R"("status":{},)", kStatuses[i % 4]);
  if (i % 5 == 0) {
    fmt::format_to(it, R"("statusText":"Working on item #{} \u2014 back soon",)", i);
  }
  // The two role ids differ because 3 is not a multiple of kRoles: member 8 gets role-8 and
  // role-1. The day stays within 01 to 28.
  fmt::format_to(it, R"("roleIds":["role-{}","role-{}"],"joinedAt":"2024-03-{:02}T12:34:56Z"}})",
                 i % kRoles, (i + 3) % kRoles, 1 + i % 28);
}

void append_channel(std::string& out, std::size_t i) {
  auto it = std::back_inserter(out);
  fmt::format_to(it, R"({{"id":"channel-{}","name":"channel-{}","categoryId":"category-{}",)", i, i,
                 i / 10);
  if (i % 2 == 0) {
    fmt::format_to(it, R"("topic":"Talk about topic {} here, please stay on topic",)", i);
  }
  fmt::format_to(it,
                 R"("isPrivate":{},"unreadCount":{},"lastMessageId":"msg-{}",)"
                 R"("notificationLevel":"{}"}})",
                 i % 11 == 0 ? "true" : "false", i % 7, i * 31, i % 9 == 0 ? "mentions" : "all");
}

}  // namespace

std::string make_server_state_json(std::size_t members, std::size_t channels) {
  std::string out;
  out.reserve(members * 330 + channels * 220 + 4096);
  // Holds the string's address and not a position, so it stays valid when direct appends in
  // between make the string reallocate.
  auto it = std::back_inserter(out);
  out.append(R"({"op":"SERVER_STATE","d":{"serverName":"Benchmark Server",)"
             R"("serverDescription":"A server with many members","iconUrl":"/api/files/icon.png",)"
             R"("bannerUrl":null,"categories":[)");
  // Rounds up to cover every i / 10 that append_channel writes: 21 channels need categories 0 to
  // 2.
  const std::size_t categories = (channels + 9) / 10;
  for (std::size_t i = 0; i < categories; ++i) {
    if (i > 0) out.push_back(',');
    fmt::format_to(it, R"({{"id":"category-{}","name":"Category {}","position":{}}})", i, i, i);
  }
  out.append(R"(],"channels":[)");
  for (std::size_t i = 0; i < channels; ++i) {
    if (i > 0) out.push_back(',');
    append_channel(out, i);
  }
  out.append(R"(],"dms":[)");
  // Written as i + 1 < members because members - 1 would wrap around at zero. Three members give
  // two conversations, with user-1 and user-2.
  for (std::size_t i = 0; i < 5 && i + 1 < members; ++i) {
    if (i > 0) out.push_back(',');
    fmt::format_to(it, R"({{"channelId":"dm-{}","participants":[)", i);
    append_member(out, 0);
    out.push_back(',');
    append_member(out, i + 1);
    fmt::format_to(it, R"(],"unreadCount":{},"notificationLevel":"all"}})", i);
  }
  out.append(R"(],"members":[)");
  for (std::size_t i = 0; i < members; ++i) {
    if (i > 0) out.push_back(',');
    append_member(out, i);
  }
  out.append(R"(],"roles":[)");
  for (std::size_t i = 0; i < kRoles; ++i) {
    if (i > 0) out.push_back(',');
    // Repeats one byte three times as a grey: role 9 gets #bdbdbd. From index 13 on the product
    // would need seven digits.
    fmt::format_to(it,
                   R"({{"id":"role-{}","name":"Role {}","color":"#{:06x}","position":{},)"
                   R"("permissions":{{"administrator":{},"manageChannels":{},"kickMembers":false,)"
                   R"("sendMessages":true}}}})",
                   i, i, i * 0x151515, i, i == 0 ? "true" : "false", i < 3 ? "true" : "false");
  }
  // The roles match what append_member gives index 0.
  out.append(R"(],"yourUserId":"user-0","yourRoles":["role-0","role-3"],)"
             R"("blockedUserIds":["user-17","user-23"],"calls":[)");
  // The call names channel-0, which exists only if there is at least one channel.
  if (channels > 0) {
    out.append(R"({"channelId":"channel-0","participants":[)"
               R"({"userId":"user-1","displayName":"Member Number 1"},)"
               R"({"userId":"user-2","displayName":"Member Number 2"}]})");
  }
  out.append("]}}");
  return out;
}

std::string make_message_create_json() {
  return R"({"op":"MESSAGE_CREATE","seq":123456,"d":{"authorIsBot":false,)"
         R"("id":"0190f0c2-7b7a-7c3e-9f1e-2b8c1d4e5f60","channelId":"channel-42",)"
         R"("authorId":"user-7","authorName":"Member Number 7",)"
         R"("content":"Has anyone tried the **new build**? It fixes `the crash` on start-up.\n)"
         R"(> quoted line\nSee https://example.com/notes for details @member12 \ud83d\ude00",)"
         R"("timestamp":"2024-05-01T10:00:00.123Z","replyToId":"0190f0c2-0000-7c3e-9f1e-000000000001",)"
         R"("edited":false,"editedAt":null,"pinned":false,)"
         R"("reactions":[{"emoji":"\ud83d\udc4d","count":3,"userIds":["user-1","user-2","user-3"]},)"
         R"({"emoji":"\ud83c\udf89","count":1,"userIds":["user-9"]}],)"
         R"("attachments":[{"id":"file-1","filename":"screenshot.png","contentType":"image/png",)"
         R"("sizeBytes":482113,"url":"/api/files/file-1"}]}})";
}

}  // namespace korvel::testing
