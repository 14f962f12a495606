// The composer on the main window: Enter and the line-break keys, the send button's states,
// attachment chips uploading, uploaded and failed, the attach button and the permission, the
// reply bar, and the text area growing from one line to six.
#include "desktop/ui/tests/chat_view_fixture.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using views::PaletteSlot;

// Drives the composer with real key and mouse events and compares three things: the app's state,
// the drawn items and the calls recorded by the fake spawner and engine. Typing goes from the
// window through the focused input into composer_input, while attachments, permissions and the
// reply target are written straight into the state. Such a direct write reaches the screen only
// after refresh_views, so a test calls it before reading an item. Send readiness is read from the
// button's "usable" property, which depends on text, uploads and permission together.
class ChatComposerViewTest : public ChatViewFixture {
 protected:
  QQuickItem* input() { return item("composer-input"); }
  // Key events go to the item with focus, so focus is taken first; a click elsewhere may have
  // moved it. Characters are added to what the input already holds, and line breaks go through
  // key() instead.
  void type(const std::string& text) {
    input()->forceActiveFocus();
    for (const char c : text) QTest::keyClick(window(), c);
    settle();
  }
  // Builds an attachment in a chosen state: uploading, uploaded, failed through error, or none of
  // these. The uploaded id is derived from the local one, so "l1" becomes "up-l1", which is what a
  // send must carry.
  static app::PendingAttachment pending(std::string id, std::string name, bool uploading,
                                        bool uploaded, std::optional<std::string> error) {
    app::PendingAttachment a;
    a.local_id = std::move(id);
    a.file_name = std::move(name);
    // Reads the member and not the parameter, because name has just been moved from; the same
    // holds for local_id in the upload response below.
    a.content_type = a.file_name.ends_with(".png") ? "image/png" : "text/plain";
    a.size_bytes = 2048;
    a.uploading = uploading;
    if (uploaded) a.uploaded = proto::UploadResponse{"up-" + a.local_id, a.file_name, "", 2048, ""};
    a.error = std::move(error);
    return a;
  }
  bool send_ready() { return item("composer-send-btn")->property("usable").toBool(); }
};

TEST_F(ChatComposerViewTest, EnterSendsAndTheOtherEntersBreakTheLine) {
  open_chat();
  EXPECT_EQ(input()->property("placeholderText").toString(), "Message...");
  type("one");
  key(Qt::Key_Return, Qt::ShiftModifier);
  type("two");
  key(Qt::Key_Return, Qt::ControlModifier);
  type("three");
  // Shift and Control with Return both add a line break, and neither has sent anything so far.
  EXPECT_EQ(app().composer_input, "one\ntwo\nthree");
  EXPECT_EQ(spawned("send_message"), 0u);
  // At least one: the test does not fix how often typing is announced over several keystrokes.
  EXPECT_GE(world.engine->calls_named("send_typing_start").size(), 1u);

  key(Qt::Key_Return);
  ASSERT_EQ(spawned("send_message"), 1u);
  EXPECT_EQ(world.spawner->calls_named("send_message")[0].args[2], "one\ntwo\nthree");
  // The state and the input are checked apart, since clearing one does not prove that the other
  // followed.
  EXPECT_EQ(app().composer_input, "");
  EXPECT_EQ(input()->property("text").toString(), "");
}

TEST_F(ChatComposerViewTest, TheSendButtonFollowsTextUploadsAndPermission) {
  open_chat();
  EXPECT_FALSE(send_ready());
  EXPECT_EQ(colour_of("composer-send-btn"), slot_colour(PaletteSlot::control));
  // Spaces are not content: the button must stay unusable, and a click on it must start no send.
  type("   ");
  EXPECT_FALSE(send_ready()) << "white space alone";
  click("composer-send-btn");
  EXPECT_EQ(spawned("send_message"), 0u);

  type("hi");
  EXPECT_TRUE(send_ready());
  // The click above was on the button, so the pointer is moved off it before its plain colour is
  // read.
  QTest::mouseMove(window(), QPoint(700, 300));
  frame();
  EXPECT_EQ(colour_of("composer-send-btn"), slot_colour(PaletteSlot::accent));
  // The text "hi" is still in the input, so the running upload alone is what makes the button
  // unusable here.
  app().composer_attachments = {pending("l1", "shot.png", true, false, std::nullopt)};
  refresh_views();
  EXPECT_FALSE(send_ready()) << "an upload is running";
  // Enter still reaches the send action, which says why it waits.
  input()->forceActiveFocus();
  key(Qt::Key_Return);
  EXPECT_EQ(spawned("send_message"), 0u);
  ASSERT_TRUE(app().status_notice.has_value());
  EXPECT_EQ(app().status_notice->text, "Wait for attachments to finish uploading");

  // The notice's toast stands over the send button.
  app().status_notice.reset();
  app().composer_attachments = {pending("l1", "shot.png", false, true, std::nullopt)};
  // Without text, the finished upload must be enough by itself to allow a send.
  app().composer_input.clear();
  refresh_views();
  EXPECT_TRUE(send_ready()) << "an uploaded file alone";
  click("composer-send-btn");
  ASSERT_EQ(spawned("send_message"), 1u);
  // The send carries the server's upload id and not the local "l1".
  EXPECT_EQ(world.spawner->calls_named("send_message")[0].args[4], "[up-l1]");

  snapshot().effective_permissions.send_messages = false;
  // Text is put in place so that the missing permission is the one thing left to hold the send
  // back.
  app().composer_input = "text";
  refresh_views();
  EXPECT_FALSE(send_ready());
  EXPECT_FALSE(input()->isEnabled()) << "the text area is disabled without the permission";
}

