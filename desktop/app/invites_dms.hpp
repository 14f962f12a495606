#pragma once

// Invites of the server settings (generate, copy, hide), resolving reports, reporting a
// message or a user, blocking and unblocking users, and opening a direct message. Invites,
// report resolution, blocks and direct messages run as background operations; reports are
// sent by the engine.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <variant>

#include "desktop/app/state.hpp"

namespace korvel::desktop::app {

inline constexpr std::string_view kMaxUsesNotWholeText = "Max uses must be a whole number";

// The invite form's "Max Uses": blank (after trimming white space) is no limit; otherwise it
// must be a whole number, ASCII digits with an optional leading "+". A whole number of at
// least 1 that fits a signed 32-bit integer is the limit; 0, and one beyond that range, are
// no limit. Anything else ("1O", "5.0", "-3", "five") is refused.
struct MaxUsesNotWhole {
  bool operator==(const MaxUsesNotWhole&) const = default;
};
std::expected<std::optional<std::int32_t>, MaxUsesNotWhole> parse_max_uses(std::string_view text);

// None is Never; otherwise 1, 24 or 168 hours.
void choose_invite_expiry(KorvelApp& app, std::optional<std::uint64_t> hours);
// Generates an invite with the form's expiry and use limit; the form keeps its values. A
// "Max Uses" that is not blank and not a whole number is the Error notice "Max uses must be a
// whole number" and nothing is generated.
void create_invite_action(KorvelApp& app);
void copy_invite_code_action(KorvelApp& app, std::string_view code);
// Removes the invite from this list only; it stays valid on the server.
void hide_invite_action(KorvelApp& app, std::string_view code);

// `status` is "resolved" or "dismissed".
void resolve_report_action(KorvelApp& app, std::string_view report_id, std::string_view status);

// What a report form reports.
struct MessageReportTarget {
  std::string message_id;
  bool operator==(const MessageReportTarget&) const = default;
};
struct UserReportTarget {
  std::string user_id;
  bool operator==(const UserReportTarget&) const = default;
};
using ReportTarget = std::variant<MessageReportTarget, UserReportTarget>;

// A blank reason is refused with "Please provide a reason"; once queued the form closes with
// "Report submitted"; a request that cannot be queued keeps it open with the error.
void submit_report_action(KorvelApp& app, const ReportTarget& target);

// The member card's Block / Unblock; the card closes in every case.
void toggle_block_action(KorvelApp& app, std::string_view user_id, bool blocked);
// The settings dialog's Unblock; the dialog stays open.
void unblock_user_action(KorvelApp& app, std::string_view user_id);

// Opens (or finds) the conversation with the user; the dialog it came from stays open until
// the result is applied.
void open_dm_action(KorvelApp& app, std::string_view user_id);

}  // namespace korvel::desktop::app
