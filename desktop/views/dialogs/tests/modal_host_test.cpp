// The modal host: the dialog and frame of every variant, the host's own forms, the four
// confirmations and the image viewer.
#include "desktop/views/dialogs/modal_host.hpp"

#include <gtest/gtest.h>

#include "desktop/views/dialogs/tests/dialog_fixtures.hpp"

namespace korvel::desktop::views::dialogs {
namespace {

namespace modal = app::modal;
using test_support::DialogTest;

class ModalHost : public DialogTest {};

TEST_F(ModalHost, EachVariantChoosesItsDialogAndFrame) {
  core::ServerSnapshot& snapshot = add_active_snapshot();
  // Only "ann" is added, so the two member rows of the table differ just by the lookup: "ann" is
  // found and gets 420, "bob" is not and gets the narrower empty card of 400.
  snapshot.members.push_back(test_support::member("ann", "ann", "Ann"));
  const struct {
    const char* name;
    app::ModalState modal;
    DialogKind kind;
    std::optional<float> width;  // none: no shared frame
  } cases[] = {
      {"none", modal::None{}, DialogKind::none, std::nullopt},
      {"add server", modal::AddServer{}, DialogKind::add_server, 420.0F},
      {"create channel", modal::CreateChannel{"cat-1"}, DialogKind::channel_form, 420.0F},
      {"edit channel", modal::EditChannel{"c-1"}, DialogKind::channel_form, 420.0F},
      {"delete channel", modal::ConfirmDeleteChannel{"c-1", "general"}, DialogKind::confirmation,
       std::nullopt},
      {"create category", modal::CreateCategory{}, DialogKind::create_category, 380.0F},
      {"start dm", modal::StartDm{}, DialogKind::dm_picker, 400.0F},
      {"member found", modal::MemberActions{"ann"}, DialogKind::member_card, 420.0F},
      {"member gone", modal::MemberActions{"bob"}, DialogKind::member_card, 400.0F},
      {"report message", modal::ReportMessage{"m-1", "Ann"}, DialogKind::report_form, 420.0F},
      {"report user", modal::ReportUser{"ann", "Ann"}, DialogKind::report_form, 420.0F},
      {"management", modal::ServerManagement{app::ManagementTab::Roles},
       DialogKind::server_management, 680.0F},
      {"settings", modal::Settings{}, DialogKind::settings, 520.0F},
      {"lightbox", modal::ImageLightbox{"/cache/a.png", 0, "a.png"}, DialogKind::lightbox,
       std::nullopt},
      {"delete message", modal::ConfirmDeleteMessage{"m-1"}, DialogKind::confirmation,
       std::nullopt},
      {"logout", modal::ConfirmLogout{"srv-1", true}, DialogKind::confirmation, std::nullopt},
      {"remove server", modal::ConfirmRemoveServer{"srv-1", "One"}, DialogKind::confirmation,
       std::nullopt},
  };
  // The same app goes through all variants in turn, so each view must come from the modal stored
  // at that moment and keep nothing from the case before. A new variant needs a row here with its
  // dialog kind and its width, or none if it draws without the shared frame.
  for (const auto& c : cases) {
    app().modal = c.modal;
    const ModalHostView view = modal_host(app());
    EXPECT_EQ(view.kind, c.kind) << c.name;
    // Stops the test here on a mismatch, because the lines below read the frame through the
    // optional.
    ASSERT_EQ(view.frame.has_value(), c.width.has_value()) << c.name;
    if (c.width) {
      EXPECT_EQ(view.frame->width, *c.width) << c.name;
      EXPECT_EQ(view.frame->max_height, 680.0F) << c.name;
    }
  }
}

TEST_F(ModalHost, ServerManagementWithoutAnActiveEntryIsNarrower) {
  // No server is added, so the host still picks a frame but at 660, against 680 in the table
  // above, where a server is active.
  app().modal = modal::ServerManagement{};
  ASSERT_TRUE(modal_host(app()).frame.has_value());
  EXPECT_EQ(modal_host(app()).frame->width, 660.0F);
}

TEST(ModalHostDialogs, ConfirmationTexts) {
  // The confirmation is built from the modal alone, without an app, so everything it shows must
  // already be in the variant: the channel's name for the title, for instance, while target_id
  // carries the id "c-1" and not "general".
  const struct {
    app::ModalState modal;
    std::string_view title, body, ok;
    ConfirmAction action;
    std::string_view target;
    bool all_devices;
  } cases[] = {
      {modal::ConfirmDeleteChannel{"c-1", "general"}, "Delete #general?",
       "All messages in this channel will be permanently removed.", "Delete Channel",
       ConfirmAction::delete_channel, "c-1", false},
      {modal::ConfirmDeleteMessage{"m-1"}, "Delete Message?",
       "This message will be permanently deleted for everyone.", "Delete",
       ConfirmAction::delete_message, "m-1", false},
      {modal::ConfirmLogout{"srv-2", false}, "Log out of this server?",
       "Your session token will be revoked and removed from OS Credential Manager.", "Log Out",
       ConfirmAction::sign_out, "srv-2", false},
      {modal::ConfirmLogout{"srv-3", true}, "Log out of all devices?",
       "Every active desktop, mobile, web, and CLI session on this server will be invalidated.",
       "Log Out All", ConfirmAction::sign_out, "srv-3", true},
      {modal::ConfirmRemoveServer{"srv-1", "Home {x}"}, "Remove Home {x}?",
       "Removes this server from your local client and deletes its stored token.", "Remove",
       ConfirmAction::remove_server, "srv-1", false},
  };
  // Both logout rows share the action sign_out; only all_devices tells them apart for whoever
  // carries it out, besides the texts. The server name "Home {x}" must reach the title unchanged,
  // so braces in a name are not taken as a format field.
  for (const auto& c : cases) {
    const std::optional<ConfirmationView> view = confirmation(c.modal);
    ASSERT_TRUE(view.has_value()) << c.title;
    EXPECT_EQ(view->title, c.title);
    EXPECT_EQ(view->body, c.body);
    EXPECT_EQ(view->ok_label, c.ok);
    EXPECT_EQ(view->action, c.action);
    EXPECT_EQ(view->target_id, c.target);
    EXPECT_EQ(view->all_devices, c.all_devices);
    // A click beside the card must not dismiss a confirmation, which leaves the choice to its
    // buttons.
    EXPECT_FALSE(view->backdrop_closes);
    EXPECT_EQ(view->cancel_label, "Cancel");
    EXPECT_EQ(view->width, 400.0F);
  }
  // A modal that is not one of the confirmations gives no view, so the function can be called with
  // any variant.
  EXPECT_FALSE(confirmation(modal::Settings{}).has_value());
}

TEST_F(ModalHost, LightboxShowsTheLoadedImageItsNameAndOpensTheCachedFile) {
  // loaded_media maps a media key to the path of the cached file. The modal holds the key, and the
  // lightbox looks up the path for both the image and the external open, so the two always name
  // the same file.
  app().loaded_media["srv-1::/api/files/a1"] = "/cache/media/ab12.png";
  app().modal = modal::ImageLightbox{"srv-1::/api/files/a1", 0, "holiday.png"};
  std::optional<LightboxView> view = lightbox(app());
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->media_key, "srv-1::/api/files/a1");
  EXPECT_EQ(view->image_path, "/cache/media/ab12.png");
  EXPECT_EQ(view->file_name, "holiday.png");
  EXPECT_EQ(view->open_external_label, "Open Externally");
  EXPECT_EQ(view->open_external_target, "/cache/media/ab12.png");
  EXPECT_EQ(view->close_label, "Close");
  EXPECT_EQ(view->max_width, 1080.0F);
  EXPECT_EQ(view->max_height, 680.0F);

