// The root view on Qt's offscreen platform, over the real app on fakes: the main area, the
// rail, the server menu, the toast, the window's keys, paste and drop, and the pump.
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "desktop/app/notices.hpp"
#include "desktop/app/settings_actions.hpp"
#include "desktop/shell/platform/tests/temp_env.hpp"
#include "desktop/ui/tests/root_view_fixture.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using app::fakes::Call;
using CS = core::ConnectionState;

// Asks the palette at the moment of the call, so a colour compared after a theme switch is the new
// theme's. Keep a result across a switch and it is stale.
QColor colour(views::PaletteSlot slot) {
  return ThemePalette::instance()->color(slot);
}

// Adds nothing to the fixture but gives these tests a suite name of their own; PasteTest builds on
// it in turn.
class RootViewTest : public RootViewFixture {};

TEST_F(RootViewTest, WithoutServersTheRailHasOnlyItsButtonsAndTheMainAreaSignsIn) {
  open();
  EXPECT_TRUE(shown("auth-screen"));
  EXPECT_FALSE(shown("chat-pane"));
  EXPECT_FALSE(shown("connection-message"));
  EXPECT_TRUE(shown("rail-add-server"));
  EXPECT_TRUE(shown("rail-settings-btn"));
  EXPECT_TRUE(names_under("server-rail-scroll", "rail-srv-").empty());
  // names_under() also returns an empty list when the parent item is not found, so the model's own
  // count is what proves that there are no server rows.
  EXPECT_EQ(controller().rail()->servers()->count(), 0);

  click("rail-add-server");
  EXPECT_TRUE(std::holds_alternative<app::modal::AddServer>(app().modal));
  // The dialog's backdrop covers the rail until it is closed.
  key(Qt::Key_Escape);
  click("rail-settings-btn");
  EXPECT_TRUE(std::holds_alternative<app::modal::Settings>(app().modal));
}

TEST_F(RootViewTest, TheMainAreaFollowsTokenSnapshotAndConnection) {
  // A token without a stored snapshot: the server can sign in but has no chat to show yet, which
  // is the case that brings up the connection message.
  save_server("srv-1", "One", true, false);
  open();
  // A token and its profile check running: connecting, without the button.
  ASSERT_TRUE(shown("connection-message"));
  EXPECT_EQ(item("connection-text")->property("text").toString(), "Connecting to One...");
  EXPECT_FALSE(shown("reconnect-main-btn"));

  // The check failed for want of the network: the server stays Disconnected.
  world.send(app::app_event::SessionCheck{"srv-1", "tok-srv-1",
                                          std::unexpected(std::string("no route to host")),
                                          core::ErrorKind::Network});
  // tick() runs the pump once and then settles the QML, so the properties read next already
  // reflect the result sent above.
  tick();
  EXPECT_EQ(item("connection-text")->property("text").toString(), "Disconnected from One");
  ASSERT_TRUE(shown("reconnect-main-btn"));
  click("reconnect-main-btn");
  // The count covers the whole test up to here, so one call also means that neither opening the
  // window nor the failed check called connect_server by itself.
  ASSERT_EQ(world.engine->calls_named("connect_server").size(), 1u);

  // The engine's state arrives: the chat.
  world.engine->emit(core::EngineEvent{ev::ConnectionStateChanged{"srv-1", CS::Connected}});
  // Both events are emitted before a single tick, which has to take in the two of them for the
  // chat to replace the message.
  world.engine->emit(
      core::EngineEvent{ev::SnapshotUpdated{"srv-1", app::fakes::sample_snapshot("srv-1")}});
  tick();
  EXPECT_TRUE(shown("chat-pane"));
  EXPECT_FALSE(shown("connection-message"));
  EXPECT_FALSE(shown("auth-screen"));

  // The session ends for good: the token goes, and with it the chat.
  world.send(app::app_event::LoggedOut{"srv-1", {}, false});
  tick();
  EXPECT_TRUE(shown("auth-screen"));
}

