#pragma once

// Internal to the local server: the hub holds the community, the accounts and tokens and
// every WebSocket session, and answers each HTTP request and each WebSocket frame. One
// mutex guards all of it; frames are only queued on connections (never waited for) while it
// is held, so pushed events reach every session in the order of their seq.
//
// Sequence numbers are server-wide: every pushed event takes the next one and stays in a
// bounded history, from which RESUME replays what a session of that user missed. The resume
// epoch is random per start, so a client never resumes into a restarted server.

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "proto/envelope.hpp"
#include "testing/local_server/community.hpp"
#include "testing/local_server/request_log.hpp"
#include "testing/test_server.hpp"

namespace korvel::local_server {

// A request the server turns down: the code and message of the error record it answers with.
struct Refusal {
  std::string code;
  std::string message;
};
using Outcome = std::expected<void, Refusal>;

inline std::unexpected<Refusal> refuse(std::string code, std::string message) {
  return std::unexpected(Refusal{std::move(code), std::move(message)});
}

// Who receives a pushed event: every signed-in member, or the listed users only.
struct Audience {
  std::optional<std::set<std::string>> users;

  static Audience everyone() { return {}; }
  static Audience only(std::set<std::string> user_ids) { return Audience{std::move(user_ids)}; }
  bool includes(const std::string& user_id) const { return !users || users->contains(user_id); }
};

inline constexpr std::uint64_t kDefaultHeartbeatMs = 30000;
// How many pushed events RESUME can replay.
inline constexpr std::size_t kEventHistory = 10000;

class Hub {
 public:
  // `heartbeat_ms` is the PING period HELLO asks of clients.
  Hub(Community community, RequestLog* log, std::uint64_t heartbeat_ms = kDefaultHeartbeatMs);
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  // --- HTTP (on the server's thread) ---------------------------------------------------
  testing::CannedResponse handle_http(const testing::RecordedRequest& request);
  // Logs the upgrade request of a WebSocket connection.
  void note_upgrade(const testing::RecordedRequest& request);

  // --- WebSocket sessions (on the connections' threads) --------------------------------
  // Registers the connection and sends HELLO; gives the session's number.
  std::uint64_t open_session(std::shared_ptr<testing::WsConnection> connection);
  void handle_frame(std::uint64_t session, const std::string& text);
  void close_session(std::uint64_t session);

  const std::string& resume_epoch() const { return epoch_; }

 private:
  struct Session {
    std::uint64_t number = 0;
    std::shared_ptr<testing::WsConnection> connection;
    std::optional<std::string> user_id;  // set once IDENTIFY or RESUME succeeded
  };

  struct Event {
    std::uint64_t seq = 0;
    std::string text;
    Audience audience;
  };

  // One received frame while it is handled.
  struct Frame {
    Session& session;
    proto::Envelope envelope;
    UserRecord* user = nullptr;  // the signed-in user; null before IDENTIFY
  };

  using OpHandler = Outcome (Hub::*)(Frame&);
  static const std::map<std::string, OpHandler, std::less<>>& op_handlers();

  // --- shared steps (mutex held) -------------------------------------------------------
  std::string next_id(std::string_view prefix);
  std::string new_token(const std::string& user_id);
  UserRecord* user_of_token(std::string_view token);
  UserRecord* user_of_request(const testing::RecordedRequest& request);
  proto::RolePermissions permissions_of(const UserRecord& user) const;
  Outcome require(const UserRecord& user, bool proto::RolePermissions::*flag,
                  std::string_view name) const;
  bool can_see(const UserRecord& user, std::string_view channel_id);
  Audience audience_of(std::string_view channel_id);
  std::vector<proto::MemberPayload> members() const;
  proto::ChannelPayload channel_for(const UserRecord& user, const proto::ChannelPayload& channel);
  proto::DmStatePayload dm_for(const UserRecord& user, const DmRecord& dm);
  proto::DmCreatedPayload dm_created(const DmRecord& dm);
  proto::ServerStatePayload server_state_for(const UserRecord& user);
  std::optional<proto::AttachmentPayload> attachment_of(std::string_view file_id);

