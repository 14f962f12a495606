// What each background result does to the app state: sign-in, the profile check, sign-out,
// message pages, sends, the panel and administration lists, uploads, media, the file dialog
// and the update tasks.
#include "desktop/app/background_results.hpp"

#include <gtest/gtest.h>

#include "desktop/app/channels.hpp"
#include "desktop/app/composer.hpp"
#include "desktop/app/tests/road_fixture.hpp"

namespace korvel::desktop::app {
namespace {

namespace ae = app_event;
using core::ErrorKind;

// Feeds the app one finished background result at a time and checks what it leaves in the state,
// in the token store and in the calls to the engine, the spawner and the window. A result carries
// either a value or an error text, and this helper builds the error side. Most tests cover
// success, failure and a server that has since been removed, because a result can arrive after its
// server, attachment or view is gone. Several tests apply results one after another to the same
// app, so their steps depend on the order in which they stand.
std::unexpected<std::string> failed(std::string text) {
  return std::unexpected(std::move(text));
}

// The token store's writes and deletions, leaving out the start-up reads.
std::vector<Call> token_changes(const fakes::FakeTokenStore& tokens) {
  std::vector<Call> out;
  for (const auto& call : tokens.calls) {
    if (call.op != "load") out.push_back(call);
  }
  return out;
}

// Each reply is for the user "me", so tests differ in the token alone.
proto::AuthResponse auth_reply(std::string token) {
  return {std::move(token), "me", "me_user", "Me"};
}

class BackgroundResultTest : public RoadFixture {};

// --- sign-in --------------------------------------------------------------------------------

TEST_F(BackgroundResultTest, ASignInStoresTheTokenAndConnects) {
  app().auth_in_flight = true;
  app().auth_password_input = "secret";
  app().auth_invite_code_input = "inv";
  app().auth_username_input = "me_user";
  // The entry starts signed out with an old error on its screen, so the checks below prove that
  // the token is set and the error removed, not that they were so from the start.
  entry().token.reset();
  entry().status_text = "Invalid password";
  apply(ae::AuthResult{"srv-1", auth_reply("tok-new")});

  EXPECT_FALSE(app().auth_in_flight);
  EXPECT_EQ(world.tokens->tokens["srv-1"], "tok-new");
  EXPECT_EQ(entry().token, std::optional<std::string>("tok-new"));
  EXPECT_EQ(entry().status_text, std::nullopt);
  EXPECT_EQ(app().auth_password_input, "");
  EXPECT_EQ(app().auth_invite_code_input, "");
  EXPECT_EQ(app().auth_username_input, "me_user") << "only the secrets are cleared";
  // The connection must use the token from the reply, which is the one just stored.
  EXPECT_EQ(world.engine->calls_named("connect_server"),
            (std::vector<Call>{{"connect_server", {"srv-1", "tok-new"}}}));
  EXPECT_EQ(notice(), std::nullopt);
}

TEST_F(BackgroundResultTest, AFailedCredentialWriteStillConnects) {
  // Storing the token fails, but the sign-in itself worked. The session therefore goes on with the
  // token in the entry, and the error notice tells the user about the write.
  world.tokens->store_error = "Failed to store token in Windows Credential Manager: denied";
  apply(ae::AuthResult{"srv-1", auth_reply("tok-new")});
  EXPECT_EQ(entry().token, std::optional<std::string>("tok-new")) << "held in memory";
  EXPECT_EQ(world.engine->calls_named("connect_server").size(), 1u);
  EXPECT_EQ(notice(), error("Failed to store token in Windows Credential Manager: denied"));
}

TEST_F(BackgroundResultTest, ARefusedConnectionIsAnErrorNotice) {
  // The error's text is blank, so a general sentence is expected in its place instead of an empty
  // notice.
  world.engine->failures.emplace("connect_server", core::CoreError::auth("  "));
  apply(ae::AuthResult{"srv-1", auth_reply("tok-new")});
  EXPECT_EQ(notice(), error("Operation failed."));
}

TEST_F(BackgroundResultTest, ASignInForARemovedServerWritesNoCredentialAndConnectsNothing) {
  app().auth_in_flight = true;
  app().auth_password_input = "secret";
  // No entry has this id. The busy flag and the password belong to the form and not to a server,
  // so they must be reset all the same; otherwise the sign-in screen would stay busy.
  apply(ae::AuthResult{"srv-gone", auth_reply("tok-new")});
  EXPECT_FALSE(app().auth_in_flight);
  EXPECT_FALSE(world.tokens->tokens.contains("srv-gone"));
  // This covers deletions as well as writes: the token store is not touched at all.
  EXPECT_TRUE(token_changes(*world.tokens).empty());
  EXPECT_TRUE(world.engine->calls_named("connect_server").empty());
  EXPECT_EQ(app().auth_password_input, "");
}

TEST_F(BackgroundResultTest, AFailedSignInShowsItsTextOnTheScreenAndAsANotice) {
  app().auth_in_flight = true;
  apply(ae::AuthResult{"srv-1", failed("Invalid username or password")});
  EXPECT_FALSE(app().auth_in_flight);
  EXPECT_EQ(entry().status_text, std::optional<std::string>("Invalid username or password"));
  EXPECT_EQ(notice(), error("Invalid username or password"));
  // A failed sign-in leaves a token that the entry already holds as it was.
  EXPECT_EQ(entry().token, std::optional<std::string>("tok-1"));

  // There is no entry to carry the status text, so the notice is the only place where this error
  // can appear.
  apply(ae::AuthResult{"srv-gone", failed("Server not found: srv-gone")});
  EXPECT_EQ(notice(), error("Server not found: srv-gone")) << "shown without an entry too";
}

// --- the profile check ----------------------------------------------------------------------

TEST_F(BackgroundResultTest, ASuccessfulProfileCheckKeepsTheSession) {
  entry().status_text = "old";
  apply(ae::SessionCheck{"srv-1", "tok-checked", proto::MeResponse{"me", "me_user", "Me", {}}});
  EXPECT_FALSE(entry().session_check_pending);
  // The entry takes over the token that was checked, here in place of "tok-1" from the start.
  EXPECT_EQ(entry().token, std::optional<std::string>("tok-checked"));
  EXPECT_EQ(entry().status_text, std::nullopt);
  EXPECT_TRUE(world.engine->calls_named("connect_server").empty()) << "the check connected";
}

TEST_F(BackgroundResultTest, OnlyARefusedTokenExpiresTheSession) {
  struct Case {
    std::string text;
    std::optional<ErrorKind> kind;
    bool expired;
  } cases[] = {
      // The kind decides where it says something.
      {"Token revoked", ErrorKind::Auth, true},
      {"HTTP 401", ErrorKind::Auth, true},
      {"invalid peer certificate: UnknownIssuer", ErrorKind::Network, false},
      {"Unauthorized proxy", ErrorKind::Network, false},
      {"Timed out waiting for server reply (expired)", ErrorKind::Timeout, false},
      // Other kinds keep the rule of the words.
      {"Invalid session", ErrorKind::Protocol, true},
      {"Session EXPIRED", ErrorKind::Validation, true},
      {"Internal Server Error", ErrorKind::Internal, false},
      // Without a kind, the words alone decide.
      {"UNAUTHORIZED", std::nullopt, true},
      {"invalid token", std::nullopt, true},
      {"Bad Gateway", std::nullopt, false},
  };
  // The kind is looked at before the words: "HTTP 401" with Auth expires the session though it has
  // no telling word, while "Unauthorized proxy" with Network does not. A network or time-out
  // failure says nothing about the token, and treating it as expiry would sign the user out
  // whenever the connection is bad.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The rule is tested by itself first, and then the same text and kind go through a started app
    // and a tick.
    EXPECT_EQ(session_check_expired(c.text, c.kind), c.expired);

    // An expired session deletes the stored token, so each case starts from a new world that has
    // one.
    fakes::FakeWorld fresh;
    fresh.engine->saved_servers = {sample_saved_server("srv-1")};
    fresh.tokens->tokens["srv-1"] = "tok-1";
    KorvelApp& app = fresh.start();
    // Starting with a stored token sets this flag, and the result has to clear it whether the
    // session expired or not.
    ASSERT_TRUE(app.servers[0].session_check_pending);
    fresh.send(ae::SessionCheck{"srv-1", "tok-1", failed(c.text), c.kind});
    app_tick(app, 1);
    const ServerEntry& checked = app.servers[0];
    EXPECT_FALSE(checked.session_check_pending);
    // Expiry removes the token from the entry and the store and shows one fixed sentence. Any
    // other failure keeps both and shows its own text, so that the session can still be used
    // later.
    if (c.expired) {
      EXPECT_EQ(checked.token, std::nullopt);
      EXPECT_FALSE(fresh.tokens->tokens.contains("srv-1")) << "the stored token is deleted";
      EXPECT_EQ(checked.status_text, std::optional<std::string>(std::string(kSessionExpiredText)));
    } else {
      EXPECT_EQ(checked.token, std::optional<std::string>("tok-1"));
      EXPECT_EQ(fresh.tokens->tokens["srv-1"], "tok-1");
      EXPECT_EQ(checked.status_text, std::optional<std::string>(c.text));
    }
    EXPECT_EQ(app.status_notice, std::nullopt) << "shown on the sign-in screen only";
  }
}

TEST_F(BackgroundResultTest, AProfileCheckOfARemovedServerDeletesNothing) {
  // The text and the kind would expire the session of a known server, so it is the missing entry
  // alone that prevents the deletion.
  apply(ae::SessionCheck{"srv-gone", "tok", failed("Unauthorized"), ErrorKind::Auth});
  EXPECT_TRUE(token_changes(*world.tokens).empty());
}

// --- sign-out -------------------------------------------------------------------------------

TEST_F(BackgroundResultTest, ASignOutReturnsTheEntryToSignedOut) {
  struct Case {
    // An empty value is a success. A failure reported by the server must still end in a local
    // sign-out, with the server's text inside the notice.
    Outcome<void> result;
    bool all_devices;
    std::string notice;
  } cases[] = {
      {{}, false, "Signed out"},
      {{}, true, "Signed out of all devices"},
      {failed("Bad Gateway"), true, "Cleared local session (server note: Bad Gateway)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    // The sign-out of the previous case emptied these fields and the store, so they are filled
    // again before each case.
    entry().token = "tok-1";
    entry().connection_state = core::ConnectionState::Connected;
    entry().timelines["c-general"].messages = messages("c-general", 1, 2);
    entry().mention_counts["c-quiet"] = 2;
    entry().status_text = "kept";
    world.tokens->tokens["srv-1"] = "tok-1";
    apply(ae::LoggedOut{"srv-1", c.result, c.all_devices});
    EXPECT_FALSE(world.tokens->tokens.contains("srv-1"));
    EXPECT_EQ(entry().token, std::nullopt);
    EXPECT_EQ(entry().snapshot, std::nullopt);
    EXPECT_TRUE(entry().timelines.empty());
    EXPECT_EQ(entry().selected_channel_id, std::nullopt);
    EXPECT_EQ(entry().connection_state, core::ConnectionState::Disconnected);
    // Mention counts and the status text are meant to survive a sign-out, unlike the snapshot, the
    // timelines and the selection.
    EXPECT_EQ(entry().mention_counts.at("c-quiet"), 2u);
    EXPECT_EQ(entry().status_text, std::optional<std::string>("kept"));
    EXPECT_EQ(notice(), info(c.notice));
  }
  // Unlike the profile check of a removed server, a sign-out deletes the stored token even when no
  // entry is left.
  apply(ae::LoggedOut{"srv-gone", {}, false});
  EXPECT_EQ(world.tokens->calls.back(), (Call{"remove", {"srv-gone"}})) << "always deleted";
}

// --- message pages --------------------------------------------------------------------------

TEST_F(BackgroundResultTest, AFailedPageClearsEveryLoadingFlagOfTheServer) {
  timeline("c-general").loading_older = true;
  timeline("c-quiet").loading_older = true;
  timeline("c-general").messages = messages("c-general", 1, 3);
  // A failed result has no page and so does not name its channel. The flags of all channels of the
  // server are cleared, because a flag left set would mark a page request as still running.
  apply(ae::MessagesPage{"srv-1", std::nullopt, failed("Server is not connected"),
                         MessagePageKind::Older});
  EXPECT_FALSE(timeline("c-general").loading_older);
  EXPECT_FALSE(timeline("c-quiet").loading_older);
  EXPECT_EQ(timeline("c-general").messages.size(), 3u) << "what was held stays";
  EXPECT_EQ(notice(), error("Server is not connected"));
}

TEST_F(BackgroundResultTest, ALatestPageInViewScrollsAndMarksRead) {
  apply(ae::MessagesPage{"srv-1", std::nullopt, page("c-general", messages("c-general", 1, 3)),
                         MessagePageKind::Latest});
  EXPECT_EQ(ids(timeline("c-general").messages), (std::vector<std::string>{"m1", "m2", "m3"}));
  EXPECT_TRUE(timeline("c-general").page_loaded);
  EXPECT_EQ(app().timeline_scroll.requested(),
            std::optional<ScrollRequest>(ScrollRequest{ScrollRequest::Kind::Bottom, 0}));
  // The channel is read up to its newest message, m3.
  EXPECT_EQ(world.engine->calls_named("mark_channel_read"),
            (std::vector<Call>{{"mark_channel_read", {"srv-1", "c-general", "m3"}}}));
}

TEST_F(BackgroundResultTest, APageOfAChannelNotInViewIsOnlyMerged) {
  // The flag is lowered first so that a scroll still owed from before cannot be mistaken for one
  // caused by this page.
  app().scroll_to_bottom_pending = false;
  // The page names a jump target, m2, but "c-general" is the selected channel. Neither a highlight
  // nor a scroll may follow, since both act on the timeline in view.
  apply(ae::MessagesPage{"srv-1", std::string("m2"), page("c-quiet", messages("c-quiet", 1, 3)),
                         MessagePageKind::Around});
  EXPECT_EQ(timeline("c-quiet").messages.size(), 3u);
  EXPECT_EQ(app().highlighted_message, std::nullopt);
  EXPECT_EQ(app().timeline_scroll.requested(), std::nullopt);
  EXPECT_TRUE(world.engine->calls_named("mark_channel_read").empty());
}

TEST_F(BackgroundResultTest, AJumpPageHighlightsItsTargetAndMarksReadOnlyAtThePresent) {
  apply(ae::MessagesPage{"srv-1", std::string("m2"),
                         page("c-general", messages("c-general", 1, 3), true, true),
                         MessagePageKind::Around});
  EXPECT_EQ(app().highlighted_message, std::optional<std::string>("m2"));
  // The highlight's end is counted from the fake clock, which is why it can be compared exactly.
  EXPECT_EQ(app().highlight_expires_at, world.clock->monotonic + kHighlightDuration);
  // The page holds m1 to m3, so the target m2 is at index 1 of the timeline.
  EXPECT_EQ(app().timeline_scroll.requested(),
            std::optional<ScrollRequest>(ScrollRequest{ScrollRequest::Kind::ToIndex, 1}));
  EXPECT_TRUE(timeline("c-general").detached);
  EXPECT_TRUE(world.engine->calls_named("mark_channel_read").empty())
      << "a window on older messages is not read up to";

  // This page is also the result of a jump, but it reaches the present: its last flag is false, so
  // the timeline is no longer detached and m6 is marked as read.
  apply(ae::MessagesPage{"srv-1", std::string("m5"),
                         page("c-general", messages("c-general", 4, 6), true, false),
                         MessagePageKind::Around});
  EXPECT_EQ(world.engine->calls_named("mark_channel_read"),
            (std::vector<Call>{{"mark_channel_read", {"srv-1", "c-general", "m6"}}}));
}

TEST_F(BackgroundResultTest, AnOlderPageNeverMovesTheReadMarkerBack) {
  // The timeline holds m51 to m100 and the page adds m1 to m50 in front. A marker taken from the
  // page would go back to m50; taken from the merged timeline it stays at m100.
  timeline("c-general").messages = messages("c-general", 51, 100);
  timeline("c-general").has_more = true;
  apply(ae::MessagesPage{"srv-1", std::nullopt,
                         page("c-general", messages("c-general", 1, 50), true),
                         MessagePageKind::Older});
  EXPECT_EQ(timeline("c-general").messages.size(), 100u);
  EXPECT_EQ(world.engine->calls_named("mark_channel_read"),
            (std::vector<Call>{{"mark_channel_read", {"srv-1", "c-general", "m100"}}}))
      << "the newest held message, never the page's last (m50)";
  EXPECT_FALSE(app().timeline_scroll.requested()) << "an older page keeps the position";

  world.engine->clear_calls();
  // In a detached timeline the newest message held is not the newest of the channel, so an older
  // page must not mark anything as read.
  timeline("c-general").detached = true;
  apply(ae::MessagesPage{"srv-1", std::nullopt, page("c-general", messages("c-general", -5, 0)),
                         MessagePageKind::Older});
  EXPECT_TRUE(world.engine->calls_named("mark_channel_read").empty());
}

TEST_F(BackgroundResultTest, APageAsksForTheMediaOfTheView) {
  auto list = messages("c-general", 1, 1);
  list[0].attachments.push_back({"a1", "pic.png", "image/png", 10, "/api/files/a1"});
  apply(ae::MessagesPage{"srv-1", std::nullopt, page("c-general", list), MessagePageKind::Latest});
  // The last argument is "false" because the image is fetched to be shown in the timeline, not to
  // be opened.
  EXPECT_EQ(
      world.spawner->calls_named("fetch_auth_file"),
      (std::vector<Call>{{"fetch_auth_file",
                          {"srv-1", "tok-1", "/api/files/a1", "srv-1::/api/files/a1", "false"}}}));
}

// --- sending --------------------------------------------------------------------------------

TEST_F(BackgroundResultTest, ASentMessageEntersItsTimelineOnce) {
  app().scroll_to_bottom_pending = false;
  auto sent = sample_message("m9", "c-quiet", "me", "hello");
  apply(ae::MessageSent{"srv-1", sent});
  // The same message is applied twice on purpose; the second time it must be recognised by its id
  // and not added again.
  apply(ae::MessageSent{"srv-1", sent});
  EXPECT_EQ(ids(timeline("c-quiet").messages), std::vector<std::string>{"m9"});
  EXPECT_EQ(app().timeline_scroll.requested(),
            std::optional<ScrollRequest>(ScrollRequest{ScrollRequest::Kind::Bottom, 0}))
      << "whichever channel is shown";

  // A detached timeline ends before the present. Adding the new message there would hide the gap
  // between the window and m10.
  timeline("c-quiet").detached = true;
  apply(ae::MessageSent{"srv-1", sample_message("m10", "c-quiet", "me", "later")});
  EXPECT_EQ(ids(timeline("c-quiet").messages), std::vector<std::string>{"m9"})
      << "a detached timeline is left alone";
}

TEST_F(BackgroundResultTest, AFailedSendPutsTheMessageBack) {
  // The spaces around the text matter: what comes back after a failure must be the input exactly
  // as typed, not the trimmed message.
  app().composer_input = "  hello there ";
  app().reply_target = ReplyTarget{"m1", "Alice", "hi"};
  PendingAttachment file{"l1",         "a.png",
                         "image/png",  proto::UploadResponse{"up-1", "a.png", "image/png", 3, "/f"},
                         std::nullopt, 3,
                         false};
  app().composer_attachments = {file};
  send_message(app());
  // Sending empties the composer at once and moves its content to pending_sends, which is then the
  // only copy until the result arrives.
  ASSERT_EQ(app().composer_input, "");
  ASSERT_EQ(app().pending_sends.size(), 1u);

  apply(ae::MessageSent{"srv-1", failed("Server is not connected")});
  EXPECT_EQ(notice(), error("Server is not connected"));
  EXPECT_EQ(app().composer_input, "  hello there ");
  EXPECT_EQ(app().reply_target, (std::optional<ReplyTarget>(ReplyTarget{"m1", "Alice", "hi"})));
  // The attachment returns with its upload result, so the file does not have to be uploaded again.
  EXPECT_EQ(app().composer_attachments, std::vector<PendingAttachment>{file});
  EXPECT_TRUE(app().pending_sends.empty());
}

TEST_F(BackgroundResultTest, AFailedSendKeepsWhatTheUserWroteSince) {
  app().composer_input = "first";
  send_message(app());
  // The user has started a new message before the failure arrives. It must not be overwritten, so
  // "first" is not put back and its pending record is dropped.
  app().composer_input = "second";
  apply(ae::MessageSent{"srv-1", failed("Timed out")});
  EXPECT_EQ(app().composer_input, "second");
  EXPECT_EQ(notice(), error("Timed out"));
  EXPECT_TRUE(app().pending_sends.empty());
}

TEST_F(BackgroundResultTest, ASuccessfulSendForgetsItsOwnMessage) {
  app().composer_input = "first";
  send_message(app());
  // The pending record keeps the spaces, while the sent message below has the text "second".
  // Matching the two therefore has to ignore the space around the text.
  app().composer_input = " second ";
  send_message(app());
  // The second arrives first; the first then fails and comes back.
  apply(ae::MessageSent{"srv-1", sample_message("m2", "c-general", "me", "second")});
  // The success belongs to the later send. Had the oldest record been dropped instead, "second"
  // would remain and the failure below would bring back the wrong text.
  ASSERT_EQ(app().pending_sends.size(), 1u);
  EXPECT_EQ(app().pending_sends[0].text, "first");
  // A failure carries the server id and an error but no message, so it is taken to belong to the
  // send that is still waiting.
  apply(ae::MessageSent{"srv-1", failed("Timed out")});
  EXPECT_TRUE(app().pending_sends.empty());
  EXPECT_EQ(app().composer_input, "first");
}

// --- lists ----------------------------------------------------------------------------------

TEST_F(BackgroundResultTest, PanelAndAdministrationListsReplaceTheirOldValue) {
  // All four loading flags are raised first, so that the check at the end shows each result
  // lowering its own.
  entry().pins_loading = entry().searching = entry().bans_loading = entry().reports_loading = true;
  const std::vector<core::Message> pins = messages("c-general", 1, 2);
  // The total of 7 is larger than the one message in the list: the count of matches and the
  // matches held are separate values.
  const core::SearchResultSet found{"hello", messages("c-general", 3, 3), 7};
  const std::vector<proto::BannedUserPayload> bans = {{"u1", "bob", "Bob", {}, {}}};
  proto::ReportPayload report;
  report.id = "r1";
  apply(ae::PinnedMessages{"srv-1", "c-general", pins});
  apply(ae::SearchResults{"srv-1", found});
  apply(ae::Bans{"srv-1", bans});
  apply(ae::Reports{"srv-1", std::vector<proto::ReportPayload>{report}});
  EXPECT_EQ(entry().pinned.at("c-general"), pins);
  EXPECT_EQ(entry().search_results, std::optional<core::SearchResultSet>(found));
  EXPECT_EQ(entry().bans, bans);
  EXPECT_EQ(entry().reports.size(), 1u);
  EXPECT_FALSE(entry().pins_loading || entry().searching || entry().bans_loading ||
               entry().reports_loading);
  EXPECT_EQ(notice(), std::nullopt);
}

TEST_F(BackgroundResultTest, FailedListsAreErrorNoticesOnlyForAKnownServer) {
  entry().pinned["c-general"] = messages("c-general", 1, 1);
  entry().pins_loading = true;
  apply(ae::PinnedMessages{"srv-1", "c-general", failed("pins failed")});
  EXPECT_FALSE(entry().pins_loading);
  // A failed reload keeps the pins that were loaded before; only the loading flag changes.
  EXPECT_EQ(entry().pinned.at("c-general").size(), 1u);
  EXPECT_EQ(notice(), error("pins failed"));
  apply(ae::SearchResults{"srv-1", failed("search failed")});
  EXPECT_EQ(notice(), error("search failed"));
  apply(ae::Bans{"srv-1", failed("bans failed")});
  EXPECT_EQ(notice(), error("bans failed"));
  apply(ae::Reports{"srv-1", failed("reports failed")});
  EXPECT_EQ(notice(), error("reports failed"));

  // The last notice is removed first, or it would still stand there and the silence of the next
  // four results could not be seen.
  app().status_notice.reset();
  apply(ae::PinnedMessages{"srv-gone", "c", failed("x")});
  apply(ae::SearchResults{"srv-gone", failed("x")});
  apply(ae::Bans{"srv-gone", failed("x")});
  apply(ae::Reports{"srv-gone", failed("x")});
  EXPECT_EQ(notice(), std::nullopt);
}

TEST_F(BackgroundResultTest, AnOpenedConversationIsAddedOnceAndSelected) {
  app().modal = modal::StartDm{};
  core::DmChannel dm = fakes::sample_dm("dm-new", {sample_member("bob", "bob")});
  apply(ae::DmOpened{"srv-1", dm});
  // The snapshot starts with "dm-1", so the new conversation makes two.
  EXPECT_EQ(entry().snapshot->dms.size(), 2u);
  EXPECT_EQ(entry().selected_channel_id, std::optional<std::string>("dm-new"));
  EXPECT_EQ(app().modal, ModalState{modal::None{}});

  app().modal = modal::StartDm{};
  // The id is already in the snapshot, so the list stays at two entries, but the conversation is
  // still selected and the dialog closed.
  apply(ae::DmOpened{"srv-1", fakes::sample_dm("dm-1", {})});
  EXPECT_EQ(entry().snapshot->dms.size(), 2u) << "an existing conversation is not repeated";
  EXPECT_EQ(entry().selected_channel_id, std::optional<std::string>("dm-1"));
  EXPECT_EQ(app().modal, ModalState{modal::None{}});

  apply(ae::DmOpened{"srv-1", failed("User not found")});
  EXPECT_EQ(notice(), error("User not found"));
}

TEST_F(BackgroundResultTest, ACreatedInviteIsCopied) {
  proto::InvitePayload invite;
  invite.code = "abc123";
  apply(ae::InviteCreated{"srv-1", invite});
  EXPECT_EQ(entry().invites, std::vector<proto::InvitePayload>{invite});
  EXPECT_EQ(world.clipboard->copied, std::vector<std::string>{"abc123"});
  EXPECT_EQ(notice(), info("Invite abc123 created & copied"));

  // From here on the clipboard fails. The invite exists all the same, so the notice is expected to
  // stay an information and not turn into an error.
  world.clipboard->copy_error = "Failed to copy to clipboard: busy";
  apply(ae::InviteCreated{"srv-gone", invite});
  EXPECT_EQ(notice(), info("Invite abc123 created & copied")) << "a copy failure is ignored";
  apply(ae::InviteCreated{"srv-1", failed("Forbidden")});
  EXPECT_EQ(notice(), error("Forbidden"));
}

TEST_F(BackgroundResultTest, TheBlockedListIsReplacedWhole) {
  // The result brings the complete list after the change, so it replaces the old one and needs no
  // merging. The success text comes with the event and is not used when the outcome is an error,
  // as the second result shows.
  apply(ae::BlockedUsers{"srv-1", std::vector<std::string>{"u1", "u2"}, "User blocked"});
  EXPECT_EQ(entry().snapshot->blocked_user_ids, (std::vector<std::string>{"u1", "u2"}));
  EXPECT_EQ(notice(), info("User blocked"));
  apply(ae::BlockedUsers{"srv-1", failed("Cannot block yourself"), "User blocked"});
  EXPECT_EQ(notice(), error("Cannot block yourself"));
}

// --- uploads and media ----------------------------------------------------------------------

TEST_F(BackgroundResultTest, AnUploadResultFindsItsAttachment) {
  app().composer_attachments = {{"l1", "a.png", "image/png", {}, {}, 3, true},
                                {"l2", "b.png", "image/png", {}, {}, 3, true}};
  const proto::UploadResponse uploaded{"up-1", "a.png", "image/png", 3, "/f/up-1"};
  apply(ae::AttachmentUploaded{"srv-1", "l1", uploaded});
  // The error is kept on its own attachment as well as shown as a notice, so the composer can tell
  // which of the two files failed.
  apply(ae::AttachmentUploaded{"srv-1", "l2", failed("File too large")});
  EXPECT_EQ(app().composer_attachments[0].uploaded, std::optional<proto::UploadResponse>(uploaded));
  EXPECT_FALSE(app().composer_attachments[0].uploading);
  EXPECT_EQ(app().composer_attachments[1].error, std::optional<std::string>("File too large"));
  EXPECT_FALSE(app().composer_attachments[1].uploading);
  EXPECT_EQ(notice(), error("File too large"));

  app().status_notice.reset();
  apply(ae::AttachmentUploaded{"srv-1", "l-removed", failed("x")});
  // "l1" exists, but the result names another server, so a matching local id alone is not enough
  // to touch the attachment.
  apply(ae::AttachmentUploaded{"srv-other", "l1", failed("x")});
  EXPECT_EQ(notice(), std::nullopt) << "dropped without a notice";
  EXPECT_EQ(app().composer_attachments[0].error, std::nullopt);
}

TEST_F(BackgroundResultTest, FetchedMediaIsKeptAndOpenedWhenAsked) {
  app().pending_media = {"k1", "k2", "k3"};
  apply(ae::MediaFetched{"k1", core::MediaCacheEntry{"/cache/k1.png", "image/png", 5}, false});
  apply(ae::MediaFetched{"k2", core::MediaCacheEntry{"/cache/k2.pdf", "application/pdf", 5}, true});
  // This file was fetched only to be shown, so its failure is silent. The failure of "k4" further
  // down gives a notice, because there the user had asked to open the file.
  apply(ae::MediaFetched{"k3", failed("HTTP 404"), false});
  EXPECT_TRUE(app().pending_media.empty());
  EXPECT_EQ(app().loaded_media.at("k1"), "/cache/k1.png");
  EXPECT_EQ(world.opener->opened, std::vector<std::string>{"/cache/k2.pdf"});
  EXPECT_FALSE(app().loaded_media.contains("k3"));
  EXPECT_EQ(notice(), std::nullopt);
  apply(ae::MediaFetched{"k4", failed("HTTP 404"), true});
  EXPECT_EQ(notice(), error("Download failed: HTTP 404"));
}

TEST_F(BackgroundResultTest, AvatarAndBannerChangesReachTheSnapshot) {
  // The outcome has three forms: an address sets the picture, an empty optional clears it and an
  // error leaves it alone. The flag chooses between the "updated" and "removed" texts.
  apply(ae::AvatarChanged{"srv-1", std::optional<std::string>("/a/me.png"), false});
  EXPECT_EQ(entry().snapshot->members[0].avatar_url, std::optional<std::string>("/a/me.png"));
  EXPECT_EQ(notice(), info("Avatar updated"));
  apply(ae::AvatarChanged{"srv-1", std::optional<std::string>{}, true});
  EXPECT_EQ(entry().snapshot->members[0].avatar_url, std::nullopt);
  EXPECT_EQ(notice(), info("Avatar removed"));
  apply(ae::AvatarChanged{"srv-1", failed("too big"), false});
  EXPECT_EQ(notice(), error("too big"));

  apply(ae::BannerChanged{"srv-1", std::optional<std::string>("/b.png"), false});
  // The banner address is held twice, in the saved row and in the snapshot, and both have to
  // change together.
  EXPECT_EQ(entry().saved.banner_url, std::optional<std::string>("/b.png"));
  EXPECT_EQ(entry().snapshot->banner_url, std::optional<std::string>("/b.png"));
  EXPECT_EQ(notice(), info("Server banner updated"));
  // A new banner is fetched at once, under the usual key of server id, "::" and reference.
  EXPECT_EQ(world.spawner->calls_named("fetch_public_image").back(),
            (Call{"fetch_public_image", {"srv-1", "/b.png", "srv-1::/b.png"}}));
  apply(ae::BannerChanged{"srv-1", std::optional<std::string>{}, true});
  EXPECT_EQ(entry().saved.banner_url, std::nullopt);
  EXPECT_EQ(notice(), info("Server banner removed"));
  apply(ae::BannerChanged{"srv-1", failed("Forbidden"), false});
  EXPECT_EQ(notice(), error("Forbidden"));
}

TEST_F(BackgroundResultTest, PickedFilesGoWhereTheirKindSays) {
  // Both files must exist in the fake file system, since an upload of a missing file is refused
  // before anything is started.
  world.files->files["/tmp/a.png"] = "png";
  world.files->files["/tmp/b.png"] = "png";
  apply(ae::FilesPicked{{"/tmp/a.png", "/tmp/b.png"}, FilePickKind::Attachments});
  EXPECT_EQ(world.spawner->calls_named("upload_attachment").size(), 2u);
  apply(ae::FilesPicked{{"/tmp/a.png", "/tmp/b.png"}, FilePickKind::Avatar});
  EXPECT_EQ(world.spawner->calls_named("upload_avatar").size(), 1u) << "the first file only";
  apply(ae::FilesPicked{{"/tmp/b.png"}, FilePickKind::ServerBanner});
  EXPECT_EQ(world.spawner->calls_named("upload_banner").size(), 1u);
  world.spawner->calls.clear();
  // An empty list has no first file to take, so nothing may be started for it.
  apply(ae::FilesPicked{{}, FilePickKind::Avatar});
  EXPECT_TRUE(world.spawner->calls.empty());
}

// --- self-update ----------------------------------------------------------------------------

TEST_F(BackgroundResultTest, UpdateChecksMoveTheUpdateState) {
  UpdateInfo available;
  available.version = "1.4.0";
  struct Case {
    std::string name;
    UpdateState before;
    Outcome<std::optional<UpdateInfo>> result;
    // An automatic check never shows a notice, whatever its result; the update state alone records
    // what it found.
    bool automatic;
    UpdateState after;
    std::optional<std::pair<NoticeKind, std::string>> notice;
  } cases[] = {
      {"current", update_state::Checking{}, std::optional<UpdateInfo>{}, false,
       update_state::UpToDate{}, info("Vessamy is up to date")},
      {"current, automatic", update_state::Idle{}, std::optional<UpdateInfo>{}, true,
       update_state::UpToDate{}, std::nullopt},
      {"available", update_state::Checking{}, available, false, update_state::Available{available},
       info("Vessamy v1.4.0 is available")},
      {"available, automatic", update_state::Idle{}, available, true,
       update_state::Available{available}, std::nullopt},
      {"failed", update_state::Checking{}, failed("offline"), false,
       update_state::Failed{"offline"}, error("offline")},
      {"failed, automatic while checking", update_state::Checking{}, failed("offline"), true,
       update_state::Idle{}, std::nullopt},
      {"failed, automatic otherwise", update_state::UpToDate{}, failed("offline"), true,
       update_state::UpToDate{}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app().status_notice.reset();
    // The state before matters only for a failed automatic check: Checking goes back to Idle,
    // because otherwise it would show a check that is over, while UpToDate stays as it was. A
    // failed check by hand ends in Failed with its text.
    app().update_state = c.before;
    apply(ae::UpdateCheckResult{c.result, c.automatic});
    EXPECT_EQ(app().update_state, c.after);
    EXPECT_EQ(notice(), c.notice);
  }
}

TEST_F(BackgroundResultTest, AStartedInstallQuits) {
  // A result with a text means that the user still has something to do: the text is shown and the
  // app keeps running.
  apply(ae::UpdateInstallResult{std::optional<std::string>("Restart to finish")});
  EXPECT_EQ(app().update_state, UpdateState{update_state::Idle{}});
  EXPECT_EQ(notice(), info("Restart to finish"));
  apply(ae::UpdateInstallResult{failed("checksum mismatch")});
  EXPECT_EQ(app().update_state, UpdateState{update_state::Failed{"checksum mismatch"}});
  EXPECT_EQ(notice(), error("checksum mismatch"));
  EXPECT_FALSE(app().quitting);
  // A success without a text is the one outcome that quits, so it comes last, after the check that
  // the first two left the app running. The servers are disconnected and the window is then told
  // to quit.
  apply(ae::UpdateInstallResult{std::optional<std::string>{}});
  EXPECT_TRUE(app().quitting);
  EXPECT_EQ(world.engine->calls_named("disconnect_all_servers").size(), 1u);
  EXPECT_EQ(world.window->calls, std::vector<std::string>{"quit"});
}

}  // namespace
}  // namespace korvel::desktop::app
