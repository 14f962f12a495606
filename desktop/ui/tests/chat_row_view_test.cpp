// Message rows on the main window: the header with the role colour, badge and pin mark, the
// avatar, the hover actions and what each runs, the inline editor, and the hover bar drawn
// over the row above.
#include <QImage>

#include "desktop/shell/platform/tests/temp_env.hpp"
#include "desktop/ui/tests/chat_view_fixture.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using views::PaletteSlot;

// Checks single message rows: how they look for a given author, role and permission, and what
// their hover actions and inline editor do. A test shows a few messages, hovers a row to bring up
// its action bar, clicks an action by row index, and reads the outcome from the app's state or
// from the fake engine and clipboard. State set by one step stays for the next, so tests close a
// modal or hover again before they go on. Changes written directly to the snapshot or timeline
// need refresh_views before the items show them.
class ChatRowViewTest : public ChatViewFixture {};

TEST_F(ChatRowViewTest, TheHeaderShowsNameColourBadgeTimeAndPin) {
  open_chat([](core::ServerSnapshot& s) {
    core::Role low;
    low.id = "r-low";
    low.color = "#22c55e";
    low.position = 1;
    core::Role high;
    high.id = "r-high";
    high.color = "#ef4444";
    high.position = 5;
    // The lower role comes first both here and in the member's list, so taking the first colour
    // found would give the wrong one; position 5 must win over 1.
    s.roles = {low, high};
    s.members[1].role_ids = {"r-low", "r-high"};
  });
  core::Message bot = message("m2", "u-bob", "beep", 600);
  // The bot and pin marks come from the message itself, not from the member; the first row has
  // neither and serves as the contrast.
  bot.author_is_bot = true;
  bot.pinned = true;
  show({message("m1", "u-ann", "hi"), bot});
  EXPECT_EQ(colour_of("msg-author-0").name(), "#ef4444") << "the highest coloured role";
  EXPECT_EQ(colour_of("msg-author-1"), slot_colour(PaletteSlot::text)) << "no role: text";
  EXPECT_FALSE(shown("msg-bot-0"));
  EXPECT_TRUE(shown("msg-bot-1"));
  EXPECT_FALSE(shown("msg-pin-0"));
  EXPECT_TRUE(shown("msg-pin-1"));
  EXPECT_FALSE(text_of("msg-time-0").isEmpty());
  EXPECT_TRUE(text_of("msg-time-0").contains("2024")) << text_of("msg-time-0").toStdString();
  EXPECT_EQ(texts_under("msg-avatar-0"), (std::vector<std::string>{"A"}));
  EXPECT_EQ(item("msg-avatar-0")->width(), 36.0);
}

TEST_F(ChatRowViewTest, AFetchedAvatarIsDrawnRoundInPlaceOfTheInitials) {
  open_chat([](core::ServerSnapshot& s) { s.members[1].avatar_url = "/avatars/ann.png"; });
  // Owns the folder for the whole test, so the picture is still on disk when the view loads it.
  platform::testing::TempDir dir;
  const QString file = QString::fromStdString((dir.path() / "ann.png").string());
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(file));
  show({message("m1", "u-ann", "hi")});
  // The member has an avatar address, but nothing has been fetched yet, so the picture must stay
  // hidden.
  EXPECT_FALSE(shown("msg-avatar-img-0"));

  // The key joins the server id and the address with "::", so equal paths on two servers stay
  // apart. The key has to match this form exactly for the row to find its file.
  app().loaded_media["srv-1::/avatars/ann.png"] = file.toStdString();
  refresh_views();
  ASSERT_TRUE(shown("msg-avatar-img-0"));
  EXPECT_TRUE(item("msg-avatar-img-0")->property("loaded").toBool());
  EXPECT_TRUE(texts_under("msg-avatar-0").empty()) << "no initials over the picture";
}

