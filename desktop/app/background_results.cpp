// Applying background results to the app state.
#include "desktop/app/background_results.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

#include "desktop/app/attachments.hpp"
#include "desktop/app/channels.hpp"
#include "desktop/app/composer.hpp"
#include "desktop/app/engine_events.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/media.hpp"
#include "desktop/app/notices.hpp"
#include "proto/ascii.hpp"

namespace korvel::desktop::app {
namespace {

namespace ae = app_event;

// Applies the outcome of each background operation to the app state: std::visit picks the
// ResultArm overload for the event's type. State may have changed since the request, so arms look
// the server up again by id and leave its entry alone if it is gone, and changes to the view, such
// as selecting a channel, first ask whether that server is active. Most failures become an Error
// notice. Arms that move a payload into the state first copy out what they need afterwards.
struct ResultArm {
  KorvelApp& app;

  // Null once the server has been removed. The pointer leads into app.servers, so it must not be
  // kept across a change to that list.
  ServerEntry* entry(const std::string& server_id) const {
    return find_server_entry(app.servers, server_id);
  }
  void error(std::string text) const { set_status_notice(app, std::move(text), NoticeKind::Error); }
  void info(std::string text) const { set_status_notice(app, std::move(text), NoticeKind::Info); }

  // Does nothing with engine events; the overload is here because std::visit needs one for every
  // alternative.
  void operator()(core::EngineEvent&) const {}

  void operator()(ae::AuthResult& e) const {
    // Cleared before the outcome is looked at, so that a failed sign-in does not leave the flag
    // set.
    app.auth_in_flight = false;
    if (!e.result) {
      if (ServerEntry* found = entry(e.server_id)) found->status_text = e.result.error();
      error(e.result.error());
      return;
    }
    ServerEntry* found = entry(e.server_id);
    // A server removed while its sign-in ran gets neither a credential nor a session.
    if (found != nullptr) {
      // A failure to store the token only raises a notice: the token is still kept in the entry
      // and used to connect, so the session works for this run.
      if (const auto stored = app.ports.tokens->store(e.server_id, e.result->token); !stored) {
        error(stored.error());
      }
      found->token = e.result->token;
      found->status_text.reset();
    }
    // Cleared only after a success, so that a failed attempt leaves the typed password and invite
    // code in place for another try.
    app.auth_password_input.clear();
    app.auth_invite_code_input.clear();
    if (found != nullptr) {
      if (auto failed = connect_server_in_runtime(app, e.server_id, e.result->token)) {
        error(std::move(*failed));
      }
    }
  }

  void operator()(ae::SessionCheck& e) const {
    ServerEntry* found = entry(e.server_id);
    if (found == nullptr) return;
    found->session_check_pending = false;
    if (e.result) {
      found->token = std::move(e.token);
      found->status_text.reset();
      return;
    }
    // Only a verdict of expired drops the token, both from the store and from the entry. After a
    // timeout, for example, the token stays and the failure is merely shown as the server's
    // status.
    if (session_check_expired(e.result.error(), e.error_kind)) {
      static_cast<void>(app.ports.tokens->remove(e.server_id));
      found->token.reset();
      found->status_text = std::string(kSessionExpiredText);
    } else {
      found->status_text = e.result.error();
    }
  }

  void operator()(ae::LoggedOut& e) const {
    // The local session is cleared whatever the server answered. A failed request therefore ends
    // in an Info notice with the server's note, not in an Error.
    static_cast<void>(app.ports.tokens->remove(e.server_id));
    if (ServerEntry* found = entry(e.server_id)) {
      found->token.reset();
      found->connection_state = core::ConnectionState::Disconnected;
      found->snapshot.reset();
      found->timelines.clear();
      found->selected_channel_id.reset();
    }
    if (!e.result) {
      info(fmt::format("Cleared local session (server note: {})", e.result.error()));
    } else {
      info(e.all_devices ? "Signed out of all devices" : "Signed out");
    }
  }

