// The hub's shared steps: ids and tokens, permissions, the per-user views of the community,
// sessions, pushed events, posting a message, and the request log.
#include "testing/local_server/hub.hpp"

#include <fmt/format.h>
#include <openssl/rand.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "proto/ascii.hpp"
#include "proto/ops.hpp"
#include "testing/local_server/wire_write.hpp"

namespace korvel::local_server {

namespace json = boost::json;

namespace {

// The result is twice as long as the number of bytes asked for: 8 bytes give the 16 digits of the
// epoch, 32 bytes the 64 digits of a session token. A failing generator throws, so no caller goes
// on with the zero-filled buffer.
std::string random_hex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size())) != 1) {
    throw std::runtime_error("no random bytes");
  }
  std::string out;
  out.reserve(bytes * 2);
  // The cast turns a byte such as 0xff into 255, printed as "ff", even where plain char is signed.
  // The width of two keeps the leading zero, so 0x0a gives "0a" and the length stays fixed.
  for (const char byte : raw) out.append(fmt::format("{:02x}", static_cast<std::uint8_t>(byte)));
  return out;
}

// Grants only add up: a flag set by one role cannot be taken away by another. A permission added
// to the struct needs a line here too, or a role that grants it has no effect through
// permissions_of.
void or_flags(proto::RolePermissions& into, const proto::RolePermissions& from) {
  into.administrator |= from.administrator;
  into.manage_channels |= from.manage_channels;
  into.manage_roles |= from.manage_roles;
  into.kick_members |= from.kick_members;
  into.ban_members |= from.ban_members;
  into.manage_messages |= from.manage_messages;
  into.send_messages |= from.send_messages;
  into.read_messages |= from.read_messages;
  into.attach_files |= from.attach_files;
  into.add_reactions |= from.add_reactions;
  into.mention_everyone |= from.mention_everyone;
  into.create_invites |= from.create_invites;
}

// The values are positional, one true for each flag that or_flags merges. Members beyond the
// listed values would keep their defaults, so a new permission needs another true here to be part
// of what an administrator may do.
proto::RolePermissions all_flags() {
  return proto::RolePermissions{true, true, true, true, true, true,
                                true, true, true, true, true, true};
}

}  // namespace

// The log is a borrowed pointer and may be null, so it has to outlive the hub's work. Creating the
// epoch can throw when no random bytes are available.
Hub::Hub(Community community, RequestLog* log, std::uint64_t heartbeat_ms)
    : community_(std::move(community)),
      log_(log),
      heartbeat_ms_(heartbeat_ms),
      epoch_(random_hex(8)) {}

// --- ids, tokens, permissions ----------------------------------------------------------------

std::string Hub::next_id(std::string_view prefix) {
  // One counter serves every prefix: if it stands at 7, next_id("m") gives "m-0007" and a
  // following next_id("u") gives "u-0008". Four digits are a minimum width, so 12345 is written in
  // full.
  for (;;) {
    std::string id = fmt::format("{}-{:04}", prefix, next_id_++);
    // The fixture chooses its own ids and may already use this form. If it has a message "m-0001",
    // the first candidate is dropped and the loop goes on to "m-0002".
    const bool taken = community_.find_user(id) || community_.find_channel(id) ||
                       community_.find_dm(id) || community_.find_role(id) ||
                       community_.find_message(id) || community_.files.contains(id) ||
                       std::any_of(community_.categories.begin(), community_.categories.end(),
                                   [&](const auto& category) { return category.id == id; }) ||
                       std::any_of(community_.reports.begin(), community_.reports.end(),
                                   [&](const auto& report) { return report.id == id; });
    if (!taken) return id;
  }
}

// Earlier tokens of the user stay in the table, so several devices can be signed in at once, each
// with its own token.
std::string Hub::new_token(const std::string& user_id) {
  std::string token = random_hex(32);
  tokens_.insert_or_assign(token, user_id);
  return token;
}

UserRecord* Hub::user_of_token(std::string_view token) {
  auto found = tokens_.find(token);
  if (found == tokens_.end()) return nullptr;
  UserRecord* user = community_.find_user(found->second);
  // The ban is tested at each lookup, so it takes effect on tokens handed out before it without
  // removing them from the table.
  return user != nullptr && !user->banned ? user : nullptr;
}

