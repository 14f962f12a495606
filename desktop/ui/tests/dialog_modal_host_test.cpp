// The modal frame and host on Qt's offscreen platform, over the real app on fakes: each
// kind of dialog through the host, the frame's backdrop, card, close button and scrolling,
// Add Server, Create Category, the four confirmations (whose backdrop does nothing) and the
// image viewer with Open Externally.
#include <QImage>
#include <QQuickItem>
#include <filesystem>

#include "desktop/app/modals.hpp"
#include "desktop/app/servers.hpp"
#include "desktop/shell/platform/tests/temp_env.hpp"
#include "desktop/ui/tests/dialog_view_fixture.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop::ui::testing {
namespace {

namespace modal = app::modal;
using app::fakes::Call;

// Puts the dialogs on screen through the modal host and checks their frames, their texts and what
// their buttons do. app().modal is the state the tests watch: show_modal() or a click sets it, the
// host draws the dialog that belongs to it, and closing brings it back to None. The framed
// dialogs, the confirmations and the image viewer have different item names, so a test can tell
// which frame is present. The fake engine, spawner and opener record what the dialogs ask for, and
// a failure planted in the engine lasts until it is cleared. LightboxView extends this fixture
// with a real picture on disk.
class ModalHostView : public DialogViewFixture {
 protected:
  // A signed-in server "srv-1" with its snapshot.
  void open_signed_in() {
    save_server("srv-1", "One", true, true);
    open();
  }
};

TEST_F(ModalHostView, NoDialogIsNoOverlayAtAll) {
  open_signed_in();
  // item() gives null for a name it does not find, so these checks ask for more than a hidden
  // overlay: the items must not exist.
  EXPECT_EQ(item("modal-backdrop"), nullptr);
  EXPECT_EQ(item("confirm-backdrop"), nullptr);
  EXPECT_EQ(item("lightbox-backdrop"), nullptr);
  // A click where a dialog would stand reaches the rail beneath.
  click("rail-add-server");
  EXPECT_EQ(app().modal, app::ModalState(modal::AddServer{}));
}

TEST_F(ModalHostView, EachKindLoadsItsDialogInItsFrame) {
  open_signed_in();
  // The member card case needs a member with the id "ann". "nobody" is left out on purpose, to get
  // the card of someone who is gone.
  app().servers[0].snapshot->members.push_back(app::fakes::sample_member("ann", "ann", "Ann"));
  const struct {
    const char* name;
    app::ModalState state;
    // An item that shows the dialog has loaded. Two cases, "member gone" and "settings", name just
    // the card, so there the width is what tells them apart.
    QString shows;
    double width;  // of "modal-card"; 0: a dialog with its own backdrop
  } cases[] = {
      {"add server", modal::AddServer{}, "submit-add-server", 420},
      {"create channel", modal::CreateChannel{}, "submit-channel-btn", 420},
      {"edit channel", modal::EditChannel{"c-general"}, "submit-channel-btn", 420},
      {"delete channel", modal::ConfirmDeleteChannel{"c-general", "general"}, "confirm-ok-btn", 0},
      {"create category", modal::CreateCategory{}, "submit-category-btn", 380},
      {"start dm", modal::StartDm{}, "dm-filter-input", 400},
      {"member card", modal::MemberActions{"ann"}, "ma-send-dm", 420},
      {"member gone", modal::MemberActions{"nobody"}, "modal-card", 400},
      {"report message", modal::ReportMessage{"m-1", "Ann"}, "submit-report-btn", 420},
      {"report user", modal::ReportUser{"ann", "Ann"}, "submit-report-btn", 420},
      {"settings", modal::Settings{}, "modal-card", 520},
      {"lightbox", modal::ImageLightbox{"/nowhere.png", 0, "a.png"}, "lb-close", 0},
      {"delete message", modal::ConfirmDeleteMessage{"m-1"}, "confirm-ok-btn", 0},
      {"logout", modal::ConfirmLogout{"srv-1", false}, "confirm-ok-btn", 0},
      {"remove server", modal::ConfirmRemoveServer{"srv-1", "One"}, "confirm-ok-btn", 0},
  };
  // The cases follow one another without closing in between, so a frame left over from the case
  // before would show. The lightbox after "settings", for example, must find no "modal-card".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show_modal(c.state);
    frame();
    EXPECT_TRUE(shown(c.shows)) << c.shows.toStdString();
    if (c.width > 0) {
      ASSERT_TRUE(shown("modal-card"));
      EXPECT_EQ(item("modal-card")->width(), c.width);
      // The framed cards start at the same height whatever their width or content.
      EXPECT_EQ(item("modal-card")->y(), 56);
    } else {
      EXPECT_EQ(item("modal-card"), nullptr);
    }
  }
  // The gone member's card has nothing in it, not even the header.
  show_modal(modal::MemberActions{"nobody"});
  // The card was 400 wide and visible in its case above, so these checks separate an empty card
  // from one that did not load.
  EXPECT_FALSE(shown("modal-close-btn"));
  EXPECT_FALSE(shown("ma-send-dm"));
  show_modal(modal::None{});
  EXPECT_EQ(item("modal-backdrop"), nullptr);
  EXPECT_EQ(item("confirm-backdrop"), nullptr);
}

