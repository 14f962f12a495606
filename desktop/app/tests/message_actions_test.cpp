// Reply, edit, reactions, pins, deletion and copying, and the jump highlight they lead to.
#include "desktop/app/message_actions.hpp"

#include <gtest/gtest.h>

#include "desktop/app/tests/app_fixture.hpp"

namespace korvel::desktop::app {
namespace {

// Drives the actions on a single message and checks the app fields that hold their progress: the
// reply target, the open edit, the reaction picker and the confirmation dialog. Requests go
// directly to the fake engine, which records them and can be made to refuse them with this error.
// The tests fix what happens to the open control in that case: the edit, the picker or the dialog
// is closed all the same and the error appears as a notice.
const core::CoreError kNotConnected = core::CoreError::disconnected("Server is not connected");

class MessageActionsTest : public AppFixture {};

TEST_F(MessageActionsTest, ReplyKeepsEightyCharactersAndLeavesAnEditOpen) {
  KorvelApp& app = start();
  // An edit of another message is open before the reply starts. It must survive, since the two are
  // independent of each other.
  app.editing_message_id = "m-other";
  // 79 ASCII letters, then two characters of two bytes each: the 80th is kept whole.
  const std::string content = std::string(79, 'a') + "\xC3\xA9\xC3\xA8 tail";
  start_reply_action(app, sample_message("m-1", "c-general", "alice", content));
  ASSERT_TRUE(app.reply_target);
  // The preview is 80 characters but 81 bytes long, as é takes two bytes. Cutting at 80 bytes
  // would split it and leave invalid UTF-8.
  EXPECT_EQ(*app.reply_target,
            (ReplyTarget{"m-1", "Name of alice", std::string(79, 'a') + "\xC3\xA9"}));
  EXPECT_EQ(app.editing_message_id, "m-other");
  EXPECT_EQ(app.focus_request, FocusTarget::Composer);
  EXPECT_TRUE(app.take_render_request());

  start_reply_action(app, sample_message("m-2", "c-general", "me", "  short  "));
  EXPECT_EQ(app.reply_target->preview, "  short  ") << "the content as stored, not trimmed";
  cancel_reply_action(app);
  EXPECT_FALSE(app.reply_target);
}

TEST_F(MessageActionsTest, EditStartsFilledAndCancelKeepsTheText) {
  KorvelApp& app = start();
  start_edit_action(app, sample_message("m-1", "c-general", "me", "old text"));
  EXPECT_EQ(app.editing_message_id, "m-1");
  EXPECT_EQ(app.edit_message_input, "old text");
  EXPECT_EQ(app.focus_request, FocusTarget::EditMessage);
  app.edit_message_input = "changed";
  // Cancelling clears the id, which is what marks an edit as open, and leaves the text behind.
  // Starting an edit fills the field again, as checked above, so the old text does not reach the
  // next one.
  cancel_edit_action(app);
  EXPECT_FALSE(app.editing_message_id);
  EXPECT_EQ(app.edit_message_input, "changed");
  EXPECT_TRUE(world.engine->calls_named("send_edit_message").empty());
}

// Whether the edit ends depends on the active server: without one it stays open and nothing is
// sent. With one it ends in each of these cases, also for blank text, which sends nothing, and for
// a request that is refused.
TEST_F(MessageActionsTest, SavingAnEdit) {
  struct Case {
    std::string name;
    bool active;
    std::optional<std::string> editing;
    std::string text;
    bool fails;
    std::vector<Call> sent;
    std::optional<std::string> editing_after;
    std::optional<std::string> notice;
  } cases[] = {
      {"trimmed text is sent",
       true,
       "m-1",
       "  new text \n",
       false,
       {{"send_edit_message", {"srv-1", "m-1", "new text"}}},
       std::nullopt,
       std::nullopt},
      {"blank text ends the edit", true, "m-1", " \t ", false, {}, std::nullopt, std::nullopt},
      {"no edit open", true, std::nullopt, "x", false, {}, std::nullopt, std::nullopt},
      {"no active server leaves it open", false, "m-1", "x", false, {}, "m-1", std::nullopt},
      {"a request that cannot be queued",
       true,
       "m-1",
       "x",
       true,
       {{"send_edit_message", {"srv-1", "m-1", "x"}}},
       std::nullopt,
       "Server is not connected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts its own app, so a planted failure or a leftover notice cannot affect the
    // next one.
    fakes::FakeWorld fresh;
    fresh.engine->saved_servers = world.engine->saved_servers;
    if (c.fails) fresh.engine->failures.insert_or_assign("send_edit_message", kNotConnected);
    KorvelApp& app = fresh.start();
    if (!c.active) app.active_server_id.reset();
    app.editing_message_id = c.editing;
    app.edit_message_input = c.text;
    save_message_edit(app);
    EXPECT_EQ(fresh.engine->calls_named("send_edit_message"), c.sent);
    EXPECT_EQ(app.editing_message_id, c.editing_after);
    EXPECT_EQ(app.status_notice ? std::optional(app.status_notice->text) : std::nullopt, c.notice);
  }
}

TEST_F(MessageActionsTest, ReactionPickerAndReactions) {
  KorvelApp& app = start();
  toggle_reaction_picker_action(app, "m-1");
  EXPECT_EQ(app.reaction_picker_for, "m-1");
  // One field holds the message whose picker is open, so there is at most one picker, and choosing
  // another message moves it.
  toggle_reaction_picker_action(app, "m-2");
  EXPECT_EQ(app.reaction_picker_for, "m-2") << "the picker moves";
  toggle_reaction_picker_action(app, "m-2");
  EXPECT_FALSE(app.reaction_picker_for) << "the same message closes it";

  app.reaction_picker_for = "m-1";
  // The last argument says whether the user has already reacted: false adds the reaction, true
  // removes it. The picker is opened again before the next call because each call closes it.
  toggle_reaction(app, "m-1", "👍", false);
  EXPECT_FALSE(app.reaction_picker_for);
  app.reaction_picker_for = "m-1";
  toggle_reaction(app, "m-1", "👍", true);
  EXPECT_FALSE(app.reaction_picker_for);
  EXPECT_EQ(world.engine->calls(),
            (std::vector<Call>{{"send_reaction_add", {"srv-1", "m-1", "👍"}},
                               {"send_reaction_remove", {"srv-1", "m-1", "👍"}}}));

  world.engine->failures.insert_or_assign("send_reaction_add", kNotConnected);
  app.reaction_picker_for = "m-1";
  toggle_reaction(app, "m-1", "🎉", false);
  EXPECT_FALSE(app.reaction_picker_for) << "closed even when the request fails";
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "Server is not connected");
  EXPECT_EQ(app.status_notice->kind, NoticeKind::Error);
}

TEST_F(MessageActionsTest, PinControlUnpinsAPinnedMessageAndPinsAnyOther) {
  KorvelApp& app = start();
  // The flag is the present state of the message, so false sends PIN_MESSAGE and true sends
  // UNPIN_MESSAGE. Reading it as the wanted state would turn the control around.
  set_message_pinned(app, "m-1", false);
  set_message_pinned(app, "m-2", true);
  EXPECT_EQ(world.engine->calls(),
            (std::vector<Call>{{"send_pin", {"srv-1", "PIN_MESSAGE", "m-1"}},
                               {"send_pin", {"srv-1", "UNPIN_MESSAGE", "m-2"}}}));
  world.engine->failures.insert_or_assign("send_pin", kNotConnected);
  set_message_pinned(app, "m-1", false);
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "Server is not connected");
}

TEST_F(MessageActionsTest, DeletionClosesTheConfirmationBeforeTheRequest) {
  KorvelApp& app = start();
  open_delete_message_confirm(app, "m-1");
  EXPECT_EQ(app.modal, ModalState{modal::ConfirmDeleteMessage{"m-1"}});

  // The request is made to fail so that the closed dialog cannot be the result of a success.
  world.engine->failures.insert_or_assign("send_delete_message", kNotConnected);
  delete_message_confirmed_action(app, "m-1");
  EXPECT_EQ(app.modal, ModalState{modal::None{}});
  EXPECT_EQ(world.engine->calls_named("send_delete_message"),
            (std::vector<Call>{{"send_delete_message", {"srv-1", "m-1"}}}));
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "Server is not connected");

