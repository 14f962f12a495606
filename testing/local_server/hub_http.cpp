// The local server's HTTP API: accounts, the session check, uploads, file and image
// downloads, avatar and banner changes, and the test hook that posts a message.
#include <fmt/format.h>

#include <algorithm>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "proto/ascii.hpp"
#include "proto/ops.hpp"
#include "proto/utf8.hpp"
#include "testing/local_server/hub.hpp"
#include "testing/local_server/wire_write.hpp"

namespace korvel::local_server {

namespace json = boost::json;
using testing::CannedResponse;
using testing::RecordedRequest;

namespace {

// The limit counts bytes of UTF-8, not characters, so a name of 32 letters that take two bytes
// each is too long.
inline constexpr std::size_t kMaxUsernameBytes = 32;

CannedResponse error_reply(unsigned status, std::string_view code, std::string_view message) {
  return CannedResponse::json(status,
                              json::serialize(json::object{{"code", code}, {"message", message}}));
}

CannedResponse unauthorized() {
  return error_reply(401, "UNAUTHORIZED", "Missing or invalid session token");
}

// The type of the record selects the to_wire overload. The status is fixed at 200, so failures go
// through error_reply instead.
template <class T>
CannedResponse json_reply(const T& record) {
  return CannedResponse::json(200, json::serialize(to_wire(record)));
}

// The body as a JSON object; none for anything else.
std::optional<json::object> json_body(const RecordedRequest& request) {
  // With an error code passed in, malformed JSON is reported through it instead of by an
  // exception, and the caller can answer 400.
  boost::system::error_code error;
  json::value parsed = json::parse(request.body, error);
  if (error || !parsed.is_object()) return std::nullopt;
  return std::move(parsed.as_object());
}

// A missing key and a value of another type, such as a number or null, both give none, so callers
// treat them alike.
std::optional<std::string> text_member(const json::object& object, std::string_view key) {
  const json::value* value = object.if_contains(key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return std::string(value->as_string());
}

// One parameter of a Content-Disposition header: name="file"; filename="a b.png".
std::optional<std::string> disposition_parameter(std::string_view header, std::string_view name) {
  std::size_t at = 0;
  // Each round skips to the next semicolon, which also passes over the leading "form-data". For
  // form-data; name="file"; filename="a b.png" the first round reads name and the second filename.
  // The wanted name must be given in lower case, because the key is lowered before it is compared.
  while (at < header.size()) {
    const std::size_t semicolon = header.find(';', at);
    if (semicolon == std::string_view::npos) return std::nullopt;
    at = semicolon + 1;
    while (at < header.size() && header[at] == ' ') ++at;
    const std::size_t equals = header.find('=', at);
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string key = proto::ascii_lower(header.substr(at, equals - at));
    at = equals + 1;
    std::string value;
    if (at < header.size() && header[at] == '"') {
      ++at;
      while (at < header.size() && header[at] != '"') {
        // A backslash inside quotes is dropped and the character after it taken as it is, so an
        // escaped quote does not end the value.
        if (header[at] == '\\' && at + 1 < header.size()) ++at;
        value.push_back(header[at++]);
      }
      // Steps over the closing quote. If that quote is missing, the position passes the end and
      // the loop stops, but only after the value read so far has been compared below.
      ++at;
    } else {
      // An unquoted value runs to the next semicolon or, as the minimum handles a failed search,
      // to the end. The position stays on the semicolon, where the next round's search begins.
      const std::size_t end = std::min(header.find(';', at), header.size());
      value = std::string(header.substr(at, end - at));
      at = end;
    }
    if (key == name) return value;
  }
  return std::nullopt;
}

// The content type is the one the client declared for the part.
struct UploadedPart {
  std::string filename;
  std::string content_type;
  std::string bytes;
};

// The form part named "file".
std::optional<UploadedPart> file_part(const RecordedRequest& request) {
  auto parts = testing::parse_form_data(request);
  if (!parts) return std::nullopt;
  for (auto& part : *parts) {
    // A part without this header gives an empty string, in which no name is found, so it is
    // skipped like a part with another name. The first part that matches is taken.
    const std::string disposition = part.header("Content-Disposition").value_or("");
    if (disposition_parameter(disposition, "name") != "file") continue;
    UploadedPart out;
    // The name later goes into JSON replies, so invalid UTF-8 is replaced first. A part without a
    // filename is called "file".
    out.filename =
        proto::to_valid_utf8(disposition_parameter(disposition, "filename").value_or("file"));
    out.content_type = part.header("Content-Type").value_or("application/octet-stream");
    out.bytes = std::move(part.body);
    return out;
  }
  return std::nullopt;
}

CannedResponse file_reply(const StoredFile& file) {
  CannedResponse response;
  response.status = 200;
  response.headers = {{"Content-Type", file.content_type}};
  // The bytes are copied into the response, so the stored file can be served again.
  response.body = file.bytes;
  return response;
}

}  // namespace

// Holds the mutex for the whole request, so the route handlers and the hub methods they call must
// not lock it again.
CannedResponse Hub::handle_http(const RecordedRequest& request) {
  std::lock_guard lock(mutex_);
  // The caller is looked up before routing, because a logout deletes the token. Looked up
  // afterwards, the log line for a logout would name nobody.
  const UserRecord* caller = user_of_request(request);
  const std::optional<std::string> user_id =
      caller ? std::optional(caller->member.user_id) : std::nullopt;
  CannedResponse response = route(request);
  if (log_ != nullptr) {
    json::object line;
    line["time"] = now_timestamp();
    line["kind"] = "http";
    line["method"] = request.method;
    line["path"] = proto::to_valid_utf8(request.path());
    const std::size_t query = request.target.find('?');
    // A target without a question mark logs null, and one that ends in it logs an empty string.
    line["query"] = query == std::string::npos
                        ? json::value(nullptr)
                        : json::value(proto::to_valid_utf8(request.target.substr(query + 1)));
    line["user"] = user_id ? json::value(*user_id) : json::value(nullptr);
    line["body"] = loggable_body(request.body, request.header("Content-Type").value_or(""));
    line["status"] = response.status;
    log_->write(line);
  }
  return response;
}

void Hub::note_upgrade(const RecordedRequest& request) {
  if (log_ == nullptr) return;
  json::object line;
  line["time"] = now_timestamp();
  line["kind"] = "http";
  line["method"] = request.method;
  line["path"] = proto::to_valid_utf8(request.path());
  line["query"] = nullptr;
  // The user is not known yet: a WebSocket session is signed in later by a frame, not by this
  // request.
  line["user"] = nullptr;
  line["body"] = nullptr;
  // 101 is the HTTP status for switching protocols, with which a WebSocket upgrade is accepted.
  line["status"] = 101;
  log_->write(line);
}

CannedResponse Hub::route(const RecordedRequest& request) {
  const std::string path = request.path();
  const std::string& method = request.method;
  // Looks up the caller and hands the record to the handler, or answers 401 without running it.
  // Handlers that take a user can therefore rely on one who exists and is not banned.
  auto with_user = [&](auto&& handle) -> CannedResponse {
    UserRecord* user = user_of_request(request);
    if (user == nullptr) return unauthorized();
    return handle(*user);
  };
  // The method is tested before the token in the routes that need both, so a wrong method gets 405
  // even from a caller who is not signed in.
  auto only = [&](std::initializer_list<std::string_view> methods, auto&& handle) {
    if (std::find(methods.begin(), methods.end(), method) == methods.end()) {
      return error_reply(405, "BAD_REQUEST", fmt::format("{} is not allowed here", method));
    }
    return handle();
  };

  if (path == "/api/auth/register") {
    return only({"POST"}, [&] { return http_register(request); });
  }
  if (path == "/api/auth/login") return only({"POST"}, [&] { return http_login(request); });
  if (path == "/api/auth/me") {
    return only({"GET"},
                [&] { return with_user([&](UserRecord& user) { return http_me(user); }); });
  }
  // Both addresses share a handler; the longer one sets the flag that signs the user out
  // everywhere.
  if (path == "/api/auth/logout" || path == "/api/auth/logout-all") {
    return only({"POST"}, [&] {
      return with_user([&](UserRecord& user) {
        return http_logout(request, user, path == "/api/auth/logout-all");
      });
    });
  }
  if (path == "/api/upload") {
    return only({"POST"}, [&] {
      return with_user([&](UserRecord& user) { return http_upload(request, user); });
    });
  }
  // Eleven is the length of "/api/files/", so "/api/files/f-1" leaves "f-1". The media prefix
  // below has the same length.
  if (path.starts_with("/api/files/")) {
    return only({"GET"},
                [&] { return with_user([&](UserRecord&) { return http_file(path.substr(11)); }); });
  }
  // Images are served without a session token, unlike the attachments above.
  if (path.starts_with("/api/media/")) {
    return only({"GET"}, [&] { return http_media(path.substr(11)); });
  }
  if (path == "/api/avatar") {
    // DELETE becomes the remove flag, so one handler covers setting and removing. The banner route
    // works the same way.
    return only({"POST", "DELETE"}, [&] {
      return with_user(
          [&](UserRecord& user) { return http_avatar(request, user, method == "DELETE"); });
    });
  }
  if (path == "/api/server/banner") {
    return only({"POST", "DELETE"}, [&] {
      return with_user(
          [&](UserRecord& user) { return http_banner(request, user, method == "DELETE"); });
    });
  }
  if (path == "/test/push") return only({"POST"}, [&] { return http_push(request); });
  return error_reply(404, "NOT_FOUND", fmt::format("No such endpoint: {}", path));
}

CannedResponse Hub::http_register(const RecordedRequest& request) {
  auto body = json_body(request);
  if (!body) return error_reply(400, "BAD_REQUEST", "The body must be a JSON object");
  // White space around the name is cut off before the checks, so a name made only of spaces counts
  // as empty. The password is taken exactly as sent.
  const std::string username(proto::trim_white_space(text_member(*body, "username").value_or("")));
  const std::string password = text_member(*body, "password").value_or("");
  if (username.empty() || password.empty()) {
    return error_reply(400, "BAD_REQUEST", "Username and password are required");
  }
  if (username.size() > kMaxUsernameBytes) {
    return error_reply(400, "VALIDATION_ERROR",
                       fmt::format("Usernames are at most {} bytes long", kMaxUsernameBytes));
  }
  if (community_.find_username(username) != nullptr) {
    return error_reply(409, "USERNAME_TAKEN", "Username is already taken");
  }
  proto::InvitePayload* invite = nullptr;
  // An invite is optional: a missing or empty code registers without one, but a code that is given
  // must match.
  if (auto code = text_member(*body, "inviteCode"); code && !code->empty()) {
    for (auto& candidate : community_.invites) {
      if (candidate.code == *code) invite = &candidate;
    }
    if (invite == nullptr) return error_reply(403, "INVITE_INVALID", "Invite code is invalid");
    // An invite without an expiry time, or with one that cannot be parsed, does not expire here.
    const auto expires = invite->expires_at ? parse_timestamp(*invite->expires_at) : std::nullopt;
    // A missing limit, or one of zero or less, means unlimited use. With a limit of 5, a use count
    // of 4 still passes and becomes 5, and the next attempt is refused.
    const bool used_up = invite->max_uses && *invite->max_uses > 0 &&
                         invite->use_count >= static_cast<std::uint32_t>(*invite->max_uses);
    if ((expires && *expires <= now_unix_ms()) || used_up) {
      return error_reply(403, "INVITE_INVALID", "Invite has expired");
    }
  }
  // The use is counted only after the last check, so a refused registration does not spend the
  // invite.
  if (invite != nullptr) ++invite->use_count;

  UserRecord user;
  user.member.user_id = next_id("u");
  user.member.username = username;
  const std::string display(
      proto::trim_white_space(text_member(*body, "displayName").value_or("")));
  user.member.display_name = display.empty() ? username : display;
  // The account starts offline; sign_in_session switches it to online with the first WebSocket
  // session.
  user.member.status = proto::UserStatus::Offline;
  user.member.role_ids = community_.default_role_ids;
  user.member.joined_at = now_timestamp();
  user.password = password;
  community_.users.push_back(std::move(user));
  // The local record has been moved from, so the rest reads the stored one.
  const UserRecord& added = community_.users.back();
  push_member(added, proto::op::kMemberJoin);
  const proto::AuthResponse auth{new_token(added.member.user_id), added.member.user_id,
                                 added.member.username, added.member.display_name};
  return json_reply(auth);
}

CannedResponse Hub::http_login(const RecordedRequest& request) {
  auto body = json_body(request);
  if (!body) return error_reply(400, "BAD_REQUEST", "The body must be a JSON object");
  UserRecord* user = community_.find_username(text_member(*body, "username").value_or(""));
  // A missing password gives none, which is unequal to every stored string and so is refused. An
  // unknown name and a wrong password get the same answer.
  if (user == nullptr || user->password != text_member(*body, "password")) {
    return error_reply(401, "UNAUTHORIZED", "Invalid username or password");
  }
  // The ban is reported only after the password matched, so the caller has to hold the right
  // password to see it.
  if (user->banned) return error_reply(403, "BANNED", "You are banned from this server");
  const proto::AuthResponse auth{new_token(user->member.user_id), user->member.user_id,
                                 user->member.username, user->member.display_name};
  return json_reply(auth);
}

CannedResponse Hub::http_me(UserRecord& user) {
  const proto::MeResponse me{user.member.user_id, user.member.username, user.member.display_name,
                             user.member.avatar_url};
  return json_reply(me);
}

CannedResponse Hub::http_logout(const RecordedRequest& request, UserRecord& user,
                                bool all_devices) {
  const std::string user_id = user.member.user_id;
  if (all_devices) {
    // This removes all the user's tokens, including the one this request came with, before the
    // WebSocket sessions are ended.
    std::erase_if(tokens_, [&](const auto& entry) { return entry.second == user_id; });
    end_sessions_of(user_id, "Signed out");
  } else {
    // Only the token of this request goes; the user's other tokens keep working. The header can be
    // read unchecked, because with_user has already found a valid token behind its seven-character
    // prefix.
    tokens_.erase(request.header("Authorization")->substr(7));
  }
  return CannedResponse::json(200, "{}");
}

CannedResponse Hub::http_upload(const RecordedRequest& request, UserRecord& user) {
  if (!permissions_of(user).attach_files) {
    return error_reply(403, "FORBIDDEN", "Missing permission: attach_files");
  }
  auto part = file_part(request);
  if (!part) return error_reply(400, "BAD_REQUEST", "A multipart part named \"file\" is required");
  // The uploader is recorded as the owner, which lets post_message refuse the file to other
  // authors.
  StoredFile file{next_id("f-up"), std::move(part->filename), std::move(part->content_type),
                  std::move(part->bytes), user.member.user_id};
  // The reply is built before the file is moved into the map, since it needs the id, the name and
  // the size of the bytes.
  const proto::UploadResponse uploaded{file.id, file.filename, file.content_type, file.bytes.size(),
                                       file_url(file.id)};
  community_.files.insert_or_assign(file.id, std::move(file));
  return json_reply(uploaded);
}

CannedResponse Hub::http_file(std::string_view file_id) {
  auto file = community_.files.find(file_id);
  if (file == community_.files.end()) return error_reply(404, "NOT_FOUND", "File not found");
  return file_reply(file->second);
}

CannedResponse Hub::http_media(std::string_view name) {
  auto file = community_.media.find(name);
  if (file == community_.media.end()) return error_reply(404, "NOT_FOUND", "Image not found");
  return file_reply(file->second);
}

CannedResponse Hub::http_avatar(const RecordedRequest& request, UserRecord& user, bool remove) {
  if (remove) {
    user.member.avatar_url.reset();
  } else {
    auto part = file_part(request);
    // The type is lowered before the comparison, so "Image/PNG" is accepted as well. A request
    // without a usable part gets the same answer as one with another type.
    if (!part || !proto::ascii_lower(part->content_type).starts_with("image/")) {
      return error_reply(400, "BAD_REQUEST",
                         "An image in a multipart part named \"file\" is required");
    }
    // Every upload gets a new name, such as "avatar-u-0003-0012" for user u-0003, so the address
    // changes with the picture and a client does not keep showing a cached one. The previous image
    // stays in the media map.
    const std::string name = next_id("avatar-" + user.member.user_id);
    community_.media.insert_or_assign(
        name, StoredFile{name, part->filename, part->content_type, std::move(part->bytes),
                         user.member.user_id});
    user.member.avatar_url = media_url(name);
  }
  // Sent after a removal too, so that other clients drop the old picture.
  push_member(user, proto::op::kMemberUpdate);
  return json_reply(proto::AvatarResponse{user.member.avatar_url});
}

CannedResponse Hub::http_banner(const RecordedRequest& request, UserRecord& user, bool remove) {
  // The test comes before the remove branch, so it covers deleting the banner as well as setting
  // it.
  if (!permissions_of(user).administrator) {
    return error_reply(403, "FORBIDDEN", "Only administrators change the banner");
  }
  if (remove) {
    community_.banner_url.reset();
  } else {
    auto part = file_part(request);
    if (!part || !proto::ascii_lower(part->content_type).starts_with("image/")) {
      return error_reply(400, "BAD_REQUEST",
                         "An image in a multipart part named \"file\" is required");
    }
    const std::string name = next_id("banner");
    community_.media.insert_or_assign(
        name, StoredFile{name, part->filename, part->content_type, std::move(part->bytes),
                         user.member.user_id});
    community_.banner_url = media_url(name);
  }
  // The address is read after the change, so a removal is announced as an update without one.
  push(proto::op::kServerUpdate, to_wire(proto::ServerUpdatePayload{community_.banner_url}),
       Audience::everyone());
  return json_reply(proto::AvatarResponse{community_.banner_url});
}

CannedResponse Hub::http_push(const RecordedRequest& request) {
  auto body = json_body(request);
  if (!body) return error_reply(400, "BAD_REQUEST", "The body must be a JSON object");
  const auto channel_id = text_member(*body, "channelId");
  const auto author_id = text_member(*body, "authorId");
  const auto content = text_member(*body, "content");
  // The content must be present but may be empty at this point; post_message then refuses it,
  // because no attachments are passed.
  if (!channel_id || !author_id || !content) {
    return error_reply(400, "BAD_REQUEST", "channelId, authorId and content are required");
  }
  UserRecord* author = community_.find_user(*author_id);
  if (author == nullptr || author->banned) return error_reply(404, "NOT_FOUND", "Unknown author");
  // Going through post_message gives the message the same checks, unread counts and events as any
  // other it handles. The author comes from the body, not from a session token.
  auto posted = post_message(*author, *channel_id, *content, text_member(*body, "replyToId"), {});
  if (!posted) {
    // Only NOT_FOUND maps to 404. Other refusals, BLOCKED among them, become 400, and the code in
    // the body tells them apart.
    const unsigned status = posted.error().code == "NOT_FOUND" ? 404 : 400;
    return error_reply(status, posted.error().code, posted.error().message);
  }
  return json_reply(*posted);
}

}  // namespace korvel::local_server
