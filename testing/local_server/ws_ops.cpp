// The local server's WebSocket protocol: one handler per client op. Requests with a nonce
// are answered with an envelope carrying that nonce and no seq; changes are pushed to the
// sessions that may see them with the next seq. A refused frame is answered with ERROR
// (carrying the frame's nonce when it had one).
#include <fmt/format.h>
#include <openssl/rand.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "proto/ops.hpp"
#include "proto/utf8.hpp"
#include "testing/local_server/hub.hpp"
#include "testing/local_server/wire_write.hpp"

namespace korvel::local_server {

namespace json = boost::json;

namespace {

// The limit is compared with std::string::size(), so it counts UTF-8 bytes and not characters:
// 4000 ASCII letters fit, but just 1000 emoji of four bytes each. Sending and editing both check
// it, so a message cannot grow past the limit through an edit.
inline constexpr std::size_t kMaxContentBytes = 4000;
inline constexpr std::uint64_t kDefaultPageSize = 50;
inline constexpr std::uint64_t kMaxPageSize = 100;
inline constexpr std::uint64_t kDefaultSearchLimit = 25;
inline constexpr std::uint64_t kMaxSearchLimit = 50;

// Reads the fields of a client payload; the first problem is kept and every later read
// gives an empty value, so a handler reads all it needs and then asks `failure`.
class Fields {
 public:
  // Fields keeps a pointer into the envelope's payload, so the envelope must outlive it and must
  // not be reassigned while reads go on. When there is no object to read, d_ stays null and the
  // problem is recorded here. Each later read then finds nothing, and the missing-field message
  // cannot replace this first problem.
  explicit Fields(const proto::Envelope& envelope) : op_(envelope.op) {
    if (envelope.d && envelope.d->is_object()) {
      d_ = &envelope.d->as_object();
    } else {
      fail(envelope.d ? "the payload must be an object" : "the payload is missing");
    }
  }

  // Absence is the failure here, not emptiness: a field sent as "" passes and comes back empty.
  // Handlers that need a non-empty value test for that themselves after asking failure().
  std::string text(std::string_view key) {
    auto value = optional_text(key);
    // A field of the wrong type has already been reported by optional_text, so the missing-field
    // message is made just when nothing failed before.
    if (!value && !failure_) fail(fmt::format("missing field `{}`", key));
    return value.value_or("");
  }

  std::optional<std::string> optional_text(std::string_view key) {
    const json::value* value = find(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_string()) {
      fail(fmt::format("`{}` must be a string", key));
      return std::nullopt;
    }
    return std::string(value->as_string());
  }

  // The fallback stands for both an absent and a null field. A value of another type also gives
  // the fallback, but records a failure, so a handler that checks failure() never acts on it.
  bool flag(std::string_view key, bool fallback) {
    const json::value* value = find(key);
    if (value == nullptr) return fallback;
    if (!value->is_bool()) {
      fail(fmt::format("`{}` must be a boolean", key));
      return fallback;
    }
    return value->as_bool();
  }

  std::optional<std::uint64_t> optional_unsigned(std::string_view key) {
    const json::value* value = find(key);
    if (value == nullptr) return std::nullopt;
    if (value->is_uint64()) return value->as_uint64();
    // Boost.JSON parses an integer as int64 when it fits and as uint64 above that range, so both
    // kinds must be accepted. 5 arrives as int64 and is returned as 5, 18446744073709551615
    // arrives as uint64, and -1 or 5.0 falls through to the failure.
    if (value->is_int64() && value->as_int64() >= 0) {
      return static_cast<std::uint64_t>(value->as_int64());
    }
    fail(fmt::format("`{}` must be an unsigned integer", key));
    return std::nullopt;
  }

  // The 0 returned on failure looks like a real number, so the result means something only once
  // failure() has come back empty.
  std::uint64_t unsigned_number(std::string_view key) {
    auto value = optional_unsigned(key);
    if (!value && !failure_) fail(fmt::format("missing field `{}`", key));
    return value.value_or(0);
  }

  std::optional<std::int32_t> optional_i32(std::string_view key) {
    const json::value* value = find(key);
    if (value == nullptr) return std::nullopt;
    auto read = proto::read_i32(*value);
    if (!read) {
      fail(fmt::format("`{}`: {}", key, read.error().message));
      return std::nullopt;
    }
    return *read;
  }

  // An absent or null list is an empty list, not a failure. A list that cannot be read also gives
  // an empty one but records the reader's message, so failure() is what tells the two apart.
  std::vector<std::string> texts(std::string_view key) {
    const json::value* value = find(key);
    if (value == nullptr) return {};
    auto read = proto::read_string_list_value(*value);
    if (!read) {
      fail(fmt::format("`{}`: {}", key, read.error().message));
      return {};
    }
    return std::move(*read);
  }

  // Hands out the JSON itself for values that have their own reader, such as role permissions. No
  // type is checked here, so the caller must run that reader and refuse on its error. The pointer
  // leads into the envelope and is null for an absent or null field.
  const json::value* raw(std::string_view key) { return find(key); }

  // Turns the first recorded problem into the refusal a handler returns, with the op in front of
  // the text. Call it after the last read and before the values are used, since failed reads have
  // given placeholders such as "" and 0.
  std::optional<Refusal> failure() const {
    if (!failure_) return std::nullopt;
    return Refusal{"INVALID_PAYLOAD", fmt::format("{}: {}", op_, *failure_)};
  }

 private:
  const json::value* find(std::string_view key) {
    if (d_ == nullptr) return nullptr;
    const json::value* value = d_->if_contains(key);
    // An explicit null counts as an absent field, which matches the way this server writes absent
    // optional fields. As a result a client cannot use null to clear a value: an edit that sends
    // null leaves the field as it was.
    return value == nullptr || value->is_null() ? nullptr : value;
  }

  void fail(std::string problem) {
    // Later problems are dropped, so the client hears about the first bad field in the order in
    // which the handler reads them.
    if (!failure_) failure_ = std::move(problem);
  }

