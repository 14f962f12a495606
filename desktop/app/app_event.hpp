#pragma once

// AppEvent: the one message that reaches the UI thread from other threads. Tags 0 to 12 are
// the engine's events carried unchanged; tags 13 to 31 are the results of the background
// operations, the file dialog and the update tasks, each owning all its data.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/engine/engine.hpp"
#include "core/model/error.hpp"
#include "core/model/message.hpp"
#include "core/model/records.hpp"
#include "core/store/media_cache.hpp"
#include "desktop/shell/platform/file_picker.hpp"
#include "desktop/shell/release_manifest.hpp"
#include "proto/replies.hpp"

namespace korvel::desktop::app {

// A background result: the value, or the text shown to the user for the failure.
template <class T>
using Outcome = std::expected<T, std::string>;

// What a page request asked for, handed back with its page.
enum class MessagePageKind : std::uint8_t { Latest = 0, Older = 1, Around = 2 };

using FilePickKind = platform::FilePickKind;

namespace app_event {

// 13: sign-in and registration.
struct AuthResult {
  std::string server_id;
  Outcome<proto::AuthResponse> result;
  bool operator==(const AuthResult&) const = default;
};

// 14: the start-up profile check of a stored token, handed back unchanged. A failure also
// carries the kind of the error that ended the check, so that only a refused token counts
// as an expired session (none: the kind is not known, and the failure text decides).
struct SessionCheck {
  std::string server_id;
  std::string token;
  Outcome<proto::MeResponse> result;
  std::optional<core::ErrorKind> error_kind = std::nullopt;
  bool operator==(const SessionCheck&) const = default;
};

// 15: sign-out of this device or of all devices.
struct LoggedOut {
  std::string server_id;
  Outcome<void> result;
  bool all_devices = false;
  bool operator==(const LoggedOut&) const = default;
};

// 16: a page of a channel's history; the target is present only for jumps.
struct MessagesPage {
  std::string server_id;
  std::optional<std::string> target_message_id;
  Outcome<core::MessagePage> result;
  MessagePageKind kind = MessagePageKind::Latest;
  bool operator==(const MessagesPage&) const = default;
};

// 17: the message as the server stored it.
struct MessageSent {
  std::string server_id;
  Outcome<core::Message> result;
  bool operator==(const MessageSent&) const = default;
};

// 18: the pinned messages of the channel asked for.
struct PinnedMessages {
  std::string server_id;
  std::string channel_id;
  Outcome<std::vector<core::Message>> result;
  bool operator==(const PinnedMessages&) const = default;
};

// 19: a search of the server or of one channel.
struct SearchResults {
  std::string server_id;
  Outcome<core::SearchResultSet> result;
  bool operator==(const SearchResults&) const = default;
};

// 20: a direct-message conversation opened with a user.
struct DmOpened {
  std::string server_id;
  Outcome<core::DmChannel> result;
  bool operator==(const DmOpened&) const = default;
};

// 21: an invite the server created.
struct InviteCreated {
  std::string server_id;
  Outcome<proto::InvitePayload> result;
  bool operator==(const InviteCreated&) const = default;
};

// 22: the server's ban list.
struct Bans {
  std::string server_id;
  Outcome<std::vector<proto::BannedUserPayload>> result;
  bool operator==(const Bans&) const = default;
};

// 23: the report list, fetched or as it stands after a report was settled.
struct Reports {
  std::string server_id;
  Outcome<std::vector<proto::ReportPayload>> result;
  bool operator==(const Reports&) const = default;
};

// 24: the whole blocked list after a block or unblock; the notice ("User blocked" or
// "User unblocked") travels with a failure too.
struct BlockedUsers {
  std::string server_id;
  Outcome<std::vector<std::string>> result;
  std::string notice;
  bool operator==(const BlockedUsers&) const = default;
};

// 25: a composer attachment's upload, named by its local id.
struct AttachmentUploaded {
  std::string server_id;
  std::string local_id;
  Outcome<proto::UploadResponse> result;
  bool operator==(const AttachmentUploaded&) const = default;
};

// 26: a media file in the local cache, named by the root view's media key.
struct MediaFetched {
  std::string key;
  Outcome<core::MediaCacheEntry> result;
  bool open_externally = false;
  bool operator==(const MediaFetched&) const = default;
};

// 27: the own avatar changed; no address after a removal or when the server sent none.
struct AvatarChanged {
  std::string server_id;
  Outcome<std::optional<std::string>> result;
  bool removed = false;
  bool operator==(const AvatarChanged&) const = default;
};

// 28: the server banner changed.
struct BannerChanged {
  std::string server_id;
  Outcome<std::optional<std::string>> result;
  bool removed = false;
  bool operator==(const BannerChanged&) const = default;
};

// 29: the files chosen in a file dialog, in the dialog's order; never sent when cancelled.
struct FilesPicked {
  std::vector<std::filesystem::path> paths;
  FilePickKind kind = FilePickKind::Attachments;
  bool operator==(const FilesPicked&) const = default;
};

// 30: an update check; no value means the running version is current.
struct UpdateCheckResult {
  Outcome<std::optional<UpdateInfo>> result;
  bool automatic = false;
  bool operator==(const UpdateCheckResult&) const = default;
};

// 31: an update install; success without text means the installer or the replaced
// executable has been started and the program should quit.
struct UpdateInstallResult {
  Outcome<std::optional<std::string>> result;
  bool operator==(const UpdateInstallResult&) const = default;
};

}  // namespace app_event

inline constexpr std::uint8_t kFirstBackgroundTag = 13;
inline constexpr std::uint8_t kLastAppEventTag = 31;

struct AppEvent {
  // The alternatives after the first are tags 13 to 31, in order.
  using Variant =
      std::variant<core::EngineEvent, app_event::AuthResult, app_event::SessionCheck,
                   app_event::LoggedOut, app_event::MessagesPage, app_event::MessageSent,
                   app_event::PinnedMessages, app_event::SearchResults, app_event::DmOpened,
                   app_event::InviteCreated, app_event::Bans, app_event::Reports,
                   app_event::BlockedUsers, app_event::AttachmentUploaded, app_event::MediaFetched,
                   app_event::AvatarChanged, app_event::BannerChanged, app_event::FilesPicked,
                   app_event::UpdateCheckResult, app_event::UpdateInstallResult>;

  Variant value;

  AppEvent() = default;
  template <class T>
  requires std::is_constructible_v<Variant, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, AppEvent>)AppEvent(T&& v)
      : value(std::forward<T>(v)) {}  // NOLINT: implicit by design

  // 0 to 12 for an engine event (its own variant), 13 to 31 for the others.
  std::uint8_t tag() const {
    if (const auto* engine = std::get_if<core::EngineEvent>(&value)) {
      return static_cast<std::uint8_t>(engine->index());
    }
    return static_cast<std::uint8_t>(kFirstBackgroundTag - 1 + value.index());
  }
  bool is_engine() const { return value.index() == 0; }

  bool operator==(const AppEvent&) const = default;
};

static_assert(std::variant_size_v<AppEvent::Variant> == 1 + kLastAppEventTag - 12);

}  // namespace korvel::desktop::app