TEST_F(ChatRowViewTest, HoverActionsFollowAuthorshipAndPermissions) {
  open_chat();
  show({message("m1", "me", "mine"), message("m2", "u-ann", "theirs", 600)});
  // The order on screen is compared, not the order of creation. The author gets edit and delete
  // and no report; on another's message it is the reverse.
  EXPECT_EQ(names_left_to_right("msg-actions-0", "act-"),
            (std::vector<std::string>{"act-reply-0", "act-react-0", "act-edit-0", "act-copy-0",
                                      "act-del-0"}));
  EXPECT_EQ(names_left_to_right("msg-actions-1", "act-"),
            (std::vector<std::string>{"act-reply-1", "act-react-1", "act-copy-1", "act-report-1"}));
  // The bars exist at all times and are merely transparent until the pointer is over their row,
  // which is why their buttons can be listed without a hover.
  EXPECT_EQ(item("msg-actions-0")->opacity(), 0.0);
  hover("msg-row-0");
  EXPECT_EQ(item("msg-actions-0")->opacity(), 1.0);
  EXPECT_EQ(item("msg-actions-1")->opacity(), 0.0);

  // Managing messages adds pin and delete to another's message but not edit, which stays with the
  // author; without add_reactions the react button goes.
  snapshot().effective_permissions.manage_messages = true;
  snapshot().effective_permissions.add_reactions = false;
  timeline().messages[1].pinned = true;
  refresh_views();
  EXPECT_EQ(names_left_to_right("msg-actions-1", "act-"),
            (std::vector<std::string>{"act-reply-1", "act-pin-1", "act-copy-1", "act-report-1",
                                      "act-del-1"}));
  // A pinned message's pin button unpins, drawn in the warning colour.
  const QString icon = item("act-pin-1")->childItems().at(0)->property("source").toString();
  EXPECT_TRUE(icon.contains("pin-off.svg")) << icon.toStdString();
  // The icon's address ends with its colour: name() gives "#rrggbb", and mid(1) drops the "#".
  EXPECT_TRUE(icon.endsWith(slot_colour(PaletteSlot::warning).name().mid(1)));
}

TEST_F(ChatRowViewTest, EachHoverActionRunsItsAction) {
  // Needed for the pin and delete buttons, since the row used below is not the user's own.
  open_chat([](core::ServerSnapshot& s) { s.effective_permissions.manage_messages = true; });
  show({message("m1", "me", "mine"), message("m2", "u-ann", "theirs", 600)});

  // The pointer is brought back to the row before each action, because the click before it, or a
  // modal, may have taken the hover away.
  hover("msg-row-1");
  click("act-reply-1");
  ASSERT_TRUE(app().reply_target.has_value());
  EXPECT_EQ(app().reply_target->message_id, "m2");
  EXPECT_EQ(app().reply_target->author_name, "Ann");
  EXPECT_TRUE(shown("reply-bar"));
  EXPECT_EQ(text_of("reply-bar-label"), "Replying to Ann");
  EXPECT_EQ(text_of("reply-bar-preview"), "theirs");

  hover("msg-row-1");
  click("act-pin-1");
  ASSERT_EQ(world.engine->calls_named("send_pin").size(), 1u);
  // m2 is not pinned, so the button asks for a pin; on a pinned message the same button unpins.
  EXPECT_EQ(world.engine->calls_named("send_pin")[0].args[1], "PIN_MESSAGE");

  hover("msg-row-1");
  click("act-copy-1");
  EXPECT_EQ(world.clipboard->copied, (std::vector<std::string>{"theirs"}));

  hover("msg-row-1");
  click("act-report-1");
  EXPECT_EQ(app().modal, app::ModalState(app::modal::ReportMessage{"m2", "Ann"}));
  // The modal is closed by hand and the views refreshed, so that it does not lie over the row for
  // the next hover and click.
  app().modal = app::modal::None{};
  refresh_views();

  hover("msg-row-1");
  click("act-del-1");
  EXPECT_EQ(app().modal, app::ModalState(app::modal::ConfirmDeleteMessage{"m2"}));
  app().modal = app::modal::None{};
  refresh_views();

  hover("msg-row-1");
  click("act-react-1");
  EXPECT_EQ(app().reaction_picker_for, "m2");
}