TEST_F(RootViewTest, TheRailShowsEachServerAndSelectsOnClick) {
  // Only the first server gets a token and a snapshot, so selecting the other one must change the
  // main area as well as the rail.
  save_server("srv-1", "Alpha Base", true, true);
  save_server("srv-2", "beta", false, false);
  open();
  // The object names carry the row's index and not the server's id, and names_under() sorts by
  // height, so this checks that rows are drawn in the order they were saved.
  EXPECT_EQ(names_under("server-rail-scroll", "rail-srv-"),
            (std::vector<std::string>{"rail-srv-0", "rail-srv-1"}));
  EXPECT_EQ(app().active_server_id, "srv-1");
  EXPECT_TRUE(shown("chat-pane"));

  click("rail-srv-1");
  EXPECT_EQ(app().active_server_id, "srv-2");
  EXPECT_TRUE(shown("auth-screen")) << "a server without a token signs in";
  // servers() gives the model's base type. The static_cast is unchecked, so RailRow must stay the
  // row type of this list or the reads below are undefined behaviour.
  const auto& rows = static_cast<KeyedListModel<RailRow>*>(controller().rail()->servers())->rows();
  // Fatal on purpose: with fewer than two rows the indexing below would run past the end.
  ASSERT_EQ(rows.size(), 2u);
  // "Alpha Base" gives the first letter of each of its two words, "AB".
  EXPECT_EQ(rows[0].initials, "AB");
  EXPECT_FALSE(rows[0].view.selected);
  EXPECT_TRUE(rows[1].view.selected);
}

TEST_F(RootViewTest, TheServerMenuOfAConnectedServer) {
  save_server("srv-1", "One", true, true);
  open();
  // The menu's rows depend on the connection state, so the state has to reach the app through a
  // tick before the menu is opened.
  world.engine->emit(core::EngineEvent{ev::ConnectionStateChanged{"srv-1", CS::Connected}});
  tick();
  click("rail-srv-0", Qt::RightButton);
  ASSERT_EQ(app().server_menu_for, "srv-1");
  ASSERT_TRUE(shown("server-ctx-card"));
  EXPECT_EQ(names_under("server-ctx-card", "ctx-srv-"),
            (std::vector<std::string>{"ctx-srv-toggle-conn", "ctx-srv-settings", "ctx-srv-logout",
                                      "ctx-srv-logout-all", "ctx-srv-remove"}));

  // Inside the card but on no item: the menu stays.
  QQuickItem* card = item("server-ctx-card");
  // Three pixels in from the bottom right corner is the card's edge, clear of its rows. The card
  // needs no null check, since the ASSERT_TRUE above has already found it.
  click_at(card->mapToScene(QPointF(card->width() - 3, card->height() - 3)));
  EXPECT_TRUE(shown("server-ctx-card"));

  // The toggle acts on what it showed: connected, so it disconnects.
  click("ctx-srv-toggle-conn");
  EXPECT_EQ(world.engine->calls_named("disconnect_server").size(), 1u);
  EXPECT_FALSE(app().server_menu_for.has_value());
  EXPECT_FALSE(shown("server-ctx-card"));
}

