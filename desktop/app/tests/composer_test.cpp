// The composer: typing signals, Enter, the send rules and the message a failed send leaves.
#include "desktop/app/composer.hpp"

#include <gtest/gtest.h>

#include "desktop/app/tests/road_fixture.hpp"

namespace korvel::desktop::app {
namespace {

namespace ae = app_event;
using Kind = InputEvent::Kind;

// An attachment whose upload has finished: it has a server response, no error text, and false in
// the last flag, which marks an upload still running. The two ids differ in use, since a send
// passes on the one inside the response and not the local one.
PendingAttachment uploaded(std::string local_id, std::string upload_id) {
  return {std::move(local_id),
          "f.png",
          "image/png",
          proto::UploadResponse{std::move(upload_id), "f.png", "image/png", 1, "/f"},
          std::nullopt,
          1,
          false};
}
// An attachment that failed: error text but no response, so it has no upload id to send. Its last
// flag is false too, so it does not hold a send back the way a running upload does.
PendingAttachment failed_upload(std::string local_id) {
  return {std::move(local_id), "g.png", "image/png", std::nullopt, "too big", 1, false};
}

class ComposerTest : public RoadFixture {
 protected:
  // The text has to be stored before the event is raised, because the event says only that
  // something changed and the handler reads the new text from the app.
  void type(std::string text) {
    app().composer_input = std::move(text);
    composer_input_changed(app(), InputEvent{Kind::Change});
  }
  // Empties the engine's whole call log after picking out the typing signals, so each call returns
  // just what was sent since the one before. Other recorded engine calls are lost as well.
  std::vector<Call> typing_calls() {
    std::vector<Call> out;
    for (auto& call : world.engine->calls()) {
      if (call.op == "send_typing_start" || call.op == "send_typing_stop") out.push_back(call);
    }
    world.engine->clear_calls();
    return out;
  }
};

const Call kStart{"send_typing_start", {"srv-1", "c-general"}};
const Call kStop{"send_typing_stop", {"srv-1", "c-general"}};

// The three seconds count from the last start that was sent, not from the last key. "he" at 2900
// ms sends nothing and leaves the mark alone, so "hel" at 3000 ms starts again. Had "he" moved the
// mark, only 100 ms would have passed.
TEST_F(ComposerTest, TypingStartsAtMostEveryThreeSecondsAndStopsWhenBlank) {
  type("h");
  EXPECT_EQ(typing_calls(), std::vector<Call>{kStart});
  world.clock->advance(std::chrono::milliseconds(2900));
  type("he");
  EXPECT_EQ(typing_calls(), std::vector<Call>{}) << "2.9 s is under three whole seconds";
  world.clock->advance(std::chrono::milliseconds(100));
  type("hel");
  EXPECT_EQ(typing_calls(), std::vector<Call>{kStart});
  // Two spaces count as blank. The stop also clears the time of the last start, which is why "x"
  // further down signals at once although the clock has not moved.
  type("  ");
  EXPECT_EQ(typing_calls(), std::vector<Call>{kStop});
  EXPECT_EQ(app().last_typing_sent_at, std::nullopt);
  type(" ");
  EXPECT_EQ(typing_calls(), std::vector<Call>{kStop}) << "every blank change stops";
  type("x");
  EXPECT_EQ(typing_calls(), std::vector<Call>{kStart}) << "at once after a stop";
  EXPECT_TRUE(app().render_requested());
}

// Without a selected channel there is nowhere to address a signal, yet the change must still ask
// for a redraw so that the typed text shows.
TEST_F(ComposerTest, TypingWithoutAChannelSendsNothing) {
  entry().selected_channel_id.reset();
  type("hello");
  EXPECT_EQ(typing_calls(), std::vector<Call>{});
  EXPECT_TRUE(app().render_requested());
}

TEST_F(ComposerTest, EnterSendsUnlessShiftIsHeld) {
  app().composer_input = "line one\n";
  // The two flags after the kind are Control and then Shift. Shift+Enter, focus and blur must
  // leave the text in place, as the Control+Enter step below sends that same text.
  composer_input_changed(app(), InputEvent{Kind::PressEnter, false, true});
  composer_input_changed(app(), InputEvent{Kind::Focus});
  composer_input_changed(app(), InputEvent{Kind::Blur});
  EXPECT_TRUE(world.spawner->calls_named("send_message").empty());
  composer_input_changed(app(), InputEvent{Kind::PressEnter, true, false});
  EXPECT_EQ(world.spawner->calls_named("send_message").size(), 1u) << "Control+Enter sends";
  // The first send emptied the field, and an empty message without files is not sent, so the
  // second Enter needs new text.
  app().composer_input = "again";
  composer_input_changed(app(), InputEvent{Kind::PressEnter});
  EXPECT_EQ(world.spawner->calls_named("send_message").size(), 2u);
}

TEST_F(ComposerTest, ASendCarriesTheTrimmedTextReplyAndUploadedFiles) {
  app().composer_input = "  hello  ";
  app().reply_target = ReplyTarget{"m1", "Alice", "hi"};
  app().composer_attachments = {uploaded("l1", "up-1"), failed_upload("l2"),
                                uploaded("l3", "up-3")};
  // Sets the mark as if a start had gone out, so the later check for nullopt shows that the send
  // itself cleared it.
  app().last_typing_sent_at = world.clock->monotonic;
  send_message(app());
  // The recorded arguments are server, channel, trimmed text, reply id and upload ids. The failed
  // "l2" is left out, and the other two keep their order.
  EXPECT_EQ(
      world.spawner->calls_named("send_message"),
      (std::vector<Call>{{"send_message", {"srv-1", "c-general", "hello", "m1", "[up-1,up-3]"}}}));
  EXPECT_EQ(app().composer_input, "");
  EXPECT_EQ(app().reply_target, std::nullopt);
  EXPECT_TRUE(app().composer_attachments.empty()) << "the failed upload goes too";
  EXPECT_EQ(app().last_typing_sent_at, std::nullopt);
  EXPECT_EQ(world.engine->calls_named("send_typing_stop"), std::vector<Call>{kStop});
  EXPECT_TRUE(app().render_requested());
}

TEST_F(ComposerTest, TheSendRules) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<PendingAttachment> attachments;
    // When this is false the loop drops the snapshot and the two permission flags below are not
    // used. The "no snapshot yet" case therefore sends although may_send is false.
    bool has_snapshot = true;
    bool may_send = true;
    // Overrides a missing send permission: the "administrator" case sends with may_send false.
    bool administrator = false;
    bool channel = true;
    std::optional<std::vector<std::string>> sent;  // the recorded arguments, or nothing sent
    std::optional<std::string> notice;
  } cases[] = {
      {"text",
       "hi",
       {},
       true,
       true,
       false,
       true,
       std::vector<std::string>{"srv-1", "c-general", "hi", "(none)", "(none)"},
       std::nullopt},
      {"white space only", " \n\t ", {}, true, true, false, true, std::nullopt, std::nullopt},
      {"white space and a failed upload",
       " ",
       {failed_upload("l1")},
       true,
       true,
       false,
       true,
       std::nullopt,
       std::nullopt},
      {"files only",
       "",
       {uploaded("l1", "up-1")},
       true,
       true,
       false,
       true,
       std::vector<std::string>{"srv-1", "c-general", "", "(none)", "[up-1]"},
       std::nullopt},
      {"an upload running",
       "hi",
       {{"l1", "a", "image/png", {}, {}, 1, true}},
       true,
       true,
       false,
       true,
       std::nullopt,
       std::string(kWaitForUploadsText)},
      {"no permission", "hi", {}, true, false, false, true, std::nullopt, std::nullopt},
      {"administrator",
       "hi",
       {},
       true,
       false,
       true,
       true,
       std::vector<std::string>{"srv-1", "c-general", "hi", "(none)", "(none)"},
       std::nullopt},
      {"no snapshot yet",
       "hi",
       {},
       false,
       false,
       false,
       true,
       std::vector<std::string>{"srv-1", "c-general", "hi", "(none)", "(none)"},
       std::nullopt},
      {"no channel", "hi", {}, true, true, false, false, std::nullopt, std::nullopt},
  };
  // One app serves all the cases, so each pass sets again whatever the checks depend on. Calls
  // left from an earlier case would break the count of one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.spawner->calls.clear();
    app().status_notice.reset();
    // Consumes a redraw request left by the setup or the previous case, so that the last check
    // sees only what this send asked for.
    app().take_render_request();
    app().composer_input = c.text;
    app().composer_attachments = c.attachments;
    if (c.has_snapshot) {
      // Takes a new copy from the engine for each case, so permissions changed for one case do not
      // reach the next.
      entry().snapshot = world.engine->snapshots["srv-1"];
      entry().snapshot->effective_permissions.send_messages = c.may_send;
      entry().snapshot->effective_permissions.administrator = c.administrator;
    } else {
      entry().snapshot.reset();
    }
    entry().selected_channel_id =
        c.channel ? std::optional<std::string>("c-general") : std::nullopt;
    send_message(app());
    const auto calls = world.spawner->calls_named("send_message");
    if (c.sent) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].args, *c.sent);
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(app().composer_input, c.text) << "nothing is cleared";
      EXPECT_EQ(app().composer_attachments, c.attachments);
    }
    EXPECT_EQ(notice(), c.notice ? error(*c.notice) : std::nullopt);
    // A refusal without a notice changes nothing on screen, so it asks for no redraw. A sent
    // message does, and so does the notice about a running upload.
    EXPECT_EQ(app().render_requested(), c.sent.has_value() || c.notice.has_value());
  }
}