TEST_F(ChatRowViewTest, TheInlineEditorReplacesTheBodyAndSaves) {
  open_chat();
  core::Message mine = message("m1", "me", "first draft");
  // Gives the body a mark that can be counted: one "(edited)" before editing and none during it
  // shows that the body has gone, not just been covered.
  mine.edited = true;
  show({mine});
  const auto before = texts_under("msg-row-0");
  EXPECT_EQ(std::count(before.begin(), before.end(), "(edited)"), 1);
  hover("msg-row-0");
  click("act-edit-0");
  EXPECT_EQ(app().editing_message_id, "m1");
  ASSERT_TRUE(shown("edit-input-0"));
  QQuickItem* input = item("edit-input-0");
  EXPECT_EQ(input->property("text").toString(), "first draft");
  EXPECT_TRUE(input->hasActiveFocus()) << "the edit focuses its input";
  const auto texts = texts_under("msg-row-0");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "(edited)"), 0) << "the body is replaced";
  EXPECT_TRUE(shown("save-edit-0"));
  EXPECT_TRUE(shown("cancel-edit-0"));
  EXPECT_TRUE(shown("msg-author-0")) << "the header stays";

  click("cancel-edit-0");
  EXPECT_FALSE(app().editing_message_id.has_value());
  EXPECT_FALSE(shown("edit-input-0"));

  hover("msg-row-0");
  click("act-edit-0");
  // Looked up again because cancelling closed the first editor, and the old pointer may refer to
  // an item that no longer exists.
  input = item("edit-input-0");
  ASSERT_NE(input, nullptr);
  input->forceActiveFocus();
  // Moves the cursor behind "first draft", so the typed characters are appended wherever the
  // editor placed it.
  key(Qt::Key_End);
  for (const char c : std::string(", final")) {
    QTest::keyClick(window(), c);
  }
  settle();
  EXPECT_EQ(app().edit_message_input, "first draft, final");
  // Return saves here as it sends in the composer, and it closes the editor as well.
  key(Qt::Key_Return);
  EXPECT_FALSE(app().editing_message_id.has_value());
  ASSERT_EQ(world.engine->calls_named("send_edit_message").size(), 1u);
  EXPECT_EQ(world.engine->calls_named("send_edit_message")[0].args[2], "first draft, final");

  hover("msg-row-0");
  click("act-edit-0");
  click("save-edit-0");
  // The second edit message is sent even though nothing was typed this time: the save button does
  // not compare the text with the old one.
  EXPECT_EQ(world.engine->calls_named("send_edit_message").size(), 2u);
}

TEST_F(ChatRowViewTest, TheHoverBarIsDrawnOverTheRowAboveAndRowZeroHasRoom) {
  open_chat();
  // One author within 20 seconds gives rows of one group. The later two have no margin above them,
  // so their bars have to reach into the row before.
  show({message("m1", "u-ann", "one"), message("m2", "u-ann", "two", 10),
        message("m3", "u-ann", "three", 20)});
  position_at(0);
  QQuickItem* view = timeline_view();
  // The first row's bar pokes 8 px above it and stays inside the timeline.
  const QPointF top = item("msg-actions-0")->mapToItem(view, QPointF(0, 0));
  EXPECT_GE(top.y(), 0.0);
  EXPECT_EQ(item("msg-actions-0")->y(), -8.0);

  hover("msg-row-1");
  // Stacking is decided between siblings, so z is read from the parents of the named rows; a z on
  // the row itself would not lift it over its neighbour.
  QQuickItem* hovered = item("msg-row-1")->parentItem();
  QQuickItem* above = item("msg-row-0")->parentItem();
  EXPECT_GT(hovered->z(), above->z());
  hover("msg-row-2");
  // The raised z must go away with the pointer, or a row hovered earlier would still cover its
  // neighbours.
  EXPECT_EQ(hovered->z(), above->z());
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