  void send(Session& session, std::string text);
  void reply(Frame& frame, std::string_view op, boost::json::value d);
  void push(std::string_view op, boost::json::value d, Audience audience);
  void push_member(const UserRecord& user, std::string_view op);
  void presence_changed(UserRecord& user);
  std::size_t sessions_of(const std::string& user_id) const;
  // Ends the sessions of a user (kicked, banned, signed out) with INVALID_SESSION.
  void end_sessions_of(const std::string& user_id, std::string_view reason);
  // Signs the session in: `greet` sends what the session starts with (SERVER_STATE, or the
  // replay and RESUMED); then the session takes pushed events, and a user who was offline
  // is announced online.
  void sign_in_session(Session& session, UserRecord& user, const std::function<void()>& greet);

  // A new message from `author`: stored, counted as unread for the others, pushed as
  // MESSAGE_CREATE (reopening a closed conversation first).
  std::expected<proto::MessagePayload, Refusal> post_message(
      UserRecord& author, const std::string& channel_id, std::string content,
      std::optional<std::string> reply_to_id, const std::vector<std::string>& attachment_ids);

  void log_ws(const Session& session, const std::string& text,
              const std::optional<proto::Envelope>& envelope, std::string_view error);

  // --- HTTP routes ---------------------------------------------------------------------
  testing::CannedResponse route(const testing::RecordedRequest& request);
  testing::CannedResponse http_register(const testing::RecordedRequest& request);
  testing::CannedResponse http_login(const testing::RecordedRequest& request);
  testing::CannedResponse http_me(UserRecord& user);
  testing::CannedResponse http_logout(const testing::RecordedRequest& request, UserRecord& user,
                                      bool all_devices);
  testing::CannedResponse http_upload(const testing::RecordedRequest& request, UserRecord& user);
  testing::CannedResponse http_file(std::string_view file_id);
  testing::CannedResponse http_media(std::string_view name);
  testing::CannedResponse http_avatar(const testing::RecordedRequest& request, UserRecord& user,
                                      bool remove);
  testing::CannedResponse http_banner(const testing::RecordedRequest& request, UserRecord& user,
                                      bool remove);
  testing::CannedResponse http_push(const testing::RecordedRequest& request);

  // --- WebSocket ops (ws_ops.cpp) ------------------------------------------------------
  Outcome op_identify(Frame& frame);
  Outcome op_resume(Frame& frame);
  Outcome op_ping(Frame& frame);
  Outcome op_subscribe(Frame& frame);
  Outcome op_mark_read(Frame& frame);
  Outcome op_typing(Frame& frame);
  Outcome op_presence(Frame& frame);
  Outcome op_notification_pref(Frame& frame);
  Outcome op_role_assignment(Frame& frame);
  Outcome op_create_role(Frame& frame);
  Outcome op_edit_role(Frame& frame);
  Outcome op_delete_role(Frame& frame);
  Outcome op_create_channel(Frame& frame);
  Outcome op_edit_channel(Frame& frame);
  Outcome op_delete_channel(Frame& frame);
  Outcome op_create_category(Frame& frame);
  Outcome op_send_message(Frame& frame);
  Outcome op_edit_message(Frame& frame);
  Outcome op_delete_message(Frame& frame);
  Outcome op_pin(Frame& frame);
  Outcome op_reaction(Frame& frame);
  Outcome op_report(Frame& frame);
  Outcome op_moderate(Frame& frame);
  Outcome op_unban(Frame& frame);
  Outcome op_dm_open(Frame& frame);
  Outcome op_dm_close(Frame& frame);
  Outcome op_fetch_messages(Frame& frame);
  Outcome op_fetch_pinned(Frame& frame);
  Outcome op_search(Frame& frame);
  Outcome op_block(Frame& frame);
  Outcome op_fetch_bans(Frame& frame);
  Outcome op_fetch_reports(Frame& frame);
  Outcome op_resolve_report(Frame& frame);
  Outcome op_create_invite(Frame& frame);

  std::mutex mutex_;
  Community community_;
  RequestLog* log_;  // none: nothing is logged
  const std::uint64_t heartbeat_ms_;
  const std::string epoch_;
  std::uint64_t seq_ = 0;
  std::deque<Event> events_;  // the last kEventHistory pushed events, oldest first
  std::map<std::uint64_t, Session> sessions_;
  std::uint64_t next_session_ = 1;
  std::map<std::string, std::string, std::less<>> tokens_;  // session token to user id
  std::uint64_t next_id_ = 1;
};

}  // namespace korvel::local_server