UserRecord* Hub::user_of_request(const testing::RecordedRequest& request) {
  const auto header = request.header("Authorization");
  // Seven is the length of "Bearer " with its space. The size is tested first so that the prefix
  // can be cut out, and the scheme is compared without regard to case: "bearer abc" yields the
  // token "abc".
  if (!header || header->size() < 7 ||
      !proto::equals_ignoring_ascii_case(header->substr(0, 7), "Bearer ")) {
    return nullptr;
  }
  return user_of_token(std::string_view(*header).substr(7));
}

// The result is the union of the flags of all roles the user holds. A role id that matches no role
// adds nothing, so a stale id in role_ids does no harm.
proto::RolePermissions Hub::permissions_of(const UserRecord& user) const {
  proto::RolePermissions effective;
  for (const auto& role_id : user.member.role_ids) {
    for (const auto& role : community_.roles) {
      if (role.id == role_id) or_flags(effective, role.permissions);
    }
  }
  // An administrator gets every flag here, so callers can test the single flag they need without
  // asking for administrator as well.
  return effective.administrator ? all_flags() : effective;
}

// The member pointer selects the flag that is tested, while the name only goes into the error
// message. The caller has to keep the two in step.
Outcome Hub::require(const UserRecord& user, bool proto::RolePermissions::*flag,
                     std::string_view name) const {
  if (permissions_of(user).*flag) return {};
  return refuse("FORBIDDEN", fmt::format("Missing permission: {}", name));
}

// Server channels are open to every user, and a DM only to its participants. An id that names
// neither gives false, so callers answer the same for an unknown conversation and for one the user
// is not part of.
bool Hub::can_see(const UserRecord& user, std::string_view channel_id) {
  if (community_.find_channel(channel_id) != nullptr) return true;
  const DmRecord* dm = community_.find_dm(channel_id);
  return dm != nullptr && std::find(dm->participant_ids.begin(), dm->participant_ids.end(),
                                    user.member.user_id) != dm->participant_ids.end();
}

// An id that names no DM yields everyone, so the caller must already know that the channel exists.
// post_message makes sure of it with can_see.
Audience Hub::audience_of(std::string_view channel_id) {
  if (const DmRecord* dm = community_.find_dm(channel_id)) {
    return Audience::only({dm->participant_ids.begin(), dm->participant_ids.end()});
  }
  return Audience::everyone();
}

// --- per-user views ---------------------------------------------------------------------------

std::vector<proto::MemberPayload> Hub::members() const {
  std::vector<proto::MemberPayload> out;
  for (const auto& user : community_.users) {
    // Banned users keep their record in the community but are left out of the member list.
    if (!user.banned) out.push_back(user.member);
  }
  return out;
}

proto::ChannelPayload Hub::channel_for(const UserRecord& user,
                                       const proto::ChannelPayload& channel) {
  // The user's own values go into a copy, because the stored channel record is shared by all
  // users. Where the user has no entry, the copy keeps what the stored record holds.
  proto::ChannelPayload out = channel;
  if (auto unread = user.unread.find(channel.id); unread != user.unread.end()) {
    out.unread_count = unread->second;
  }
  if (auto level = user.notification_levels.find(channel.id);
      level != user.notification_levels.end()) {
    out.notification_level = level->second;
  }
  if (auto list = community_.messages.find(channel.id);
      list != community_.messages.end() && !list->second.empty()) {
    // Messages are kept oldest first, so the last element is the newest one.
    out.last_message_id = list->second.back().id;
  }
  return out;
}

proto::DmStatePayload Hub::dm_for(const UserRecord& user, const DmRecord& dm) {
  proto::DmStatePayload out;
  out.channel_id = dm.channel_id;
  // The participants include the user the view is made for. They come from dm_created, so this
  // view and the DM_CREATED event list the same people.
  out.participants = dm_created(dm).participants;
  if (auto unread = user.unread.find(dm.channel_id); unread != user.unread.end()) {
    out.unread_count = unread->second;
  }
  auto level = user.notification_levels.find(dm.channel_id);
  out.notification_level =
      level != user.notification_levels.end() ? level->second : proto::default_notification_level();
  return out;
}