TEST_F(ComposerTest, AFailedSendInAnotherChannelRestoresTheTextButNotTheReply) {
  app().composer_input = "hello";
  app().reply_target = ReplyTarget{"m1", "Alice", "hi"};
  app().composer_attachments = {uploaded("l1", "up-1")};
  send_message(app());
  // The channel changes between the send and its result. The reply points at a message of the
  // first channel, so it must not come back here, while the text and the upload still fit.
  entry().selected_channel_id = "c-quiet";
  apply(ae::MessageSent{"srv-1", std::unexpected(std::string("Disconnected"))});
  EXPECT_EQ(app().composer_input, "hello");
  EXPECT_EQ(app().reply_target, std::nullopt);
  EXPECT_EQ(app().composer_attachments.size(), 1u) << "uploads belong to the server";
}

TEST_F(ComposerTest, AFailedSendOnAnotherServerRestoresTheTextOnly) {
  app().composer_input = "hello";
  app().composer_attachments = {uploaded("l1", "up-1")};
  send_message(app());
  // With another server active, the upload id from "srv-1" would be of no use, so only the text
  // returns.
  app().active_server_id = "srv-other";
  apply(ae::MessageSent{"srv-1", std::unexpected(std::string("Disconnected"))});
  EXPECT_EQ(app().composer_input, "hello");
  EXPECT_TRUE(app().composer_attachments.empty());
}

