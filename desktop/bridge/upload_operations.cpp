// The uploads over a server's HTTP API (an attachment, the avatar, the server banner) and
// the removals of the avatar and the banner.

#include <string_view>
#include <utility>

#include "core/engine/rest.hpp"
#include "desktop/bridge/operations.hpp"
#include "desktop/bridge/upload_source.hpp"
#include "proto/replies.hpp"
#include "proto/url.hpp"

namespace korvel::desktop::bridge {

namespace {

// Each path serves twice, in the request's URL and in the text of a reply that cannot be parsed,
// such as "Failed to parse JSON from /api/upload: ". Callers copy it into a std::string that the
// task owns.
constexpr std::string_view kUploadPath = "/api/upload";
constexpr std::string_view kAvatarPath = "/api/avatar";
constexpr std::string_view kBannerPath = "/api/server/banner";

// The four characters are the whitespace JSON allows. An empty body also gives npos and counts as
// blank; "\r\n" is blank, while "done" is not, as its first character is found at 0.
bool is_json_blank(std::string_view body) {
  return body.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The lookup, the bytes (read on the blocking pool when they are a file), then the one
// multipart part "file" on the transfer client.
template <class Reply>
core::Task<core::CoreResult<Reply>> upload(std::shared_ptr<core::Engine> engine,
                                           std::string server_id, std::string path,
                                           std::string token, std::string file_name,
                                           std::string content_type, app::UploadSource source,
                                           UploadKind kind) {
  // The lookup comes first so that an unknown server ends the upload before a file is read. The
  // engine is passed as a copy because it is needed again below.
  auto address = co_await saved_server_address(engine, std::move(server_id));
  if (!address) co_return std::unexpected(std::move(address.error()));
  // file_name is copied here, since it is moved into the multipart request later; the bytes are
  // complete in memory before anything is sent.
  auto bytes = co_await load_upload_source(std::move(source), file_name, kind);
  if (!bytes) co_return std::unexpected(std::move(bytes.error()));
  // A copy of the engine's client, so that the move below does not empty the one other operations
  // share.
  core::RestClient rest = engine->rest;
  std::optional<std::string> bearer = std::move(token);
  co_return co_await core::rest_upload_file<Reply>(
      std::move(rest), std::move(*address), std::move(path), std::move(bearer),
      std::move(file_name), std::move(content_type), std::move(*bytes));
}

// Narrows the record to its address. The result has three outcomes: an error, an address, or a
// success with no address when the server sends null. Callers must not treat the empty optional as
// a failure.
core::Task<core::CoreResult<std::optional<std::string>>> upload_image(
    std::shared_ptr<core::Engine> engine, std::string server_id, std::string path,
    std::string token, std::string file_name, std::string content_type, app::UploadSource source,
    UploadKind kind) {
  // The banner's new address comes as "avatarUrl" too.
  auto reply = co_await upload<proto::AvatarResponse>(
      std::move(engine), std::move(server_id), std::move(path), std::move(token),
      std::move(file_name), std::move(content_type), std::move(source), kind);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  co_return std::move(reply->avatar_url);
}

// DELETE with only the token. The reply is read as an AvatarResponse and dropped; a 2xx
// without a body (204 No Content above all) has nothing to read and is a success too.
core::Task<core::CoreResult<std::optional<std::string>>> remove_image(
    std::shared_ptr<core::Engine> engine, std::string server_id, std::string path,
    std::string token) {
  auto address = co_await saved_server_address(engine, std::move(server_id));
  if (!address) co_return std::unexpected(std::move(address.error()));
  // path is only read here, not moved, because read_json_reply needs it again for its error text.
  auto url = proto::rest_url(*address, path);
  // A URL or headers that cannot be built end the task before a request exists; the URL's error
  // belongs to the protocol layer and is converted to the core type first.
  if (!url) co_return std::unexpected(core::proto_error_to_core(url.error()));
  auto headers = core::rest_headers(std::string_view(token), false);
  if (!headers) co_return std::unexpected(std::move(headers.error()));
  core::HttpRequest request;
  request.method = core::HttpMethod::Delete;
  request.url = std::move(*url);
  request.headers = std::move(*headers);
  request.follow_redirects = false;  // the token stays on the server's own origin
  core::HttpClient client = engine->rest.json_client;
  auto reply = co_await client.send(std::move(request));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  const bool success = reply->status >= 200 && reply->status <= 299;
  // Only a 2xx with a blank body skips the parse. An error status goes through read_json_reply
  // even when its body is blank, so an empty 404 cannot pass for a removal. A 200 with "done" also
  // gets there and fails as invalid JSON.
  if (!(success && is_json_blank(reply->body))) {
    auto record = core::read_json_reply<proto::AvatarResponse>(*reply, path);
    if (!record) co_return std::unexpected(std::move(record.error()));
  }
  // Empty whatever the record said: after a reply of {"avatarUrl":"/old.png"} the caller still
  // gets no address.
  co_return std::optional<std::string>{};
}

// A plain function that returns the task of report_operation, so nothing here outlives the call.
// Event must be constructible from server id, outcome and removed flag, in that order, as
// AvatarChanged and BannerChanged are.
template <class Event>
core::Task<void> report_image_change(OperationContext context,
                                     core::Task<core::CoreResult<std::optional<std::string>>> work,
                                     bool removed) {
  // The id is copied into the closure because the context is gone by the time the result arrives.
  // The lambda is mutable so that it can move its captures into the event, which makes it good for
  // one call.
  auto make_event = [server_id = context.server_id,
                     removed](app::Outcome<std::optional<std::string>> result) mutable {
    return Event{std::move(server_id), std::move(result), removed};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

}  // namespace

core::Task<void> bridge_upload_attachment(OperationContext context, std::string token,
                                          std::string file_name, std::string content_type,
                                          app::UploadSource source, std::string local_id) {
  // engine and server_id are copied out of the context, as the event below needs the id again and
  // report_operation takes the events.
  auto work = upload<proto::UploadResponse>(
      context.engine, context.server_id, std::string(kUploadPath), std::move(token),
      std::move(file_name), std::move(content_type), std::move(source), UploadKind::Attachment);
  // Success and failure travel in the same event, so local_id reaches the receiver either way and
  // can be matched to the pending attachment.
  auto make_event = [server_id = context.server_id, local_id = std::move(local_id)](
                        app::Outcome<proto::UploadResponse> result) mutable {
    return app::app_event::AttachmentUploaded{std::move(server_id), std::move(local_id),
                                              std::move(result)};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

core::Task<void> bridge_upload_avatar(OperationContext context, std::string token,
                                      std::string file_name, std::string content_type,
                                      app::UploadSource source) {
  // The work is built in its own statement, before the context is moved. Inside one call the order
  // of the arguments is unspecified, and the context might be emptied before its engine and id are
  // read.
  auto work = upload_image(context.engine, context.server_id, std::string(kAvatarPath),
                           std::move(token), std::move(file_name), std::move(content_type),
                           std::move(source), UploadKind::Avatar);
  return report_image_change<app::app_event::AvatarChanged>(std::move(context), std::move(work),
                                                            false);
}

core::Task<void> bridge_upload_banner(OperationContext context, std::string token,
                                      std::string file_name, std::string content_type,
                                      app::UploadSource source) {
  auto work = upload_image(context.engine, context.server_id, std::string(kBannerPath),
                           std::move(token), std::move(file_name), std::move(content_type),
                           std::move(source), UploadKind::Banner);
  return report_image_change<app::app_event::BannerChanged>(std::move(context), std::move(work),
                                                            false);
}

core::Task<void> bridge_remove_avatar(OperationContext context, std::string token) {
  // As with the uploads, the context is read here and moved only afterwards. The true below marks
  // the event as a removal, which the empty address alone would not show.
  auto work =
      remove_image(context.engine, context.server_id, std::string(kAvatarPath), std::move(token));
  return report_image_change<app::app_event::AvatarChanged>(std::move(context), std::move(work),
                                                            true);
}

core::Task<void> bridge_remove_banner(OperationContext context, std::string token) {
  auto work =
      remove_image(context.engine, context.server_id, std::string(kBannerPath), std::move(token));
  return report_image_change<app::app_event::BannerChanged>(std::move(context), std::move(work),
                                                            true);
}

}  // namespace korvel::desktop::bridge