proto::DmCreatedPayload Hub::dm_created(const DmRecord& dm) {
  proto::DmCreatedPayload out;
  out.channel_id = dm.channel_id;
  for (const auto& user_id : dm.participant_ids) {
    // An id without a user record is skipped, so the list sent can be shorter than
    // participant_ids.
    if (const UserRecord* participant = community_.find_user(user_id)) {
      out.participants.push_back(participant->member);
    }
  }
  return out;
}

proto::ServerStatePayload Hub::server_state_for(const UserRecord& user) {
  proto::ServerStatePayload state;
  state.server_name = community_.server_name;
  state.server_description = community_.server_description;
  state.icon_url = community_.icon_url;
  state.banner_url = community_.banner_url;
  state.categories = community_.categories;
  for (const auto& channel : community_.channels)
    state.channels.push_back(channel_for(user, channel));
  for (const auto& dm : community_.dms) {
    // Closing a conversation hides it only from the user who closed it; the other participants
    // still get it. post_message removes the user from closed_by when a new message arrives.
    if (dm.closed_by.contains(user.member.user_id) || !can_see(user, dm.channel_id)) continue;
    state.dms.push_back(dm_for(user, dm));
  }
  state.members = members();
  state.roles = community_.roles;
  state.your_user_id = user.member.user_id;
  state.your_roles = user.member.role_ids;
  state.blocked_user_ids = user.blocked_user_ids;
  state.calls = community_.calls;
  return state;
}

// Gives the description and address of a file, not its contents; the size is counted from the
// stored bytes. An unknown id gives none, so a caller that dereferences the result must have
// checked the id first, as post_message does.
std::optional<proto::AttachmentPayload> Hub::attachment_of(std::string_view file_id) {
  auto file = community_.files.find(file_id);
  if (file == community_.files.end()) return std::nullopt;
  return proto::AttachmentPayload{file->second.id, file->second.filename, file->second.content_type,
                                  file->second.bytes.size(), file_url(file->second.id)};
}

// --- sessions and pushed events ---------------------------------------------------------------

void Hub::send(Session& session, std::string text) {
  session.connection->post_text(std::move(text));
}

void Hub::reply(Frame& frame, std::string_view op, json::value d) {
  // The reply carries the nonce of the request, so the client can pair the two. It has no sequence
  // number and does not enter the history, so it is not replayed.
  send(frame.session, frame_text(op, std::move(d), std::nullopt, frame.envelope.nonce));
}

void Hub::push(std::string_view op, json::value d, Audience audience) {
  // The first event gets 1, so 0 means that nothing has been pushed yet. The number is used up
  // even if no session receives the event, so a client outside the audience sees a gap, for
  // example 5 followed by 7.
  const std::uint64_t seq = ++seq_;
  std::string text = frame_text(op, std::move(d), seq);
  for (auto& [number, session] : sessions_) {
    // A session that has not signed in has no user id and gets no pushed events, not even those
    // for everyone.
    if (session.user_id && audience.includes(*session.user_id)) send(session, text);
  }
  // The text and the audience are moved only now, since the loop above still needs both. The event
  // is kept even when nobody is connected, for a later replay. With room for 10000 events, number
  // 10001 pushes out number 1.
  events_.push_back(Event{seq, std::move(text), std::move(audience)});
  while (events_.size() > kEventHistory) events_.pop_front();
}

void Hub::push_member(const UserRecord& user, std::string_view op) {
  push(op, to_wire(user.member), Audience::everyone());
}

// Only announces what the record holds, so the caller has to set the new status before the call.
void Hub::presence_changed(UserRecord& user) {
  proto::PresenceUpdatePayload presence{user.member.user_id, user.member.status,
                                        user.member.status_text};
  push(proto::op::kPresenceUpdate, to_wire(presence), Audience::everyone());
}

