// The channel and report forms: what each variant shows and the checks of their inputs.
#include "desktop/views/dialogs/channel_report_forms.hpp"

#include <gtest/gtest.h>

#include "desktop/views/dialogs/tests/dialog_fixtures.hpp"

namespace korvel::desktop::views::dialogs {
namespace {

using test_support::DialogTest;

// Checks the channel and report forms: first the validators that trim and require input, then the
// views built for each modal variant. A validator returns either the cleaned value or the error
// text to show, and the table tests take an empty expectation to mean the error. The form builders
// return nothing for a modal that is not theirs, which the later tests check last.
TEST(ChannelFormInput, NameRequiredTopicOptional) {
  const struct {
    std::string_view name, topic;
    std::optional<ChannelFormInput> want;  // none: "Channel name is required"
  } cases[] = {
      {"general", "", ChannelFormInput{"general", std::nullopt}},
      {"  general \t", "  talk  ", ChannelFormInput{"general", "talk"}},
      {"general", "   ", ChannelFormInput{"general", std::nullopt}},
      {"", "topic", std::nullopt},
      {" \t\n", "topic", std::nullopt},
      {"\u3000", "", std::nullopt},  // ideographic space is white space too
  };
  for (const auto& c : cases) {
    const auto got = validate_channel_form(c.name, c.topic);
    if (c.want) {
      ASSERT_TRUE(got.has_value()) << c.name;
      EXPECT_EQ(*got, *c.want);
    } else {
      ASSERT_FALSE(got.has_value()) << c.name;
      EXPECT_EQ(got.error(), "Channel name is required");
    }
  }
}

// Trimming touches the ends only: "  rude words " becomes "rude words" with its inner space kept.
// A reason of nothing but spaces counts as missing.
TEST(ReportReason, TrimmedAndRequired) {
  const struct {
    std::string_view input;
    std::optional<std::string_view> want;
  } cases[] = {{"spam", "spam"},
               {"  rude words ", "rude words"},
               {"", std::nullopt},
               {"    ", std::nullopt}};
  for (const auto& c : cases) {
    const auto got = validate_report_reason(c.input);
    if (c.want) {
      // The ASSERT guards the dereference below, since reading the value of a failed result is not
      // allowed.
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, *c.want);
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error(), "Please provide a reason");
    }
  }
}

class ChannelForm : public DialogTest {};

TEST_F(ChannelForm, CreateAndEditModes) {
  app().modal = app::modal::CreateChannel{};
  // Stays true for the whole test. Create mode must show it as a ticked checkbox, and edit mode
  // must leave the choice out even though the flag is still set.
  app().channel_form_private = true;
  std::optional<ChannelFormView> view = channel_form(app());
  ASSERT_TRUE(view.has_value());
  EXPECT_TRUE(view->create);
  EXPECT_EQ(view->header.title, "Create Channel");
  EXPECT_EQ(view->name.label, "Channel Name");
  EXPECT_EQ(view->name.placeholder, "general");
  EXPECT_EQ(view->topic.label, "Topic");
  EXPECT_EQ(view->topic.placeholder, "Channel topic (optional)");
  ASSERT_TRUE(view->private_choice.has_value());
  EXPECT_EQ(view->private_choice->element_id, "toggle-private-ch");
  EXPECT_EQ(view->private_choice->label, "Private channel (role-restricted)");
  EXPECT_TRUE(view->private_choice->checkbox.checked);
  EXPECT_EQ(view->submit.element_id, "submit-channel-btn");
  EXPECT_EQ(view->submit.label, "Create Channel");

  app().modal = app::modal::EditChannel{"c-1"};
  view = channel_form(app());
  ASSERT_TRUE(view.has_value());
  EXPECT_FALSE(view->create);
  EXPECT_EQ(view->header.title, "Edit Channel");
  EXPECT_FALSE(view->private_choice.has_value());
  EXPECT_EQ(view->submit.label, "Save Changes");

  // A modal of another kind gives no form at all, not an empty one.
  app().modal = app::modal::StartDm{};
  EXPECT_FALSE(channel_form(app()).has_value());
}

TEST(ReportForm, TitleAndTargetByVariant) {
  // The braces in the name are deliberate test data. The title must insert the name as an
  // argument; used as part of a format string, "{0}" would be replaced or rejected instead of
  // appearing unchanged.
  std::optional<ReportFormView> view = report_form(app::modal::ReportMessage{"m-1", "Ann {0}"});
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->header.title, "Report message from Ann {0}");
  EXPECT_EQ(view->message_id, "m-1");
  EXPECT_FALSE(view->user_id.has_value());
  EXPECT_EQ(view->reason.placeholder, "Reason for report");
  EXPECT_TRUE(view->reason.label.empty());
  EXPECT_EQ(view->submit.element_id, "submit-report-btn");
  EXPECT_EQ(view->submit.label, "Submit Report");

  // Each variant fills exactly one of the two target ids, so a report names either a message or a
  // user.
  view = report_form(app::modal::ReportUser{"u-1", "Bob"});
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->header.title, "Report Bob");
  EXPECT_FALSE(view->message_id.has_value());
  EXPECT_EQ(view->user_id, "u-1");

  EXPECT_FALSE(report_form(app::modal::None{}).has_value());
}

}  // namespace
}  // namespace korvel::desktop::views::dialogs