TEST_F(ChatComposerViewTest, ChipsShowUploadingUploadedAndFailed) {
  open_chat();
  EXPECT_FALSE(shown("composer-attachments"));
  app().composer_attachments = {pending("l1", "a.png", true, false, std::nullopt),
                                pending("l2", "b.txt", false, true, std::nullopt),
                                pending("l3", "c.txt", false, false, "Upload failed: too big")};
  refresh_views();
  ASSERT_TRUE(shown("composer-attachments"));
  EXPECT_EQ(text_of("pend-att-name-0"), "a.png");
  EXPECT_EQ(text_of("pend-att-status-0"), "Uploading...");
  EXPECT_EQ(colour_of("pend-att-status-0"), slot_colour(PaletteSlot::text_dim));
  // The icon has no name, so it is reached as the first child of the chip's first child; a change
  // in the chip's nesting must be followed here.
  EXPECT_TRUE(item("pend-att-0")
                  ->childItems()
                  .at(0)
                  ->childItems()
                  .at(0)
                  ->property("source")
                  .toString()
                  .contains("image.svg"));
  // 2048 bytes divided by 1024 gives 2.0 KB; an uploaded file shows its size where the others show
  // their state.
  EXPECT_EQ(text_of("pend-att-status-1"), "2.0 KB");
  EXPECT_EQ(text_of("pend-att-status-2"), "Upload failed: too big");
  EXPECT_EQ(colour_of("pend-att-status-2"), slot_colour(PaletteSlot::danger));
  EXPECT_EQ(border_of("pend-att-2"), slot_colour(PaletteSlot::danger));
  EXPECT_TRUE(send_ready() == false) << "one upload still runs";

  // Removing the first chip moves the rest up, so l2 takes index 0. With the running upload gone,
  // the failed l3 stays in the list and the send is allowed.
  click("rm-att-0");
  ASSERT_EQ(app().composer_attachments.size(), 2u);
  EXPECT_EQ(app().composer_attachments[0].local_id, "l2");
  EXPECT_EQ(text_of("pend-att-name-0"), "b.txt");
  EXPECT_TRUE(send_ready()) << "the failed one does not hold the send back";
}

TEST_F(ChatComposerViewTest, TheAttachButtonNeedsThePermission) {
  open_chat();
  EXPECT_TRUE(item("composer-attach-btn")->property("usable").toBool());
  EXPECT_EQ(item("composer-attach-btn")->opacity(), 1.0);
  click("composer-attach-btn");
  ASSERT_EQ(spawned("pick_files"), 1u);

  snapshot().effective_permissions.attach_files = false;
  refresh_views();
  EXPECT_FALSE(item("composer-attach-btn")->property("usable").toBool());
  EXPECT_NEAR(item("composer-attach-btn")->opacity(), 0.4, 1e-6);
  // The count stays at one from the first click: the faded button must also ignore the click, not
  // just look disabled.
  click("composer-attach-btn");
  EXPECT_EQ(spawned("pick_files"), 1u);
}

TEST_F(ChatComposerViewTest, TheReplyBarAndItsCancel) {
  open_chat();
  EXPECT_FALSE(shown("reply-bar"));
  // Eighty characters without a space cannot wrap between words, which puts the most pressure on
  // the bar's width.
  app().reply_target = app::ReplyTarget{"m9", "Ann", std::string(80, 'x')};
  refresh_views();
  ASSERT_TRUE(shown("reply-bar"));
  EXPECT_EQ(text_of("reply-bar-label"), "Replying to Ann");
  // A long preview never pushes the cancel button out of the bar.
  QQuickItem* cancel = item("cancel-reply-btn");
  QQuickItem* bar = item("reply-bar");
  // The button's right edge is mapped into the bar's coordinates, so the check holds whatever
  // items lie between the two.
  EXPECT_LE(cancel->mapToItem(bar, QPointF(cancel->width(), 0)).x(), bar->width());
  click("cancel-reply-btn");
  EXPECT_FALSE(app().reply_target.has_value());
  EXPECT_FALSE(shown("reply-bar"));
}

TEST_F(ChatComposerViewTest, TheTextAreaGrowsToSixLines) {
  open_chat();
  // The height that matters is that of the scroll view around the input, because the text inside
  // it goes on growing after the limit. It has no name here, so the parents are climbed until its
  // type is found.
  QQuickItem* scroller = input()->parentItem();
  while (scroller != nullptr && !scroller->inherits("QQuickScrollView")) {
    scroller = scroller->parentItem();
  }
  ASSERT_NE(scroller, nullptr);
  frame();
  const qreal one = scroller->height();
  EXPECT_NEAR(one, 34.0, 1.0);
  std::vector<qreal> heights;
  type("1");
  for (int line = 2; line <= 8; ++line) {
    // A plain Return would send the text and empty the input.
    key(Qt::Key_Return, Qt::ShiftModifier);
    type(std::to_string(line));
    frame();
    // Entry i is the height with i + 2 lines: heights[0] has two lines, heights[4] has six, and
    // heights[5] and heights[6] have seven and eight, which must equal the sixth.
    heights.push_back(scroller->height());
  }
  // Lines 2 to 6 each add a line; the seventh and eighth scroll.
  for (std::size_t i = 1; i < 5; ++i) EXPECT_GT(heights[i], heights[i - 1]) << i;
  EXPECT_EQ(heights[5], heights[4]);
  EXPECT_EQ(heights[6], heights[4]);
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