  app.modal = modal::ConfirmDeleteMessage{"m-1"};
  // Without an active server the dialog still closes, but no request follows: the count stays at
  // 1, from the deletion above.
  app.active_server_id.reset();
  delete_message_confirmed_action(app, "m-1");
  EXPECT_EQ(app.modal, ModalState{modal::None{}});
  EXPECT_EQ(world.engine->calls_named("send_delete_message").size(), 1u);
}

TEST_F(MessageActionsTest, CopyActionsShowTheirNotices) {
  struct Case {
    std::string name;
    // Both copy actions have this signature, so one loop can run them and the cases differ in the
    // notice alone.
    void (*action)(KorvelApp&, std::string_view);
    std::optional<std::string> error;
    std::string notice;
    NoticeKind kind;
  } cases[] = {
      {"message text", copy_message_text_action, std::nullopt, "Copied message text",
       NoticeKind::Info},
      {"code block", copy_code_block_action, std::nullopt, "Copied code block", NoticeKind::Info},
      {"clipboard fails", copy_code_block_action, "Failed to copy to clipboard: busy",
       "Failed to copy to clipboard: busy", NoticeKind::Error},
  };
  KorvelApp& app = start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.clipboard->copied.clear();
    world.clipboard->copy_error = c.error;
    c.action(app, "some text");
    // The text is recorded in the failing case too, which shows that the copy was attempted and
    // that the error came from the clipboard.
    EXPECT_EQ(world.clipboard->copied, std::vector<std::string>{"some text"});
    ASSERT_TRUE(app.status_notice);
    EXPECT_EQ(app.status_notice->text, c.notice);
    EXPECT_EQ(app.status_notice->kind, c.kind);
    EXPECT_TRUE(app.take_render_request());
  }
}

// Without an active server the actions do nothing towards the engine and stay silent: no notice is
// shown, though the picker still closes.
TEST_F(MessageActionsTest, ActionsWithoutAnActiveServerSendNothing) {
  KorvelApp& app = start();
  app.active_server_id.reset();
  app.reaction_picker_for = "m-1";
  toggle_reaction(app, "m-1", "👍", false);
  EXPECT_FALSE(app.reaction_picker_for);
  set_message_pinned(app, "m-1", false);
  EXPECT_TRUE(world.engine->calls().empty());
  EXPECT_FALSE(app.status_notice);
}

}  // namespace
}  // namespace korvel::desktop::app
