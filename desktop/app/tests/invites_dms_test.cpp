// Invites, reports, blocks and direct messages.
#include "desktop/app/invites_dms.hpp"

#include <gtest/gtest.h>

#include "desktop/app/tests/app_fixture.hpp"

namespace korvel::desktop::app {
namespace {

// Checks how the max uses field is read, then drives the invite, report, block and direct message
// actions against a started app. Creating invites, resolving reports, blocking and opening a
// conversation are recorded by the fake spawner, while submitting a report goes straight to the
// engine, which can refuse it at once. The tests therefore compare the recorded calls together
// with the dialog and the notice left behind. This constant is the refusal that the report test
// plants in the engine.
const core::CoreError kNotConnected = core::CoreError::disconnected("Server is not connected");

// There are three outcomes: a number, an empty optional for no limit, and an error for text that
// is not a whole number.
TEST(MaxUsesTest, WholeNumbersOnly) {
  using Result = std::expected<std::optional<std::int32_t>, MaxUsesNotWhole>;
  const Result refused = std::unexpected(MaxUsesNotWhole{});
  struct Case {
    std::string text;
    Result expected;
  } cases[] = {
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"5", 5},
      {"+5", 5},
      {" 5 ", 5},
      {"\t12\n", 12},
      {"007", 7},
      {"2147483647", 2147483647},
      {"0", std::nullopt},
      {"2147483648", std::nullopt},
      {"3000000000", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"1O", refused},
      {"5.0", refused},
      {"-3", refused},
      {"five", refused},
      {"+", refused},
      {"++5", refused},
      {"5 5", refused},
      {"５", refused},
  };
  // Blank text, 0 and numbers above 2147483647, the largest 32-bit signed value, all mean no limit
  // and are not errors. "1O" is refused because it ends in a letter, and the full-width digit
  // because it is not an ASCII one. One leading plus and surrounding white space are accepted.
  for (const auto& c : cases) {
    EXPECT_EQ(parse_max_uses(c.text), c.expected) << '"' << c.text << '"';
  }
}

class InvitesDmsTest : public AppFixture {};

TEST_F(InvitesDmsTest, GeneratingInvites) {
  struct Case {
    std::string name;
    std::optional<std::uint64_t> hours;
    std::string max_uses;
    std::vector<Call> started;
    std::optional<std::string> notice;
  } cases[] = {
      {"never, unlimited",
       std::nullopt,
       "",
       {{"create_invite", {"srv-1", "(none)", "(none)"}}},
       std::nullopt},
      {"one hour, five uses",
       1,
       " +5 ",
       {{"create_invite", {"srv-1", "2025-03-01T10:15:42+00:00", "5"}}},
       std::nullopt},
      {"seven days",
       168,
       "0",
       {{"create_invite", {"srv-1", "2025-03-08T09:15:42+00:00", "(none)"}}},
       std::nullopt},
      {"mistyped max uses", 24, "1O", {}, "Max uses must be a whole number"},
  };
  KorvelApp& app = start();
  // The expected times show that the app's clock stands at 2025-03-01T09:15:42 UTC: one hour gives
  // 10:15:42, and 168 hours give the same time on March 8. An expiry or limit that is not set is
  // passed as "(none)".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.spawner->calls.clear();
    app.status_notice.reset();
    app.modal = modal::ServerManagement{ManagementTab::Invites};
    choose_invite_expiry(app, c.hours);
    EXPECT_EQ(app.invite_expiry_hours, c.hours);
    // The text is stored raw and read when the invite is created, so a mistyped value starts no
    // request and shows an error notice, and the text stays there to be corrected.
    app.invite_max_uses_input = c.max_uses;
    create_invite_action(app);
    EXPECT_EQ(world.spawner->calls, c.started);
    EXPECT_EQ(app.status_notice ? std::optional(app.status_notice->text) : std::nullopt, c.notice);
    if (app.status_notice) {
      EXPECT_EQ(app.status_notice->kind, NoticeKind::Error);
    }
    EXPECT_EQ(app.modal, ModalState{modal::ServerManagement{ManagementTab::Invites}});
    EXPECT_EQ(app.invite_max_uses_input, c.max_uses) << "the form keeps its values";
    EXPECT_TRUE(app.take_render_request());
  }
}

TEST_F(InvitesDmsTest, GeneratingTwiceCreatesTwoAlike) {
  KorvelApp& app = start();
  app.invite_max_uses_input = "3";
  create_invite_action(app);
  create_invite_action(app);
  ASSERT_EQ(world.spawner->calls.size(), 2u);
  // Two equal calls show that nothing filters out a repeated request and that the first one did
  // not empty the field.
  EXPECT_EQ(world.spawner->calls[0], world.spawner->calls[1]);
  app.active_server_id.reset();
  create_invite_action(app);
  EXPECT_EQ(world.spawner->calls.size(), 2u);
}

TEST_F(InvitesDmsTest, CopyingAndHidingInvites) {
  KorvelApp& app = start();
  copy_invite_code_action(app, "abc");
  EXPECT_EQ(world.clipboard->copied, std::vector<std::string>{"abc"});
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "Invite code copied");
  // The clipboard's own error text becomes the notice and takes the place of the earlier success
  // notice.
  world.clipboard->copy_error = "Failed to copy to clipboard: busy";
  copy_invite_code_action(app, "abc");
  EXPECT_EQ(app.status_notice->text, "Failed to copy to clipboard: busy");
  EXPECT_EQ(app.status_notice->kind, NoticeKind::Error);

  auto invite = [](std::string code) {
    proto::InvitePayload payload;
    payload.code = std::move(code);
    payload.created_by = "me";
    return payload;
  };
  // The code "a" is there twice, and hiding it removes both, while the others keep their order.
  entry().invites = {invite("a"), invite("b"), invite("a"), invite("c")};
  hide_invite_action(app, "a");
  ASSERT_EQ(entry().invites.size(), 2u);
  EXPECT_EQ(entry().invites[0].code, "b");
  EXPECT_EQ(entry().invites[1].code, "c");
  EXPECT_TRUE(world.spawner->calls.empty()) << "nothing is sent for a hidden invite";
}

