// Creating, editing and deleting channels and creating categories.
#include "desktop/app/channel_admin.hpp"

#include <gtest/gtest.h>

#include "desktop/app/tests/app_fixture.hpp"

namespace korvel::desktop::app {
namespace {

// Drives the channel and category actions against a fake engine, then compares the calls it
// recorded, the dialog state and the status notice. A test puts the form values and the open
// dialog straight into the app, runs one action and reads the outcome from the same app. The
// dialog doubles as the signal of success in the saving tests: it closes when the engine accepts
// the request and stays open when a name is blank or the engine fails. Deleting differs, since its
// confirmation closes either way. This error is the one the fakes return to stand for a lost
// connection.
const core::CoreError kNotConnected = core::CoreError::disconnected("Server is not connected");

class ChannelAdminTest : public AppFixture {};

// The open dialog decides which request is sent: CreateChannel leads to a create call, EditChannel
// to an edit call, and Settings to none. In the recorded arguments "(none)" marks an absent value,
// so a topic of "   " arrives as "(none)" while " daily " arrives as "daily". The edit cases list
// four arguments even with the private box ticked, because that flag is not part of an edit.
TEST_F(ChannelAdminTest, SavingTheChannelForm) {
  struct Case {
    std::string name;
    ModalState modal;
    std::string name_input;
    std::string topic_input;
    bool is_private;
    bool fails;
    std::vector<Call> sent;
    bool closes;
    std::optional<std::string> notice;
  } cases[] = {
      {"create from the sidebar, trimmed, no topic",
       modal::CreateChannel{},
       "  news ",
       "   ",
       false,
       false,
       {{"send_create_channel", {"srv-1", "news", "(none)", "(none)", "false"}}},
       true,
       std::nullopt},
      {"create in a category, private, with a topic",
       modal::CreateChannel{"cat-1"},
       "news",
       " daily ",
       true,
       false,
       {{"send_create_channel", {"srv-1", "news", "cat-1", "daily", "true"}}},
       true,
       std::nullopt},
      {"edit sends no private flag and no blank topic",
       modal::EditChannel{"c-general"},
       "general2",
       "",
       true,
       false,
       {{"send_edit_channel", {"srv-1", "c-general", "general2", "(none)"}}},
       true,
       std::nullopt},
      {"edit with a topic",
       modal::EditChannel{"c-general"},
       "general",
       "topic",
       false,
       false,
       {{"send_edit_channel", {"srv-1", "c-general", "general", "topic"}}},
       true,
       std::nullopt},
      {"blank name",
       modal::CreateChannel{},
       " \t ",
       "x",
       false,
       false,
       {},
       false,
       "Channel name is required"},
      {"not connected keeps the form",
       modal::CreateChannel{},
       "news",
       "",
       false,
       true,
       {{"send_create_channel", {"srv-1", "news", "(none)", "(none)", "false"}}},
       false,
       "Server is not connected"},
      {"another dialog sends nothing",
       modal::Settings{},
       "news",
       "",
       false,
       false,
       {},
       false,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own world, so a failure set up or a notice left by one case cannot reach
    // the next.
    fakes::FakeWorld fresh;
    fresh.engine->saved_servers = world.engine->saved_servers;
    if (c.fails) {
      fresh.engine->failures.insert_or_assign("send_create_channel", kNotConnected);
      fresh.engine->failures.insert_or_assign("send_edit_channel", kNotConnected);
    }
    KorvelApp& app = fresh.start();
    // The comparison below covers the whole call list, so whatever starting the app recorded must
    // be dropped first.
    fresh.engine->clear_calls();
    app.modal = c.modal;
    app.channel_name_input = c.name_input;
    app.channel_topic_input = c.topic_input;
    app.channel_form_private = c.is_private;
    save_channel_action(app);
    EXPECT_EQ(fresh.engine->calls(), c.sent);
    // A form that did not save must stay exactly as it was, including the category or channel id
    // it carries, so that the user can try again.
    EXPECT_EQ(app.modal, c.closes ? ModalState{modal::None{}} : c.modal);
    EXPECT_EQ(app.status_notice ? std::optional(app.status_notice->text) : std::nullopt, c.notice);
    EXPECT_EQ(app.channel_name_input, c.name_input) << "the inputs stay";
    EXPECT_TRUE(app.take_render_request());
  }
}

TEST_F(ChannelAdminTest, PrivateToggleFlips) {
  KorvelApp& app = start();
  toggle_channel_private(app);
  EXPECT_TRUE(app.channel_form_private);
  toggle_channel_private(app);
  EXPECT_FALSE(app.channel_form_private);
}

// Success and failure run on the same app. The second round opens the confirmation again, because
// the first one has already closed it.
TEST_F(ChannelAdminTest, DeletingClosesTheConfirmationFirst) {
  KorvelApp& app = start();
  app.modal = modal::ConfirmDeleteChannel{"c-quiet", "quiet"};
  delete_channel_action(app, "c-quiet");
  EXPECT_EQ(app.modal, ModalState{modal::None{}});
  EXPECT_EQ(world.engine->calls(),
            (std::vector<Call>{{"send_delete_channel", {"srv-1", "c-quiet"}}}));
  EXPECT_FALSE(app.status_notice);

  world.engine->failures.insert_or_assign("send_delete_channel", kNotConnected);
  app.modal = modal::ConfirmDeleteChannel{"c-quiet", "quiet"};
  delete_channel_action(app, "c-quiet");
  EXPECT_EQ(app.modal, ModalState{modal::None{}}) << "closed even when disconnected";
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "Server is not connected");
  EXPECT_EQ(app.status_notice->kind, NoticeKind::Error);
}

// Three attempts on one app: a blank name, a refused request and a retry. The retry sets no new
// input, so it relies on " Voice " still being in the field after the failure.
TEST_F(ChannelAdminTest, CreatingACategory) {
  KorvelApp& app = start();
  app.modal = modal::CreateCategory{};
  app.category_name_input = "   ";
  create_category_action(app);
  EXPECT_EQ(app.modal, ModalState{modal::CreateCategory{}});
  EXPECT_FALSE(app.status_notice) << "a blank name shows nothing";
  EXPECT_TRUE(world.engine->calls().empty());

  world.engine->failures.insert_or_assign("send_create_category", kNotConnected);
  app.category_name_input = " Voice ";
  create_category_action(app);
  EXPECT_EQ(app.modal, ModalState{modal::CreateCategory{}});
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "Server is not connected");

  world.engine->failures.clear();
  create_category_action(app);
  EXPECT_EQ(app.modal, ModalState{modal::None{}});
  // Only the last call is compared, since the refused attempt used the same name. The padding is
  // gone from the name sent.
  EXPECT_EQ(world.engine->calls_named("send_create_category").back(),
            (Call{"send_create_category", {"srv-1", "Voice"}}));
}

TEST_F(ChannelAdminTest, NothingWithoutAnActiveServer) {
  KorvelApp& app = start();
  app.active_server_id.reset();
  app.modal = modal::CreateChannel{};
  // A blank name would normally give the "Channel name is required" notice. That no notice appears
  // shows that the missing server ends the action before the name is checked.
  app.channel_name_input = "";
  save_channel_action(app);
  app.category_name_input = "x";
  create_category_action(app);
  delete_channel_action(app, "c-general");
  EXPECT_TRUE(world.engine->calls().empty());
  EXPECT_FALSE(app.status_notice);
}

}  // namespace
}  // namespace korvel::desktop::app
