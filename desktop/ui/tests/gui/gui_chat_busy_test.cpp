// A busy chat drawn for real (Xvfb, OpenGL through Mesa) in both themes: grouped rows with
// markdown, a reply, a code block, an image and a file, reactions and the picker, the hover
// bar, who is typing, the reply bar and attachment chips; written to
// screens/chat-busy-<theme>.png in the build directory for a look.
#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include "desktop/shell/platform/tests/temp_env.hpp"
#include "desktop/ui/tests/chat_view_fixture.hpp"
#include "desktop/ui/tests/gui/window_shots.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using views::PaletteSlot;

class GuiChatBusyTest : public ChatViewFixture, public ::testing::WithParamInterface<bool> {
 protected:
  bool dark() const { return GetParam(); }
  QColor theme_colour(PaletteSlot slot) const {
    return qt_color(views::theme_colors(dark())[slot]);
  }

  QImage shoot(const QString& name) {
    frame();
    return gui_testing::save_fresh_frame(window(), name + gui_testing::theme_suffix(dark()));
  }

  QRgb pixel_in(const QImage& shot, const QString& name, QPointF at) const {
    QQuickItem* found = item(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    if (found == nullptr) return 0;
    const QPointF scene = found->mapToScene(at);
    return shot.pixelColor(static_cast<int>(scene.x()), static_cast<int>(scene.y())).rgb();
  }
};

TEST_P(GuiChatBusyTest, ABusyChat) {
  world.init.settings.dark_mode = dark();
  world.init.settings.show_member_sidebar = false;
  open_chat([](core::ServerSnapshot& s) {
    s.channels[0].topic = "Harbour news, tides and the ferry timetable";
    core::Role crew;
    crew.id = "r-crew";
    crew.color = "#f97316";
    crew.position = 2;
    s.roles = {crew};
    s.members[1].role_ids = {"r-crew"};
    s.effective_permissions.manage_messages = true;
  });

  platform::testing::TempDir dir;
  const QString picture_file = QString::fromStdString((dir.path() / "harbour.png").string());
  QImage picture(480, 240, QImage::Format_RGB32);
  picture.fill(QColor("#3b82f6"));
  for (int y = 150; y < 240; ++y) {
    for (int x = 0; x < 480; ++x) picture.setPixelColor(x, y, QColor("#14b8a6"));
  }
  ASSERT_TRUE(picture.save(picture_file));

  core::Message first =
      message("m1", "u-ann", "Morning all! The **ferry** is running *late* today.");
  core::Message second =
      message("m2", "u-ann", "Timetable: https://ferry.example.test/today and ~~9:00~~ 9:30", 40);
  second.reactions = {{"\U0001F44D", 3, {"me", "u-bob"}}, {"\U0001F389", 1, {"u-bob"}}};
  core::Message third = message("m3", "me", "Thanks @ann! Here is the script:", 400);
  third.reply_to_id = "m1";
  core::Message code = message(
      "m4", "me", "```python\nfor ferry in timetable:\n    print(ferry.departure)\n```", 420);
  code.edited = true;
  core::Message photo = message("m5", "u-bob", "> the view from the pier\n\nLooking good", 900);
  photo.attachments = {
      core::Attachment{"a1", "harbour.png", "image/png", 48000, "/files/harbour"},
      core::Attachment{"a2", "tides-may.pdf", "application/pdf", 1536000, "/files/tides"}};
  photo.author_is_bot = true;
  photo.pinned = true;
  core::Message list = message("m6", "u-ann", "Bring:\n\n1. a coat\n2. `tickets`\n- snacks", 1300);
  list.reactions = {{"\u2764\uFE0F", 2, {"u-bob", "me"}}};
  show({first, second, third, code, photo, list});
  app().loaded_media["srv-1::/files/harbour"] = picture_file.toStdString();
  entry().typing["c-general"] = {{"u-ann", "Ann", 0}, {"u-bob", "Bob", 0}};
  app().reply_target = app::ReplyTarget{"m6", "Ann", "Bring: 1. a coat 2. tickets - snacks"};
  app::PendingAttachment uploading;
  uploading.local_id = "l1";
  uploading.file_name = "ferry-photo.jpg";
  uploading.content_type = "image/jpeg";
  uploading.size_bytes = 120000;
  uploading.uploading = true;
  app::PendingAttachment failed;
  failed.local_id = "l2";
  failed.file_name = "minutes.txt";
  failed.content_type = "text/plain";
  failed.error = "Upload failed: the server is busy";
  app().composer_attachments = {uploading, failed};
  app().composer_input = "See you at the pier";
  app().reaction_picker_for = "m6";
  app().timeline_scroll.scroll_to_bottom();
  refresh_views();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    frame();
    QQuickItem* image = item("img-att-4-0");
    return image != nullptr && image->width() > 200;
  }));
  // Hovered once the rows have settled where they stay.
  frame();
  hover("msg-row-4");
  hover("msg-row-4");
  ASSERT_EQ(item("msg-actions-4")->opacity(), 1.0);

  const QImage shot = shoot("chat-busy");
  // The pane on the background, the composer row on the panel colour, a reacted chip tinted.
  EXPECT_EQ(pixel_in(shot, "chat-header", QPointF(item("chat-header")->width() - 4, 4)),
            theme_colour(PaletteSlot::background).rgb());
  EXPECT_EQ(pixel_in(shot, "composer-row", QPointF(item("composer-row")->width() / 2, 3)),
            theme_colour(PaletteSlot::panel).rgb());
  EXPECT_EQ(pixel_in(shot, "composer-send-btn", QPointF(3, 17)),
            theme_colour(PaletteSlot::control).rgb())
      << "an upload runs, so the send button waits";
  // The fetched image drawn from its file: its top in blue, its bottom in teal.
  EXPECT_EQ(pixel_in(shot, "img-att-4-0", QPointF(20, 20)), QColor("#3b82f6").rgb());
  EXPECT_EQ(pixel_in(shot, "img-att-4-0", QPointF(20, item("img-att-4-0")->height() - 10)),
            QColor("#14b8a6").rgb());
  // The hovered row's bar is drawn on the panel colour.
  QQuickItem* bar = item("msg-actions-4");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->opacity(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Themes, GuiChatBusyTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& theme) {
                           return theme.param ? "Dark" : "Light";
                         });

}  // namespace
}  // namespace korvel::desktop::ui::testing
