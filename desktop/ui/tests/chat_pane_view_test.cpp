// The chat pane on the main window over the app on fakes: its states, the header with its
// call button and panel toggles, the welcome block, the page buttons and the older-messages
// banner, the typing line, a grouped timeline with a reply, the scroll requests and an older
// page put in front of the rows on screen.
#include <QSignalSpy>

#include "desktop/ui/tests/chat_view_fixture.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using views::PaletteSlot;

// Checks the pane around the messages and the timeline as a whole, by changing the app's state and
// reading the named items after a refresh. Server data is edited either in the callback given to
// open_chat, before the first draw, or later through snapshot(), entry() and timeline(), followed
// by refresh_views. Clicks run the other way: they change the state or record a call on the fakes,
// and a test feeds a server's answer back in as an event. Row names use the index among the rows
// drawn, not among the messages held, and the model's signals tell whether rows were kept,
// inserted or reset.
class ChatPaneViewTest : public ChatViewFixture {};

TEST_F(ChatPaneViewTest, AChannelShowsItsHeaderAndWelcome) {
  open_chat([](core::ServerSnapshot& s) { s.channels[0].topic = "Harbour talk"; });
  ASSERT_TRUE(shown("chat-pane"));
  EXPECT_FALSE(shown("chat-select-channel"));
  EXPECT_EQ(text_of("chat-title"), "general");
  EXPECT_TRUE(item("chat-header-icon")->property("source").toString().contains("/hash.svg"));
  EXPECT_TRUE(shown("chat-topic"));
  EXPECT_EQ(text_of("chat-topic"), "Harbour talk");
  EXPECT_EQ(item("chat-header")->height(), 48.0);
  EXPECT_EQ(text_of("hdr-call-label"), "Call");
  EXPECT_TRUE(shown("chat-welcome"));
  EXPECT_EQ(text_of("welcome-title"), "Welcome to #general");
  EXPECT_EQ(text_of("welcome-hint"), "Send a message below to get the conversation started.");
  // The timeline is empty and has no older page, which is the case for the welcome block; the
  // button and the banner belong to other states.
  EXPECT_FALSE(shown("load-older-btn"));
  EXPECT_FALSE(shown("older-banner"));
  // The typing row keeps its 20 px with nobody typing, so the composer and timeline do not jump
  // when a name appears.
  EXPECT_EQ(item("typing-row")->height(), 20.0);
  EXPECT_FALSE(shown("typing-text"));

  // A topic of spaces alone is not shown.
  snapshot().channels[0].topic = "   ";
  refresh_views();
  EXPECT_FALSE(shown("chat-topic"));
}

// A direct message has no name of its own here: of its two members, the title takes the one who is
// not the user, so "Ann" and not "Me".
TEST_F(ChatPaneViewTest, ADirectMessageAndAPaneWithoutChannel) {
  open_chat([](core::ServerSnapshot& s) {
    s.dms.push_back(
        app::fakes::sample_dm("dm-1", {app::fakes::sample_member("me", "me_user", "Me"),
                                       app::fakes::sample_member("u-ann", "ann", "Ann")}));
  });
  entry().selected_channel_id = "dm-1";
  refresh_views();
  EXPECT_EQ(text_of("chat-title"), "Ann");
  EXPECT_TRUE(item("chat-header-icon")->property("source").toString().contains("message-circle"));
  EXPECT_EQ(text_of("welcome-title"), "Conversation with Ann");

  // With no channel selected, the header and composer must go as well as the timeline, since there
  // is nothing for them to act on.
  entry().selected_channel_id.reset();
  refresh_views();
  EXPECT_TRUE(shown("chat-select-channel"));
  EXPECT_EQ(text_of("chat-select-channel"), "Select a channel to start chatting");
  EXPECT_FALSE(shown("chat-header"));
  EXPECT_FALSE(shown("composer-row"));
}

TEST_F(ChatPaneViewTest, TheCallButtonCountsALiveCallAndOpensIt) {
  open_chat();
  // No call is live yet, and the button already opens one for the selected channel; its success
  // colour is kept for a call that is running.
  click("hdr-call-btn");
  ASSERT_EQ(world.opener->opened.size(), 1u);
  EXPECT_NE(world.opener->opened[0].find("channel=c-general"), std::string::npos);
  EXPECT_NE(colour_of("hdr-call-btn"), slot_colour(PaletteSlot::success));

  core::CallState call;
  call.channel_id = "c-general";
  // Two default participants are enough, because the label takes just their number: "Call (2)".
  call.participants.resize(2);
  snapshot().calls.push_back(call);
  refresh_views();
  EXPECT_EQ(text_of("hdr-call-label"), "Call (2)");
  EXPECT_EQ(colour_of("hdr-call-btn"), slot_colour(PaletteSlot::success));
  EXPECT_EQ(colour_of("hdr-call-label"), slot_colour(PaletteSlot::on_accent));
}