TEST_F(RootViewTest, TheServerMenuOfADisconnectedServerAndItsBackdrop) {
  // The two servers differ in their token: the first can connect and log out, while the second has
  // no session, which leaves removal as its single menu row.
  save_server("srv-1", "One", true, false);
  save_server("srv-2", "Two", false, false);
  open();
  click("rail-srv-0", Qt::RightButton);
  EXPECT_EQ(names_under("server-ctx-card", "ctx-srv-"),
            (std::vector<std::string>{"ctx-srv-toggle-conn", "ctx-srv-logout", "ctx-srv-logout-all",
                                      "ctx-srv-remove"}));
  // Another server's menu replaces it, in place: the rows change, the list is not reset.
  QSignalSpy resets(controller().root()->server_menu_rows(), &QAbstractItemModel::modelReset);
  // The first menu is still open here, so the right click must reach the rail for the menu to
  // change servers.
  click("rail-srv-1", Qt::RightButton);
  EXPECT_EQ(app().server_menu_for, "srv-2");
  EXPECT_EQ(names_under("server-ctx-card", "ctx-srv-"),
            (std::vector<std::string>{"ctx-srv-remove"}));
  EXPECT_EQ(resets.count(), 0);

  // Anywhere outside the card closes it.
  click_at(QPointF(900, 600));
  EXPECT_FALSE(app().server_menu_for.has_value());
  EXPECT_FALSE(shown("server-ctx-backdrop"));

  click("rail-srv-0", Qt::RightButton);
  click("ctx-srv-remove");
  // Compares the whole modal state, so the dialog must carry both the id and the name of the
  // server whose menu was open.
  EXPECT_EQ(app().modal, app::ModalState(app::modal::ConfirmRemoveServer{"srv-1", "One"}));
}

TEST_F(RootViewTest, TheToastShowsEachKindUntilDismissedOrExpired) {
  open();
  EXPECT_FALSE(shown("toast-banner"));
  // One row per notice kind. The border and the icon have separate slots because they differ for
  // Info: a strong border colour around an icon in the success colour.
  const struct {
    app::NoticeKind kind;
    QString icon;
    views::PaletteSlot border;
    views::PaletteSlot icon_colour;
  } kinds[] = {
      {app::NoticeKind::Error, "triangle-alert", views::PaletteSlot::danger,
       views::PaletteSlot::danger},
      {app::NoticeKind::Info, "check", views::PaletteSlot::border_strong,
       views::PaletteSlot::success},
  };
  for (const auto& kind : kinds) {
    app::set_status_notice(app(), "<b>not bold</b>", kind.kind);
    // The notice was set from outside the controller, so the app is marked changed for the tick to
    // pass it on to the views.
    app().mark_changed();
    tick();
    ASSERT_TRUE(shown("toast-banner"));
    QQuickItem* toast = item("toast-banner");
    // A Rectangle's border is a grouped property: its value is an object with a color of its own,
    // hence the read in two steps.
    EXPECT_EQ(toast->property("border").value<QObject*>()->property("color").value<QColor>().rgba(),
              colour(kind.border).rgba());
    EXPECT_TRUE(item("toast-icon")->property("source").toString().contains(kind.icon + ".svg"));
    // The icon's source ends in its colour's hex digits. name() gives them with a leading "#",
    // which mid(1) drops, so "#6366f1" would be looked for as "6366f1".
    EXPECT_TRUE(item("toast-icon")
                    ->property("source")
                    .toString()
                    .endsWith(colour(kind.icon_colour).name().mid(1)));
    EXPECT_EQ(item("toast-text")->property("text").toString(), "<b>not bold</b>");
    EXPECT_EQ(item("toast-text")->property("textFormat").toInt(), 0) << "Text.PlainText";
    EXPECT_LE(toast->width(), 380.0);
    // Dismissing the toast is checked and also clears the way, so the next kind starts with no
    // notice left over.
    click("toast-banner");
    EXPECT_FALSE(app().status_notice.has_value());
    EXPECT_FALSE(shown("toast-banner"));
  }

  // A notice leaves on the first tick at or after its four seconds.
  app::set_status_notice(app(), "Saved", app::NoticeKind::Info);
  app().mark_changed();
  tick();
  ASSERT_TRUE(shown("toast-banner"));
  // Time comes from the fake clock, so the limit can be tested to the millisecond without waiting:
  // at 3999 ms the toast is still there, and one more makes exactly 4000, when it goes.
  world.clock->advance(std::chrono::milliseconds(3999));
  tick();
  EXPECT_TRUE(shown("toast-banner"));
  world.clock->advance(std::chrono::milliseconds(1));
  tick();
  EXPECT_FALSE(shown("toast-banner"));
}

