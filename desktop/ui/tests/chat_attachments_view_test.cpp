// Attachments and reactions on the main window: an image still being fetched, a fetched
// image and its viewer, a file box that fetches and opens the file, reaction chips with the
// user's own look and the permission, and the quick-reaction picker.
#include <QImage>
#include <set>

#include "desktop/shell/platform/tests/temp_env.hpp"
#include "desktop/ui/tests/chat_view_fixture.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using views::PaletteSlot;

// Shows messages with attachments or reactions in an open chat, clicks on them and checks the
// drawn items against the calls recorded by the fake engine and spawner. Fetches are not completed
// by the fakes here: the test writes a cached path into loaded_media and refreshes the views. Item
// names end in the message's index and then the index of the attachment, reaction or emoji, so
// "img-load-0-0" is the first attachment of the first message.
class ChatAttachmentsViewTest : public ChatViewFixture {
 protected:
  static core::Attachment attachment(std::string name, std::string type, std::uint64_t size,
                                     std::string url) {
    core::Attachment a;
    a.id = "a-" + name;
    a.filename = std::move(name);
    a.content_type = std::move(type);
    a.size_bytes = size;
    a.url = std::move(url);
    return a;
  }
};

TEST_F(ChatAttachmentsViewTest, EachKindOfAttachment) {
  open_chat();
  core::Message m = message("m1", "u-ann", "files");
  // The upper case and the trailing space in the type must not keep the picture from being treated
  // as an image. The sizes count in steps of 1024: 1536 bytes is 1.5 KB and 1048576 is 1.0 MB.
  m.attachments = {attachment("photo.png", "IMAGE/PNG ", 1536, "/files/photo"),
                   attachment("notes.pdf", "application/pdf", 1048576, "/files/notes"),
                   attachment("drawing.svg", "image/svg+xml", 10, "/files/drawing")};
  show({m});
  position_at(0);
  ASSERT_TRUE(shown("img-load-0-0"));
  EXPECT_EQ(texts_under("img-load-0-0"),
            (std::vector<std::string>{"Loading image: photo.png (1.5 KB)"}));
  ASSERT_TRUE(shown("file-att-0-1"));
  EXPECT_EQ(texts_under("file-att-0-1"), (std::vector<std::string>{"notes.pdf", "1.0 MB"}));
  EXPECT_LE(item("file-att-0-1")->width(), 360.0);
  EXPECT_TRUE(shown("file-att-0-2")) << "an SVG is a file, whatever its name says";

  // The placeholder asks for the image; the file box for the file, opened once cached.
  click("img-load-0-0");
  click("file-att-0-1");
  const auto fetches = world.spawner->calls_named("fetch_auth_file");
  ASSERT_EQ(fetches.size(), 2u);
  // The fourth argument is the cache key, made of the server id, "::" and the address, and is the
  // key loaded_media uses below. The last one is false for an image, which is drawn in place, and
  // true for a file to be opened.
  EXPECT_EQ(fetches[0].args, (std::vector<std::string>{"srv-1", "tok-srv-1", "/files/photo",
                                                       "srv-1::/files/photo", "false"}));
  EXPECT_EQ(fetches[1].args, (std::vector<std::string>{"srv-1", "tok-srv-1", "/files/notes",
                                                       "srv-1::/files/notes", "true"}));

  // Fetched: the image is drawn from its cached file, at most 360 x 280, and opens the
  // viewer on a click.
  platform::testing::TempDir dir;
  const QString file = QString::fromStdString((dir.path() / "photo.png").string());
  QImage picture(900, 300, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  // The view draws from the path on disk, so a real picture has to be there before the path is
  // entered as loaded.
  ASSERT_TRUE(picture.save(file));
  app().loaded_media["srv-1::/files/photo"] = file.toStdString();
  refresh_views();
  ASSERT_TRUE(shown("img-att-0-0"));
  EXPECT_FALSE(shown("img-load-0-0"));
  // The picture's size takes effect some frames after the refresh, so the test waits until the
  // item has grown before measuring it.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    frame();
    return item("img-att-0-0")->width() > 200;
  }));
  // A 900 x 300 picture is limited by its width: 360 / 900 = 0.4 gives 360 x 120, and the item is
  // 2 larger each way. The height limit would allow a scale of about 0.93.
  EXPECT_NEAR(item("img-att-0-0")->width(), 362.0, 1.0);
  EXPECT_NEAR(item("img-att-0-0")->height(), 122.0, 1.0);
  position_at(0);
  click("img-att-0-0");
  const auto* lightbox = std::get_if<app::modal::ImageLightbox>(&app().modal);
  ASSERT_NE(lightbox, nullptr);
  EXPECT_EQ(lightbox->key, "srv-1::/files/photo");
  EXPECT_EQ(lightbox->name, "photo.png");
}