TEST_F(ModalHostView, TheFrameClosesByItsBackdropCloseButtonAndEscapeButNotInsideTheCard) {
  open_signed_in();
  click("rail-add-server");
  ASSERT_TRUE(shown("modal-card"));
  QQuickItem* card = item("modal-card");
  // On the card's padding, its border and empty space inside: open.
  for (QPointF inside : {QPointF(4, 4), QPointF(0.5, card->height() / 2),
                         QPointF(card->width() / 2, card->height() - 2)}) {
    // The points are given in the card's own coordinates and turned into the window's, so the test
    // does not depend on where the card stands.
    click_at(card->mapToScene(inside));
    EXPECT_EQ(app().modal, app::ModalState(modal::AddServer{}));
  }
  // Beside the card and below it: closed.
  click_at(card->mapToScene(QPointF(-20, card->height() / 2)));
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
  EXPECT_EQ(item("modal-backdrop"), nullptr);

  click("rail-add-server");
  // Looks the card up again, because the frame that held the earlier one has gone and its pointer
  // must not be used any more. The point is 40 below the card's lower edge.
  click_at(item("modal-card")->mapToScene(QPointF(200, item("modal-card")->height() + 40)));
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));

  click("rail-add-server");
  click_drawn("modal-close-btn");
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));

  click("rail-add-server");
  key(Qt::Key_Escape);
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
}

TEST_F(ModalHostView, ContentTallerThanTheCardScrollsInsideIt) {
  save_server("srv-1", "One", true, true);
  core::ServerSnapshot& snapshot = world.engine->snapshots["srv-1"];
  // The role section needs this permission, and its 40 rows are what makes the content taller than
  // the card.
  snapshot.effective_permissions.administrator = true;
  snapshot.members.push_back(app::fakes::sample_member("ann", "ann", "Ann"));
  for (int i = 0; i < 40; ++i) {
    core::Role role;
    role.id = "r-" + std::to_string(i);
    role.name = "Role " + std::to_string(i);
    role.color = "#22c55e";
    snapshot.roles.push_back(role);
  }
  open();
  show_modal(modal::MemberActions{"ann"});
  frame();
  QQuickItem* card = item("modal-card");
  ASSERT_NE(card, nullptr);
  // The card stops growing at 680, and the rest of the content has to be reached by scrolling.
  EXPECT_EQ(card->height(), 680);
  auto* scroll = item("modal-scroll");
  ASSERT_NE(scroll, nullptr);
  // Without clipping, rows outside the scroll area would be drawn across the card's edge and
  // beyond it.
  EXPECT_TRUE(scroll->clip());
  EXPECT_GT(scroll->property("contentHeight").toDouble(), scroll->height());
  EXPECT_TRUE(scroll->property("interactive").toBool());

  // The last role lies below the card until the content is scrolled there.
  const auto last_bottom = [&] {
    // Measures the lower edge of the last row in the card's coordinates, so it can be compared
    // with the card's height directly. The row is looked up on each use, and its position moves
    // with the scrolling.
    QQuickItem* last = item("ma-role-39");
    return last->mapToItem(card, QPointF(0, last->height())).y();
  };
  EXPECT_GT(last_bottom(), card->height());
  // Content height minus view height is the furthest scroll position: content of 1500 in a view of
  // 600 would end at 900. The last row's lower edge must then lie within the card.
  scroll->setProperty("contentY", scroll->property("contentHeight").toDouble() - scroll->height());
  frame();
  EXPECT_LE(last_bottom(), card->height());
}