// Counts signed-in sessions only: a session without a user id never compares equal to a string.
std::size_t Hub::sessions_of(const std::string& user_id) const {
  std::size_t count = 0;
  for (const auto& [number, session] : sessions_) {
    if (session.user_id == user_id) ++count;
  }
  return count;
}

void Hub::sign_in_session(Session& session, UserRecord& user, const std::function<void()>& greet) {
  // This must be worked out before the session gets its user id, or the count would include the
  // session itself and never be zero. A second device of the same user therefore causes no
  // announcement.
  const bool comes_online =
      sessions_of(user.member.user_id) == 0 && user.member.status == proto::UserStatus::Offline;
  // The status changes before the greeting, so that a SERVER_STATE sent by it already shows the
  // user as online.
  if (comes_online) user.member.status = proto::UserStatus::Online;
  greet();
  // Setting the user id is what makes push reach this session. Done after the greeting, it keeps
  // pushed events from arriving ahead of the starting state; the user's own presence event then
  // follows it.
  session.user_id = user.member.user_id;
  if (comes_online) presence_changed(user);
}

// The id must not be a reference to a session's own user_id, because the loop resets that field
// while it still compares against the argument.
void Hub::end_sessions_of(const std::string& user_id, std::string_view reason) {
  const proto::InvalidSessionPayload invalid{std::string(reason), false};
  bool ended = false;
  for (auto& [number, session] : sessions_) {
    if (session.user_id != user_id) continue;
    send(session, frame_text(proto::op::kInvalidSession, to_wire(invalid)));
    // The connection and its entry stay; only the sign-in is taken back. As this happens before
    // the presence event, the ended sessions do not receive it.
    session.user_id.reset();
    ended = true;
  }
  UserRecord* user = community_.find_user(user_id);
  // Without an ended session the status is left alone. A banned user is not announced, in line
  // with members(), which no longer lists them.
  if (ended && user != nullptr && !user->banned &&
      user->member.status != proto::UserStatus::Offline) {
    user->member.status = proto::UserStatus::Offline;
    presence_changed(*user);
  }
}

std::uint64_t Hub::open_session(std::shared_ptr<testing::WsConnection> connection) {
  std::lock_guard lock(mutex_);
  const std::uint64_t number = next_session_++;
  Session& session = sessions_[number];
  session.number = number;
  session.connection = std::move(connection);
  const proto::HelloPayload hello{heartbeat_ms_, epoch_};
  send(session, frame_text(proto::op::kHello, to_wire(hello)));
  return number;
}

// An unknown number is ignored, so closing the same session twice has no further effect.
void Hub::close_session(std::uint64_t number) {
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(number);
  if (found == sessions_.end()) return;
  // A copy is needed, because erasing the session destroys the original.
  const std::optional<std::string> user_id = found->second.user_id;
  sessions_.erase(found);
  // The count is taken after the erase and covers the remaining sessions only. With two devices
  // connected, closing the first leaves 1 and changes nothing; closing the second leaves 0 and
  // takes the user offline.
  if (!user_id || sessions_of(*user_id) > 0) return;
  UserRecord* user = community_.find_user(*user_id);
  if (user != nullptr && !user->banned && user->member.status != proto::UserStatus::Offline) {
    user->member.status = proto::UserStatus::Offline;
    presence_changed(*user);
  }
}

// --- messages ---------------------------------------------------------------------------------

