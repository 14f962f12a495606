/*
 * Checks finding, showing and hiding the app's windows, the tray on a display without a
 * notification area, and the queue that carries tray commands between threads.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>
#include <thread>

#include "desktop/shell/platform/tray.hpp"
#include "desktop/shell/platform/window.hpp"

namespace korvel::desktop::platform {
namespace {

TEST(WindowOpsTest, FindsTheWindowWithExactlyThatTitle) {
  QWindow beta;
  // Created first and starting with the same word, so a search by prefix would return this window
  // instead of main.
  beta.setTitle("Vessamy Beta");
  QWindow main;
  main.setTitle("Vessamy");
  QWindow second;
  second.setTitle("Vessamy");
  EXPECT_EQ(find_app_window("Vessamy"), &main) << "the first window with the title";
  EXPECT_EQ(find_app_window("Vessamy Beta"), &beta);
  EXPECT_EQ(find_app_window("Vessamy B"), nullptr);
  EXPECT_EQ(find_app_window("vessamy"), nullptr);
}

TEST(WindowOpsTest, BringsAHiddenOrMinimisedWindowBackAndHidesIt) {
  QWindow window;
  window.setTitle("Vessamy");
  window.resize(200, 100);
  bring_window_to_front(nullptr);  // harmless
  hide_window(nullptr);

  bring_window_to_front(&window);
  EXPECT_TRUE(window.isVisible());
  hide_window(&window);
  EXPECT_FALSE(window.isVisible());

  window.showMinimized();
  // Confirms the starting state; otherwise the check for a cleared flag below would prove nothing.
  ASSERT_TRUE(window.windowStates() & Qt::WindowMinimized);
  bring_window_to_front(&window);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.windowStates() & Qt::WindowMinimized);
}

TEST(TrayOffscreenTest, WithoutANotificationAreaThereIsNoIcon) {
  auto commands = std::make_shared<TrayCommandQueue>();
  auto tray = start_tray(commands);
  // The tray object exists even without an icon, so callers ask available() instead of testing for
  // null.
  ASSERT_NE(tray, nullptr);
  EXPECT_FALSE(tray->available());
  EXPECT_TRUE(commands->take_all().empty());
}

TEST(TrayCommandQueueTest, TakesEveryPendingCommandInOrderFromAnyThread) {
  TrayCommandQueue queue;
  // Posts 0, 1, 2, 0, 1, 2 and so on, so a swapped, lost or repeated command breaks the pattern.
  std::thread poster([&] {
    for (int i = 0; i < 300; ++i) queue.post(static_cast<TrayCommand>(i % 3));
  });
  std::vector<TrayCommand> seen;
  while (seen.size() < 300) {
    // Runs while the other thread may still be posting, so a batch can be empty or hold part of
    // the commands; joined together, the batches must keep the posting order.
    for (TrayCommand c : queue.take_all()) seen.push_back(c);
  }
  poster.join();
  for (std::size_t i = 0; i < seen.size(); ++i) {
    ASSERT_EQ(seen[i], static_cast<TrayCommand>(i % 3)) << i;
  }
  EXPECT_TRUE(queue.take_all().empty());
}

}  // namespace
}  // namespace korvel::desktop::platform
