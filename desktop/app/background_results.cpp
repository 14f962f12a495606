// Applying background results to the app state.
#include "desktop/app/background_results.hpp"

#include <string>
#include <utility>

#include "desktop/app/lookups.hpp"

namespace korvel::desktop::app {
namespace {

namespace ae = app_event;

struct ResultArm {
  KorvelApp& app;

  ServerEntry* entry(const std::string& server_id) const {
    return find_server_entry(app.servers, server_id);
  }

  void operator()(core::EngineEvent&) const {}

  void operator()(ae::AuthResult&) const { app.auth_in_flight = false; }

  void operator()(ae::SessionCheck& e) const {
    if (ServerEntry* found = entry(e.server_id)) found->session_check_pending = false;
  }

  void operator()(ae::LoggedOut&) const {}

  void operator()(ae::MessagesPage& e) const {
    ServerEntry* found = entry(e.server_id);
    if (found == nullptr) return;
    if (e.result) {
      if (const auto t = found->timelines.find(e.result->channel_id); t != found->timelines.end()) {
        t->second.loading_older = false;
      }
      return;
    }
    for (auto& [channel, timeline] : found->timelines) timeline.loading_older = false;
  }

  void operator()(ae::MessageSent&) const {}

  void operator()(ae::PinnedMessages& e) const {
    if (ServerEntry* found = entry(e.server_id)) found->pins_loading = false;
  }

  void operator()(ae::SearchResults& e) const {
    if (ServerEntry* found = entry(e.server_id)) found->searching = false;
  }

  void operator()(ae::DmOpened&) const {}

  void operator()(ae::InviteCreated&) const {}

  void operator()(ae::Bans& e) const {
    if (ServerEntry* found = entry(e.server_id)) found->bans_loading = false;
  }

  void operator()(ae::Reports& e) const {
    if (ServerEntry* found = entry(e.server_id)) found->reports_loading = false;
  }

  void operator()(ae::BlockedUsers&) const {}

  void operator()(ae::AttachmentUploaded& e) const {
    if (!is_active_server(app, e.server_id)) return;
    for (auto& attachment : app.composer_attachments) {
      if (attachment.local_id == e.local_id) {
        attachment.uploading = false;
        return;
      }
    }
  }

  void operator()(ae::MediaFetched& e) const { app.pending_media.erase(e.key); }

  void operator()(ae::AvatarChanged&) const {}

  void operator()(ae::BannerChanged&) const {}

  void operator()(ae::FilesPicked&) const {}

  void operator()(ae::UpdateCheckResult&) const {}

  void operator()(ae::UpdateInstallResult&) const {}
};

}  // namespace

void apply_background_result(KorvelApp& app, AppEvent event) {
  std::visit(ResultArm{app}, event.value);
}

}  // namespace korvel::desktop::app
