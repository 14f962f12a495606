// Media requests through the local media cache.
#include "desktop/app/media.hpp"

#include <fmt/format.h>

#include "desktop/app/lookups.hpp"
#include "proto/ascii.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::app {
namespace {

// Decides which images and files to fetch and hands them to the spawner under a media key. The
// request functions share two collections: loaded_media maps a key to what the opener is given,
// and pending_media holds keys whose fetch has been started. A key is marked pending before its
// fetch starts, so request_visible_media can run repeatedly without fetching the same image twice.
bool is_image_type(std::string_view content_type) {
  // " Image/PNG " matches after trimming and folding, but a type with parameters, such as
  // "image/png; q=1", does not.
  const std::string type = proto::ascii_lower(proto::trim_white_space(content_type));
  return type == "image/png" || type == "image/gif" || type == "image/jpeg" || type == "image/webp";
}

}  // namespace

std::string media_key(std::string_view server_id, std::string_view reference) {
  // The server id keeps equal references on two servers apart: "s1" with "/a.png" gives
  // "s1::/a.png".
  return fmt::format("{}::{}", server_id, reference);
}

void request_auth_file(KorvelApp& app, std::string_view server_id, std::string_view token,
                       std::string_view reference, bool open_externally) {
  if (proto::trim_white_space(reference).empty()) return;
  std::string key = media_key(server_id, reference);
  if (const auto loaded = app.loaded_media.find(key); loaded != app.loaded_media.end()) {
    if (open_externally) static_cast<void>(app.ports.opener->open(loaded->second));
    return;
  }
  // A pending fetch may have been started without the wish to open the file, so a request to open
  // goes on and starts a second one carrying that flag.
  if (app.pending_media.contains(key) && !open_externally) return;
  app.pending_media.insert(key);
  // The key is moved away here, so this must come after its insertion into pending_media.
  app.ports.spawner->fetch_auth_file(std::string(server_id), std::string(token),
                                     std::string(reference), std::move(key), open_externally);
}

void request_public_image(KorvelApp& app, std::string_view server_id, std::string_view url) {
  if (proto::trim_white_space(url).empty()) return;
  std::string key = media_key(server_id, url);
  if (app.loaded_media.contains(key) || app.pending_media.contains(key)) return;
  app.pending_media.insert(key);
  app.ports.spawner->fetch_public_image(std::string(server_id), std::string(url), std::move(key));
}

void request_visible_media(KorvelApp& app) {
  // The requests below change only the media sets and start fetches; the entry they read
  // from stays where it is.
  const ServerEntry* entry = active_entry(app);
  if (entry == nullptr) return;
  const std::string& server_id = entry->saved.id;

  // The snapshot's banner wins; the saved one is used when there is no snapshot or the snapshot
  // has no banner.
  if (entry->snapshot && entry->snapshot->banner_url) {
    request_public_image(app, server_id, *entry->snapshot->banner_url);
  } else if (entry->saved.banner_url) {
    request_public_image(app, server_id, *entry->saved.banner_url);
  }
  if (entry->snapshot) {
    for (const auto& member : entry->snapshot->members) {
      if (member.avatar_url) request_public_image(app, server_id, *member.avatar_url);
    }
  }
  // Only attachments need the token and a selected channel, so this check comes after the banner
  // and avatars, which load without either.
  if (!entry->token || !entry->selected_channel_id) return;
  const auto timeline = entry->timelines.find(*entry->selected_channel_id);
  if (timeline == entry->timelines.end()) return;
  for (const auto& message : timeline->second.messages) {
    for (const auto& attachment : message.attachments) {
      if (is_image_type(attachment.content_type)) {
        // Passing false only fetches the image for display; nothing is opened outside the app.
        request_auth_file(app, server_id, *entry->token, attachment.url, false);
      }
    }
  }
}

void open_image_lightbox_action(KorvelApp& app, std::string_view key, std::uint8_t kind,
                                std::string_view name) {
  app.modal = modal::ImageLightbox{std::string(key), kind, std::string(name)};
  app.mark_changed();
}

}  // namespace korvel::desktop::app
