// Status notices, failure texts and the link callbacks.
#include "desktop/app/notices.hpp"

#include <fmt/format.h>

#include "proto/utf8.hpp"
#include "proto/whatwg_url.hpp"

namespace korvel::desktop::app {

void set_status_notice(KorvelApp& app, std::string text, NoticeKind kind) {
  app.status_notice =
      StatusNotice{std::move(text), app.ports.clock->monotonic_now() + kNoticeDuration, kind};
}

void set_status_notice_str(KorvelApp& app, std::string_view text, NoticeKind kind) {
  set_status_notice(app, std::string(text), kind);
}

void dismiss_notice_action(KorvelApp& app) {
  app.status_notice.reset();
  app.mark_changed();
}

std::string operation_error_text(const core::CoreError& error) {
  if (proto::trim_white_space(error.message()).empty()) return "Operation failed.";
  return error.message();
}

void open_link_or_notice(KorvelApp& app, std::string_view target) {
  // A message from another user decides the target: only web addresses may reach the
  // opener, never files, network paths, other protocol handlers or bare program names.
  const auto url = proto::parse_web_url(target);
  if (!url) {
    set_status_notice(app, fmt::format("Could not open link: {}", kOnlyWebLinks),
                      NoticeKind::Error);
    app.mark_changed();
    return;
  }
  const auto opened = app.ports.opener->open(url->href());
  if (!opened) {
    set_status_notice(app, fmt::format("Could not open link: {}", opened.error()),
                      NoticeKind::Error);
    app.mark_changed();
  }
}

void open_link_or_error_notice(KorvelApp& app, std::string_view target) {
  const auto opened = app.ports.opener->open(target);
  if (!opened) {
    set_status_notice(app, opened.error(), NoticeKind::Error);
    app.mark_changed();
  }
}

}  // namespace korvel::desktop::app
