// The channel and report forms on Qt's offscreen platform, over the real app on fakes: the
// create and edit forms with their checks and the private choice, and the two report forms
// with theirs.
#include <QQuickItem>

#include "desktop/app/modals.hpp"
#include "desktop/ui/tests/dialog_view_fixture.hpp"

namespace korvel::desktop::ui::testing {
namespace {

namespace modal = app::modal;
using app::fakes::Call;

// Drives the channel and report forms by typing and clicking in the drawn window, and checks the
// outcome in app().modal, the status notice and the calls the fake engine recorded. SetUp() fills
// the fake engine with one server and one channel before open(), so the forms find them once the
// app runs. In these tests a blank or refused submit must leave the form open, and an accepted one
// must send trimmed values and return the modal to None. A failure planted in
// world.engine->failures stays in force until the test clears it.
class FormsView : public DialogViewFixture {
 protected:
  void SetUp() override {
    DialogViewFixture::SetUp();
    save_server("srv-1", "One", true, true);
    core::Channel general = app::fakes::sample_channel("c-general", "general");
    general.topic = "Everything";
    // Replaces the channel list rather than adding to it, so "c-general" is the one channel. The
    // edit form later shows its name and its topic.
    world.engine->snapshots["srv-1"].channels = {general};
    open();
  }
  QString label_of(const QString& name) const { return item(name)->property("label").toString(); }
  // Finds the heading by its look: the first text in the card with a 16 pixel font, in the order
  // all_items() gives. Another text of that size placed before the heading would be returned in
  // its stead. An empty string means that none was found.
  QString title() {
    std::vector<QQuickItem*> items;
    all_items(item("modal-card"), items);
    for (QQuickItem* text : items) {
      if (text->inherits("QQuickText") && text->property("font").value<QFont>().pixelSize() == 16) {
        return text->property("text").toString();
      }
    }
    return {};
  }
};

TEST_F(FormsView, TheCreateFormChecksTheNameAndSendsTheChoices) {
  app::open_create_channel_form(app(), "cat-7");
  changed();
  frame();
  EXPECT_EQ(title(), "Create Channel");
  EXPECT_TRUE(item("channel-name-input")->hasActiveFocus());
  EXPECT_EQ(item("channel-name-input")->property("placeholderText").toString(), "general");
  EXPECT_EQ(item("channel-topic-input")->property("placeholderText").toString(),
            "Channel topic (optional)");
  EXPECT_EQ(label_of("submit-channel-btn"), "Create Channel");
  ASSERT_TRUE(shown("toggle-private-ch"));

  // Three spaces count as no name: the check fails before the engine is asked, and the form stays
  // open.
  type_into("channel-name-input", "   ");
  click("submit-channel-btn");
  EXPECT_EQ(app().status_notice->text, "Channel name is required");
  EXPECT_TRUE(world.engine->calls_named("send_create_channel").empty());
  EXPECT_TRUE(std::holds_alternative<modal::CreateChannel>(app().modal));

  // The whole row flips the choice; the box follows.
  click("toggle-private-ch");
  EXPECT_TRUE(app().channel_form_private);
  changed();
  click("toggle-private-ch");
  EXPECT_FALSE(app().channel_form_private);
  // The third click leaves the choice on (off, on, off, on), which is why the call below ends in
  // "true".
  click("toggle-private-ch");

  // Trimming happens on submit: " design " is sent as "design", and a topic of spaces is sent as
  // no topic at all, recorded as "(none)".
  retype("channel-name-input", " design ");
  type_into("channel-topic-input", "   ");
  click("submit-channel-btn");
  EXPECT_EQ(world.engine->calls_named("send_create_channel").back(),
            (Call{"send_create_channel", {"srv-1", "design", "cat-7", "(none)", "true"}}));
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
}

TEST_F(FormsView, ARefusedCreateKeepsTheFormAsTyped) {
  app::open_create_channel_form(app(), std::nullopt);
  changed();
  // The refusal is keyed by the operation's name, so the first submit fails and the one after
  // failures.clear() succeeds with nothing typed again.
  world.engine->failures.insert_or_assign("send_create_channel",
                                          core::CoreError::disconnected("Not connected"));
  type_into("channel-name-input", "random");
  click_drawn("submit-channel-btn");
  EXPECT_EQ(app().status_notice->text, "Not connected");
  EXPECT_TRUE(std::holds_alternative<modal::CreateChannel>(app().modal));
  EXPECT_EQ(item("channel-name-input")->property("text").toString(), "random");
  world.engine->failures.clear();
  click("submit-channel-btn");
  EXPECT_EQ(world.engine->calls_named("send_create_channel").back(),
            (Call{"send_create_channel", {"srv-1", "random", "(none)", "(none)", "false"}}));
}

TEST_F(FormsView, TheEditFormHoldsTheChannelAndHasNoPrivateChoice) {
  app::open_edit_channel_form(app(), "c-general");
  changed();
  frame();
  EXPECT_EQ(title(), "Edit Channel");
  EXPECT_EQ(item("channel-name-input")->property("text").toString(), "general");
  EXPECT_EQ(item("channel-topic-input")->property("text").toString(), "Everything");
  EXPECT_EQ(label_of("submit-channel-btn"), "Save Changes");
  EXPECT_FALSE(shown("toggle-private-ch"));
  // Spaces remove the topic that was there. The name goes out too, though it was not touched,
  // because the call carries both fields.
  retype("channel-topic-input", "  ");
  click("submit-channel-btn");
  EXPECT_EQ(world.engine->calls_named("send_edit_channel").back(),
            (Call{"send_edit_channel", {"srv-1", "c-general", "general", "(none)"}}));
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
}

TEST_F(FormsView, TheReportFormsNeedAReasonAndReportWhatTheyWereOpenedFor) {
  const struct {
    const char* name;
    app::ModalState state;
    QString title;
    // The expected call. Its op also serves as the key for planting the failure, so each case
    // refuses its own operation.
    Call sent;
  } cases[] = {
      {"message", modal::ReportMessage{"m-4", "Bob <b>"}, "Report message from Bob <b>",
       Call{"send_report_message", {"srv-1", "m-4", "spam links"}}},
      {"user", modal::ReportUser{"u-bob", "Bob"}, "Report Bob",
       Call{"send_report_user", {"srv-1", "u-bob", "spam links"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show_modal(c.state);
    EXPECT_EQ(title(), c.title);
    EXPECT_EQ(item("report-reason-input")->property("placeholderText").toString(),
              "Reason for report");
    EXPECT_EQ(label_of("submit-report-btn"), "Submit Report");

    retype("report-reason-input", "  ");
    click("submit-report-btn");
    EXPECT_EQ(app().status_notice->text, "Please provide a reason");
    EXPECT_EQ(app().modal, c.state);

    // An error whose message is blank falls back to the general text "Operation failed.", so the
    // notice is not empty.
    world.engine->failures.insert_or_assign(c.sent.op, core::CoreError::network("  "));
    retype("report-reason-input", " spam links ");
    click("submit-report-btn");
    EXPECT_EQ(app().status_notice->text, "Operation failed.");
    EXPECT_EQ(app().modal, c.state);
    EXPECT_EQ(item("report-reason-input")->property("text").toString(), " spam links ");

    world.engine->failures.clear();
    // Submits the text kept from the refusal: the field still holds " spam links " with its
    // spaces, while the call carries "spam links".
    click("submit-report-btn");
    EXPECT_EQ(world.engine->calls_named(c.sent.op).back(), c.sent);
    EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
    EXPECT_EQ(app().status_notice->text, "Report submitted");
  }
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