TEST_F(ModalHostView, AddServerChecksTheAddressThenSelectsTheServer) {
  open_signed_in();
  click("rail-add-server");
  frame();
  QQuickItem* url = item("add-server-url-input");
  ASSERT_NE(url, nullptr);
  EXPECT_TRUE(url->hasActiveFocus()) << "the opener focuses the address";
  EXPECT_EQ(url->property("placeholderText").toString(), "https://chat.example.com");
  EXPECT_EQ(item("add-server-name-input")->property("placeholderText").toString(),
            "Display name (optional)");
  EXPECT_EQ(item("submit-add-server")->property("label").toString(), "Add Server");

  // Enter in the blank address behaves as the button does.
  QTest::keyClick(window(), Qt::Key_Return);
  // The notice and the open dialog below show that Enter ran the same check as the button.
  settle();
  ASSERT_TRUE(app().status_notice.has_value());
  EXPECT_EQ(app().status_notice->text, "Enter a server URL");
  EXPECT_EQ(app().modal, app::ModalState(modal::AddServer{}));
  click("submit-add-server");
  EXPECT_EQ(app().modal, app::ModalState(modal::AddServer{}));

  // A refusal keeps the dialog and what was typed.
  world.engine->failures.insert_or_assign("add_saved_server",
                                          core::CoreError::validation("Invalid server URL"));
  type_into("add-server-url-input", "not a url");
  click("submit-add-server");
  EXPECT_EQ(app().status_notice->text, "Invalid server URL");
  EXPECT_EQ(app().modal, app::ModalState(modal::AddServer{}));
  EXPECT_EQ(item("add-server-url-input")->property("text").toString(), "not a url");

  world.engine->failures.clear();
  // Replaces the text that the refusal left in the field. The call below must hold the new address
  // alone.
  retype("add-server-url-input", "https://two.example.test");
  type_into("add-server-name-input", "  Second  ");
  // The app's state keeps the spaces as typed. They are removed on submit, so "  Second  " is sent
  // as "Second".
  EXPECT_EQ(app().add_server_name_input, "  Second  ");
  QTest::keyClick(window(), Qt::Key_Return);  // the name has no Enter action
  settle();
  EXPECT_EQ(app().modal, app::ModalState(modal::AddServer{}));
  click("submit-add-server");
  EXPECT_EQ(world.engine->calls_named("add_saved_server").back(),
            (Call{"add_saved_server", {"https://two.example.test", "Second"}}));
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
  // Stops the test here if the server was not added, since the next line reads the second entry.
  ASSERT_EQ(app().servers.size(), 2u);
  EXPECT_EQ(app().active_server_id, app().servers[1].saved.id);
  EXPECT_TRUE(shown("auth-screen")) << "the new server has no session yet";
  EXPECT_EQ(text_of("auth-title"), "Second");
}

TEST_F(ModalHostView, CreateCategoryIgnoresABlankNameAndKeepsANameThatFailed) {
  open_signed_in();
  app::open_create_category_modal(app());
  changed();
  frame();
  ASSERT_TRUE(shown("category-name-input"));
  EXPECT_TRUE(item("category-name-input")->hasActiveFocus());
  EXPECT_EQ(item("category-name-input")->property("placeholderText").toString(), "Category name");
  type_into("category-name-input", "   ");
  click("submit-category-btn");
  // This differs from the channel form, where a blank name gives a notice.
  EXPECT_FALSE(app().status_notice.has_value()) << "a blank name does nothing at all";
  EXPECT_TRUE(world.engine->calls_named("send_create_category").empty());
  EXPECT_EQ(app().modal, app::ModalState(modal::CreateCategory{}));

  retype("category-name-input", "Projects");
  QTest::keyClick(window(), Qt::Key_Return);  // no Enter action
  settle();
  EXPECT_TRUE(world.engine->calls_named("send_create_category").empty());

  world.engine->failures.insert_or_assign("send_create_category",
                                          core::CoreError::network("Not connected"));
  click("submit-category-btn");
  EXPECT_EQ(app().status_notice->text, "Not connected");
  EXPECT_EQ(app().modal, app::ModalState(modal::CreateCategory{}));
  EXPECT_EQ(item("category-name-input")->property("text").toString(), "Projects");

  world.engine->failures.clear();
  // Nothing is typed again: the name kept after the refusal is what this second click sends.
  click("submit-category-btn");
  EXPECT_EQ(world.engine->calls_named("send_create_category").back(),
            (Call{"send_create_category", {"srv-1", "Projects"}}));
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
}

