#pragma once

// The local server's community held in memory, and the fixture file it starts from. The
// fixture (community.json) is one JSON object whose records use the wire keys, so they are
// read with the protocol's own readers; its extra keys hold what only a server knows:
//
//   serverName, serverDescription, iconUrl, bannerUrl    as in SERVER_STATE
//   categories, channels, roles, calls, bans, reports, invites
//                                  lists of the wire records of those names
//   users      MemberPayload records with "password" and optional "blockedUserIds"
//   dms        {"channelId", "participantIds": [user ids]}
//   files      attachments: {"id", "filename", "contentType"} with either "text" (the file's
//              contents) or "image": {"width", "height", "color": "#rrggbb"} (a generated PNG)
//   defaultRoleIds   the roles a newly registered user gets
//   media      public images under /api/media/: {"name", "image": {...}}; every user whose
//              avatarUrl names /api/media/ without an entry there gets a generated avatar
//   messages   MessagePayload records, oldest first within each channel or DM, whose
//              attachments are given as "attachmentIds" naming entries of "files"; a
//              reaction group's count is taken from its userIds
//
// Nothing is written back: the fixture is read afresh at every start.

#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "proto/events.hpp"
#include "proto/message_records.hpp"
#include "proto/replies.hpp"
#include "proto/server_state.hpp"

namespace korvel::local_server {

struct UserRecord {
  proto::MemberPayload member;  // as the other members see the user
  std::string password;
  std::vector<std::string> blocked_user_ids;
  bool banned = false;
  // Per channel or direct-message id; absent means level "all" and nothing unread.
  std::map<std::string, std::string, std::less<>> notification_levels;
  std::map<std::string, std::uint32_t, std::less<>> unread;
};

struct StoredFile {
  std::string id;  // attachments: the file id; media: the name under /api/media/
  std::string filename;
  std::string content_type;
  std::string bytes;
  std::optional<std::string> owner_id;  // who uploaded it; none for the fixture's files
};

struct DmRecord {
  std::string channel_id;
  std::vector<std::string> participant_ids;
  std::set<std::string> closed_by;  // users who closed the conversation
};

struct Community {
  std::string server_name;
  std::optional<std::string> server_description;
  std::optional<std::string> icon_url;
  std::optional<std::string> banner_url;
  std::vector<proto::CategoryPayload> categories;
  // unreadCount, lastMessageId and notificationLevel are filled in per user when sent.
  std::vector<proto::ChannelPayload> channels;
  std::vector<proto::RolePayload> roles;
  std::vector<std::string> default_role_ids;  // of a newly registered user
  std::deque<UserRecord> users;               // a deque: a registration keeps the others in place
  std::vector<DmRecord> dms;
  std::vector<proto::CallStatePayload> calls;
  std::vector<proto::BannedUserPayload> bans;
  std::vector<proto::ReportPayload> reports;
  std::vector<proto::InvitePayload> invites;
  // By channel or direct-message id, oldest first.
  std::map<std::string, std::vector<proto::MessagePayload>, std::less<>> messages;
  std::map<std::string, StoredFile, std::less<>> files;  // attachments and uploads
  std::map<std::string, StoredFile, std::less<>> media;  // public images

  UserRecord* find_user(std::string_view user_id);
  UserRecord* find_username(std::string_view username);  // ignoring ASCII case
  proto::ChannelPayload* find_channel(std::string_view channel_id);
  DmRecord* find_dm(std::string_view channel_id);
  proto::RolePayload* find_role(std::string_view role_id);
  // The message and the channel (or DM) it is in.
  proto::MessagePayload* find_message(std::string_view message_id,
                                      std::string* channel_id = nullptr);
};

// The address under which an attachment is downloaded (with the session token).
std::string file_url(std::string_view file_id);
// The address of a public image.
std::string media_url(std::string_view name);

// Reads a fixture; the error names the record that is wrong.
std::expected<Community, std::string> parse_community(std::string_view text);
std::expected<Community, std::string> load_community(const std::filesystem::path& path);

// The current time as RFC 3339 in UTC with milliseconds, "2025-03-01T08:00:00.000Z".
std::string now_timestamp();
// An RFC 3339 time ("Z" or a numeric offset, optional fraction) as Unix milliseconds.
std::optional<std::int64_t> parse_timestamp(std::string_view text);
std::int64_t now_unix_ms();

}  // namespace korvel::local_server
