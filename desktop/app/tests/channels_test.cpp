// Page merges, channel selection and restore, the page buttons, jumps, collapsed sections,
// notification levels and closed conversations.
#include "desktop/app/channels.hpp"

#include <gtest/gtest.h>

#include "desktop/app/tests/road_fixture.hpp"

namespace korvel::desktop::app {
namespace {

namespace ae = app_event;

// Checks how a server entry's timelines, its selection and the app's settings change as pages
// arrive and the user moves between channels. Selecting or jumping may start a background fetch,
// which the fake spawner records and which marks the timeline as loading; the merge tests then
// cover the other end, where a page arrives and clears that mark. Direct requests such as marking
// a channel read are recorded by the fake engine instead. The tests share the fixture's server
// srv-1, which starts with c-general selected and is not connected until a test calls connect().
class MergeTest : public RoadFixture {
 protected:
  ChannelTimeline& general() { return timeline("c-general"); }
};

// Of the six messages in the page, m5, m6 and the second m3 are dropped, so only m2, m3 and m4 go
// in front of the four held ones. The merge also clears the loading mark, without which no further
// older page could be asked for.
TEST_F(MergeTest, AnOlderPageGoesBeforeTheHeldMessagesWithoutRepeats) {
  general().messages = messages("c-general", 5, 8);
  general().detached = true;
  general().loading_older = true;
  auto older = messages("c-general", 2, 6);         // m5 and m6 are held already
  older.push_back(messages("c-general", 3, 3)[0]);  // and m3 comes twice
  merge_messages_page(entry(), page("c-general", older, true), MessagePageKind::Older);
  EXPECT_EQ(ids(general().messages),
            (std::vector<std::string>{"m2", "m3", "m4", "m5", "m6", "m7", "m8"}));
  EXPECT_TRUE(general().has_more);
  EXPECT_TRUE(general().detached) << "left as it was";
  EXPECT_FALSE(general().loading_older);
  EXPECT_TRUE(general().page_loaded);

  // An empty older page leaves the held messages alone but still carries news: its flag ends the
  // paging back.
  merge_messages_page(entry(), page("c-general", {}, false), MessagePageKind::Older);
  EXPECT_EQ(general().messages.size(), 7u);
  EXPECT_FALSE(general().has_more) << "the page says there is nothing older";
}

// The timeline counts as detached from the present only when the page says that newer messages
// follow it. An absent flag is treated like false.
TEST_F(MergeTest, ALatestOrAroundPageReplacesTheHeldMessages) {
  struct Case {
    MessagePageKind kind;
    std::optional<bool> has_more_after;
    bool detached;
  } cases[] = {
      {MessagePageKind::Latest, std::nullopt, false},
      {MessagePageKind::Around, std::nullopt, false},
      {MessagePageKind::Around, true, true},
      {MessagePageKind::Around, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    general().messages = messages("c-general", 1, 10, "old");
    // Starting from the opposite value proves that the merge writes the flag in each case and does
    // not merely leave it.
    general().detached = !c.detached;
    // The page must be newer than the held messages, since held ones that come after the end of a
    // page reaching the present would be kept.
    auto fresh = messages("c-general", 20, 21);
    fresh.push_back(fresh[0]);  // not de-duplicated
    merge_messages_page(entry(), page("c-general", fresh, true, c.has_more_after), c.kind);
    EXPECT_EQ(ids(general().messages), (std::vector<std::string>{"m20", "m21", "m20"}));
    EXPECT_TRUE(general().has_more);
    EXPECT_EQ(general().detached, c.detached);
  }
}

// The held m40 to m50 overlap the page and are replaced by it, while m51 and m52 lie beyond its
// end and are appended: 50 + 2 = 52. Replacing everything would lose messages the user has already
// seen arrive.
TEST_F(MergeTest, MessagesThatArrivedWhileThePageTravelledStay) {
  // The server built its page up to m50; m51 and m52 reached the view before the page.
  general().messages = messages("c-general", 40, 52);
  merge_messages_page(entry(), page("c-general", messages("c-general", 1, 50), true),
                      MessagePageKind::Latest);
  ASSERT_EQ(general().messages.size(), 52u);
  EXPECT_EQ(general().messages[49].id, "m50");
  EXPECT_EQ(general().messages[50].id, "m51");
  EXPECT_EQ(general().messages[51].id, "m52");
}

// With no held message in the page to mark where the new ones begin, the cut has to come from
// message times. Of the two held messages only m51 is later than the page's last one, which gives
// 50 + 1 = 51.
TEST_F(MergeTest, ArrivedMessagesAreFoundByTimeWhenThePageIsNotHeld) {
  // Nothing was cached: the only message held is one that arrived before the first page.
  general().messages = messages("c-general", 51, 51);
  auto stale = messages("c-general", 5, 5, "gone");  // older than the page: not kept
  general().messages.insert(general().messages.begin(), stale[0]);
  merge_messages_page(entry(), page("c-general", messages("c-general", 1, 50)),
                      MessagePageKind::Latest);
  ASSERT_EQ(general().messages.size(), 51u);
  EXPECT_EQ(general().messages.back().id, "m51");
}

TEST_F(MergeTest, NothingIsKeptBeyondAPageThatIsNotThePresentOrEmpty) {
  general().messages = messages("c-general", 90, 99);
  // The last argument says that newer messages exist after m5. Keeping m90 to m99 right behind m5
  // would show them as neighbours and hide the gap between.
  merge_messages_page(entry(), page("c-general", messages("c-general", 1, 5), true, true),
                      MessagePageKind::Around);
  EXPECT_EQ(general().messages.size(), 5u) << "a window on older messages holds the page only";

  general().messages = messages("c-general", 90, 99);
  // An empty latest page has no end to compare with, so the held messages are cleared and not
  // taken for new arrivals.
  merge_messages_page(entry(), page("c-general", {}), MessagePageKind::Latest);
  EXPECT_TRUE(general().messages.empty());

  general().messages = messages("c-general", 1, 5);
  merge_messages_page(entry(), page("c-general", messages("c-general", 1, 5)),
                      MessagePageKind::Latest);
  EXPECT_EQ(general().messages.size(), 5u) << "a held message the page has is not repeated";
}

// The timeline is created on arrival, whatever the page kind, so a fetch may be started for a
// channel that has none yet.
TEST_F(MergeTest, APageForAChannelNeverSeenMakesItsTimeline) {
  merge_messages_page(entry(), page("c-new", messages("c-new", 1, 2)), MessagePageKind::Older);
  EXPECT_EQ(ids(timeline("c-new").messages), (std::vector<std::string>{"m1", "m2"}));
  EXPECT_TRUE(timeline("c-new").page_loaded);
}

// --- selection ------------------------------------------------------------------------------

class SelectTest : public RoadFixture {};

TEST_F(SelectTest, SelectingWithoutAnActiveServerChangesNothing) {
  app().active_server_id.reset();
  select_channel(app(), "c-quiet");
  EXPECT_EQ(entry().selected_channel_id, std::optional<std::string>("c-general"));
  EXPECT_TRUE(world.settings_writer->saved.empty());
  EXPECT_FALSE(app().render_requested());
}

TEST_F(SelectTest, SelectingOpensTheChannelAndClearsItsComposingState) {
  // The connection is needed for the fetch expected below; without it selecting shows cached
  // messages only.
  connect();
  world.engine->cached_messages[{"srv-1", "c-quiet"}] = messages("c-quiet", 1, 3);
  entry().mention_counts["c-quiet"] = 4;
  entry().snapshot->channels[1].unread_count = 7;
  app().channel_menu_for = "c-general";
  app().reaction_picker_for = "m1";
  app().reply_target = ReplyTarget{"m1", "Alice", "hi"};
  app().editing_message_id = "m1";
  app().composer_attachments = {{"l1", "a.png", "image/png", {}, {}, 1, true}};
  app().composer_input = "draft";
  // Set to false so that the true value found afterwards can only come from the selection.
  app().scroll_to_bottom_pending = false;

  select_channel(app(), "c-quiet");

  EXPECT_EQ(entry().selected_channel_id, std::optional<std::string>("c-quiet"));
  EXPECT_FALSE(entry().mention_counts.contains("c-quiet"));
  EXPECT_EQ(entry().snapshot->channels[1].unread_count, 0u);
  EXPECT_EQ(world.settings_writer->saved.back().last_channel_by_server.at("srv-1"), "c-quiet");
  EXPECT_EQ(app().channel_menu_for, std::nullopt);
  EXPECT_EQ(app().reaction_picker_for, std::nullopt);
  EXPECT_EQ(app().reply_target, std::nullopt);
  EXPECT_EQ(app().editing_message_id, std::nullopt);
  EXPECT_TRUE(app().composer_attachments.empty());
  EXPECT_EQ(app().composer_input, "draft") << "the text stays and goes to the new channel";
  EXPECT_EQ(ids(timeline("c-quiet").messages), (std::vector<std::string>{"m1", "m2", "m3"}));
  EXPECT_EQ(world.engine->calls_named("set_active_channel"),
            (std::vector<Call>{{"set_active_channel", {"srv-1", "c-quiet"}}}));
  // The channel is marked read up to m3, the newest message the cache supplied, before any page
  // has come from the server.
  EXPECT_EQ(world.engine->calls_named("mark_channel_read"),
            (std::vector<Call>{{"mark_channel_read", {"srv-1", "c-quiet", "m3"}}}));
  // The fetch goes out although the cache filled the timeline, because cached messages do not set
  // page_loaded. No message id is passed, which asks for the newest page.
  EXPECT_EQ(world.spawner->calls_named("fetch_messages"),
            (std::vector<Call>{{"fetch_messages",
                                {"srv-1", "c-quiet", "(none)", "(none)", "(none)", "50", "0"}}}));
  EXPECT_TRUE(timeline("c-quiet").loading_older);
  EXPECT_TRUE(app().scroll_to_bottom_pending);
  EXPECT_EQ(app().focus_request, std::optional<FocusTarget>(FocusTarget::Composer));
  EXPECT_TRUE(app().render_requested());
}

// Two separate conditions save work here: page_loaded stops the fetch, and the held messages stop
// the cache read. The rest of a selection still happens, so the channel is marked read, the choice
// is saved and the view scrolls down.
TEST_F(SelectTest, SelectingAgainAfterAPageStartsNoRequest) {
  connect();
  timeline("c-general").page_loaded = true;
  timeline("c-general").messages = messages("c-general", 1, 2);
  select_channel(app(), "c-general");
  EXPECT_TRUE(world.spawner->calls_named("fetch_messages").empty());
  EXPECT_TRUE(world.engine->calls_named("query_cached_messages").empty())
      << "held messages are not read again from the cache";
  EXPECT_EQ(world.engine->calls_named("mark_channel_read").size(), 1u);
  EXPECT_EQ(world.settings_writer->saved.size(), 1u);
  EXPECT_TRUE(app().scroll_to_bottom_pending);
}

TEST_F(SelectTest, ADisconnectedServerShowsOnlyCachedMessages) {
  world.engine->cached_messages[{"srv-1", "c-quiet"}] = messages("c-quiet", 1, 2);
  // The failure is keyed by call name and hits every cache read until it is cleared, so it has to
  // go before c-quiet is selected.
  world.engine->failures.emplace("query_cached_messages", core::CoreError::storage("locked"));
  select_channel(app(), "c-mentions");
  EXPECT_TRUE(timeline("c-mentions").messages.empty()) << "a failed read is an empty cache";
  world.engine->failures.clear();
  select_channel(app(), "c-quiet");
  EXPECT_EQ(timeline("c-quiet").messages.size(), 2u);
  EXPECT_TRUE(world.spawner->calls_named("fetch_messages").empty());
}

// The pinned list belongs to one channel, so an open panel would go on showing the previous
// channel's pins without this request. Unlike the message page, it is asked for here without
// connect().
TEST_F(SelectTest, SelectingFollowsWithThePinnedList) {
  app().right_panel_mode = RightPanelMode::Pinned;
  select_channel(app(), "c-quiet");
  EXPECT_EQ(world.spawner->calls_named("fetch_pinned"),
            (std::vector<Call>{{"fetch_pinned", {"srv-1", "c-quiet"}}}));
  EXPECT_TRUE(entry().pins_loading);
}

// Conversations sit in a list of their own in the snapshot, so clearing the count has to look
// there as well as among the channels.
TEST_F(SelectTest, SelectingAConversationClearsItsUnreadCount) {
  entry().snapshot->dms[0].unread_count = 3;
  select_channel(app(), "dm-1");
  EXPECT_EQ(entry().snapshot->dms[0].unread_count, 0u);
  EXPECT_EQ(entry().selected_channel_id, std::optional<std::string>("dm-1"));
}

// The choice falls through in order: the current selection if it still exists, the remembered
// channel, the first channel, the first conversation, then nothing. First means list order and not
// name or id, which is why c9 wins over c1. When nothing is left, the stale selection "gone" is
// cleared.
TEST_F(SelectTest, RestoringChoosesTheBestChannelStillThere) {
  struct Case {
    std::string name;
    std::optional<std::string> selected;
    std::optional<std::string> remembered;
    std::vector<core::Channel> channels;
    bool with_dm;
    std::optional<std::string> chosen;
  } cases[] = {
      {"selected stays",
       "c2",
       "c1",
       {sample_channel("c1", "a"), sample_channel("c2", "b")},
       false,
       "c2"},
      {"remembered",
       "gone",
       "c2",
       {sample_channel("c1", "a"), sample_channel("c2", "b")},
       false,
       "c2"},
      {"remembered deleted: first channel",
       std::nullopt,
       "gone",
       {sample_channel("c9", "z"), sample_channel("c1", "a")},
       true,
       "c9"},
      {"no channels: first conversation", std::nullopt, std::nullopt, {}, true, "dm-1"},
      {"nothing", "gone", std::nullopt, {}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto snapshot = sample_snapshot("srv-1", c.channels);
    if (c.with_dm) snapshot.dms.push_back(fakes::sample_dm("dm-1", {}));
    entry().snapshot = snapshot;
    entry().selected_channel_id = c.selected;
    if (c.remembered) {
      app().settings.last_channel_by_server["srv-1"] = *c.remembered;
    } else {
      // Settings last across the cases, so a channel remembered by an earlier case must be
      // removed.
      app().settings.last_channel_by_server.erase("srv-1");
    }
    world.engine->clear_calls();
    restore_last_channel(app(), "srv-1");
    EXPECT_EQ(entry().selected_channel_id, c.chosen);
    // A chosen channel has its cache read once. No cached messages are set up, so the timelines
    // stay empty and c2 is read again in the second case.
    EXPECT_EQ(world.engine->calls_named("query_cached_messages").size(), c.chosen ? 1u : 0u);
    EXPECT_TRUE(world.settings_writer->saved.empty()) << "nothing is written";
  }
}

// --- the page buttons and jumps -------------------------------------------------------------

class PagingTest : public RoadFixture {};

// The oldest held message, m10, is the bound for the request. A refused load must leave no trace
// in the spawner, and each refused case breaks a single condition: no load under way, more
// messages to get, and at least one held message to count back from.
TEST_F(PagingTest, OlderMessagesAreAskedForBeforeTheOldestHeld) {
  ChannelTimeline& general = timeline("c-general");
  general.messages = messages("c-general", 10, 12);
  general.has_more = true;
  load_older_messages_action(app());
  EXPECT_EQ(world.spawner->calls_named("fetch_messages"),
            (std::vector<Call>{
                {"fetch_messages", {"srv-1", "c-general", "m10", "(none)", "(none)", "50", "1"}}}));
  EXPECT_TRUE(general.loading_older);

  struct Case {
    std::string name;
    bool loading;
    bool has_more;
    bool empty;
  } refused[] = {{"in flight", true, true, false},
                 {"nothing older", false, false, false},
                 {"nothing held", false, true, true}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    // The calls are cleared for each case because the accepted load above has already been
    // recorded.
    world.spawner->calls.clear();
    general.loading_older = c.loading;
    general.has_more = c.has_more;
    general.messages = c.empty ? std::vector<core::Message>{} : messages("c-general", 10, 12);
    load_older_messages_action(app());
    EXPECT_TRUE(world.spawner->calls.empty());
  }
}

// The request carries no message id, just like the first fetch of a newly selected channel. It
// marks an existing timeline as loading.
TEST_F(PagingTest, JumpingToThePresentAsksForTheNewestPage) {
  timeline("c-general").detached = true;
  jump_to_present_action(app());
  EXPECT_EQ(world.spawner->calls_named("fetch_messages"),
            (std::vector<Call>{{"fetch_messages",
                                {"srv-1", "c-general", "(none)", "(none)", "(none)", "50", "0"}}}));
  EXPECT_TRUE(timeline("c-general").loading_older);

  world.spawner->calls.clear();
  // A channel without a timeline must still get its request. The timeline is left for the merge to
  // create when the page arrives.
  entry().selected_channel_id = "c-untouched";
  jump_to_present_action(app());
  EXPECT_EQ(world.spawner->calls_named("fetch_messages").size(), 1u);
  EXPECT_FALSE(entry().timelines.contains("c-untouched")) << "no timeline is made here";
}

// A held message needs no fetch. With m1 to m5 held, m4 sits at index 3, and that index is what
// the scroll request carries.
TEST_F(PagingTest, AJumpToAHeldMessageScrollsAndHighlightsIt) {
  timeline("c-general").messages = messages("c-general", 1, 5);
  jump_to_message(app(), "c-general", "m4");
  EXPECT_EQ(app().highlighted_message, std::optional<std::string>("m4"));
  EXPECT_EQ(app().highlight_expires_at, world.clock->monotonic + std::chrono::seconds(3));
  EXPECT_EQ(app().timeline_scroll.requested(),
            std::optional<ScrollRequest>(ScrollRequest{ScrollRequest::Kind::ToIndex, 3}));
  EXPECT_TRUE(world.spawner->calls.empty());

  // The clock moves exactly to the expiry time, so the highlight must already end when the two are
  // equal and not only after it has passed.
  world.clock->advance(std::chrono::seconds(3));
  app_tick(app(), ++tick_number);
  EXPECT_EQ(app().highlighted_message, std::nullopt);
}

// A jump changes the selection but does less than select_channel: attachments and mention counts
// are kept and no settings are saved. The reply has to go, because it points to a message in the
// channel being left.
TEST_F(PagingTest, AJumpIntoAnotherChannelFetchesAroundAndDropsTheReply) {
  app().reply_target = ReplyTarget{"m1", "Alice", "in general"};
  app().composer_attachments = {{"l1", "a.png", "image/png", {}, {}, 1, false}};
  entry().mention_counts["c-quiet"] = 2;
  jump_to_message(app(), "c-quiet", "q7");
  EXPECT_EQ(entry().selected_channel_id, std::optional<std::string>("c-quiet"));
  EXPECT_TRUE(timeline("c-quiet").loading_older);
  EXPECT_EQ(app().reply_target, std::nullopt) << "the reply named a message of c-general";
  EXPECT_EQ(app().composer_attachments.size(), 1u);
  EXPECT_EQ(entry().mention_counts.at("c-quiet"), 2u);
  EXPECT_TRUE(world.settings_writer->saved.empty()) << "a jump is not remembered";
  EXPECT_EQ(world.engine->calls_named("set_active_channel"),
            (std::vector<Call>{{"set_active_channel", {"srv-1", "c-quiet"}}}));
  // Since q7 is not held, its id is passed so that the page is built around it. The place for the
  // older bound, used when loading older messages, stays "(none)".
  EXPECT_EQ(world.spawner->calls_named("fetch_messages"),
            (std::vector<Call>{
                {"fetch_messages", {"srv-1", "c-quiet", "(none)", "q7", "q7", "50", "2"}}}));

  // Within the selected channel the reply target stays.
  app().reply_target = ReplyTarget{"q1", "Alice", "in quiet"};
  jump_to_message(app(), "c-quiet", "q2");
  EXPECT_EQ(app().reply_target->message_id, "q1");
}

// The dialog would otherwise cover the timeline. After closing it, the action behaves as an
// ordinary jump, with the new selection and a single fetch for a message not held.
TEST_F(PagingTest, AReportsJumpClosesTheServerSettingsFirst) {
  app().modal = modal::ServerManagement{ManagementTab::Reports};
  jump_to_reported_message_action(app(), "c-quiet", "q7");
  EXPECT_EQ(app().modal, ModalState{modal::None{}});
  EXPECT_EQ(entry().selected_channel_id, std::optional<std::string>("c-quiet"));
  EXPECT_EQ(world.spawner->calls_named("fetch_messages").size(), 1u);
}

// --- sidebar controls -----------------------------------------------------------------------

class SidebarTest : public RoadFixture {};

// The key joins the server id and the category id, which keeps equal category ids on two servers
// apart. Collapsing adds the key to the set and expanding removes it, with one save for each.
TEST_F(SidebarTest, ACategoryCollapsesAndExpandsAndIsSavedEachTime) {
  toggle_category_collapsed(app(), "srv-1:cat-1");
  EXPECT_TRUE(app().settings.collapsed_categories.contains("srv-1:cat-1"));
  toggle_category_collapsed(app(), "srv-1:cat-1");
  EXPECT_FALSE(app().settings.collapsed_categories.contains("srv-1:cat-1"));
  EXPECT_EQ(world.settings_writer->saved.size(), 2u);
}

// The same action serves channels and conversations, finding the id in either list of the
// snapshot.
TEST_F(SidebarTest, ANotificationLevelChangesLocallyOnlyAfterTheEngineTookIt) {
  app().channel_menu_for = "c-general";
  set_notification_level_action(app(), "c-general", "muted");
  EXPECT_EQ(entry().snapshot->channels[0].notification_level, "muted");
  EXPECT_EQ(app().channel_menu_for, std::nullopt);
  set_notification_level_action(app(), "dm-1", "mentions");
  EXPECT_EQ(entry().snapshot->dms[0].notification_level, "mentions");

  world.engine->failures.emplace("set_notification_pref",
                                 core::CoreError::disconnected("Server is not connected"));
  set_notification_level_action(app(), "c-general", "all");
  // The level is still "muted" from the first call. Writing "all" before the engine accepted it
  // would leave the sidebar showing a level that was never taken over.
  EXPECT_EQ(entry().snapshot->channels[0].notification_level, "muted");
  EXPECT_EQ(notice(), error("Server is not connected"));
}

// Closing a conversation that is not the selected one leaves the selection on c-general. A refusal
// by the engine reaches the user as an error notice.
TEST_F(SidebarTest, ClosingAConversationAsksTheEngine) {
  close_dm_action(app(), "dm-1");
  EXPECT_EQ(world.engine->calls_named("close_dm"),
            (std::vector<Call>{{"close_dm", {"srv-1", "dm-1"}}}));
  EXPECT_EQ(entry().selected_channel_id, std::optional<std::string>("c-general"));
  world.engine->failures.emplace("close_dm", core::CoreError::not_found("Unknown channel"));
  close_dm_action(app(), "dm-1");
  EXPECT_EQ(notice(), error("Unknown channel"));
}

}  // namespace
}  // namespace korvel::desktop::app
