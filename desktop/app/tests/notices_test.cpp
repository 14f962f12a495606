// Status notices, failure texts and the link rule.
#include "desktop/app/notices.hpp"

#include <gtest/gtest.h>

#include "desktop/app/tests/app_fixture.hpp"

namespace korvel::desktop::app {
namespace {

// Checks how notices are set, replaced and dismissed, how an error becomes its text, and which
// link targets are passed to the system opener. The fake clock makes expiry times exact, and the
// fake opener records its targets and can be told to fail. The two link functions differ: one
// applies the web link rule and prefixes its failures, the other hands its target over unchanged
// and shows the bare error. The app is started in SetUp because app() dereferences it.
class NoticeTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    start();
  }
  KorvelApp& app() { return *world.app; }
};

TEST_F(NoticeTest, ANewNoticeReplacesTheOldAndRestartsFourSeconds) {
  set_status_notice(app(), "first", NoticeKind::Error);
  // With the first notice set at second 0, the second one is set at 3 and expires at 7; keeping
  // the old deadline would end it at 4.
  world.clock->advance(std::chrono::seconds(3));
  set_status_notice_str(app(), "second", NoticeKind::Info);
  ASSERT_TRUE(app().status_notice);
  EXPECT_EQ(
      *app().status_notice,
      (StatusNotice{"second", world.clock->monotonic + std::chrono::seconds(4), NoticeKind::Info}));
  EXPECT_FALSE(app().render_requested()) << "setting a notice asks for no render itself";
}

TEST_F(NoticeTest, DismissingRemovesAtOnce) {
  set_status_notice_str(app(), "x", NoticeKind::Info);
  dismiss_notice_action(app());
  EXPECT_FALSE(app().status_notice);
  EXPECT_TRUE(app().take_render_request());
  // Dismissal only clears the current notice and does not suppress later ones.
  set_status_notice_str(app(), "y", NoticeKind::Info);
  EXPECT_EQ(app().status_notice->text, "y");
}

TEST(OperationErrorTextTest, KeepsTheMessageOrSaysOperationFailed) {
  struct Case {
    std::string message;
    std::string shown;
  } cases[] = {
      {"Server is not connected", "Server is not connected"},
      {"  spaced  ", "  spaced  "},
      {"", "Operation failed."},
      {" \t\n", "Operation failed."},
      {"\xE3\x80\x80", "Operation failed."},  // an ideographic space
  };
  for (const auto& c : cases) {
    // The text is passed on untrimmed, so \"  spaced  \" keeps its spaces; only a message made up
    // entirely of whitespace, Unicode spaces included, gets the fallback. The kind of error makes
    // no difference.
    EXPECT_EQ(operation_error_text(core::CoreError::network(c.message)), c.shown) << c.message;
    EXPECT_EQ(operation_error_text(core::CoreError::internal(c.message)), c.shown);
  }
}

TEST_F(NoticeTest, OnlyWebLinksReachTheOpener) {
  struct Case {
    std::string target;
    std::optional<std::string> opened;  // none: refused
  } cases[] = {
      {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
      {"HTTP://Example.COM", "http://example.com/"},
      {"  https://example.com/x  ", "https://example.com/x"},
      {"file:///etc/passwd", std::nullopt},
      {"file://server/share/run.exe", std::nullopt},
      {"\\\\server\\share\\run.exe", std::nullopt},
      {"C:\\Windows\\System32\\calc.exe", std::nullopt},
      {"calc", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"ms-settings:privacy", std::nullopt},
      {"mailto:someone@example.com", std::nullopt},
      {"ftp://example.com/", std::nullopt},
      {"//example.com/path", std::nullopt},
      {"/relative/path", std::nullopt},
      {"https://", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // The rows share one app, so a target or notice left by the previous row would otherwise
    // decide this one.
    world.opener->opened.clear();
    app().status_notice.reset();
    open_link_or_notice(app(), c.target);
    if (c.opened) {
      EXPECT_EQ(world.opener->opened, std::vector<std::string>{*c.opened});
      EXPECT_FALSE(app().status_notice);
    } else {
      EXPECT_TRUE(world.opener->opened.empty());
      ASSERT_TRUE(app().status_notice);
      EXPECT_EQ(app().status_notice->text, "Could not open link: only web links can be opened");
      EXPECT_EQ(app().status_notice->kind, NoticeKind::Error);
      EXPECT_TRUE(app().take_render_request());
    }
  }
}

TEST_F(NoticeTest, AnOpenerFailureIsShownWithOrWithoutThePrefix) {
  // The error stays set for both calls below, and the fake still records the target of a failing
  // open.
  world.opener->error = "no handler";
  open_link_or_notice(app(), "https://example.com");
  ASSERT_TRUE(app().status_notice);
  EXPECT_EQ(app().status_notice->text, "Could not open link: no handler");

  world.opener->opened.clear();
  // A bare path like this is refused by open_link_or_notice, so cached files need this function,
  // which skips the web link rule.
  open_link_or_error_notice(app(), "/data/media-cache/abc.png");
  EXPECT_EQ(world.opener->opened, std::vector<std::string>{"/data/media-cache/abc.png"})
      << "the cached file is handed over as it is";
  // The earlier notice, which had the prefix, has been replaced by the opener's own text.
  EXPECT_EQ(app().status_notice->text, "no handler");
  EXPECT_EQ(app().status_notice->kind, NoticeKind::Error);
}

TEST_F(NoticeTest, ASuccessfulOpenIsSilent) {
  open_link_or_error_notice(app(), "/data/media-cache/abc.png");
  EXPECT_FALSE(app().status_notice);
  EXPECT_FALSE(app().render_requested());
}

}  // namespace
}  // namespace korvel::desktop::app