TEST_F(RootViewTest, AnEnormousErrorTextIsDrawnCutAndKeptWhole) {
  open();
  // 50 MiB, that is 52,428,800 characters. Each is plain ASCII, so bytes here and UTF-16 units in
  // the QString below count the same.
  std::string huge(50u * 1024 * 1024, 'e');
  app::set_status_notice(app(), huge, app::NoticeKind::Error);
  app().mark_changed();
  tick();
  ASSERT_TRUE(shown("toast-banner"));
  EXPECT_EQ(item("toast-text")->property("text").toString().size(), 1000);
  // The cut to 1000 belongs to the view; the app's state keeps the full text.
  EXPECT_EQ(app().status_notice->text.size(), huge.size());
}

TEST_F(RootViewTest, EscapeWalksBackModalThenEditThenReply) {
  save_server("srv-1", "One", true, true);
  open();
  // All three states are set at once, so each Escape has to undo exactly one layer and leave those
  // beneath it untouched.
  app().modal = app::modal::Settings{};
  app().editing_message_id = "m-1";
  app().reply_target = app::ReplyTarget{"m-2", "Alice", "hello"};
  app().mark_changed();
  tick();

  key(Qt::Key_Escape);
  EXPECT_TRUE(std::holds_alternative<app::modal::None>(app().modal));
  EXPECT_EQ(app().editing_message_id, "m-1");
  key(Qt::Key_Escape);
  EXPECT_FALSE(app().editing_message_id.has_value());
  EXPECT_TRUE(app().reply_target.has_value());
  key(Qt::Key_Escape);
  EXPECT_FALSE(app().reply_target.has_value());

  // With nothing left, Escape changes nothing and the views hear nothing.
  QSignalSpy main_area(controller().root(), &RootBinding::mainAreaChanged);
  QSignalSpy rows(controller().rail()->servers(), &QAbstractItemModel::dataChanged);
  key(Qt::Key_Escape);
  EXPECT_EQ(main_area.count(), 0);
  EXPECT_EQ(rows.count(), 0);
}

TEST_F(RootViewTest, EscapeClosesTheServerMenuAndAFocusedInputDoesNotStopIt) {
  save_server("srv-1", "One", true, true);
  open();
  QQuickItem* composer = item("composer-input");
  ASSERT_NE(composer, nullptr);
  // Focus goes to a text input first, because a key press is offered to the focused item before
  // the rest of the window.
  composer->forceActiveFocus();
  click("rail-srv-0", Qt::RightButton);
  ASSERT_TRUE(app().server_menu_for.has_value());
  key(Qt::Key_Escape);
  EXPECT_FALSE(app().server_menu_for.has_value());
  EXPECT_FALSE(shown("server-ctx-card"));
}

// Starts each test with a connected server, the chat on screen, an image ready to paste and no
// recorded uploads.
class PasteTest : public RootViewTest {
 protected:
  void SetUp() override {
    save_server("srv-1", "One", true, true);
    open();
    world.engine->emit(core::EngineEvent{ev::ConnectionStateChanged{"srv-1", CS::Connected}});
    tick();
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the chat
    // and its composer being there.
    ASSERT_TRUE(shown("chat-pane"));
    QImage image(4, 4, QImage::Format_RGBA8888);
    image.fill(Qt::red);
    // There are two clipboards to fill: Qt's, which the QML text field pastes from, and the fake
    // port, which stands for the image on the app's side. A test that changes one must change the
    // other to match.
    QGuiApplication::clipboard()->setImage(image);
    world.clipboard->image = std::string("\x89PNG fake image bytes");
    // Forgets whatever was started while the window opened, so uploads() counts only what the test
    // itself causes.
    world.spawner->calls.clear();
  }
  // Qt's clipboard is shared by the whole process and would otherwise carry the image into later
  // tests.
  void TearDown() override { QGuiApplication::clipboard()->clear(); }

  std::size_t uploads() const { return world.spawner->calls_named("upload_attachment").size(); }
};

