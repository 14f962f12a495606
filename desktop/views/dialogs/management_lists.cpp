// The Invites, Bans and Reports tabs' view models.
#include "desktop/views/dialogs/management_lists.hpp"

#include <fmt/format.h>

#include "desktop/views/root/element_ids.hpp"
#include "proto/ascii.hpp"

namespace korvel::desktop::views::dialogs {

// Turns the invite, ban and report records held by the app into plain structs that can be drawn.
// The three tab builders share one shape: set an optional status or empty text, reserve, then
// append one row per record in input order, so that a record's index also forms its element ids.
// Rows copy the strings they need, and the reports tab hands each record to report_row, which
// derives colour and buttons from the status. No state is kept between calls.
std::string invite_uses_text(const proto::InvitePayload& invite) {
  // The test is for a limit that is present, not for one above zero, so a limit of 0 prints as
  // "Uses: 0/0".
  if (invite.max_uses) return fmt::format("Uses: {}/{}", invite.use_count, *invite.max_uses);
  return fmt::format("Uses: {}", invite.use_count);
}

bool report_is_actionable(std::string_view status) {
  return proto::equals_ignoring_ascii_case(status, "open") ||
         proto::equals_ignoring_ascii_case(status, "pending");
}

std::string reported_by_text(const proto::ReportPayload& report) {
  const std::string target =
      report.target_user_name ? fmt::format("\u2192 {}", *report.target_user_name) : std::string();
  return fmt::format("Reported by {} {}", report.reporter_name, target);
}

std::array<ExpiryOptionView, 4> invite_expiry_options(std::optional<std::uint64_t> chosen) {
  std::array<ExpiryOptionView, 4> options = {
      ExpiryOptionView{"exp-never", "Never", std::nullopt, false},
      ExpiryOptionView{"exp-1h", "1 hour", 1, false},
      ExpiryOptionView{"exp-24h", "24 hours", 24, false},
      ExpiryOptionView{"exp-7d", "7 days", 168, false},
  };
  // Two empty optionals compare equal, so no choice selects "Never". A chosen 24 selects "24
  // hours", while a value outside the table, such as 48, selects nothing.
  for (ExpiryOptionView& option : options) option.selected = option.hours == chosen;
  return options;
}

InvitesTabView invites_tab(std::span<const proto::InvitePayload> invites,
                           std::optional<std::uint64_t> expiry_hours) {
  InvitesTabView view;
  view.expiry_options = invite_expiry_options(expiry_hours);
  if (invites.empty()) {
    view.empty_text = "Generated invite codes appear here and copy automatically.";
  }
  view.rows.reserve(invites.size());
  for (std::size_t i = 0; i < invites.size(); ++i) {
    InviteRowView row;
    row.row_id = element_id("inv-row", i);
    row.copy_id = element_id("inv-copy", i);
    row.dismiss_id = element_id("inv-dismiss", i);
    row.code = invites[i].code;
    row.uses_text = invite_uses_text(invites[i]);
    view.rows.push_back(std::move(row));
  }
  return view;
}

BansTabView bans_tab(std::span<const proto::BannedUserPayload> bans, bool loading) {
  BansTabView view;
  // Loading is tested first, so an empty list is not reported as "No banned users." before its
  // load has ended.
  if (loading) {
    view.status_text = "Loading bans...";
  } else if (bans.empty()) {
    view.status_text = "No banned users.";
  }
  view.rows.reserve(bans.size());
  for (std::size_t i = 0; i < bans.size(); ++i) {
    BanRowView row;
    row.row_id = element_id("ban-row", i);
    row.unban_id = element_id("unban-btn", i);
    row.user_id = bans[i].user_id;
    row.name_line = fmt::format("{} (@{})", bans[i].display_name, bans[i].username);
    row.reason = bans[i].reason;
    view.rows.push_back(std::move(row));
  }
  return view;
}

ReportRowView report_row(const proto::ReportPayload& report, std::size_t index) {
  ReportRowView row;
  row.row_id = element_id("rep-row", index);
  row.report_id = report.id;
  row.header = reported_by_text(report);
  row.status = report.status;
  row.actionable = report_is_actionable(report.status);
  // A status other than open or pending, an empty one included, takes the success colour and gets
  // neither Resolve nor Dismiss below.
  row.status_color = row.actionable ? PaletteSlot::warning : PaletteSlot::success;
  row.reason_line = fmt::format("Reason: {}", report.reason);
  row.message_content = report.message_content;
  // With only one of the two ids there is no place to jump to. jump_id then stays empty and the
  // two id strings stay blank, so test jump_id before using them.
  if (report.message_channel_id && report.target_message_id) {
    row.jump_id = element_id("rep-jump", index);
    row.jump_channel_id = *report.message_channel_id;
    row.jump_message_id = *report.target_message_id;
  }
  if (row.actionable) {
    row.resolve_id = element_id("rep-resolve", index);
    row.dismiss_id = element_id("rep-dismiss", index);
  }
  return row;
}

ReportsTabView reports_tab(std::span<const proto::ReportPayload> reports, bool loading) {
  ReportsTabView view;
  if (loading) {
    view.status_text = "Loading reports...";
  } else if (reports.empty()) {
    view.status_text = "No reports.";
  }
  view.rows.reserve(reports.size());
  for (std::size_t i = 0; i < reports.size(); ++i) view.rows.push_back(report_row(reports[i], i));
  return view;
}

}  // namespace korvel::desktop::views::dialogs
