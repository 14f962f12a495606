// The Invites, Bans and Reports tabs: report actions, the texts of the
// rows, the expiry choice and the loading and empty texts.
#include "desktop/views/dialogs/management_lists.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace korvel::desktop::views::dialogs {
namespace {

// Target name, message content and both jump ids stay unset, so a test starts from the barest
// report and adds the optional parts it needs.
proto::ReportPayload report(std::string status) {
  proto::ReportPayload r;
  r.id = "rep-1";
  r.reporter_name = "Ann";
  r.reason = "spam";
  r.status = std::move(status);
  return r;
}

// The whole status must equal "open" or "pending", ignoring ASCII case. Nothing is trimmed and no
// prefix counts, so " open" and "opened" are both not actionable, and neither is an empty status.
TEST(Reports, ActionsOnlyWhileActionable) {
  const struct {
    std::string_view status;
    bool actionable;
  } cases[] = {
      {"open", true},      {"OPEN", true},
      {"Pending", true},   {"pEnDiNg", true},
      {"resolved", false}, {"DISMISSED", false},
      {" open", false},    {"open ", false},
      {"opened", false},   {"pending-review", false},
      {"", false},         {"öpen", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(report_is_actionable(c.status), c.actionable) << c.status;
    // The row must agree with report_is_actionable: both button ids exist or neither does, and the
    // colour follows the same answer. The index 2 only feeds the element ids, and the status text
    // is shown exactly as it came, without changing its case.
    const ReportRowView row = report_row(report(std::string(c.status)), 2);
    EXPECT_EQ(row.actionable, c.actionable) << c.status;
    EXPECT_EQ(row.resolve_id.has_value(), c.actionable) << c.status;
    EXPECT_EQ(row.dismiss_id.has_value(), c.actionable) << c.status;
    EXPECT_EQ(row.status_color, c.actionable ? PaletteSlot::warning : PaletteSlot::success);
    EXPECT_EQ(row.status, c.status);
    if (c.actionable) {
      EXPECT_EQ(*row.resolve_id, "rep-resolve-2");
      EXPECT_EQ(*row.dismiss_id, "rep-dismiss-2");
    }
  }
}

TEST(Reports, RowTexts) {
  proto::ReportPayload r = report("open");
  ReportRowView row = report_row(r, 0);
  EXPECT_EQ(row.row_id, "rep-row-0");
  EXPECT_EQ(row.report_id, "rep-1");
  EXPECT_EQ(row.header, "Reported by Ann ");  // no target: ends with a space
  EXPECT_EQ(row.reason_line, "Reason: spam");
  EXPECT_FALSE(row.message_content.has_value());
  EXPECT_FALSE(row.jump_id.has_value());

  // Target and message text each add their own part of the row, but the jump button needs the
  // message id and the channel id together. With only "m-9" set, there is still no jump_id.
  r.target_user_name = "Bob";
  r.message_content = "buy now";
  r.target_message_id = "m-9";
  row = report_row(r, 0);
  EXPECT_EQ(row.header, "Reported by Ann \u2192 Bob");
  EXPECT_EQ(row.message_content, "buy now");
  EXPECT_FALSE(row.jump_id.has_value());  // a message id without its channel

  r.message_channel_id = "c-3";
  // The same report at index 4 gives "rep-jump-4": the position names the button, while the
  // channel and message ids for the jump come from the report.
  row = report_row(r, 4);
  EXPECT_EQ(row.jump_id, "rep-jump-4");
  EXPECT_EQ(row.jump_channel_id, "c-3");
  EXPECT_EQ(row.jump_message_id, "m-9");
}

TEST(Reports, LoadingAndEmptyTexts) {
  const std::vector<proto::ReportPayload> one = {report("open")};
  // Loading takes precedence over the empty text and does not hide rows: one report with loading
  // set gives "Loading reports..." and still one row. The status text is absent only when there
  // are rows and nothing is loading.
  const struct {
    bool empty, loading;
    std::optional<std::string_view> status;
    std::size_t rows;
  } cases[] = {
      {true, false, "No reports.", 0},
      {true, true, "Loading reports...", 0},
      {false, true, "Loading reports...", 1},
      {false, false, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    // The empty span in one branch makes the conditional convert the vector in the other to a span
    // as well. The vector is declared outside the loop, so the span's elements stay alive through
    // each call.
    const ReportsTabView view =
        reports_tab(c.empty ? std::span<const proto::ReportPayload>() : one, c.loading);
    EXPECT_EQ(view.status_text, c.status);
    EXPECT_EQ(view.rows.size(), c.rows);
    EXPECT_EQ(view.list_max_height, 420.0F);
  }
}

TEST(Bans, RowsAndLoadingTexts) {
  // The fields are filled by position: the fourth is left empty in both records, and the last one
  // is the reason, which only the first record has.
  proto::BannedUserPayload with_reason{"u1", "ann", "Ann", std::nullopt, "spam"};
  proto::BannedUserPayload without{"u2", "bob", "Bob", std::nullopt, std::nullopt};
  const std::vector<proto::BannedUserPayload> bans = {with_reason, without};

  BansTabView view = bans_tab(bans, true);
  EXPECT_EQ(view.status_text, "Loading bans...");  // the rows held so far still follow
  ASSERT_EQ(view.rows.size(), 2u);
  EXPECT_EQ(view.rows[0].row_id, "ban-row-0");
  EXPECT_EQ(view.rows[0].unban_id, "unban-btn-0");
  EXPECT_EQ(view.rows[0].name_line, "Ann (@ann)");
  EXPECT_EQ(view.rows[0].reason, "spam");
  EXPECT_EQ(view.rows[1].user_id, "u2");
  EXPECT_FALSE(view.rows[1].reason.has_value());

  // With loading off, the same two bans give no status text at all, and an empty list gives the
  // empty text instead.
  EXPECT_EQ(bans_tab(bans, false).status_text, std::nullopt);
  EXPECT_EQ(bans_tab({}, false).status_text, "No banned users.");
}

TEST(Invites, UsesTextExpiryChoiceAndRows) {
  proto::InvitePayload limited;
  limited.code = "ABC";
  limited.use_count = 3;
  limited.max_uses = 10;
  // max_uses is left unset here, which drops the slash and the limit: "Uses: 0" against "Uses:
  // 3/10" for the limited invite.
  proto::InvitePayload open;
  open.code = "XYZ";
  open.use_count = 0;
  EXPECT_EQ(invite_uses_text(limited), "Uses: 3/10");
  EXPECT_EQ(invite_uses_text(open), "Uses: 0");

  // No chosen expiry selects option 0, and 1, 24 and 168 hours select options 1 to 3; 168 is 7
  // times 24, hence the label "7 days". A value that no option offers, such as 48, selects nothing
  // and does not fall back to the first option.
  const struct {
    std::optional<std::uint64_t> chosen;
    std::optional<std::size_t> selected;
  } cases[] = {{std::nullopt, 0}, {1, 1}, {24, 2}, {168, 3}, {48, {}}};
  for (const auto& c : cases) {
    const auto options = invite_expiry_options(c.chosen);
    for (std::size_t i = 0; i < options.size(); ++i) {
      // An empty optional compares unequal to every index, so the 48-hour case demands that all
      // options are unselected.
      EXPECT_EQ(options[i].selected, c.selected == i) << i;
    }
  }
  const auto options = invite_expiry_options(std::nullopt);
  EXPECT_EQ(options[3].element_id, "exp-7d");
  EXPECT_EQ(options[3].label, "7 days");
  EXPECT_EQ(options[3].hours, 168u);

  const std::vector<proto::InvitePayload> invites = {limited, open};
  InvitesTabView view = invites_tab(invites, std::nullopt);
  EXPECT_FALSE(view.empty_text.has_value());
  ASSERT_EQ(view.rows.size(), 2u);
  EXPECT_EQ(view.rows[1].row_id, "inv-row-1");
  EXPECT_EQ(view.rows[1].copy_id, "inv-copy-1");
  EXPECT_EQ(view.rows[1].dismiss_id, "inv-dismiss-1");
  EXPECT_EQ(view.rows[1].code, "XYZ");
  EXPECT_EQ(view.max_uses_placeholder, "Unlimited");

  // The expiry options do not depend on the invites: the list is empty here, yet the 24-hour
  // option at index 2 is selected.
  view = invites_tab({}, 24);
  EXPECT_EQ(view.empty_text, "Generated invite codes appear here and copy automatically.");
  EXPECT_TRUE(view.expiry_options[2].selected);
}

}  // namespace
}  // namespace korvel::desktop::views::dialogs