TEST_F(PasteTest, AnImagePastedInTheComposerIsAttachedOnce) {
  QQuickItem* composer = item("composer-input");
  ASSERT_NE(composer, nullptr);
  composer->forceActiveFocus();
  ASSERT_TRUE(composer->hasActiveFocus());
  key(Qt::Key_V, Qt::ControlModifier);
  // Ctrl+V has a handler for the window as well as the composer's own paste, so a count of exactly
  // one shows that a single key press is not taken twice.
  EXPECT_EQ(app().composer_attachments.size(), 1u);
  EXPECT_EQ(uploads(), 1u);
  EXPECT_EQ(app().composer_attachments[0].content_type, "image/png");
  EXPECT_EQ(composer->property("text").toString(), "") << "the paste inserted no text";
}

TEST_F(PasteTest, ControlVElsewhereInTheWindowPastesTheImageToo) {
  // With the focus on the root item the composer never sees the key, so the paste has to come from
  // the window's handling.
  item("korvel-root")->forceActiveFocus();
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(app().composer_attachments.size(), 1u);
  EXPECT_EQ(uploads(), 1u);
}

TEST_F(PasteTest, ControlVDoesNothingWhileADialogIsOpenOrTheServerIsNotConnected) {
  item("korvel-root")->forceActiveFocus();
  // The modal is set without a tick, so the refusal has to come from the app's state at the time
  // of the key press.
  app().modal = app::modal::Settings{};
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(uploads(), 0u);
  // Closing the dialog first leaves the connection state as the reason for the next refusal.
  app().modal = app::modal::None{};
  world.engine->emit(core::EngineEvent{ev::ConnectionStateChanged{"srv-1", CS::Reconnecting}});
  tick();
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(uploads(), 0u);
  key(Qt::Key_V);
  EXPECT_EQ(uploads(), 0u);
}

TEST_F(PasteTest, PastedTextGoesIntoTheComposer) {
  QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
  // With the image gone from the fake port too, the paste falls through to the text field's
  // ordinary text paste.
  world.clipboard->image.reset();
  QQuickItem* composer = item("composer-input");
  composer->forceActiveFocus();
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(uploads(), 0u);
  EXPECT_EQ(composer->property("text").toString(), "hello");
  // The pasted text has to travel on from the QML field into the app's state.
  EXPECT_EQ(app().composer_input, "hello");
}

// Sends a drag of these files over the window and, when asked, drops them.
void drag_files(QQuickWindow* window, const QList<QUrl>& urls, bool drop) {
  // The events hold a pointer to this object and do not own it. sendEvent() delivers before it
  // returns, so a local that outlives the calls is enough.
  QMimeData data;
  data.setUrls(urls);
  const QPointF at(700, 400);
  // Follows the order of a real drag: enter, move, then either a drop or a leave.
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &move);
  if (drop) {
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &dropped);
  } else {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
  }
  RootViewFixture::settle();
}

TEST_F(RootViewTest, FilesDroppedOnTheWindowAreAttachedInOrder) {
  save_server("srv-1", "One", true, true);
  open();
  platform::testing::TempDir dir;
  // Deliberately not in alphabetical order, so that sorting the files anywhere on the way would
  // fail the order checks below.
  std::vector<std::filesystem::path> paths = {dir.path() / "b.png", dir.path() / "a.txt"};
  QList<QUrl> urls;
  for (const auto& path : paths) {
    // Each file exists both on disk and in the fake file port under the same path.
    std::ofstream(path) << "bytes";
    world.files->files[path] = "bytes";
    urls << QUrl::fromLocalFile(QString::fromStdString(path.string()));
  }
  QSignalSpy hover(controller().root(), &RootBinding::fileDragHoverChanged);
  drag_files(window(), urls, false);
  EXPECT_EQ(hover.count(), 2) << "on while over the window, off when it leaves";
  EXPECT_FALSE(app().file_drag_hover);

  // A URL that is not a local file: three are dropped, and the two local ones become attachments.
  urls << QUrl(QStringLiteral("https://example.test/remote.png"));
  drag_files(window(), urls, true);
  EXPECT_FALSE(app().file_drag_hover);
  ASSERT_EQ(app().composer_attachments.size(), 2u);
  EXPECT_EQ(app().composer_attachments[0].file_name, "b.png");
  EXPECT_EQ(app().composer_attachments[1].file_name, "a.txt");
}