// A toggle is active when the sidebar is shown and its own mode is selected. Both parts are in
// shared state, so the clicks below depend on one another and their order matters.
TEST_F(ChatPaneViewTest, ThePanelTogglesLookActiveOnlyWhileTheirPanelShows) {
  open_chat();
  // With the sidebar hidden, no toggle may look active, whatever mode is still stored.
  app().settings.show_member_sidebar = false;
  refresh_views();
  for (const char* name : {"hdr-pins-btn", "hdr-search-btn", "hdr-members-btn"}) {
    EXPECT_FALSE(item(name)->property("active").toBool()) << name;
  }
  // One click has to do three things: select the mode, bring the hidden sidebar back and fetch the
  // pins.
  click("hdr-pins-btn");
  EXPECT_EQ(app().right_panel_mode, app::RightPanelMode::Pinned);
  EXPECT_TRUE(app().settings.show_member_sidebar);
  EXPECT_EQ(spawned("fetch_pinned"), 1u);
  EXPECT_TRUE(item("hdr-pins-btn")->property("active").toBool());
  EXPECT_EQ(colour_of("hdr-pins-btn"), slot_colour(PaletteSlot::selected));

  // A second click on an active toggle returns to the member list and does not close the sidebar.
  click("hdr-pins-btn");
  EXPECT_EQ(app().right_panel_mode, app::RightPanelMode::Members);
  EXPECT_TRUE(item("hdr-members-btn")->property("active").toBool());
  EXPECT_FALSE(item("hdr-pins-btn")->property("active").toBool());

  click("hdr-search-btn");
  EXPECT_EQ(app().right_panel_mode, app::RightPanelMode::Search);
  EXPECT_TRUE(item("hdr-search-btn")->property("active").toBool());

  // From the search panel the first click switches to the members; once they show, the next one
  // hides the sidebar.
  click("hdr-members-btn");
  EXPECT_EQ(app().right_panel_mode, app::RightPanelMode::Members);
  click("hdr-members-btn");
  EXPECT_FALSE(app().settings.show_member_sidebar);
  EXPECT_FALSE(item("hdr-members-btn")->property("active").toBool());
}

TEST_F(ChatPaneViewTest, LoadOlderAndTheDetachedBanner) {
  open_chat();
  timeline().has_more = true;
  show({message("m1", "u-ann", "first")});
  ASSERT_TRUE(shown("load-older-btn"));
  EXPECT_EQ(text_of("load-older-label"), "Load Older Messages");
  EXPECT_FALSE(shown("chat-welcome"));

  click("load-older-btn");
  EXPECT_TRUE(timeline().loading_older);
  ASSERT_EQ(spawned("fetch_messages"), 1u);
  // The oldest loaded message is the cursor, so the server answers with what comes before m1.
  EXPECT_EQ(world.spawner->calls_named("fetch_messages")[0].args[2], "m1");
  EXPECT_EQ(text_of("load-older-label"), "Loading older messages...");
  // loading_older is still set because no answer has been delivered, and this second click must
  // not start another fetch.
  click("load-older-btn");
  EXPECT_EQ(spawned("fetch_messages"), 1u) << "one request at a time";

  // Loading with nothing shown yet: no welcome block.
  timeline().messages.clear();
  refresh_views();
  EXPECT_FALSE(shown("chat-welcome"));

  // The request is ended by hand and the timeline marked as detached from the newest messages.
  // With has_more off, the banner must show without the load button.
  timeline().loading_older = false;
  timeline().detached = true;
  timeline().has_more = false;
  show({message("m1", "u-ann", "first")});
  EXPECT_FALSE(shown("load-older-btn"));
  ASSERT_TRUE(shown("older-banner"));
  EXPECT_EQ(text_of("older-banner-text"), "Viewing older messages");
  EXPECT_EQ(colour_of("older-banner"), slot_colour(PaletteSlot::accent_tint));
  click("jump-present-btn");
  const auto fetches = world.spawner->calls_named("fetch_messages");
  ASSERT_EQ(fetches.size(), 2u);
  // Entry 0 is the older page asked for above; this one has no cursor, which is how the newest
  // page is requested.
  EXPECT_EQ(fetches[1].args[2], std::string(app::fakes::kNone)) << "the newest page";
}