TEST_F(ModalHostView, ConfirmationsShowTheirTextsAndTheirBackdropDoesNothing) {
  save_server("srv-1", "One", true, true);
  save_server("srv-2", "Two", true, false);
  open();
  const struct {
    const char* name;
    app::ModalState state;
    // ok is the label of the confirming button. The title with "<b>" in it must come out with its
    // tags as written.
    QString title, body, ok;
  } cases[] = {
      {"channel", modal::ConfirmDeleteChannel{"c-general", "general"}, "Delete #general?",
       "All messages in this channel will be permanently removed.", "Delete Channel"},
      {"message", modal::ConfirmDeleteMessage{"m-1"}, "Delete Message?",
       "This message will be permanently deleted for everyone.", "Delete"},
      {"logout", modal::ConfirmLogout{"srv-1", false}, "Log out of this server?",
       "Your session token will be revoked and removed from OS Credential Manager.", "Log Out"},
      {"logout all", modal::ConfirmLogout{"srv-1", true}, "Log out of all devices?",
       "Every active desktop, mobile, web, and CLI session on this server will be invalidated.",
       "Log Out All"},
      {"remove", modal::ConfirmRemoveServer{"srv-2", "<b>Two</b>"}, "Remove <b>Two</b>?",
       "Removes this server from your local client and deletes its stored token.", "Remove"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show_modal(c.state);
    frame();
    ASSERT_TRUE(shown("confirm-backdrop"));
    EXPECT_EQ(text_of("confirm-title"), c.title);
    EXPECT_EQ(text_of("confirm-body"), c.body);
    EXPECT_EQ(item("confirm-card")->width(), 400);
    QStringList labels;
    for (QQuickItem* button : {item("confirm-cancel-btn"), item("confirm-ok-btn")}) {
      labels << button->property("label").toString();
    }
    // The labels come in the order in which the loop names the buttons, so this says nothing about
    // their places on the card.
    EXPECT_EQ(labels, (QStringList{"Cancel", c.ok}));

    // The dark area around the card, over the rail too, takes the click and does nothing.
    QQuickItem* card = item("confirm-card");
    // The point over the rail matters most: if the click passed through the backdrop, the rail's
    // button would change the modal to AddServer. The other two are a corner of the window and a
    // spot 30 to the left of the card.
    for (QPointF outside : {QPointF(20, 20), centre_of("rail-add-server"),
                            card->mapToScene(QPointF(-30, card->height() / 2))}) {
      click_at(outside);
      // Compares the whole state with its values, so a dialog of the same kind opened for
      // something else would fail too.
      EXPECT_EQ(app().modal, c.state);
    }
    click("confirm-cancel-btn");
    EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
  }
  // Escape still closes one.
  show_modal(modal::ConfirmDeleteMessage{"m-1"});
  // The backdrop ignores clicks, but the keyboard still gives a way out besides the two buttons.
  key(Qt::Key_Escape);
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
}

TEST_F(ModalHostView, EachConfirmationsOkClosesFirstAndActsOnWhatItShowed) {
  save_server("srv-1", "One", true, true);
  save_server("srv-2", "Two", true, false);
  open();

  show_modal(modal::ConfirmDeleteChannel{"c-general", "general"});
  click("confirm-ok-btn");
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
  // The dialog's state names the channel but no server, so "srv-1" in the call comes from the app.
  EXPECT_EQ(world.engine->calls_named("send_delete_channel").back(),
            (Call{"send_delete_channel", {"srv-1", "c-general"}}));

  // A failure shows after the dialog has gone.
  world.engine->failures.insert_or_assign("send_delete_message",
                                          core::CoreError::network("Not connected"));
  show_modal(modal::ConfirmDeleteMessage{"m-9"});
  click("confirm-ok-btn");
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
  // The fake engine records the call even though the planted failure refuses it, so both the
  // request and its failure can be checked.
  EXPECT_EQ(world.engine->calls_named("send_delete_message").back(),
            (Call{"send_delete_message", {"srv-1", "m-9"}}));
  EXPECT_EQ(app().status_notice->text, "Not connected");

  // The second value, true, chooses all devices. That request goes through the spawner and carries
  // the server's stored token.
  show_modal(modal::ConfirmLogout{"srv-1", true});
  click("confirm-ok-btn");
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
  EXPECT_EQ(world.spawner->calls_named("logout_all").back(),
            (Call{"logout_all", {"srv-1", "tok-srv-1"}}));

  show_modal(modal::ConfirmRemoveServer{"srv-2", "Two"});
  click("confirm-ok-btn");
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
  EXPECT_EQ(world.engine->calls_named("remove_server").back(), (Call{"remove_server", {"srv-2"}}));
  ASSERT_EQ(app().servers.size(), 1u);
  // The removed server must leave the rail as well as the app's list, so a single row numbered 0
  // remains.
  EXPECT_EQ(names_under("server-rail-scroll", "rail-srv-"),
            (std::vector<std::string>{"rail-srv-0"}));
}

// Opens the image viewer on a picture of 300 by 200 that SetUp() writes to a temporary directory.
// The file has to be real, because the tests expect the image to load and to report its size.
class LightboxView : public ModalHostView {
 protected:
  void SetUp() override {
    ModalHostView::SetUp();
    image_path = (dir.path() / "ab12.png").string();
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x99, 0xcc));
    ASSERT_TRUE(image.save(QString::fromStdString(image_path)));
    open_signed_in();
    // The path must be listed here for the viewer to draw or open the file, so the entry is made
    // before the dialog is shown. A test that uses another picture has to add its own entry.
    app().loaded_media["srv-1::/api/files/a1"] = image_path;
    show_modal(modal::ImageLightbox{image_path, 0, "holiday <i>2024</i>.png"});
    frame();
  }

  platform::testing::TempDir dir;
  std::string image_path;
};

