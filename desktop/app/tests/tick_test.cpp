// The tick's order, expiries and automatic update check; the close and paste decisions; the
// event channel's life.
#include <gtest/gtest.h>

#include <thread>

#include "desktop/app/event_queue.hpp"
#include "desktop/app/notices.hpp"
#include "desktop/app/tests/app_fixture.hpp"

namespace korvel::desktop::app {
namespace {

using platform::TrayCommand;

// Drives app_tick, the close and paste decisions and the event queue against a fake world that
// records calls and holds settable values. The tick tests queue input through the tray, the engine
// or world.send and then call app_tick with a tick number of their own choice, so a sweep or the
// update check can be reached without waiting. Deadlines are met to the millisecond by advancing
// the fake clock. Table tests build a new FakeWorld for each case, so no queue, call record or
// quitting flag carries over. The last two tests use no fixture and check the queue across threads
// and after the app is destroyed.
class TickTest : public AppFixture {};

// Ticks 1 and 2 lie below the first typing sweep at 25 and the update check at 100, so with empty
// queues no step of the tick has work to do.
TEST_F(TickTest, AnIdleTickChangesNothingAndAsksForNoRender) {
  KorvelApp& app = start();
  EXPECT_FALSE(app_tick(app, 1));
  EXPECT_FALSE(app_tick(app, 2));
  EXPECT_TRUE(world.window->calls.empty());
  EXPECT_TRUE(world.spawner->calls.empty());
  EXPECT_TRUE(world.engine->calls().empty());
}

TEST_F(TickTest, TrayCommandsComeFirstInOrder) {
  struct Case {
    std::string name;
    std::vector<TrayCommand> commands;
    std::vector<std::string> window_calls;
    // The expected return of app_tick. Show sets it and Hide leaves it as it was, so Show then
    // Hide still reports true; a Quit returns false.
    bool changed;
  } cases[] = {
      {"show", {TrayCommand::Show}, {"show", "activate"}, true},
      {"hide", {TrayCommand::Hide}, {"hide"}, false},
      {"show then hide ends hidden",
       {TrayCommand::Show, TrayCommand::Hide},
       {"show", "activate", "hide"},
       true},
      {"quit stops at once", {TrayCommand::Quit, TrayCommand::Show}, {"quit"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeWorld fresh;
    KorvelApp& app = fresh.start();
    for (auto command : c.commands) fresh.tray->post(command);
    EXPECT_EQ(app_tick(app, 1), c.changed);
    EXPECT_EQ(fresh.window->calls, c.window_calls);
    // The tray is emptied before the first command runs, so the Show queued behind the Quit is
    // gone too, although it was never carried out.
    EXPECT_TRUE(fresh.tray->take_all().empty()) << "every command is taken";
  }
}

// The event is queued before the Quit, yet the Quit wins, because app_tick returns before it reads
// the app's queue. auth_in_flight and the scroll flag are set by hand so that a tick that went on
// would visibly clear them.
TEST_F(TickTest, QuitEndsTheTickBeforeTheEvents) {
  KorvelApp& app = start();
  world.send(app_event::AuthResult{"srv-1", std::unexpected(std::string("boom"))});
  app.auth_in_flight = true;
  app.scroll_to_bottom_pending = true;
  world.tray->post(TrayCommand::Quit);

  EXPECT_FALSE(app_tick(app, 1)) << "no re-render after a quit";
  EXPECT_TRUE(app.quitting);
  EXPECT_EQ(world.engine->calls_named("disconnect_all_servers").size(), 1u);
  EXPECT_EQ(world.window->calls, std::vector<std::string>{"quit"});
  EXPECT_TRUE(app.auth_in_flight) << "the queued result was not applied";
  EXPECT_EQ(app.app_events().size(), 1u);
  EXPECT_TRUE(app.scroll_to_bottom_pending);
  EXPECT_FALSE(app.timeline_scroll.requested());
}

TEST_F(TickTest, EventsQueuedBeforeTheFirstTickApplyOnItInSendOrder) {
  // Queued during construction, before any tick: an engine event and two results.
  KorvelApp& app = start();
  world.engine->emit(core::EngineEvent{ev::ServerError{"srv-1", "E", "first"}});
  world.send(app_event::MediaFetched{"k", std::unexpected(std::string("x")), false});
  world.engine->emit(core::EngineEvent{ev::ServerError{"srv-1", "E", "second"}});
  // Put in by hand, because applying the MediaFetched for "k" takes it out again even though that
  // result is a failure.
  app.pending_media.insert("k");
  world.tray->post(TrayCommand::Show);

  EXPECT_TRUE(app_tick(app, 1));
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "second") << "the later notice replaces the earlier";
  EXPECT_FALSE(app.pending_media.contains("k"));
  EXPECT_EQ(world.window->calls, (std::vector<std::string>{"show", "activate"}));
  EXPECT_EQ(app.app_events().size(), 0u);
  // The queue is empty and the clock has not moved, so the notice is not yet due and nothing
  // changes.
  EXPECT_FALSE(app_tick(app, 2));
}

TEST_F(TickTest, EventsSentWhileApplyingWaitForTheNextTick) {
  KorvelApp& app = start();
  // An operation that reports at once, while the tick is still applying.
  world.spawner->on_call = [&](const Call& call) {
    // Runs while the first tick applies the SnapshotUpdated. By then take_all has moved the batch
    // into a local vector, so the page sent here lands in the emptied queue and not in the batch
    // being walked.
    if (call.op == "fetch_messages") {
      world.send(app_event::MessagesPage{
          "srv-1", std::nullopt, std::unexpected(std::string("later")), MessagePageKind::Latest});
    }
  };
  // The snapshot is copied and sent back unchanged; the update alone makes the app fetch messages.
  auto snapshot = world.engine->snapshots["srv-1"];
  world.engine->emit(core::EngineEvent{ev::SnapshotUpdated{"srv-1", snapshot}});
  EXPECT_TRUE(app_tick(app, 1));
  EXPECT_EQ(world.spawner->calls_named("fetch_messages").size(), 1u);
  EXPECT_TRUE(entry().timelines["c-general"].loading_older);
  EXPECT_EQ(app.app_events().size(), 1u) << "the answer waits for the next tick";
  EXPECT_TRUE(app_tick(app, 2));
  // The failed page ends the loading state as well, and it is applied only in this second tick.
  EXPECT_FALSE(entry().timelines["c-general"].loading_older);
}

// One tick turns the flag into a single Bottom request and clears it, so the second tick finds
// nothing to forward.
TEST_F(TickTest, ScrollRequestIsForwardedOnce) {
  KorvelApp& app = start();
  app.scroll_to_bottom_pending = true;
  EXPECT_TRUE(app_tick(app, 1));
  EXPECT_FALSE(app.scroll_to_bottom_pending);
  EXPECT_EQ(app.timeline_scroll.take(),
            (std::optional<ScrollRequest>{{ScrollRequest::Kind::Bottom, 0}}));
  EXPECT_FALSE(app_tick(app, 2));
}

// Counted from the start, the highlight is due at 3000 ms and the notice at 4000 ms. The ticks run
// at 2999, 3000, 3999 and 4000 ms, so each deadline is tried one millisecond early and exactly on
// time, which pins the comparison to >=.
TEST_F(TickTest, NoticeAndHighlightExpireOnTheirTicks) {
  KorvelApp& app = start();
  set_status_notice_str(app, "hello", NoticeKind::Info);
  app.highlighted_message = "m-1";
  app.highlight_expires_at = world.clock->monotonic + std::chrono::seconds(3);

  world.clock->advance(std::chrono::milliseconds(2999));
  EXPECT_FALSE(app_tick(app, 1));
  EXPECT_TRUE(app.highlighted_message);
  world.clock->advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(app_tick(app, 2)) << "the highlight ends at exactly 3 s";
  EXPECT_FALSE(app.highlighted_message);
  // The deadline must go together with the message: left behind, it would make each later tick
  // report a change.
  EXPECT_FALSE(app.highlight_expires_at);
  EXPECT_TRUE(app.status_notice);

  world.clock->advance(std::chrono::milliseconds(999));
  EXPECT_FALSE(app_tick(app, 3));
  EXPECT_TRUE(app.status_notice);
  world.clock->advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(app_tick(app, 4)) << "the notice ends at exactly 4 s";
  EXPECT_FALSE(app.status_notice);
  EXPECT_FALSE(app_tick(app, 5));
}

// The first notice is set at 0 s and replaced at 3 s. Tick 2 runs at 6 s, when the replacement is
// only three seconds old, so its age must count from its own start.
TEST_F(TickTest, ANoticeSetByAnEventStaysUntilItsOwnDeadline) {
  KorvelApp& app = start();
  set_status_notice_str(app, "old", NoticeKind::Error);
  world.clock->advance(std::chrono::seconds(3));
  world.engine->emit(core::EngineEvent{ev::ServerError{"srv-1", "E", "new"}});
  EXPECT_TRUE(app_tick(app, 1));
  world.clock->advance(std::chrono::seconds(3));
  EXPECT_FALSE(app_tick(app, 2));
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "new");
  EXPECT_EQ(app.status_notice->kind, NoticeKind::Error);
}

TEST_F(TickTest, TypingEntriesExpireOnEvery25thTick) {
  KorvelApp& app = start();
  const std::int64_t now = world.clock->unix_ms();
  // The sweep removes entries with expires_at_ms <= now. So u1, due exactly now, and u3, five
  // milliseconds past, go at tick 25, while u2 at now + 1 stays.
  entry().typing["c-general"] = {
      {"u1", "One", now}, {"u2", "Two", now + 1}, {"u3", "Three", now - 5}};
  entry().typing["c-quiet"] = {{"u4", "Four", now}};

  // u1, u3 and u4 are already due and the clock stands still, so the tick number alone holds the
  // sweep back.
  for (std::uint64_t tick = 1; tick < 25; ++tick) EXPECT_FALSE(app_tick(app, tick));
  EXPECT_EQ(entry().typing["c-general"].size(), 3u) << "no sweep before tick 25";

  EXPECT_TRUE(app_tick(app, 25));
  ASSERT_EQ(entry().typing["c-general"].size(), 1u);
  EXPECT_EQ(entry().typing["c-general"][0].user_id, "u2") << "one expiring later survives";
  // contains is asked first, because indexing the map would itself create a missing list and hide
  // its loss.
  ASSERT_TRUE(entry().typing.contains("c-quiet")) << "an emptied list stays";
  EXPECT_TRUE(entry().typing["c-quiet"].empty());

  world.clock->advance(std::chrono::milliseconds(1));
  // u2 is due since the clock moved, but 26 is no multiple of 25, so it waits for tick 50. Numbers
  // can be skipped, since app_tick looks only at the one it is given.
  EXPECT_FALSE(app_tick(app, 26));
  EXPECT_TRUE(app_tick(app, 50));
  EXPECT_TRUE(entry().typing["c-general"].empty());
  EXPECT_FALSE(app_tick(app, 75)) << "nothing left to remove";
}

TEST_F(TickTest, TheAutomaticUpdateCheckStartsOnceOnTick100) {
  for (bool disabled : {false, true}) {
    SCOPED_TRACE(disabled ? "--disable-auto-update" : "default");
    fakes::FakeWorld fresh;
    fresh.init.launch_options.disable_auto_update = disabled;
    KorvelApp& app = fresh.start();
    for (std::uint64_t tick = 1; tick <= 99; ++tick) app_tick(app, tick);
    EXPECT_TRUE(fresh.spawner->calls_named("check_for_update").empty());
    EXPECT_FALSE(app_tick(app, 100)) << "starting the check is no change";
    // Its failure does not start another.
    fresh.send(app_event::UpdateCheckResult{std::unexpected(std::string("offline")), true});
    // Tick 101 applies the failed result. The start condition also holds for later ticks, so it is
    // update_check_started, still set after the failure, that prevents a second check.
    for (std::uint64_t tick = 101; tick <= 300; ++tick) app_tick(app, tick);
    const auto checks = fresh.spawner->calls_named("check_for_update");
    if (disabled) {
      EXPECT_TRUE(checks.empty());
      // The flag is set only inside the branch that the option closes, so it stays false here.
      EXPECT_FALSE(app.update_check_started);
    } else {
      // The recorded "true" is the automatic argument of start_update_check.
      EXPECT_EQ(checks, (std::vector<Call>{{"check_for_update", {"true"}}}));
      EXPECT_TRUE(app.update_check_started);
    }
  }
}

// The action leaves a render request behind. The tick takes it, which also clears it, so the first
// tick returns true with no other work and the second returns false.
TEST_F(TickTest, ARenderRequestOfAnActionIsServedByTheNextTick) {
  KorvelApp& app = start();
  dismiss_notice_action(app);
  EXPECT_TRUE(app_tick(app, 1));
  EXPECT_FALSE(app_tick(app, 2));
}

TEST_F(TickTest, CloseHidesOrQuits) {
  struct Case {
    std::string name;
    bool tray;
    bool close_to_tray;
    bool quitting;
    // The expected answer of on_window_should_close: true lets the window close, false keeps it.
    bool may_close;
  } cases[] = {
      {"tray and close_to_tray hide", true, true, false, false},
      {"close_to_tray off closes", true, false, false, true},
      {"no tray closes", false, true, false, true},
      {"after a quit closes", true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeWorld fresh;
    fresh.init.tray_available = c.tray;
    fresh.init.settings.close_to_tray = c.close_to_tray;
    KorvelApp& app = fresh.start();
    app.quitting = c.quitting;
    EXPECT_EQ(on_window_should_close(app), c.may_close);
    const auto disconnects = fresh.engine->calls_named("disconnect_all_servers").size();
    if (c.may_close) {
      EXPECT_TRUE(app.quitting);
      // Servers are disconnected on each path that lets the window close, also when quitting was
      // already set, so the last case expects one call too.
      EXPECT_EQ(disconnects, 1u);
      // The answer true is enough to close the window, so neither hide nor quit is called on it.
      EXPECT_TRUE(fresh.window->calls.empty());
    } else {
      EXPECT_FALSE(app.quitting);
      EXPECT_EQ(disconnects, 0u);
      EXPECT_EQ(fresh.window->calls, std::vector<std::string>{"hide"});
    }
  }
}

TEST_F(TickTest, PasteTakesFilesAndImagesAndLeavesText) {
  struct Case {
    std::string name;
    ClipboardItem item;
    // Whether the fake clipboard holds an image. It is separate from item.has_image so that the
    // two can disagree, as they do in the last three cases.
    bool clipboard_image;
    bool taken;
    std::size_t attachments;
  } cases[] = {
      {"file paths are attached", {{"/tmp/a.png", "/tmp/b.txt"}, true, true}, true, true, 2},
      {"an image is pasted", {{}, true, true}, true, true, 1},
      {"text is left to the input", {{}, false, true}, true, false, 0},
      {"nothing at all still tries the clipboard image", {{}, false, false}, true, true, 1},
      {"an image entry the clipboard cannot give", {{}, true, false}, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeWorld fresh;
    fresh.engine->saved_servers = {sample_saved_server("srv-1")};
    fresh.tokens->tokens["srv-1"] = "tok";
    fresh.files->files["/tmp/a.png"] = "PNG";
    fresh.files->files["/tmp/b.txt"] = "text";
    if (c.clipboard_image) fresh.clipboard->image = "\x89PNG";
    KorvelApp& app = fresh.start();
    EXPECT_EQ(on_composer_paste(app, c.item), c.taken);
    // In the first case the item also claims an image and the clipboard holds one, but the paths
    // win: two files give two attachments, not three.
    EXPECT_EQ(app.composer_attachments.size(), c.attachments);
    EXPECT_EQ(fresh.spawner->calls_named("upload_attachment").size(), c.attachments);
    if (c.name == "text is left to the input") {
      // The clipboard does hold an image in this case, so reading it could have produced an
      // unwanted attachment.
      EXPECT_EQ(fresh.clipboard->image_reads, 0);
    }
  }
}

TEST_F(TickTest, APastedImageIsAPngNamedAfterTheUtcTime) {
  // The hex escape ends at P, which is no hex digit, so the image is one byte and nine characters:
  // the 10 bytes expected below.
  world.clipboard->image = "\x89PNG-bytes";
  KorvelApp& app = start();
  ASSERT_TRUE(on_composer_paste(app, {{}, true, false}));
  ASSERT_EQ(app.composer_attachments.size(), 1u);
  const auto& pending = app.composer_attachments[0];
  // The name is built from the fake clock: the date, a hyphen and the time of day to the second.
  EXPECT_EQ(pending.file_name, "pasted-20250301-091542.png");
  EXPECT_EQ(pending.content_type, "image/png");
  EXPECT_EQ(pending.size_bytes, 10u);
  EXPECT_TRUE(pending.uploading);
  // The upload carries the entry's local_id, which links the call to the pending attachment.
  EXPECT_EQ(world.spawner->calls_named("upload_attachment"),
            (std::vector<Call>{{"upload_attachment",
                                {"srv-1", "tok-1", "pasted-20250301-091542.png", "image/png",
                                 "bytes:\x89PNG-bytes", pending.local_id}}}));
  EXPECT_EQ(pending.local_id.size(), 36u);
}

TEST_F(TickTest, APasteWithoutTheAttachPermissionIsRefused) {
  world.engine->snapshots["srv-1"].effective_permissions.attach_files = false;
  world.clipboard->image = "\x89PNG";
  KorvelApp& app = start();
  // A refused paste still counts as taken, so it is not passed on to the text input; the notice
  // tells the user why nothing was attached.
  EXPECT_TRUE(on_composer_paste(app, {{}, true, false}));
  EXPECT_TRUE(app.composer_attachments.empty());
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "You do not have permission to attach files");
  EXPECT_EQ(app.status_notice->kind, NoticeKind::Error);
}

TEST(EventQueueTest, APushAfterTheAppIsGoneIsDropped) {
  fakes::FakeWorld world;
  world.start();
  AppEventSender sender = world.app->event_sender();
  // A weak reference watches the queue's life without prolonging it.
  std::weak_ptr<AppEventQueue> queue = world.events;
  // Destroying the app closes the queue while world.events still holds it, so both sends below
  // meet a closed queue and leave nothing in it.
  world.app.reset();
  EXPECT_TRUE(world.events->closed());
  sender.send(app_event::FilesPicked{{"/tmp/x"}, FilePickKind::Attachments});
  world.engine->emit(core::EngineEvent{ev::ChannelListChanged{"srv-1"}});
  EXPECT_EQ(world.events->size(), 0u);

  // A producer on another thread that outlives everything but its own sender.
  std::thread producer([sender] {
    for (int i = 0; i < 1000; ++i) sender.send(app_event::FilesPicked{{}, FilePickKind::Avatar});
  });
  // The world gives up its references while the producer may still be sending; the copies of the
  // sender keep the queue valid for it.
  world.events.reset();
  world.engine.reset();
  producer.join();
  EXPECT_FALSE(queue.expired()) << "the sender keeps the closed queue alive";
  EXPECT_EQ(queue.lock()->size(), 0u);
  // Assigning an empty sender drops the last reference, since the producer's copy went with its
  // thread.
  sender = AppEventSender();
  EXPECT_TRUE(queue.expired());
}

TEST(EventQueueTest, ProducersOnOtherThreadsKeepTheirOrder) {
  auto queue = std::make_shared<AppEventQueue>();
  std::vector<std::thread> producers;
  for (int p = 0; p < 4; ++p) {
    producers.emplace_back([queue, p] {
      AppEventSender sender(queue);
      for (int i = 0; i < 500; ++i) {
        // The key is producer, colon, index, such as "3:17". The producer number must stay one
        // digit, because the check below reads it from key[0] and the index from position 2.
        sender.send(app_event::MediaFetched{std::to_string(p) + ":" + std::to_string(i),
                                            std::unexpected(std::string()), false});
      }
    });
  }
  // All sends must be finished before the queue is taken, so that the count is exactly 4 * 500 =
  // 2000.
  for (auto& t : producers) t.join();
  const auto taken = queue->take_all();
  ASSERT_EQ(taken.size(), 2000u);
  // Holds the index due next from each producer. Events of different producers may interleave in
  // any way, but each producer's own must come as 0, 1, 2 and so on up to 499.
  std::vector<int> next(4, 0);
  for (const auto& event : taken) {
    const auto& key = std::get<app_event::MediaFetched>(event.value).key;
    const int p = key[0] - '0';
    EXPECT_EQ(key.substr(2), std::to_string(next[p]++));
  }
  EXPECT_TRUE(queue->take_all().empty());
}

}  // namespace
}  // namespace korvel::desktop::app