// Up to two people are named and the rest counted: three names give 3 - 2 = 1, hence "1 others".
// The list is replaced whole for each case, so no name carries over.
TEST_F(ChatPaneViewTest, TheTypingLine) {
  open_chat();
  const struct {
    std::vector<std::string> names;
    QString text;
  } cases[] = {
      {{"Ann"}, "Ann is typing..."},
      {{"Ann", "Bob"}, "Ann and Bob are typing..."},
      {{"Ann", "Bob", "Cy"}, "Ann, Bob and 1 others are typing..."},
  };
  for (const auto& c : cases) {
    std::vector<core::TypingEntry> typing;
    for (const auto& name : c.names) typing.push_back({"u-" + name, name, 0});
    entry().typing["c-general"] = typing;
    refresh_views();
    EXPECT_TRUE(shown("typing-text"));
    EXPECT_EQ(text_of("typing-text"), c.text);
    EXPECT_EQ(item("typing-row")->height(), 20.0);
  }
  entry().typing.erase("c-general");
  refresh_views();
  EXPECT_FALSE(shown("typing-text"));
}

// Six messages give five rows, because m3 comes from a blocked user and is left out. The rows are
// m1, m2, m4, m5 and m6 at 0 to 4, so the indexes below run one behind from the reply onwards.
TEST_F(ChatPaneViewTest, AGroupedTimelineWithAReply) {
  open_chat([](core::ServerSnapshot& s) { s.blocked_user_ids = {"u-bob"}; });
  core::Message reply = message("m4", "u-ann", "yes, this one", 30);
  reply.reply_to_id = "m1";
  core::Message unloaded = message("m6", "me", "about that", 400);
  // No loaded message has this id, so the quote has neither an author nor a text to show and uses
  // its fixed words instead.
  unloaded.reply_to_id = "gone";
  show({message("m1", "u-ann", "hello", 0), message("m2", "u-ann", "again", 10),
        message("m3", "u-bob", "blocked words", 20), reply, message("m5", "u-ann", "more", 40),
        unloaded});
  position_at(0);
  EXPECT_EQ(
      names_under("chat-timeline-scroll", "msg-row-"),
      (std::vector<std::string>{"msg-row-0", "msg-row-1", "msg-row-2", "msg-row-3", "msg-row-4"}));
  EXPECT_EQ(text_of("msg-author-0"), "Ann");
  EXPECT_FALSE(shown("msg-author-1")) << "a continuation has no header";
  EXPECT_FALSE(shown("msg-avatar-1"));
  EXPECT_TRUE(shown("msg-hover-time-1"));
  // The item exists and takes its place, but is fully transparent; hovering changes its opacity
  // alone.
  EXPECT_EQ(item("msg-hover-time-1")->opacity(), 0.0) << "its time shows under the pointer only";
  // The continuation has no top margin; a new group has 0.5 rem.
  EXPECT_EQ(item("msg-row-1")->y(), 0.0);
  EXPECT_EQ(item("msg-row-0")->y(), 8.0);

  // The reply starts a group of its own and quotes the loaded message; the row after it
  // continues it.
  EXPECT_TRUE(shown("msg-author-2"));
  ASSERT_TRUE(shown("reply-quote-2"));
  EXPECT_EQ(text_of("reply-author-2"), "Ann");
  EXPECT_EQ(text_of("reply-text-2"), "hello");
  EXPECT_FALSE(shown("msg-author-3"));
  EXPECT_EQ(text_of("reply-author-4"), "original message");
  EXPECT_EQ(text_of("reply-text-4"), "Click to jump to message");

  hover("msg-row-1");
  EXPECT_EQ(item("msg-hover-time-1")->opacity(), 0.75);
  EXPECT_EQ(colour_of("msg-row-1"), slot_colour(PaletteSlot::hover));

  // A loaded target is highlighted in place; one not loaded is fetched around.
  click("reply-quote-2");
  EXPECT_EQ(app().highlighted_message, "m1");
  EXPECT_EQ(colour_of("msg-row-0"), slot_colour(PaletteSlot::accent_tint));
  EXPECT_EQ(spawned("fetch_messages"), 0u);
  click("reply-quote-4");
  ASSERT_EQ(spawned("fetch_messages"), 1u);
  // The id goes in argument 3, for a page around a message; the load button puts its cursor in
  // argument 2.
  EXPECT_EQ(world.spawner->calls_named("fetch_messages")[0].args[3], "gone");
}

