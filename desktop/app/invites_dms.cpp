// Invites, reports, blocks and direct messages.
#include "desktop/app/invites_dms.hpp"

#include <chrono>
#include <limits>
#include <string>

#include "core/store/clock.hpp"
#include "desktop/app/lookups.hpp"
#include "desktop/app/notices.hpp"
#include "proto/utf8.hpp"

namespace korvel::desktop::app {

// Turns what the user enters in the invite, report, block and direct message controls into
// requests. Invites, report resolutions, blocks and opened conversations go to the spawner with
// their own copies of the strings, while reports go to the engine, whose immediate result decides
// whether the form closes. Requests go to the server in app.active_server_id, and none is sent
// without one. The invite form's values live in KorvelApp: choose_invite_expiry stores the hours,
// and create_invite_action later combines them with the limit that parse_max_uses reads from the
// input text.
std::expected<std::optional<std::int32_t>, MaxUsesNotWhole> parse_max_uses(std::string_view text) {
  std::string_view digits = proto::trim_white_space(text);
  if (digits.empty()) return std::nullopt;
  if (digits.front() == '+') digits.remove_prefix(1);
  // A lone "+" ends up empty here and is refused, while blank text was already answered above as
  // no limit.
  if (digits.empty()) return std::unexpected(MaxUsesNotWhole{});
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  std::uint64_t value = 0;
  bool beyond = false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::unexpected(MaxUsesNotWhole{});
    // Adding stops once the value passes kMax, so a long run of digits cannot wrap around into the
    // valid range. The loop still checks the remaining characters, so "99999999999x" is refused
    // instead of counting as no limit. For "2147483648", nine digits give 214748364, and the last
    // step gives 2147483648, one above kMax, which sets beyond.
    if (!beyond) {
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      beyond = value > kMax;
    }
  }
  if (beyond || value == 0) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

void choose_invite_expiry(KorvelApp& app, std::optional<std::uint64_t> hours) {
  app.invite_expiry_hours = hours;
  app.mark_changed();
}

void create_invite_action(KorvelApp& app) {
  if (!app.active_server_id) return;
  // The result has two layers: the outer one is false only for refused text, and the inner
  // optional is empty for no limit. A blank field therefore passes the check below.
  const auto max_uses = parse_max_uses(app.invite_max_uses_input);
  if (!max_uses) {
    // A mistyped limit must not silently become an invite that anyone may use forever.
    set_status_notice_str(app, kMaxUsesNotWholeText, NoticeKind::Error);
    app.mark_changed();
    return;
  }
  std::optional<std::string> expires_at;
  if (app.invite_expiry_hours) {
    // The hours count from the moment of creation, not from when they were chosen: 24 hours picked
    // at 10:00 and submitted at 12:00 end at 12:00 the next day. With no hours chosen, expires_at
    // stays empty.
    const auto expiry = app.ports.clock->wall_now() + std::chrono::hours(*app.invite_expiry_hours);
    expires_at =
        core::format_rfc3339(std::chrono::time_point_cast<std::chrono::nanoseconds>(expiry));
  }
  app.ports.spawner->create_invite(*app.active_server_id, std::move(expires_at), *max_uses);
  app.mark_changed();
}

void copy_invite_code_action(KorvelApp& app, std::string_view code) {
  const auto copied = app.ports.clipboard->copy_text(code);
  if (copied) {
    set_status_notice_str(app, "Invite code copied", NoticeKind::Info);
  } else {
    set_status_notice(app, copied.error(), NoticeKind::Error);
  }
  app.mark_changed();
}

void hide_invite_action(KorvelApp& app, std::string_view code) {
  if (ServerEntry* entry = active_entry(app)) {
    // Works on the local list of the active entry and sends no request.
    std::erase_if(entry->invites,
                  [&](const proto::InvitePayload& invite) { return invite.code == code; });
  }
  app.mark_changed();
}

void resolve_report_action(KorvelApp& app, std::string_view report_id, std::string_view status) {
  if (app.active_server_id) {
    app.ports.spawner->resolve_report(*app.active_server_id, std::string(report_id),
                                      std::string(status));
  }
  app.mark_changed();
}

void submit_report_action(KorvelApp& app, const ReportTarget& target) {
  // This is a view into report_reason_input, so that input must stay unchanged until the report
  // has been sent.
  const std::string_view reason = proto::trim_white_space(app.report_reason_input);
  if (reason.empty()) {
    set_status_notice_str(app, "Please provide a reason", NoticeKind::Error);
    app.mark_changed();
    return;
  }
  if (!app.active_server_id) return;
  const std::string& server_id = *app.active_server_id;
  // With two alternatives, whatever is not a message report is read as a user report. A third
  // alternative in ReportTarget would make std::get throw here, so it needs its own branch.
  const auto sent = std::holds_alternative<MessageReportTarget>(target)
                        ? app.ports.engine->send_report_message(
                              server_id, std::get<MessageReportTarget>(target).message_id, reason)
                        : app.ports.engine->send_report_user(
                              server_id, std::get<UserReportTarget>(target).user_id, reason);
  // On failure both the dialog and the typed reason remain, so the user can try again.
  if (sent) {
    app.modal = modal::None{};
    set_status_notice_str(app, "Report submitted", NoticeKind::Info);
  } else {
    set_status_notice(app, operation_error_text(sent.error()), NoticeKind::Error);
  }
  app.mark_changed();
}

void toggle_block_action(KorvelApp& app, std::string_view user_id, bool blocked) {
  if (app.active_server_id) {
    // The flag is the user's current state, not the wanted one: true means already blocked, so the
    // action unblocks.
    if (blocked) {
      app.ports.spawner->unblock_user(*app.active_server_id, std::string(user_id));
    } else {
      app.ports.spawner->block_user(*app.active_server_id, std::string(user_id));
    }
  }
  app.modal = modal::None{};
  app.mark_changed();
}

void unblock_user_action(KorvelApp& app, std::string_view user_id) {
  if (app.active_server_id) {
    app.ports.spawner->unblock_user(*app.active_server_id, std::string(user_id));
  }
  app.mark_changed();
}

void open_dm_action(KorvelApp& app, std::string_view user_id) {
  if (app.active_server_id) {
    app.ports.spawner->open_dm(*app.active_server_id, std::string(user_id));
  }
  app.mark_changed();
}

}  // namespace korvel::desktop::app
