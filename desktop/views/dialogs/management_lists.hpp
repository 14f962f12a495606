// The Invites, Bans and Reports tabs of the server settings: the invite form with its
// expiry choices, and the rows of the invite, ban and report lists.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/state.hpp"
#include "desktop/views/root/theme_colors.hpp"
#include "proto/replies.hpp"

namespace korvel::desktop::views::dialogs {

inline constexpr float kManagementListMaxHeight = 420.0F;

// "Uses: {count}/{max}" with a limit, else "Uses: {count}".
std::string invite_uses_text(const proto::InvitePayload& invite);

// Whether Resolve and Dismiss are offered: the status is exactly "open" or "pending",
// ignoring only the case of A-Z.
bool report_is_actionable(std::string_view status);

// "Reported by {reporter} {target}" where target is "→ {name}" with a target user, else
// empty (the text then ends with a space).
std::string reported_by_text(const proto::ReportPayload& report);

struct ExpiryOptionView {
  std::string_view element_id;  // "exp-never", "exp-1h", "exp-24h", "exp-7d"
  std::string_view label;
  std::optional<std::uint64_t> hours;  // select_invite_expiry
  bool selected = false;

  bool operator==(const ExpiryOptionView&) const = default;
};

// The four choices; the one equal to `chosen` (both none, or the same hours) is selected.
std::array<ExpiryOptionView, 4> invite_expiry_options(std::optional<std::uint64_t> chosen);

struct InviteRowView {
  std::string row_id;      // "inv-row-{i}"
  std::string copy_id;     // "inv-copy-{i}": copy_invite_code_action(code)
  std::string dismiss_id;  // "inv-dismiss-{i}": dismiss_invite_action(code), local only
  std::string code;
  std::string uses_text;
};

struct InvitesTabView {
  std::string_view max_uses_caption = "Max Uses";
  std::string_view max_uses_input_id = "invite-max-uses-input";  // invite_max_uses_input
  std::string_view max_uses_placeholder = "Unlimited";
  std::string_view expiry_caption = "Expires";
  std::array<ExpiryOptionView, 4> expiry_options{};
  std::string_view generate_id = "gen-invite-btn";  // create_invite_action
  std::string_view generate_label = "Generate";
  std::vector<InviteRowView> rows;  // in the order held (the app appends each new invite)
  // With no invites: "Generated invite codes appear here and copy automatically."
  std::optional<std::string_view> empty_text;
};

InvitesTabView invites_tab(std::span<const proto::InvitePayload> invites,
                           std::optional<std::uint64_t> expiry_hours);

struct BanRowView {
  std::string row_id;    // "ban-row-{i}"
  std::string unban_id;  // "unban-btn-{i}": unban_user_action(user id), no confirmation
  std::string user_id;
  std::string name_line;              // "{display name} (@{username})"
  std::optional<std::string> reason;  // unchanged, on a second line
  std::string_view unban_label = "Unban";
};

struct BansTabView {
  std::string_view list_id = "bans-tab-scroll";
  float list_max_height = kManagementListMaxHeight;
  // "Loading bans..." while loading (the rows held so far follow), "No banned users." for an
  // empty list that is not loading.
  std::optional<std::string_view> status_text;
  std::vector<BanRowView> rows;
};

BansTabView bans_tab(std::span<const proto::BannedUserPayload> bans, bool loading);

struct ReportRowView {
  std::string row_id;  // "rep-row-{i}"
  std::string report_id;
  std::string header;                               // reported_by_text
  std::string status;                               // as received
  PaletteSlot status_color = PaletteSlot::success;  // warning while actionable
  std::string reason_line;                          // "Reason: {}"
  std::optional<std::string> message_content;
  bool actionable = false;
  // With both a message channel id and a target message id: "Jump" closes the dialog and
  // runs jump_to_message(channel id, message id).
  std::optional<std::string> jump_id;  // "rep-jump-{i}"
  std::string jump_channel_id;
  std::string jump_message_id;
  // Only while actionable: resolve_report_action / dismiss_report_action(report id).
  std::optional<std::string> resolve_id;  // "rep-resolve-{i}"
  std::optional<std::string> dismiss_id;  // "rep-dismiss-{i}"
};

ReportRowView report_row(const proto::ReportPayload& report, std::size_t index);

struct ReportsTabView {
  std::string_view list_id = "reports-tab-scroll";
  float list_max_height = kManagementListMaxHeight;
  // "Loading reports..." while loading, "No reports." for an empty list not loading.
  std::optional<std::string_view> status_text;
  std::vector<ReportRowView> rows;
};

ReportsTabView reports_tab(std::span<const proto::ReportPayload> reports, bool loading);

}  // namespace korvel::desktop::views::dialogs