  std::string op_;
  const json::object* d_ = nullptr;
  std::optional<std::string> failure_;
};

// Wraps a refusal so that it converts to a failed Outcome in a handler's return statement.
std::unexpected<Refusal> invalid(const Refusal& refusal) {
  return std::unexpected(refusal);
}

// Gives the form in which search compares text. Case folding goes further than lowercasing:
// "Straße" and "STRASSE" both become "strasse". Query and message must both go through it, or
// equal words would not match.
std::string folded(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  unicode.foldCase();
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

// Draws eight random bytes and maps each to one of 57 characters; the alphabet has no I, O, l, 0
// or 1. A byte of 60 gives 60 % 57 = 3, which is D. Two calls can return the same code, so the
// caller compares it with the invites it already has.
std::string invite_code() {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  std::array<unsigned char, 8> raw{};
  // RAND_bytes reports success with 1. On anything else the buffer must not be used, so this
  // throws; handle_frame catches it and answers INTERNAL, and no invite has been stored by then.
  if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) {
    throw std::runtime_error("no random bytes");
  }
  std::string code;
  for (const unsigned char byte : raw) code.push_back(kAlphabet[byte % kAlphabet.size()]);
  return code;
}

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// The table is built once, on the first call, and maps an op's text to a member function. Paired
// ops share one handler, which reads frame.envelope.op to learn which of the two it serves. An op
// without an entry here is answered with "Unknown op".
const std::map<std::string, Hub::OpHandler, std::less<>>& Hub::op_handlers() {
  namespace op = proto::op;
  static const std::map<std::string, OpHandler, std::less<>> handlers = {
      {std::string(op::kIdentify), &Hub::op_identify},
      {std::string(op::kResume), &Hub::op_resume},
      {std::string(op::kPing), &Hub::op_ping},
      {std::string(op::kSubscribe), &Hub::op_subscribe},
      {std::string(op::kMarkRead), &Hub::op_mark_read},
      {std::string(op::kTypingStart), &Hub::op_typing},
      {std::string(op::kTypingStop), &Hub::op_typing},
      {std::string(op::kPresenceUpdate), &Hub::op_presence},
      {std::string(op::kSetNotificationPref), &Hub::op_notification_pref},
      {std::string(op::kAssignRole), &Hub::op_role_assignment},
      {std::string(op::kRevokeRole), &Hub::op_role_assignment},
      {std::string(op::kCreateRole), &Hub::op_create_role},
      {std::string(op::kEditRole), &Hub::op_edit_role},
      {std::string(op::kDeleteRole), &Hub::op_delete_role},
      {std::string(op::kCreateChannel), &Hub::op_create_channel},
      {std::string(op::kEditChannel), &Hub::op_edit_channel},
      {std::string(op::kDeleteChannel), &Hub::op_delete_channel},
      {std::string(op::kCreateCategory), &Hub::op_create_category},
      {std::string(op::kSendMessage), &Hub::op_send_message},
      {std::string(op::kEditMessage), &Hub::op_edit_message},
      {std::string(op::kDeleteMessage), &Hub::op_delete_message},
      {std::string(op::kPinMessage), &Hub::op_pin},
      {std::string(op::kUnpinMessage), &Hub::op_pin},
      {std::string(op::kReactionAdd), &Hub::op_reaction},
      {std::string(op::kReactionRemove), &Hub::op_reaction},
      {std::string(op::kReportMessage), &Hub::op_report},
      {std::string(op::kReportUser), &Hub::op_report},
      {std::string(op::kKickUser), &Hub::op_moderate},
      {std::string(op::kBanUser), &Hub::op_moderate},
      {std::string(op::kUnbanUser), &Hub::op_unban},
      {std::string(op::kDmOpen), &Hub::op_dm_open},
      {std::string(op::kDmClose), &Hub::op_dm_close},
      {std::string(op::kFetchMessages), &Hub::op_fetch_messages},
      {std::string(op::kFetchPinned), &Hub::op_fetch_pinned},
      {std::string(op::kSearch), &Hub::op_search},
      {std::string(op::kBlockUser), &Hub::op_block},
      {std::string(op::kUnblockUser), &Hub::op_block},
      {std::string(op::kFetchBans), &Hub::op_fetch_bans},
      {std::string(op::kFetchReports), &Hub::op_fetch_reports},
      {std::string(op::kResolveReport), &Hub::op_resolve_report},
      {std::string(op::kCreateInvite), &Hub::op_create_invite},
  };
  return handlers;
}

void Hub::handle_frame(std::uint64_t number, const std::string& text) {
  // The lock is held until the frame is fully handled, so a handler can look up a record, change
  // it and push the result with no other frame coming in between. The pointers that handlers take
  // into community_ rely on this.
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(number);
  // The session may have ended before its frame got here; such a frame is dropped without an
  // answer.
  if (found == sessions_.end()) return;
  Session& session = found->second;
  auto envelope = proto::read_envelope(text);
  if (!envelope) {
    log_ws(session, text, std::nullopt, envelope.error().display());
    const proto::ErrorPayload error{"INVALID_PAYLOAD", envelope.error().display()};
    // The envelope could not be read, so there is no nonce to give back and this ERROR goes out
    // without one. The session stays open.
    send(session, frame_text(proto::op::kError, to_wire(error)));
    return;
  }
  log_ws(session, text, *envelope, {});

  // The frame takes over the envelope, so from here on the op and the nonce are read from
  // frame.envelope. The user starts as null and is filled in below if the session has signed in.
  Frame frame{session, std::move(*envelope), nullptr};
  Outcome outcome;
  const auto& handlers = op_handlers();
  auto handler = handlers.find(frame.envelope.op);
  // These three ops work without a signed-in user, so their handlers must not dereference
  // frame.user. The others do so without a check and rely on the refusal below; an op added to
  // this list needs a handler that copes with a null user.
  const bool open_op = frame.envelope.op == proto::op::kIdentify ||
                       frame.envelope.op == proto::op::kResume ||
                       frame.envelope.op == proto::op::kPing;
  // The user is looked up again for each frame, so a ban takes effect on the next frame even if
  // the session is still there.
  if (session.user_id) frame.user = community_.find_user(*session.user_id);
  // The table is checked before the sign-in, so an unknown op gets BAD_REQUEST even from a session
  // that has not identified.
  if (handler == handlers.end()) {
    outcome = refuse("BAD_REQUEST", fmt::format("Unknown op: {}", frame.envelope.op));
  } else if (!open_op && (frame.user == nullptr || frame.user->banned)) {
    outcome = refuse("UNAUTHORIZED", "Identify first");
  } else {
    try {
      outcome = (this->*(handler->second))(frame);
    } catch (const std::exception& failure) {
      // A fault of this server; the connection and the community stay usable.
      outcome = refuse("INTERNAL", failure.what());
    }
  }
  // This is the one place where a handler's refusal becomes an ERROR frame. A handler returns its
  // refusal and does not send it, otherwise the client would get two answers for one request.
  if (!outcome) {
    const proto::ErrorPayload error{outcome.error().code, outcome.error().message};
    send(session,
         frame_text(proto::op::kError, to_wire(error), std::nullopt, frame.envelope.nonce));
  }
}

// --- the session --------------------------------------------------------------------------------

Outcome Hub::op_identify(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string token = fields.text("token");
  if (auto bad = fields.failure()) return invalid(*bad);
  UserRecord* user = user_of_token(token);
  // A rejected token is answered with its own op, not with ERROR. The handler therefore sends the
  // frame itself and returns success, which keeps handle_frame from adding an ERROR.
  if (user == nullptr) {
    const proto::InvalidSessionPayload invalid_session{"Invalid session token", false};
    send(frame.session, frame_text(proto::op::kInvalidSession, to_wire(invalid_session)));
    return {};
  }
  // The opening state is passed as a callback, so it is built when sign_in_session calls it and
  // not before. The callback captures user and frame by reference and must not be kept beyond this
  // call.
  sign_in_session(frame.session, *user, [&] {
    send(frame.session, frame_text(proto::op::kServerState, to_wire(server_state_for(*user))));
  });
  return {};
}

Outcome Hub::op_resume(Frame& frame) {
  // Resuming needs the token, the last seq the client has seen and the epoch it belongs to. A seq
  // has meaning only within one epoch, so a different epoch rules out a replay whatever the number
  // is.
  Fields fields(frame.envelope);
  const std::string token = fields.text("token");
  const std::uint64_t last_seq = fields.unsigned_number("lastSeq");
  const std::string epoch = fields.text("resumeEpoch");
  if (auto bad = fields.failure()) return invalid(*bad);
  UserRecord* user = user_of_token(token);
  if (user == nullptr) {
    const proto::InvalidSessionPayload invalid_session{"Invalid session token", false};
    send(frame.session, frame_text(proto::op::kInvalidSession, to_wire(invalid_session)));
    return {};
  }
  // A replay must have no gap. With seq_ at 20 and events 11 to 20 kept, a last_seq of 10 works
  // because 11 <= 10 + 1, while 9 fails because event 10 is gone. A last_seq of 20 needs no events
  // at all, so it works with an empty list, and 21 is refused as a number not yet given out. The
  // sum cannot overflow, because last_seq is below seq_ by the time it is reached.
  const bool replayable =
      epoch == epoch_ && last_seq <= seq_ &&
      (last_seq == seq_ || (!events_.empty() && events_.front().seq <= last_seq + 1));
  if (!replayable) {
    // The flag is true here and false for a bad token: this token was accepted, and just the
    // replay is impossible.
    const proto::InvalidSessionPayload invalid_session{"Session cannot be resumed", true};
    send(frame.session, frame_text(proto::op::kInvalidSession, to_wire(invalid_session)));
    return {};
  }
  sign_in_session(frame.session, *user, [&] {
    // Events are sent as their stored text, so they keep their first seq. Each is tested against
    // the audience recorded with it, so the client may see jumps in the numbers where events were
    // not meant for this user. The closing kResumed must come after the last of them; a client
    // that missed nothing gets just that frame.
    for (const auto& event : events_) {
      if (event.seq > last_seq && event.audience.includes(user->member.user_id)) {
        send(frame.session, event.text);
      }
    }
    send(frame.session, frame_text(proto::op::kResumed, std::nullopt));
  });
  return {};
}

Outcome Hub::op_ping(Frame& frame) {
  // The answer goes to the asking session alone, with neither seq nor nonce, and works before
  // sign-in too.
  send(frame.session, frame_text(proto::op::kPong, std::nullopt));
  return {};
}

Outcome Hub::op_subscribe(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string channel_id = fields.text("channelId");
  if (auto bad = fields.failure()) return invalid(*bad);
  // Every session receives the events of every channel it may see; SUBSCRIBE is only logged.
  if (!can_see(*frame.user, channel_id)) return refuse("NOT_FOUND", "Channel not found");
  // Success without a push or a reply sends the client nothing; in such handlers a refusal is the
  // only visible answer.
  return {};
}

Outcome Hub::op_mark_read(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string channel_id = fields.text("channelId");
  const std::string message_id = fields.text("messageId");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (!can_see(*frame.user, channel_id)) return refuse("NOT_FOUND", "Channel not found");
  // operator[] adds an empty list for a channel that has no messages yet. The visibility check has
  // to come first, so that a refused id does not leave an entry behind.
  const auto& list = community_.messages[channel_id];
  auto read_up_to = std::find_if(list.begin(), list.end(),
                                 [&](const auto& message) { return message.id == message_id; });
  // The unread count is the number of messages after the one named. With 10 messages and the named
  // one at index 6, that is 10 - 6 - 1 = 3, and the newest message gives 0. An id that is not in
  // the list also gives 0, which marks the whole channel as read.
  frame.user->unread[channel_id] =
      read_up_to == list.end() ? 0 : static_cast<std::uint32_t>(list.end() - read_up_to - 1);
  return {};
}

Outcome Hub::op_typing(Frame& frame) {
  auto typing = proto::decode_typing_payload(frame.envelope);
  if (!typing) return refuse("INVALID_PAYLOAD", typing.error().display());
  if (!can_see(*frame.user, typing->channel_id)) return refuse("NOT_FOUND", "Channel not found");
  // The server knows who types; the client sends the user id empty.
  typing->user_id = frame.user->member.user_id;
  // The op goes out as it came in, so one handler serves both the start and the stop of typing.
  // The audience is taken from the channel, which limits the event to those who may see it.
  push(frame.envelope.op, to_wire(*typing), audience_of(typing->channel_id));
  return {};
}

Outcome Hub::op_presence(Frame& frame) {
  auto presence = proto::decode_presence_update_payload(frame.envelope);
  if (!presence) return refuse("INVALID_PAYLOAD", presence.error().display());
  // Status and text are both taken from the payload, so an update replaces the pair and does not
  // merge with the old values. They are stored before presence_changed is called, which is given
  // the updated record.
  frame.user->member.status = presence->status;
  frame.user->member.status_text = presence->status_text;
  presence_changed(*frame.user);
  return {};
}

Outcome Hub::op_notification_pref(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string channel_id = fields.text("channelId");
  const std::string level = fields.text("level");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (!can_see(*frame.user, channel_id)) return refuse("NOT_FOUND", "Channel not found");
  // The level is checked against the three known words before it is stored, so the map never takes
  // any other text through this op. A later choice for the same channel replaces the earlier one.
  if (level != "all" && level != "mentions" && level != "muted") {
    return refuse("BAD_REQUEST", fmt::format("Unknown notification level: {}", level));
  }
  frame.user->notification_levels.insert_or_assign(channel_id, level);
  return {};
}

// --- roles
// ------------------------------------------------------------------------------------------

Outcome Hub::op_role_assignment(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string user_id = fields.text("userId");
  const std::string role_id = fields.text("roleId");
  if (auto bad = fields.failure()) return invalid(*bad);
  // The permission is checked before the lookups, so a member without it gets the same refusal for
  // known and unknown ids. The other handlers for roles and for channels keep this order.
  if (auto allowed = require(*frame.user, &proto::RolePermissions::manage_roles, "manage_roles");
      !allowed) {
    return allowed;
  }
  UserRecord* target = community_.find_user(user_id);
  if (target == nullptr || target->banned) return refuse("NOT_FOUND", "Member not found");
  if (community_.find_role(role_id) == nullptr) return refuse("NOT_FOUND", "Role not found");
  // This is a reference to the member's own list, so the changes below are stored at once.
  // Assigning a role twice adds no duplicate and revoking one that is not held changes nothing; in
  // both cases the update still goes out, with the full resulting list.
  auto& roles = target->member.role_ids;
  if (frame.envelope.op == proto::op::kAssignRole) {
    if (!contains(roles, role_id)) roles.push_back(role_id);
  } else {
    std::erase(roles, role_id);
  }
  const proto::MemberRoleUpdatePayload update{user_id, role_id, roles};
  push(proto::op::kMemberRoleUpdate, to_wire(update), Audience::everyone());
  return {};
}

Outcome Hub::op_create_role(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string name = fields.text("name");
  const std::string color = fields.text("color");
  const json::value* permissions = fields.raw("permissions");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (auto allowed = require(*frame.user, &proto::RolePermissions::manage_roles, "manage_roles");
      !allowed) {
    return allowed;
  }
  if (name.empty()) return refuse("BAD_REQUEST", "A role needs a name");
  proto::RolePayload role;
  role.id = next_id("r");
  role.name = name;
  role.color = color;
  // The new role goes after the existing ones: positions 0, 1 and 4 give 5, even though 2 and 3
  // are free. With no other role the payload's initial position stays.
  for (const auto& other : community_.roles)
    role.position = std::max(role.position, other.position + 1);
  role.permissions = proto::RolePermissions::default_set();
  if (permissions != nullptr) {
    // Given permissions replace the default set as a whole. The check comes before the role is
    // added to the community, so a refusal here leaves no half-made role behind.
    auto read = proto::read_role_permissions_wire(*permissions);
    if (!read) return refuse("INVALID_PAYLOAD", read.error().message);
    role.permissions = *read;
  }
  community_.roles.push_back(role);
  push(proto::op::kRoleCreate, to_wire(role), Audience::everyone());
  return {};
}

Outcome Hub::op_edit_role(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string role_id = fields.text("roleId");
  const auto name = fields.optional_text("name");
  const auto color = fields.optional_text("color");
  const json::value* permissions = fields.raw("permissions");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (auto allowed = require(*frame.user, &proto::RolePermissions::manage_roles, "manage_roles");
      !allowed) {
    return allowed;
  }
  proto::RolePayload* role = community_.find_role(role_id);
  if (role == nullptr) return refuse("NOT_FOUND", "Role not found");
  // The permissions are read into a local first, because this is the last step that can be
  // refused. Writing the name or color earlier would leave a partly edited role, with no event
  // about it, when the permissions turn out to be unreadable.
  std::optional<proto::RolePermissions> flags;
  if (permissions != nullptr) {
    auto read = proto::read_role_permissions_wire(*permissions);
    if (!read) return refuse("INVALID_PAYLOAD", read.error().message);
    flags = *read;
  }
  if (name) role->name = *name;
  if (color) role->color = *color;
  if (flags) role->permissions = *flags;
  push(proto::op::kRoleUpdate, to_wire(*role), Audience::everyone());
  return {};
}

Outcome Hub::op_delete_role(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string role_id = fields.text("roleId");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (auto allowed = require(*frame.user, &proto::RolePermissions::manage_roles, "manage_roles");
      !allowed) {
    return allowed;
  }
  if (community_.find_role(role_id) == nullptr) return refuse("NOT_FOUND", "Role not found");
  // A role id is held in three places: the role list, the default roles and each member's own
  // list. All three must be cleaned, or members would keep an id that find_role no longer knows.
  // Clients get the single kRoleDelete and no kMemberRoleUpdate for each member.
  std::erase_if(community_.roles, [&](const auto& role) { return role.id == role_id; });
  std::erase(community_.default_role_ids, role_id);
  for (auto& user : community_.users) std::erase(user.member.role_ids, role_id);
  push(proto::op::kRoleDelete, to_wire(proto::DeleteRoleRequest{role_id}), Audience::everyone());
  return {};
}

// --- channels and categories
// ------------------------------------------------------------------------

Outcome Hub::op_create_channel(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string name = fields.text("name");
  const auto category_id = fields.optional_text("categoryId");
  const auto topic = fields.optional_text("topic");
  const bool is_private = fields.flag("isPrivate", false);
  if (auto bad = fields.failure()) return invalid(*bad);
  if (auto allowed =
          require(*frame.user, &proto::RolePermissions::manage_channels, "manage_channels");
      !allowed) {
    return allowed;
  }
  if (name.empty()) return refuse("BAD_REQUEST", "A channel needs a name");
  // A channel may have no category, so the lookup runs only when an id was given. The check keeps
  // a new channel from pointing at a category that does not exist.
  if (category_id &&
      std::none_of(community_.categories.begin(), community_.categories.end(),
                   [&](const auto& category) { return category.id == *category_id; })) {
    return refuse("NOT_FOUND", "Category not found");
  }
  proto::ChannelPayload channel;
  channel.id = next_id("ch");
  channel.name = name;
  channel.category_id = category_id;
  channel.topic = topic;
  channel.is_private = is_private;
  channel.notification_level = proto::default_notification_level();
  community_.channels.push_back(channel);
  push(proto::op::kChannelCreate, to_wire(channel), Audience::everyone());
  return {};
}

Outcome Hub::op_edit_channel(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string channel_id = fields.text("channelId");
  const auto name = fields.optional_text("name");
  const auto topic = fields.optional_text("topic");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (auto allowed =
          require(*frame.user, &proto::RolePermissions::manage_channels, "manage_channels");
      !allowed) {
    return allowed;
  }
  proto::ChannelPayload* channel = community_.find_channel(channel_id);
  if (channel == nullptr) return refuse("NOT_FOUND", "Channel not found");
  // An absent name means no change, but an empty one is refused, and this happens before either
  // field is written. A topic may be set to "", which empties it.
  if (name && name->empty()) return refuse("BAD_REQUEST", "A channel needs a name");
  if (name) channel->name = *name;
  if (topic) channel->topic = *topic;
  // Receivers keep their own unread count and level; the newest message is everyone's.
  proto::ChannelPayload update = *channel;
  if (const auto& list = community_.messages[channel_id]; !list.empty()) {
    // The id is put into the copy that goes out, so the stored channel is left without it. A
    // channel with no messages sends whatever the stored record holds.
    update.last_message_id = list.back().id;
  }
  push(proto::op::kChannelUpdate, to_wire(update), Audience::everyone());
  return {};
}

Outcome Hub::op_delete_channel(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string channel_id = fields.text("channelId");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (auto allowed =
          require(*frame.user, &proto::RolePermissions::manage_channels, "manage_channels");
      !allowed) {
    return allowed;
  }
  if (community_.find_channel(channel_id) == nullptr)
    return refuse("NOT_FOUND", "Channel not found");
  // The channel, its calls and its message history go together, so no call or message list is left
  // under an id that no longer exists.
  std::erase_if(community_.channels, [&](const auto& channel) { return channel.id == channel_id; });
  std::erase_if(community_.calls, [&](const auto& call) { return call.channel_id == channel_id; });
  community_.messages.erase(channel_id);
  push(proto::op::kChannelDelete, to_wire(proto::DeleteChannelRequest{channel_id}),
       Audience::everyone());
  return {};
}

Outcome Hub::op_create_category(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string name = fields.text("name");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (auto allowed =
          require(*frame.user, &proto::RolePermissions::manage_channels, "manage_channels");
      !allowed) {
    return allowed;
  }
  if (name.empty()) return refuse("BAD_REQUEST", "A category needs a name");
  // The first category gets position 0, and later ones go behind the highest: after 0, 1 and 2
  // comes 3.
  proto::CategoryPayload category{next_id("cat"), name, 0};
  for (const auto& other : community_.categories) {
    category.position = std::max(category.position, other.position + 1);
  }
  community_.categories.push_back(category);
  push(proto::op::kCategoryCreate, to_wire(category), Audience::everyone());
  return {};
}

// --- messages
// --------------------------------------------------------------------------------------

Outcome Hub::op_send_message(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string channel_id = fields.text("channelId");
  std::string content = fields.text("content");
  auto reply_to_id = fields.optional_text("replyToId");
  const std::vector<std::string> attachment_ids = fields.texts("attachmentIds");
  if (auto bad = fields.failure()) return invalid(*bad);
  const proto::RolePermissions permissions = permissions_of(*frame.user);
  // send_messages is asked for in channels only; find_channel returns null for a conversation,
  // which passes on without it. An unknown id passes too and is left to post_message. attach_files
  // below applies in both places.
  if (community_.find_channel(channel_id) != nullptr && !permissions.send_messages) {
    return refuse("FORBIDDEN", "Missing permission: send_messages");
  }
  if (!attachment_ids.empty() && !permissions.attach_files) {
    return refuse("FORBIDDEN", "Missing permission: attach_files");
  }
  if (content.size() > kMaxContentBytes) {
    return refuse("VALIDATION_ERROR",
                  fmt::format("Messages are at most {} bytes long", kMaxContentBytes));
  }
  auto posted = post_message(*frame.user, channel_id, std::move(content), std::move(reply_to_id),
                             attachment_ids);
  // A refusal from post_message is passed on unchanged, so its code and text reach the client
  // through handle_frame.
  if (!posted) return std::unexpected(posted.error());
  // The sender gets the stored message back under its own nonce, which lets it match the answer to
  // the request it made.
  reply(frame, proto::op::kMessageCreate, to_wire(*posted));
  return {};
}

Outcome Hub::op_edit_message(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string message_id = fields.text("messageId");
  const std::string content = fields.text("content");
  if (auto bad = fields.failure()) return invalid(*bad);
  std::string channel_id;
  proto::MessagePayload* message = community_.find_message(message_id, &channel_id);
  // find_message searches by message id alone and fills in channel_id, which the visibility check
  // then needs. A message the user may not see gets the same answer as one that does not exist.
  if (message == nullptr || !can_see(*frame.user, channel_id)) {
    return refuse("NOT_FOUND", "Message not found");
  }
  // There is no exception for moderators here: manage_messages lets them delete a message, but not
  // change its words.
  if (message->author_id != frame.user->member.user_id) {
    return refuse("FORBIDDEN", "Only the author edits a message");
  }
  // Empty text is accepted as long as the message has attachments, so a caption can be removed.
  // All checks are done before the three writes below, so a refused edit leaves the message as it
  // was.
  if (content.empty() && message->attachments.empty())
    return refuse("BAD_REQUEST", "Message is empty");
  if (content.size() > kMaxContentBytes) {
    return refuse("VALIDATION_ERROR",
                  fmt::format("Messages are at most {} bytes long", kMaxContentBytes));
  }
  message->content = content;
  message->edited = true;
  message->edited_at = now_timestamp();
  push(proto::op::kMessageUpdate, to_wire(*message), audience_of(channel_id));
  return {};
}

Outcome Hub::op_delete_message(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string message_id = fields.text("messageId");
  if (auto bad = fields.failure()) return invalid(*bad);
  std::string channel_id;
  proto::MessagePayload* message = community_.find_message(message_id, &channel_id);
  if (message == nullptr || !can_see(*frame.user, channel_id)) {
    return refuse("NOT_FOUND", "Message not found");
  }
  // The permission counts in channels only. In a conversation find_channel gives null, moderator
  // is false, and a message can be deleted by its author alone.
  const bool moderator =
      community_.find_channel(channel_id) != nullptr && permissions_of(*frame.user).manage_messages;
  if (message->author_id != frame.user->member.user_id && !moderator) {
    return refuse("FORBIDDEN", "Missing permission: manage_messages");
  }
  // The erase ends the life of what message points to, so nothing may read that pointer
  // afterwards. The push works from message_id and channel_id, which are separate strings.
  std::erase_if(community_.messages[channel_id],
                [&](const auto& other) { return other.id == message_id; });
  push(proto::op::kMessageDelete, to_wire(proto::DeleteMessageRequest{message_id}),
       audience_of(channel_id));
  return {};
}

Outcome Hub::op_pin(Frame& frame) {
  // One decoder serves both ops, as the message id is the one thing read from either.
  auto pin = proto::decode_message_unpin(frame.envelope);
  if (!pin) return refuse("INVALID_PAYLOAD", pin.error().display());
  std::string channel_id;
  proto::MessagePayload* message = community_.find_message(pin->message_id, &channel_id);
  if (message == nullptr || !can_see(*frame.user, channel_id)) {
    return refuse("NOT_FOUND", "Message not found");
  }
  // In a conversation either participant pins; in a channel it takes manage_messages.
  if (community_.find_channel(channel_id) != nullptr) {
    if (auto allowed =
            require(*frame.user, &proto::RolePermissions::manage_messages, "manage_messages");
        !allowed) {
      return allowed;
    }
  }
  // A pin sends the whole message, so a client can show it without having loaded it; an unpin
  // needs just the id. Pinning a message that is already pinned pushes the event again.
  if (frame.envelope.op == proto::op::kPinMessage) {
    message->pinned = true;
    push(proto::op::kMessagePin, to_wire(*message), audience_of(channel_id));
  } else {
    message->pinned = false;
    push(proto::op::kMessageUnpin, to_wire(proto::PinMessageRequest{pin->message_id}),
         audience_of(channel_id));
  }
  return {};
}

Outcome Hub::op_reaction(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string message_id = fields.text("messageId");
  const std::string emoji = fields.text("emoji");
  if (auto bad = fields.failure()) return invalid(*bad);
  std::string channel_id;
  proto::MessagePayload* message = community_.find_message(message_id, &channel_id);
  if (message == nullptr || !can_see(*frame.user, channel_id)) {
    return refuse("NOT_FOUND", "Message not found");
  }
  if (emoji.empty()) return refuse("BAD_REQUEST", "A reaction needs an emoji");
  // Only adding takes the permission. Someone who has lost add_reactions can still take back the
  // reactions given before.
  const bool add = frame.envelope.op == proto::op::kReactionAdd;
  if (add) {
    if (auto allowed =
            require(*frame.user, &proto::RolePermissions::add_reactions, "add_reactions");
        !allowed) {
      return allowed;
    }
  }
  const std::string& user_id = frame.user->member.user_id;
  auto group = std::find_if(message->reactions.begin(), message->reactions.end(),
                            [&](const auto& candidate) { return candidate.emoji == emoji; });
  if (add) {
    if (group == message->reactions.end()) {
      message->reactions.push_back(proto::ReactionGroup{emoji, 0, {}});
      // push_back may move the vector's storage and make the old iterator invalid, so it is taken
      // anew from the end.
      group = message->reactions.end() - 1;
    }
    // Reacting twice with the same emoji ends here without an event. A group created just above
    // cannot end here, since it has no users yet, so no empty group stays behind.
    if (contains(group->user_ids, user_id)) return {};
    group->user_ids.push_back(user_id);
    group->count = static_cast<std::uint32_t>(group->user_ids.size());
  } else {
    if (group == message->reactions.end() || !contains(group->user_ids, user_id)) return {};
    std::erase(group->user_ids, user_id);
    // The count is taken from the list size after each change, so the two cannot drift apart. If
    // three users reacted and one leaves, it becomes 2; when the last one leaves, the group itself
    // is removed, and the iterator must not be used after that.
    group->count = static_cast<std::uint32_t>(group->user_ids.size());
    if (group->user_ids.empty()) message->reactions.erase(group);
  }
  const proto::MessageReactionUpdatePayload update{message_id, channel_id, user_id, emoji, add};
  push(proto::op::kMessageReactionUpdate, to_wire(update), audience_of(channel_id));
  return {};
}

// --- moderation
// -------------------------------------------------------------------------------------

Outcome Hub::op_report(Frame& frame) {
  Fields fields(frame.envelope);
  const bool about_message = frame.envelope.op == proto::op::kReportMessage;
  // The op decides both which key is read and which kind of record the id refers to further down.
  const std::string target_id = fields.text(about_message ? "messageId" : "userId");
  const std::string reason = fields.text("reason");
  if (auto bad = fields.failure()) return invalid(*bad);
  proto::ReportPayload report;
  report.id = next_id("rep");
  report.reporter_name = frame.user->member.username;
  report.reason = reason;
  report.status = "open";
  report.created_at = now_timestamp();
  if (about_message) {
    std::string channel_id;
    const proto::MessagePayload* message = community_.find_message(target_id, &channel_id);
    if (message == nullptr || !can_see(*frame.user, channel_id)) {
      return refuse("NOT_FOUND", "Message not found");
    }
    // The author's record may be gone; the report is then filed without a name, not refused.
    if (const UserRecord* author = community_.find_user(message->author_id)) {
      report.target_user_name = author->member.username;
    }
    report.target_message_id = message->id;
    // The report takes its own copy of the text, so it still shows what was reported after the
    // message has been edited or deleted.
    report.message_content = message->content;
    report.message_channel_id = channel_id;
  } else {
    const UserRecord* target = community_.find_user(target_id);
    if (target == nullptr) return refuse("NOT_FOUND", "User not found");
    report.target_user_name = target->member.username;
  }
  // Nothing is pushed and the reporter gets no answer. Those with manage_messages see the report
  // when they next fetch the list.
  community_.reports.push_back(std::move(report));
  return {};
}

Outcome Hub::op_moderate(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string user_id = fields.text("userId");
  const auto reason = fields.optional_text("reason");
  if (auto bad = fields.failure()) return invalid(*bad);
  const bool ban = frame.envelope.op == proto::op::kBanUser;
  if (auto allowed =
          ban ? require(*frame.user, &proto::RolePermissions::ban_members, "ban_members")
              : require(*frame.user, &proto::RolePermissions::kick_members, "kick_members");
      !allowed) {
    return allowed;
  }
  UserRecord* target = community_.find_user(user_id);
  if (target == nullptr || target->banned) return refuse("NOT_FOUND", "Member not found");
  // Both pointers come from community_.find_user, so comparing them compares the records. Past
  // this point the target's sessions are never those of frame.user, so ending them leaves the
  // current session alone.
  if (target == frame.user) return refuse("BAD_REQUEST", "You cannot remove yourself");
  if (!ban) {
    // The event is pushed before the sessions end, while those of the kicked user are still there.
    // A kick leaves the record, the roles and the tokens in place; it is the ban below that drops
    // the tokens.
    push(proto::op::kUserKicked, to_wire(proto::UserKickedPayload{user_id, reason}),
         Audience::everyone());
    end_sessions_of(user_id, "You were kicked from the server");
    target->member.status = proto::UserStatus::Offline;
    return {};
  }
  push(proto::op::kUserBanned, to_wire(proto::UserBannedPayload{user_id, reason}),
       Audience::everyone());
  // A ban is held in two places, the flag on the user and the entry in bans, and op_unban clears
  // both. The flag is what handle_frame tests. The tokens of the user are erased as well, so an
  // old one cannot be used to sign in again.
  target->banned = true;
  end_sessions_of(user_id, "You are banned from this server");
  std::erase_if(tokens_, [&](const auto& entry) { return entry.second == user_id; });
  community_.bans.push_back(proto::BannedUserPayload{user_id, target->member.username,
                                                     target->member.display_name,
                                                     target->member.avatar_url, reason});
  return {};
}

Outcome Hub::op_unban(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string user_id = fields.text("userId");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (auto allowed = require(*frame.user, &proto::RolePermissions::ban_members, "ban_members");
      !allowed) {
    return allowed;
  }
  const auto removed =
      std::erase_if(community_.bans, [&](const auto& ban) { return ban.user_id == user_id; });
  if (removed == 0) return refuse("NOT_FOUND", "That user is not banned");
  // The user comes back as a member who is offline and is announced with kMemberJoin. The erased
  // tokens are not restored here. If there is no user record, removing the entry from the list is
  // all that happens.
  if (UserRecord* user = community_.find_user(user_id); user != nullptr && user->banned) {
    user->banned = false;
    user->member.status = proto::UserStatus::Offline;
    push_member(*user, proto::op::kMemberJoin);
  }
  return {};
}

Outcome Hub::op_fetch_bans(Frame& frame) {
  if (auto allowed = require(*frame.user, &proto::RolePermissions::ban_members, "ban_members");
      !allowed) {
    return allowed;
  }
  // The list goes to the asking session as a reply and not as a push, so it carries the nonce and
  // no seq.
  reply(frame, "BANS", to_wire(proto::BansPayload{community_.bans}));
  return {};
}

Outcome Hub::op_fetch_reports(Frame& frame) {
  if (auto allowed =
          require(*frame.user, &proto::RolePermissions::manage_messages, "manage_messages");
      !allowed) {
    return allowed;
  }
  reply(frame, "REPORTS", to_wire(proto::ReportsPayload{community_.reports}));
  return {};
}

Outcome Hub::op_resolve_report(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string report_id = fields.text("reportId");
  const std::string status = fields.text("status");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (auto allowed =
          require(*frame.user, &proto::RolePermissions::manage_messages, "manage_messages");
      !allowed) {
    return allowed;
  }
  // Any non-empty text is accepted as a status; there is no fixed set of words. New reports start
  // as "open".
  if (status.empty()) return refuse("BAD_REQUEST", "A report needs a status");
  auto report = std::find_if(community_.reports.begin(), community_.reports.end(),
                             [&](const auto& candidate) { return candidate.id == report_id; });
  if (report == community_.reports.end()) return refuse("NOT_FOUND", "Report not found");
  report->status = status;
  // The reply holds the whole list and not just the changed report, in the same form as a fetch,
  // so a client can handle both in one way. Other moderators are not told.
  reply(frame, "REPORTS", to_wire(proto::ReportsPayload{community_.reports}));
  return {};
}

Outcome Hub::op_create_invite(Frame& frame) {
  Fields fields(frame.envelope);
  const auto expires_at = fields.optional_text("expiresAt");
  const auto max_uses = fields.optional_i32("maxUses");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (auto allowed =
          require(*frame.user, &proto::RolePermissions::create_invites, "create_invites");
      !allowed) {
    return allowed;
  }
  proto::InvitePayload invite;
  // A new code is drawn until it differs from those of all stored invites, so a code leads to one
  // invite at most.
  do {
    invite.code = invite_code();
  } while (std::any_of(community_.invites.begin(), community_.invites.end(),
                       [&](const auto& other) { return other.code == invite.code; }));
  invite.created_by = frame.user->member.username;
  invite.created_at = now_timestamp();
  invite.expires_at = expires_at;
  invite.max_uses = max_uses;
  community_.invites.push_back(invite);
  reply(frame, "INVITE_CREATED", to_wire(invite));
  return {};
}

// --- conversations and blocks
// -----------------------------------------------------------------------

Outcome Hub::op_dm_open(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string user_id = fields.text("userId");
  if (auto bad = fields.failure()) return invalid(*bad);
  UserRecord* other = community_.find_user(user_id);
  if (other == nullptr || other->banned) return refuse("NOT_FOUND", "Member not found");
  const std::string& own_id = frame.user->member.user_id;
  if (user_id == own_id) return refuse("BAD_REQUEST", "You cannot message yourself");
  // The check goes one way: it refuses when the other user has blocked the asker. Someone whom the
  // asker has blocked can still be opened here.
  if (contains(other->blocked_user_ids, own_id)) {
    return refuse("BLOCKED", "This user does not accept your messages");
  }
  DmRecord* dm = nullptr;
  for (auto& candidate : community_.dms) {
    const auto& ids = candidate.participant_ids;
    // The size test matters: a conversation of three that includes both users would pass the two
    // contains tests, but it is not the one between just these two.
    if (ids.size() == 2 && contains(ids, own_id) && contains(ids, user_id)) dm = &candidate;
  }
  if (dm == nullptr) {
    community_.dms.push_back(DmRecord{next_id("dm"), {own_id, user_id}, {user_id}});
    // The pointer is taken after push_back, because adding an element can move the records.
    dm = &community_.dms.back();
  }
  // Opening a conversation again lifts the asker's own earlier close. What the other participant
  // has closed stays closed.
  dm->closed_by.erase(own_id);
  reply(frame, proto::op::kDmCreated, to_wire(dm_created(*dm)));
  return {};
}

Outcome Hub::op_dm_close(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string channel_id = fields.text("channelId");
  if (auto bad = fields.failure()) return invalid(*bad);
  DmRecord* dm = community_.find_dm(channel_id);
  if (dm == nullptr || !can_see(*frame.user, channel_id)) {
    return refuse("NOT_FOUND", "Conversation not found");
  }
  // Closing is a mark for this user alone: the record and its messages stay, and op_dm_open
  // removes the mark. Closing twice has no further effect.
  dm->closed_by.insert(frame.user->member.user_id);
  return {};
}

Outcome Hub::op_block(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string user_id = fields.text("userId");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (community_.find_user(user_id) == nullptr) return refuse("NOT_FOUND", "User not found");
  if (user_id == frame.user->member.user_id)
    return refuse("BAD_REQUEST", "You cannot block yourself");
  // This is the user's own list, so the change is stored at once. Blocking twice adds no
  // duplicate, and the answer holds the full list after the change. The blocked user is sent
  // nothing.
  auto& blocked = frame.user->blocked_user_ids;
  if (frame.envelope.op == proto::op::kBlockUser) {
    if (!contains(blocked, user_id)) blocked.push_back(user_id);
  } else {
    std::erase(blocked, user_id);
  }
  reply(frame, proto::op::kBlockedUsers, to_wire(proto::BlockedUsersPayload{blocked}));
  return {};
}

// --- reading messages
// -------------------------------------------------------------------------------

Outcome Hub::op_fetch_messages(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string channel_id = fields.text("channelId");
  const auto before = fields.optional_text("before");
  const auto around = fields.optional_text("around");
  const auto asked = fields.optional_unsigned("limit");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (!can_see(*frame.user, channel_id)) return refuse("NOT_FOUND", "Channel not found");
  // A limit outside the range is adjusted and not refused: 0 becomes 1, 500 becomes 100, and no
  // limit gives 50. The lower bound of 1 keeps a page from being empty by request.
  const std::size_t limit =
      std::clamp<std::uint64_t>(asked.value_or(kDefaultPageSize), 1, kMaxPageSize);
  const auto& list = community_.messages[channel_id];
  auto position_of = [&](const std::string& id) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].id == id) return i;
    return std::nullopt;
  };

  // Pages go back in time from the newest message; each page is oldest first.
  std::size_t start = 0;
  // The page is the half-open range from start to end in a list that runs from oldest to newest.
  // The branches below move these two bounds, and the page and both flags are derived from them at
  // the end.
  std::size_t end = list.size();
  proto::MessagesResponse page;
  page.channel_id = channel_id;
  // If both around and before are sent, around wins and before is ignored.
  if (around) {
    auto at = position_of(*around);
    if (!at) return refuse("NOT_FOUND", "Message not found");
    // The asked message is put near the middle. With 200 messages, a limit of 50 and the message
    // at 100, the range is 75 to 125. For a message at 10, start stops at 0 in place of going
    // below it, which an unsigned number cannot do.
    start = *at >= limit / 2 ? *at - limit / 2 : 0;
    end = std::min(list.size(), start + limit);
    // This fills the page again when the range hit the newest end. For a message at 195 of 200,
    // start is 170 and end is cut to 200, so start moves back to 150 and the page keeps its 50
    // messages. A list shorter than the limit is given whole.
    start = end >= limit ? end - limit : 0;
    page.around_message_id = *around;
  } else if (before) {
    auto at = position_of(*before);
    if (!at) return refuse("NOT_FOUND", "Message not found");
    // The named message is left out, as the client already has it: before index 60 with a limit of
    // 50 gives 10 to 59. Before the very first message the page is empty, which is not an error.
    end = *at;
    start = end >= limit ? end - limit : 0;
  } else {
    start = end >= limit ? end - limit : 0;
  }
  page.messages.assign(list.begin() + static_cast<std::ptrdiff_t>(start),
                       list.begin() + static_cast<std::ptrdiff_t>(end));
  // has_more speaks of older messages and has_more_after of newer ones. For the range 75 to 125
  // out of 200 both are true; the newest page has no newer ones.
  page.has_more = start > 0;
  page.has_more_after = end < list.size();
  reply(frame, proto::op::kMessages, to_wire(page));
  return {};
}