  void operator()(ae::MessagesPage& e) const {
    ServerEntry* found = entry(e.server_id);
    if (!e.result) {
      if (found != nullptr) {
        // A failed result carries no channel id, so the waiting timeline cannot be told apart and
        // the flag is cleared in all of this server's timelines.
        for (auto& [channel, timeline] : found->timelines) timeline.loading_older = false;
      }
      error(e.result.error());
      return;
    }
    if (found != nullptr) {
      // Copied because the page is moved into the merge below, while show_page still needs the id.
      const std::string channel_id = e.result->channel_id;
      const bool in_view =
          is_active_server(app, e.server_id) && found->selected_channel_id == channel_id;
      merge_messages_page(*found, std::move(*e.result), e.kind);
      if (in_view) show_page(*found, channel_id, e);
    }
    request_visible_media(app);
  }

  // What a merged page in view does: highlight the jump's target or scroll to the newest
  // message, then mark the channel read. Only a timeline at the present marks it, up to
  // its newest message: an older page ends before what has been read already, and marking
  // its last message would move the server's read marker back.
  void show_page(ServerEntry& found, const std::string& channel_id,
                 const ae::MessagesPage& e) const {
    const ChannelTimeline& timeline = found.timelines[channel_id];
    if (e.target_message_id) {
      highlight_message(app, *e.target_message_id);
      const auto& messages = timeline.messages;
      const auto at = std::find_if(messages.begin(), messages.end(), [&](const core::Message& m) {
        return m.id == *e.target_message_id;
      });
      // A target that is not in the merged timeline causes no scroll. Otherwise its distance from
      // the start is the index: the third message gives 2.
      if (at != messages.end()) {
        app.timeline_scroll.scroll_to_index(static_cast<std::size_t>(at - messages.begin()));
      }
    } else if (e.kind == MessagePageKind::Latest) {
      app.scroll_to_bottom_pending = true;
    }
    if (!timeline.messages.empty() && (e.kind == MessagePageKind::Latest || !timeline.detached)) {
      app_mark_channel_read(*app.ports.engine, e.server_id, channel_id,
                            timeline.messages.back().id);
    }
  }

  void operator()(ae::MessageSent& e) const {
    // Runs for both outcomes, since the pending send must be taken off the list either way; a
    // failure passes null and gets the send back for the composer. It has to come before the
    // message is moved into the timeline, because it is given a pointer to it.
    std::optional<PendingSend> sent =
        take_pending_send(app, e.server_id, e.result ? &*e.result : nullptr);
    if (!e.result) {
      error(e.result.error());
      if (sent) restore_failed_send(app, std::move(*sent));
      return;
    }
    if (ServerEntry* found = entry(e.server_id)) {
      ChannelTimeline& timeline = found->timelines[e.result->channel_id];
      // A detached timeline does not reach the present, so adding the new message there would put
      // it right after older ones and hide the gap between them.
      if (!timeline.detached) upsert_message(timeline.messages, std::move(*e.result));
    }
    if (is_active_server(app, e.server_id)) app.scroll_to_bottom_pending = true;
    request_visible_media(app);
  }

  void operator()(ae::PinnedMessages& e) const {
    ServerEntry* found = entry(e.server_id);
    if (found == nullptr) return;
    // Reset on success and failure alike, or an error would leave the pins marked as loading. The
    // search, ban and report arms follow the same rule.
    found->pins_loading = false;
    if (e.result) {
      // Filed under the channel that was asked for, so an answer that arrives after the user has
      // moved to another channel still lands in the right place.
      found->pinned[e.channel_id] = std::move(*e.result);
    } else {
      error(e.result.error());
    }
  }

  void operator()(ae::SearchResults& e) const {
    ServerEntry* found = entry(e.server_id);
    if (found == nullptr) return;
    found->searching = false;
    if (e.result) {
      found->search_results = std::move(*e.result);
    } else {
      error(e.result.error());
    }
  }