TEST_F(ChatAttachmentsViewTest, ReactionChipsShowCountsAndToggle) {
  open_chat();
  core::Message m = message("m1", "u-ann", "react to me");
  // The first reaction includes "me" and the second does not, which decides the look and the
  // click. Its count is 3 with two ids listed, so the number drawn comes from the count and not
  // from the list.
  m.reactions = {{"\U0001F44D", 3, {"me", "u-ann"}}, {"\U0001F389", 1, {"u-ann"}}};
  show({m});
  position_at(0);
  EXPECT_EQ(names_left_to_right("msg-row-0", "rxn-"),
            (std::vector<std::string>{"rxn-0-0", "rxn-0-1"}));
  const auto chip = texts_under("rxn-0-0");
  // Compared as sets, since the order of the two texts is not the point here.
  EXPECT_EQ(std::set<std::string>(chip.begin(), chip.end()),
            (std::set<std::string>{"\U0001F44D", "3"}));
  EXPECT_EQ(colour_of("rxn-0-0"), slot_colour(PaletteSlot::accent_tint));
  EXPECT_EQ(border_of("rxn-0-0"), slot_colour(PaletteSlot::accent));
  EXPECT_EQ(colour_of("rxn-0-1"), slot_colour(PaletteSlot::control));

  // A click on the user's own reaction takes it back; a click on one by others joins it.
  click("rxn-0-0");
  click("rxn-0-1");
  EXPECT_EQ(world.engine->calls_named("send_reaction_remove").size(), 1u);
  ASSERT_EQ(world.engine->calls_named("send_reaction_add").size(), 1u);
  EXPECT_EQ(world.engine->calls_named("send_reaction_add")[0].args[2], "\U0001F389");

  // Without the permission the chips look the same and do nothing.
  snapshot().effective_permissions.add_reactions = false;
  refresh_views();
  EXPECT_EQ(colour_of("rxn-0-0"), slot_colour(PaletteSlot::accent_tint));
  click("rxn-0-1");
  // Still the one call from before the permission was withdrawn.
  EXPECT_EQ(world.engine->calls_named("send_reaction_add").size(), 1u);
}

TEST_F(ChatAttachmentsViewTest, ThePickerOffersThirtyEmojiAndCloses) {
  open_chat();
  core::Message m = message("m1", "u-ann", "pick one");
  m.reactions = {{"\u2764", 1, {"me"}}};  // the bare heart is another emoji
  show({m});
  position_at(0);
  EXPECT_FALSE(shown("emoji-picker-0"));
  hover("msg-row-0");
  click("act-react-0");
  ASSERT_TRUE(shown("emoji-picker-0"));
  EXPECT_EQ(item("emoji-picker-0")->width(), 232.0);
  std::vector<QQuickItem*> items;
  all_items(item("emoji-picker-0"), items);
  // Counts by name prefix over the whole item tree, so buttons nested in rows or a grid are
  // included.
  const auto buttons = std::count_if(items.begin(), items.end(), [](QQuickItem* i) {
    return i->objectName().startsWith("ep-0-");
  });
  EXPECT_EQ(buttons, 30);
  EXPECT_EQ(texts_under("ep-0-2"), (std::vector<std::string>{"\u2764\uFE0F"}));

  click("ep-0-2");
  // If the two hearts were taken as equal, this click would count as a repeat and send a removal
  // instead of an add.
  ASSERT_EQ(world.engine->calls_named("send_reaction_add").size(), 1u)
      << "the two-code-point heart is not the bare one the user reacted with";
  EXPECT_EQ(world.engine->calls_named("send_reaction_add")[0].args[2], "\u2764\uFE0F");
  // Picking an emoji also closes the picker, in the app state as well as on screen.
  EXPECT_FALSE(app().reaction_picker_for.has_value());
  EXPECT_FALSE(shown("emoji-picker-0"));

  // The react button toggles the picker.
  hover("msg-row-0");
  click("act-react-0");
  hover("msg-row-0");
  click("act-react-0");
  EXPECT_FALSE(app().reaction_picker_for.has_value());
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
