// Media fetches through the local media cache: a hit is reported at once, a miss is
// downloaded (within the download limit) and stored before it is reported.

#include <fmt/format.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "core/engine/rest.hpp"
#include "core/store/media_cache.hpp"
#include "desktop/bridge/operations.hpp"

namespace korvel::desktop::bridge {

namespace {

constexpr std::string_view kAuthFileKind = "auth_file";
constexpr std::string_view kPublicImageKind = "public_img";

// A reference that is a path is used as it is; a bare file id names "/api/files/{id}".
std::string auth_file_path(const std::string& file_ref) {
  if (!file_ref.empty() && file_ref.front() == '/') return file_ref;
  return fmt::format("/api/files/{}", file_ref);
}

core::Task<core::CoreResult<core::MediaCacheEntry>> fetch_through_cache(
    std::shared_ptr<core::Engine> engine, std::string server_id, std::string_view kind,
    std::string resource, std::optional<std::string> token) {
  // A server that is no longer saved fails even when the file is cached.
  auto address = co_await saved_server_address(engine, server_id);
  if (!address) co_return std::unexpected(std::move(address.error()));
  // The token is no part of the key: every account on the server shares the file.
  std::string key = core::media_cache_key(server_id, kind, resource);

  // The store's calls read and write the database and the disk: on the blocking pool.
  auto look_up = [engine, key] { return engine->storage.media_cache_get(key); };
  auto cached = co_await core::run_blocking(std::move(look_up));
  if (!cached) co_return std::unexpected(std::move(cached.error()));
  if (*cached) co_return std::move(**cached);

  core::RestClient rest = engine->rest;
  // A download is held in memory whole before it is stored: it may not exceed the limit.
  std::optional<core::BodyLimit> limit = core::BodyLimit{
      app::kMaxUploadBytes, core::CoreError::validation(std::string(app::kDownloadTooLargeText))};
  auto download = co_await core::rest_download(std::move(rest), std::move(*address), resource,
                                               std::move(token), std::move(limit));
  if (!download) co_return std::unexpected(std::move(download.error()));

  auto store = [engine, key = std::move(key), reply = std::move(*download)] {
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(reply.bytes.data()), reply.bytes.size());
    return engine->storage.media_cache_put(key, reply.content_type, bytes);
  };
  co_return co_await core::run_blocking(std::move(store));
}

}  // namespace

core::Task<void> bridge_fetch_auth_file(OperationContext context, std::string token,
                                        std::string file_ref, std::string media_key,
                                        bool open_externally) {
  auto work = fetch_through_cache(context.engine, context.server_id, kAuthFileKind,
                                  auth_file_path(file_ref), std::move(token));
  auto make_event = [key = std::move(media_key),
                     open_externally](app::Outcome<core::MediaCacheEntry> result) mutable {
    return app::app_event::MediaFetched{std::move(key), std::move(result), open_externally};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

core::Task<void> bridge_fetch_public_image(OperationContext context, std::string image_url,
                                           std::string media_key) {
  // The address is taken as a path below the server's base address, exactly as given.
  auto work = fetch_through_cache(context.engine, context.server_id, kPublicImageKind,
                                  std::move(image_url), std::nullopt);
  auto make_event = [key =
                         std::move(media_key)](app::Outcome<core::MediaCacheEntry> result) mutable {
    return app::app_event::MediaFetched{std::move(key), std::move(result), false};
  };
  return report_operation(std::move(context.events), std::move(work), std::move(make_event));
}

}  // namespace korvel::desktop::bridge