  void operator()(ae::DmOpened& e) const {
    if (!e.result) {
      error(e.result.error());
      return;
    }
    const std::string channel_id = e.result->channel_id;
    if (ServerEntry* found = entry(e.server_id); found != nullptr && found->snapshot) {
      auto& dms = found->snapshot->dms;
      // The conversation may be in the list already, and adding it again would show it twice. It
      // is added before select_channel runs, so that the selection can find it.
      const bool known = std::any_of(dms.begin(), dms.end(), [&](const core::DmChannel& dm) {
        return dm.channel_id == channel_id;
      });
      if (!known) dms.push_back(std::move(*e.result));
    }
    app.modal = modal::None{};
    if (is_active_server(app, e.server_id)) select_channel(app, channel_id);
  }

  void operator()(ae::InviteCreated& e) const {
    if (!e.result) {
      error(e.result.error());
      return;
    }
    // Copied first: the payload is moved into the invite list, but the clipboard and the notice
    // still need the code.
    const std::string code = e.result->code;
    if (ServerEntry* found = entry(e.server_id)) found->invites.push_back(std::move(*e.result));
    static_cast<void>(app.ports.clipboard->copy_text(code));
    info(fmt::format("Invite {} created & copied", code));
  }

  void operator()(ae::Bans& e) const {
    ServerEntry* found = entry(e.server_id);
    if (found == nullptr) return;
    found->bans_loading = false;
    if (e.result) {
      found->bans = std::move(*e.result);
    } else {
      error(e.result.error());
    }
  }

  void operator()(ae::Reports& e) const {
    ServerEntry* found = entry(e.server_id);
    if (found == nullptr) return;
    found->reports_loading = false;
    if (e.result) {
      found->reports = std::move(*e.result);
    } else {
      error(e.result.error());
    }
  }

  void operator()(ae::BlockedUsers& e) const {
    if (!e.result) {
      // The notice that travels with a failure is not shown; the error text takes its place.
      error(e.result.error());
      return;
    }
    if (ServerEntry* found = entry(e.server_id); found != nullptr && found->snapshot) {
      found->snapshot->blocked_user_ids = std::move(*e.result);
    }
    info(std::move(e.notice));
  }

  void operator()(ae::AttachmentUploaded& e) const {
    if (!is_active_server(app, e.server_id)) return;
    for (auto& attachment : app.composer_attachments) {
      // If the attachment was removed during its upload, no id matches and the result is dropped,
      // an upload error included.
      if (attachment.local_id != e.local_id) continue;
      attachment.uploading = false;
      if (e.result) {
        attachment.uploaded = std::move(*e.result);
        attachment.error.reset();
      } else {
        attachment.error = e.result.error();
        error(e.result.error());
      }
      return;
    }
  }

  void operator()(ae::MediaFetched& e) const {
    // Erased for either outcome, so that a failed fetch does not leave its key pending.
    app.pending_media.erase(e.key);
    if (e.result) {
      const std::string path = e.result->local_path;
      app.loaded_media[e.key] = path;
      if (e.open_externally) static_cast<void>(app.ports.opener->open(path));
    } else if (e.open_externally) {
      error(fmt::format("Download failed: {}", e.result.error()));
    }
  }

  void operator()(ae::AvatarChanged& e) const {
    if (!e.result) {
      error(e.result.error());
      return;
    }
    if (ServerEntry* found = entry(e.server_id); found != nullptr && found->snapshot) {
      for (auto& member : found->snapshot->members) {
        if (member.user_id == found->snapshot->your_user_id) {
          // The result may hold no address, which clears the avatar, as after a removal.
          member.avatar_url = *e.result;
          break;
        }
      }
    }
    request_visible_media(app);
    info(e.removed ? "Avatar removed" : "Avatar updated");
  }