// A result names its server but neither a channel nor a message, so failures are matched to
// waiting sends in order. With "one" and "two" waiting, the first failure returns "one" and the
// second "two", and then nothing is left waiting.
TEST_F(ComposerTest, EachFailureGivesBackTheOldestMessageOfItsServer) {
  app().composer_input = "one";
  send_message(app());
  app().composer_input = "two";
  send_message(app());
  apply(ae::MessageSent{"srv-1", std::unexpected(std::string("Disconnected"))});
  EXPECT_EQ(app().composer_input, "one");
  // Empties the field again, so the second failure meets the same empty composer as the first.
  app().composer_input.clear();
  apply(ae::MessageSent{"srv-1", std::unexpected(std::string("Disconnected"))});
  EXPECT_EQ(app().composer_input, "two");
  EXPECT_TRUE(app().pending_sends.empty());
}

TEST_F(ComposerTest, EnterInTheFormInputsSubmitsTheirForm) {
  app().auth_username_input = "me";
  app().auth_password_input = "pw";
  // Login and search are recorded by the spawner, but adding a server is recorded by the engine,
  // so the checks look in different logs.
  form_input_changed(app(), FormInput::AuthPassword, InputEvent{Kind::PressEnter});
  EXPECT_EQ(world.spawner->calls_named("login").size(), 1u);
  app().add_server_url_input = "https://new.example";
  form_input_changed(app(), FormInput::AddServerUrl, InputEvent{Kind::PressEnter});
  EXPECT_EQ(world.engine->calls_named("add_saved_server").size(), 1u);
  app().search_input = "needle";
  form_input_changed(app(), FormInput::Search, InputEvent{Kind::PressEnter});
  EXPECT_EQ(world.spawner->calls_named("search").size(), 1u);

  // Clears the earlier submissions and their redraw request, so the checks below cover just the
  // two events that must do nothing: Enter in a field that submits no form, and a focus change.
  world.spawner->calls.clear();
  app().take_render_request();
  form_input_changed(app(), FormInput::DmFilter, InputEvent{Kind::PressEnter});
  form_input_changed(app(), FormInput::AuthUsername, InputEvent{Kind::Focus});
  EXPECT_TRUE(world.spawner->calls.empty());
  EXPECT_FALSE(app().render_requested());
  form_input_changed(app(), FormInput::DmFilter, InputEvent{Kind::Change});
  EXPECT_TRUE(app().render_requested());
}

}  // namespace
}  // namespace korvel::desktop::app