Outcome Hub::op_fetch_pinned(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string channel_id = fields.text("channelId");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (!can_see(*frame.user, channel_id)) return refuse("NOT_FOUND", "Channel not found");
  proto::MessagesResponse page;
  page.channel_id = channel_id;
  // Pinned messages come in list order, and all of them are sent without a limit.
  for (const auto& message : community_.messages[channel_id]) {
    if (message.pinned) page.messages.push_back(message);
  }
  reply(frame, proto::op::kPinnedMessages, to_wire(page));
  return {};
}

Outcome Hub::op_search(Frame& frame) {
  Fields fields(frame.envelope);
  const std::string query = fields.text("query");
  const auto channel_id = fields.optional_text("channelId");
  const auto asked = fields.optional_unsigned("limit");
  if (auto bad = fields.failure()) return invalid(*bad);
  if (channel_id && !can_see(*frame.user, *channel_id)) {
    return refuse("NOT_FOUND", "Channel not found");
  }
  // White space is trimmed before the test for an empty query. Without that a query of spaces
  // would pass, and would match each message that contains them.
  const std::string needle = folded(proto::trim_white_space(query));
  if (needle.empty()) return refuse("BAD_REQUEST", "A search needs a query");
  const std::size_t limit =
      std::clamp<std::uint64_t>(asked.value_or(kDefaultSearchLimit), 1, kMaxSearchLimit);
  struct Hit {
    std::int64_t time;
    const proto::MessagePayload* message;
  };
  std::vector<Hit> hits;
  for (const auto& [id, list] : community_.messages) {
    // With a channel given, the others are skipped, and that one was checked above. Without one,
    // can_see is asked for each list, so messages from places hidden to this user are neither
    // returned nor counted.
    if (channel_id ? id != *channel_id : !can_see(*frame.user, id)) continue;
    for (const auto& message : list) {
      if (folded(message.content).find(needle) == std::string::npos) continue;
      // Hits hold pointers into the stored messages, which works because nothing changes them
      // before the reply is built. A timestamp that cannot be parsed counts as 0, so the message
      // is still found but sorts behind those with a later time.
      hits.push_back(Hit{parse_timestamp(message.timestamp).value_or(0), &message});
    }
  }
  // Newest first.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const Hit& a, const Hit& b) { return a.time > b.time; });
  proto::SearchResultsResponse results;
  results.query = query;
  // The total counts all hits and not just those sent: 60 hits with the default limit give a total
  // of 60 and 25 messages. The sort has to come before the cut, so that the messages dropped are
  // the oldest.
  results.total_count = static_cast<std::uint32_t>(hits.size());
  for (std::size_t i = 0; i < hits.size() && i < limit; ++i) {
    results.messages.push_back(*hits[i].message);
  }
  reply(frame, "SEARCH_RESULTS", to_wire(results));
  return {};
}

}  // namespace korvel::local_server