std::expected<proto::MessagePayload, Refusal> Hub::post_message(
    UserRecord& author, const std::string& channel_id, std::string content,
    std::optional<std::string> reply_to_id, const std::vector<std::string>& attachment_ids) {
  // All checks come before the message is stored, so a refusal leaves no message, no unread count
  // and no event behind.
  if (!can_see(author, channel_id)) return refuse("NOT_FOUND", "Channel not found");
  DmRecord* dm = community_.find_dm(channel_id);
  if (dm != nullptr) {
    for (const auto& other_id : dm->participant_ids) {
      const UserRecord* other = community_.find_user(other_id);
      // The author's own entry is passed over, as is a participant without a record. The test goes
      // one way: it asks whether the other person has blocked the author, not the reverse.
      if (other == nullptr || other_id == author.member.user_id) continue;
      const auto& blocked = other->blocked_user_ids;
      if (std::find(blocked.begin(), blocked.end(), author.member.user_id) != blocked.end()) {
        return refuse("BLOCKED", "This user does not accept your messages");
      }
    }
  }
  std::vector<proto::AttachmentPayload> attachments;
  for (const auto& file_id : attachment_ids) {
    auto file = community_.files.find(file_id);
    // A file with an owner can be attached only by that owner, while the fixture's files have none
    // and are open to every author. Both failures get the same answer.
    if (file == community_.files.end() ||
        (file->second.owner_id && *file->second.owner_id != author.member.user_id)) {
      return refuse("BAD_REQUEST", fmt::format("Unknown attachment: {}", file_id));
    }
    attachments.push_back(*attachment_of(file_id));
  }
  if (content.empty() && attachments.empty()) return refuse("BAD_REQUEST", "Message is empty");
  // The lookup creates an empty list for a channel without messages, so the first message needs no
  // special case. A reply can only point to a message in this same list.
  auto& list = community_.messages[channel_id];
  if (reply_to_id && std::none_of(list.begin(), list.end(),
                                  [&](const auto& other) { return other.id == *reply_to_id; })) {
    return refuse("NOT_FOUND", "The message replied to is not in this channel");
  }

  proto::MessagePayload message;
  message.author_is_bot = author.member.is_bot;
  message.id = next_id("m");
  message.channel_id = channel_id;
  message.author_id = author.member.user_id;
  message.author_name = author.member.display_name;
  message.content = std::move(content);
  message.timestamp = now_timestamp();
  message.reply_to_id = std::move(reply_to_id);
  message.attachments = std::move(attachments);
  // A copy is stored, because the message is still needed for the event and for the return value.
  community_.messages[channel_id].push_back(message);

  const Audience audience = audience_of(channel_id);
  for (auto& user : community_.users) {
    if (user.member.user_id == author.member.user_id || !audience.includes(user.member.user_id)) {
      continue;
    }
    // A missing entry starts at 0, so the first unread message makes it 1. The increment stops at
    // the largest 32-bit value instead of wrapping round to 0.
    std::uint32_t& unread = user.unread[channel_id];
    if (unread < std::numeric_limits<std::uint32_t>::max()) ++unread;
  }
  if (dm != nullptr) {
    for (const auto& participant : dm->participant_ids) {
      // The erase reports 1 only for a participant who had closed the conversation, so only that
      // user gets DM_CREATED. It goes out before MESSAGE_CREATE, so the client knows the
      // conversation by the time the message arrives.
      if (dm->closed_by.erase(participant) > 0) {
        push(proto::op::kDmCreated, to_wire(dm_created(*dm)), Audience::only({participant}));
      }
    }
  }
  push(proto::op::kMessageCreate, to_wire(message), audience);
  return message;
}

// --- the log ----------------------------------------------------------------------------------

void Hub::log_ws(const Session& session, const std::string& text,
                 const std::optional<proto::Envelope>& envelope, std::string_view error) {
  if (log_ == nullptr) return;
  json::object line;
  line["time"] = now_timestamp();
  line["kind"] = "ws";
  line["connection"] = session.number;
  line["user"] = session.user_id ? json::value(*session.user_id) : json::value(nullptr);
  // Without an envelope there are no fields to log, so the line holds the error and the frame text
  // instead, with the usual keys set to null.
  if (!envelope) {
    line["op"] = nullptr;
    line["nonce"] = nullptr;
    line["d"] = nullptr;
    line["error"] = std::string(error);
    line["frame"] = loggable_body(text, "");
    log_->write(line);
    return;
  }
  line["op"] = envelope->op;
  line["nonce"] = envelope->nonce ? json::value(*envelope->nonce) : json::value(nullptr);
  // The payload is copied, so that redacting it for the log leaves the envelope itself unchanged.
  json::value d = envelope->d ? *envelope->d : json::value(nullptr);
  redact_key(d, "token");
  redact_key(d, "password");
  line["d"] = std::move(d);
  log_->write(line);
}

}  // namespace korvel::local_server