TEST_F(InvitesDmsTest, ResolvingReports) {
  KorvelApp& app = start();
  resolve_report_action(app, "rep-1", "resolved");
  resolve_report_action(app, "rep-2", "dismissed");
  EXPECT_EQ(world.spawner->calls,
            (std::vector<Call>{{"resolve_report", {"srv-1", "rep-1", "resolved"}},
                               {"resolve_report", {"srv-1", "rep-2", "dismissed"}}}));
}

// The dialog closes only when the report was handed to the engine. A blank reason or a refused
// request leaves it open with an error notice, so the user can try again. " spam " is sent as
// "spam", since the reason is trimmed first.
TEST_F(InvitesDmsTest, SubmittingReports) {
  struct Case {
    std::string name;
    ModalState modal;
    ReportTarget target;
    std::string reason;
    bool fails;
    std::vector<Call> sent;
    bool closes;
    std::string notice;
  } cases[] = {
      {"a message",
       modal::ReportMessage{"m-1", "Alice"},
       MessageReportTarget{"m-1"},
       " spam ",
       false,
       {{"send_report_message", {"srv-1", "m-1", "spam"}}},
       true,
       "Report submitted"},
      {"a user",
       modal::ReportUser{"alice", "Alice"},
       UserReportTarget{"alice"},
       "rude",
       false,
       {{"send_report_user", {"srv-1", "alice", "rude"}}},
       true,
       "Report submitted"},
      {"blank reason",
       modal::ReportUser{"alice", "Alice"},
       UserReportTarget{"alice"},
       "  ",
       false,
       {},
       false,
       "Please provide a reason"},
      {"not connected",
       modal::ReportMessage{"m-1", "Alice"},
       MessageReportTarget{"m-1"},
       "spam",
       true,
       {{"send_report_message", {"srv-1", "m-1", "spam"}}},
       false,
       "Server is not connected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case keeps the planted failure, the dialog and the notice of one case
    // out of the next. The saved servers are copied so that srv-1 exists there too.
    fakes::FakeWorld fresh;
    fresh.engine->saved_servers = world.engine->saved_servers;
    if (c.fails) fresh.engine->failures.insert_or_assign("send_report_message", kNotConnected);
    KorvelApp& app = fresh.start();
    // Drops what the start itself recorded, so the list compared below holds just the calls of the
    // submission.
    fresh.engine->clear_calls();
    app.modal = c.modal;
    app.report_reason_input = c.reason;
    submit_report_action(app, c.target);
    EXPECT_EQ(fresh.engine->calls(), c.sent);
    EXPECT_EQ(app.modal, c.closes ? ModalState{modal::None{}} : c.modal);
    ASSERT_TRUE(app.status_notice);
    EXPECT_EQ(app.status_notice->text, c.notice);
    EXPECT_EQ(app.status_notice->kind, c.closes ? NoticeKind::Info : NoticeKind::Error);
  }
}

TEST_F(InvitesDmsTest, BlockingClosesTheCardUnblockingFromSettingsDoesNot) {
  KorvelApp& app = start();
  app.modal = modal::MemberActions{"alice"};
  // The last argument is the current state, not the wanted one: false means not blocked yet and
  // leads to block_user, true leads to unblock_user.
  toggle_block_action(app, "alice", false);
  EXPECT_EQ(app.modal, ModalState{modal::None{}});
  app.modal = modal::MemberActions{"alice"};
  toggle_block_action(app, "alice", true);
  EXPECT_EQ(app.modal, ModalState{modal::None{}});
  app.modal = modal::Settings{};
  unblock_user_action(app, "alice");
  EXPECT_EQ(app.modal, ModalState{modal::Settings{}});
  EXPECT_EQ(world.spawner->calls, (std::vector<Call>{{"block_user", {"srv-1", "alice"}},
                                                     {"unblock_user", {"srv-1", "alice"}},
                                                     {"unblock_user", {"srv-1", "alice"}}}));
}

TEST_F(InvitesDmsTest, OpeningADirectMessageLeavesTheCardOpenUntilTheResult) {
  KorvelApp& app = start();
  app.modal = modal::MemberActions{"alice"};
  open_dm_action(app, "alice");
  EXPECT_EQ(world.spawner->calls, (std::vector<Call>{{"open_dm", {"srv-1", "alice"}}}));
  // The action starts the request and leaves the dialog alone, so the card is still there while
  // the result is pending.
  EXPECT_EQ(app.modal, ModalState{modal::MemberActions{"alice"}});
}

TEST_F(InvitesDmsTest, NothingStartsWithoutAnActiveServer) {
  KorvelApp& app = start();
  app.active_server_id.reset();
  app.modal = modal::MemberActions{"alice"};
  toggle_block_action(app, "alice", false);
  EXPECT_EQ(app.modal, ModalState{modal::None{}}) << "the card closes in every case";
  unblock_user_action(app, "alice");
  open_dm_action(app, "alice");
  resolve_report_action(app, "rep-1", "resolved");
  // Filled in so that the missing server is what stops the report, and not the check for a blank
  // reason.
  app.report_reason_input = "spam";
  submit_report_action(app, UserReportTarget{"alice"});
  EXPECT_TRUE(world.spawner->calls.empty());
  EXPECT_TRUE(world.engine->calls().empty());
}

}  // namespace
}  // namespace korvel::desktop::app