TEST_F(LightboxView, ShowsTheCachedImageAndItsNameAndClosesOnlyFromOutside) {
  ASSERT_TRUE(shown("lightbox-backdrop"));
  QQuickItem* image = item("lightbox-img");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->property("status").toInt(), 1) << "Image.Ready";
  // A picture within the limits keeps its own size and is not enlarged to fill the window.
  EXPECT_EQ(image->width(), 300);
  EXPECT_EQ(image->height(), 200);
  EXPECT_EQ(text_of("lightbox-name"), "holiday <i>2024</i>.png");
  // 0 is Text.PlainText, so the "<i>" in the file name is drawn as it is written.
  EXPECT_EQ(item("lightbox-name")->property("textFormat").toInt(), 0);

  // The image and the bar keep it open; the dark area closes it.
  click("lightbox-img");
  click("lightbox-bar");
  QQuickItem* bar = item("lightbox-bar");
  click_at(bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2)));
  EXPECT_TRUE(std::holds_alternative<modal::ImageLightbox>(app().modal));
  // A point near the window's corner, away from the picture and the bar, where the click lands on
  // the backdrop.
  click_at(QPointF(20, 20));
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
}

TEST_F(LightboxView, OpenExternallyHandsTheCachedFileToTheOpenerAndStaysOpen) {
  click("lb-open-ext");
  EXPECT_EQ(world.opener->opened, (std::vector<std::string>{image_path}));
  EXPECT_TRUE(std::holds_alternative<modal::ImageLightbox>(app().modal));

  // With an error set, the fake opener refuses. Its text must reach the user unchanged as an error
  // notice, and the viewer stays open so that the user can try again or close it.
  world.opener->error = "no application knows this file";
  click("lb-open-ext");
  ASSERT_TRUE(app().status_notice.has_value());
  EXPECT_EQ(app().status_notice->text, "no application knows this file");
  EXPECT_EQ(app().status_notice->kind, app::NoticeKind::Error);
  EXPECT_TRUE(std::holds_alternative<modal::ImageLightbox>(app().modal));

  click("lb-close");
  EXPECT_EQ(app().modal, app::ModalState(modal::None{}));
}

TEST_F(LightboxView, AFileNoLongerCachedIsNeitherDrawnNorOpened) {
  // The modal still holds the path, but the viewer goes by the list of loaded files. Once the
  // entry is gone, the picture's source becomes empty and the button is disabled.
  app().loaded_media.clear();
  changed();
  EXPECT_TRUE(item("lightbox-img")->property("source").toUrl().isEmpty());
  EXPECT_FALSE(item("lb-open-ext")->isEnabled());
  // Clicks the disabled button too, to show that the opener is not reached.
  click("lb-open-ext");
  EXPECT_TRUE(world.opener->opened.empty());
}

TEST_F(LightboxView, ALargeImageIsShrunkToTheLimits) {
  const std::string big = (dir.path() / "big.png").string();
  QImage image(2160, 900, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(QString::fromStdString(big)));
  // SetUp() listed its own picture alone, so this one needs an entry before the viewer will draw
  // it.
  app().loaded_media["srv-1::/api/files/big"] = big;
  show_modal(modal::ImageLightbox{big, 0, "big.png"});
  frame();
  QQuickItem* shown_image = item("lightbox-img");
  // Both sides shrink by the same factor: 2160 becomes 1080, one half, so 900 becomes 450 and the
  // picture keeps its shape.
  EXPECT_EQ(shown_image->width(), 1080);
  EXPECT_EQ(shown_image->height(), 450);
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