  // The path is looked up anew on each call. Once the entry is gone the lightbox stays open with
  // its file name, but has neither an image nor a target to open, so both must be tested before
  // use.
  app().loaded_media.clear();  // the media cache was cleared
  view = lightbox(app());
  ASSERT_TRUE(view.has_value());
  EXPECT_FALSE(view->image_path.has_value());
  EXPECT_FALSE(view->open_external_target.has_value());

  app().modal = modal::None{};
  EXPECT_FALSE(lightbox(app()).has_value());
}

TEST_F(ModalHost, LightboxOpenedWithTheCachedPathAsTheAttachmentViewHandsIt) {
  app().loaded_media["srv-1::/api/files/a1"] = "/cache/media/ab12.png";
  // The modal's key may be either a media key or a cached path. The first two rows reach the same
  // file from both sides of the one map entry. A path that is no longer among the loaded values
  // gives nothing, even though it looks usable as it stands.
  const struct {
    const char* name;
    std::string key;
    std::optional<std::string> path;
  } cases[] = {
      {"the loaded path", "/cache/media/ab12.png", "/cache/media/ab12.png"},
      {"its media key", "srv-1::/api/files/a1", "/cache/media/ab12.png"},
      {"a path no longer loaded", "/cache/media/gone.png", std::nullopt},
      {"a key of another file", "srv-1::/api/files/zz", std::nullopt},
  };
  for (const auto& c : cases) {
    // The file name comes from the modal and not from the map, so it is there in all four rows,
    // including the two without an image.
    app().modal = modal::ImageLightbox{c.key, 0, "holiday.png"};
    const std::optional<LightboxView> view = lightbox(app());
    ASSERT_TRUE(view.has_value()) << c.name;
    EXPECT_EQ(view->image_path, c.path) << c.name;
    EXPECT_EQ(view->open_external_target, c.path) << c.name;
    EXPECT_EQ(view->file_name, "holiday.png") << c.name;
  }
}

TEST(ModalHostDialogs, AddServerAndCreateCategoryForms) {
  const AddServerFormView add = add_server_form();
  EXPECT_EQ(add.header.title, "Add Server");
  EXPECT_EQ(add.url.label, "Server URL");
  // Enter submits from the URL field only. In the name field here, and in the category form below,
  // it does not, so those forms rely on their submit button.
  EXPECT_TRUE(add.url.enter_submits);
  EXPECT_EQ(add.name.label, "Display Name (optional)");
  // Label and placeholder differ only in the capital N, and both spellings are intended to be
  // checked exactly.
  EXPECT_EQ(add.name.placeholder, "Display name (optional)");
  EXPECT_FALSE(add.name.enter_submits);
  EXPECT_EQ(add.submit.element_id, "submit-add-server");

  const CreateCategoryFormView category = create_category_form();
  EXPECT_EQ(category.header.title, "Create Category");
  EXPECT_EQ(category.name.label, "Category Name");
  EXPECT_EQ(category.name.placeholder, "Category name");
  EXPECT_FALSE(category.name.enter_submits);
  EXPECT_EQ(category.submit.element_id, "submit-category-btn");
  EXPECT_EQ(category.submit.label, "Create Category");
}

}  // namespace
}  // namespace korvel::desktop::views::dialogs