TEST_F(RootViewTest, AnIdleTickEmitsNothingAndThePumpKeepsTicking) {
  save_server("srv-1", "One", true, true);
  open();
  // Takes up whatever opening left pending, so that the spies below start from a settled state.
  tick();
  QSignalSpy area(controller().root(), &RootBinding::mainAreaChanged);
  QSignalSpy toast(controller().root(), &RootBinding::toastChanged);
  QSignalSpy composer(controller().inputs(), &FormInputs::composerInputChanged);
  QSignalSpy rows(controller().rail()->servers(), &QAbstractItemModel::dataChanged);
  QSignalSpy inserted(controller().rail()->servers(), &QAbstractItemModel::rowsInserted);
  // Calls the controller directly and not the fixture's tick(), which throws away the result;
  // false means that nothing changed.
  EXPECT_FALSE(controller().tick());
  EXPECT_FALSE(controller().tick());
  // Counts cannot be negative, so a sum of zero means that each of the spies stayed silent.
  EXPECT_EQ(area.count() + toast.count() + composer.count() + rows.count() + inserted.count(), 0);

  // The pump is a single shot armed again after each tick.
  const auto before = controller().tick_count();
  controller().start_pump();
  // A timer that was not armed again would stop at before + 1, so three more ticks show that it
  // was. The wait ends as soon as they have come, or fails after five seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return controller().tick_count() >= before + 3; }, 5000));
}

TEST_F(RootViewTest, TheThemeSwitchesLiveWithDarkMode) {
  // Has to be set before open(), which starts the app from these initial settings.
  world.init.settings.dark_mode = true;
  open();
  EXPECT_TRUE(ThemePalette::instance()->is_dark());
  // The expected value comes straight from the dark theme's table and not through ThemePalette, so
  // the palette is not compared with itself.
  EXPECT_EQ(window()->color().rgba(),
            qt_color(views::theme_colors(true)[views::PaletteSlot::background]).rgba());
  app::toggle_dark_mode_action(app());
  tick();
  EXPECT_FALSE(ThemePalette::instance()->is_dark());
  EXPECT_EQ(window()->color().rgba(), QColor(0xff, 0xff, 0xff).rgba());
  EXPECT_EQ(item("korvel-root")->property("color").value<QColor>().rgba(),
            QColor(0xff, 0xff, 0xff).rgba());
  // The accent and the text on it are the same in both themes.
  EXPECT_EQ(colour(views::PaletteSlot::accent).name(), "#6366f1");
}

TEST_F(RootViewTest, EveryTextIsPlainText) {
  save_server("srv-1", "One", true, true);
  open();
  // The menu and the toast are brought up so that their texts are in the tree being walked.
  click("rail-srv-0", Qt::RightButton);
  app::set_status_notice(app(), "note", app::NoticeKind::Info);
  app().mark_changed();
  tick();
  int texts = 0;
  std::vector<QQuickItem*> items;
  all_items(window()->contentItem(), items);
  for (QQuickItem* found : items) {
    // A text field's own placeholder shows the program's placeholder text, never a user's.
    if (found->inherits("QQuickPlaceholderText")) continue;
    // inherits() matches by class name and takes in derived types, so styled labels and text areas
    // count too. Single-line inputs are QQuickTextInput, which has no textFormat.
    if (found->inherits("QQuickText") || found->inherits("QQuickTextEdit")) {
      ++texts;
      EXPECT_EQ(found->property("textFormat").toInt(), 0)
          << found->metaObject()->className() << " " << found->objectName().toStdString();
    }
  }
  // Guards against an empty pass: if the walk or the class names stopped matching, the loop would
  // check nothing and still succeed.
  EXPECT_GT(texts, 5);
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