TEST_F(ChatPaneViewTest, ScrollRequestsMoveTheTimeline) {
  open_chat();
  std::vector<core::Message> messages;
  // Authors alternate between neighbours, so no message continues the one before it, and 80 rows
  // are far more than the view can show at once.
  for (int i = 0; i < 80; ++i) {
    messages.push_back(message("m" + std::to_string(i), i % 2 ? "u-ann" : "me",
                               "message number " + std::to_string(i), i * 400));
  }
  show(messages);
  // The call records a request in the state; the refresh after it is what moves the view.
  app().timeline_scroll.scroll_to_bottom();
  refresh_views();
  QQuickItem* view = timeline_view();
  EXPECT_TRUE(view->property("atYEnd").toBool());
  EXPECT_TRUE(shown("msg-row-79"));

  app().timeline_scroll.scroll_to_index(3);
  refresh_views();
  ASSERT_NE(item("msg-row-3"), nullptr);
  // The position is taken in the view's coordinates, since a row near the edge of the screen may
  // exist without being visible. Its top must lie inside the view.
  const QPointF at = item("msg-row-3")->mapToItem(view, QPointF(0, 0));
  EXPECT_GT(at.y(), 0.0);
  EXPECT_LT(at.y(), view->height());
  // A request left in place would pull the user back to this row at each later refresh.
  EXPECT_FALSE(app().timeline_scroll.requested().has_value()) << "the request was taken";
}

// Fifty older rows go in front of the one on screen, m50. Its index changes from 0 to 50 but its
// height on the screen must not, or the reader loses the place.
TEST_F(ChatPaneViewTest, AnOlderPageKeepsTheRowOnScreenInPlace) {
  open_chat();
  std::vector<core::Message> newest;
  for (int i = 50; i < 100; ++i) {
    newest.push_back(message("m" + std::to_string(i), i % 3 ? "u-ann" : "me",
                             "message number " + std::to_string(i), i * 400));
  }
  timeline().has_more = true;
  show(newest);
  position_at(0);
  QQuickItem* view = timeline_view();
  // Attached after the first page is shown, so the resets caused by opening and filling the
  // timeline are not counted.
  QSignalSpy resets(controller().chat()->messages(), &QAbstractItemModel::modelReset);
  QQuickItem* first = item("msg-row-0");
  ASSERT_NE(first, nullptr);
  // Taken before the click, as the reference for the position after the page has arrived.
  const qreal before = first->mapToItem(view, QPointF(0, 0)).y();

  click("load-older-btn");
  core::MessagePage page;
  page.channel_id = "c-general";
  page.has_more = true;
  for (int i = 0; i < 50; ++i) {
    page.messages.push_back(message("m" + std::to_string(i), i % 3 ? "u-ann" : "me",
                                    "older message " + std::to_string(i), i * 400));
  }
  // Stands for the server's answer. The event is only queued by the send; the tick lets the app
  // take it and the frame lays out the new rows.
  world.send(app::app_event::MessagesPage{"srv-1", std::nullopt, std::move(page),
                                          app::MessagePageKind::Older});
  tick();
  frame();
  EXPECT_EQ(timeline().messages.size(), 100u);
  EXPECT_EQ(resets.count(), 0) << "rows are inserted, not reset";
  QQuickItem* same = item("msg-row-50");
  ASSERT_NE(same, nullptr);
  // Within the rows' spacing.
  EXPECT_NEAR(same->mapToItem(view, QPointF(0, 0)).y(), before, 2.0);
  // 50 % 3 is 2, not 0, so m50 was written by u-ann: this proves that index 50 holds the same
  // message, where the position alone would not.
  EXPECT_EQ(text_of("msg-author-50"), "Ann");
}

// An edit keeps the id and must reach the view as one dataChanged, which leaves the row and its
// scroll position alone. Another channel shares no rows with this one, so there a single reset is
// right.
TEST_F(ChatPaneViewTest, ChangingChannelResetsTheRowsAndAnEditKeepsThem) {
  open_chat([](core::ServerSnapshot& s) {
    s.channels.push_back(app::fakes::sample_channel("c-other", "other"));
  });
  show({message("m1", "u-ann", "hello")});
  // Both spies start after the first message is shown; counts below come from the edit and the
  // change of channel.
  QSignalSpy resets(controller().chat()->messages(), &QAbstractItemModel::modelReset);
  QSignalSpy changes(controller().chat()->messages(), &QAbstractItemModel::dataChanged);
  timeline().messages[0].content = "hello, edited";
  timeline().messages[0].edited = true;
  refresh_views();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(changes.count(), 1);

  entry().selected_channel_id = "c-other";
  refresh_views();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(text_of("chat-title"), "other");
  EXPECT_TRUE(shown("chat-welcome"));
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