  void operator()(ae::BannerChanged& e) const {
    if (!e.result) {
      error(e.result.error());
      return;
    }
    if (ServerEntry* found = entry(e.server_id)) {
      // The address is kept in two places that must agree: the saved record, present even without
      // a snapshot, and the snapshot when there is one.
      found->saved.banner_url = *e.result;
      if (found->snapshot) found->snapshot->banner_url = *e.result;
    }
    request_visible_media(app);
    info(e.removed ? "Server banner removed" : "Server banner updated");
  }

  void operator()(ae::FilesPicked& e) const {
    // Guards the front() calls below, which would be undefined behaviour on an empty list.
    if (e.paths.empty()) return;
    switch (e.kind) {
      case FilePickKind::Attachments:
        attach_files(app, e.paths);
        break;
      case FilePickKind::Avatar:
        // Avatar and banner take a single image, so any further paths are ignored.
        upload_avatar(app, e.paths.front());
        break;
      case FilePickKind::ServerBanner:
        upload_server_banner(app, e.paths.front());
        break;
    }
  }

  void operator()(ae::UpdateCheckResult& e) const {
    if (!e.result) {
      if (!e.automatic) {
        app.update_state = update_state::Failed{e.result.error()};
        // An automatic check fails without a notice and only turns Checking back into Idle. Any
        // other state, such as an update already found, is left as it is.
        error(e.result.error());
      } else if (std::holds_alternative<update_state::Checking>(app.update_state)) {
        app.update_state = update_state::Idle{};
      }
      return;
    }
    // Two layers: the outer result says whether the check worked, the inner optional whether it
    // found an update.
    if (!*e.result) {
      app.update_state = update_state::UpToDate{};
      if (!e.automatic) info("Vessamy is up to date");
      return;
    }
    // Copied before the update info is moved into the state, as the notice below still names the
    // version.
    const std::string version = (*e.result)->version;
    app.update_state = update_state::Available{std::move(**e.result)};
    if (!e.automatic) info(fmt::format("Vessamy v{} is available", version));
  }

  void operator()(ae::UpdateInstallResult& e) const {
    if (!e.result) {
      app.update_state = update_state::Failed{e.result.error()};
      error(e.result.error());
      return;
    }
    // A success that carries text does not quit the program: the text is shown and the state
    // returns to Idle.
    if (*e.result) {
      app.update_state = update_state::Idle{};
      info(std::move(**e.result));
      return;
    }
    app.quitting = true;
    app.ports.engine->disconnect_all_servers();
    app.ports.window->quit();
  }
};

}  // namespace

// A known Auth, Network or Timeout kind decides alone; with any other kind, or none, the text is
// searched without regard to case. So "Invalid token" without a kind counts as expired, while a
// Network failure whose text contains "invalid" does not, and the stored token survives it.
bool session_check_expired(std::string_view failure, std::optional<core::ErrorKind> kind) {
  if (kind == core::ErrorKind::Auth) return true;
  if (kind == core::ErrorKind::Network || kind == core::ErrorKind::Timeout) return false;
  const std::string lower = proto::ascii_lower(failure);
  for (const std::string_view word : {"unauthorized", "invalid", "expired"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// The result is reversed from the usual: no value means the call succeeded, and a value is the
// failure text, which the sign-in arm shows as a notice.
std::optional<std::string> connect_server_in_runtime(KorvelApp& app, std::string_view server_id,
                                                     std::string_view token) {
  const auto connected = app.ports.engine->connect_server(server_id, token);
  if (connected) return std::nullopt;
  return operation_error_text(connected.error());
}

// The event is taken by value and visited as an lvalue, which lets the arms move data out of it;
// it must not be read again after the visit.
void apply_background_result(KorvelApp& app, AppEvent event) {
  std::visit(ResultArm{app}, event.value);
}

}  // namespace korvel::desktop::app
