// Message bodies on the main window: styled runs as plain texts, links and their ids, pills,
// headings, quotes, list markers, code blocks with their copy button, "(edited)", markup
// shown as the characters it is made of, and a hostile body that must still draw.
#include <QElapsedTimer>

#include "desktop/ui/tests/chat_view_fixture.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using views::PaletteSlot;

// Feeds message bodies through the chat window and reads the result back from the drawn items, so
// the parsing, the styling and the row's layout are checked together. A test opens the chat, puts
// one message in the timeline with show_body, then finds pieces either by object name or by exact
// text with text_item. Names count from zero as row, block, run, so "lnk-0-1-2" is the third run
// in the second block of the first row. Clicks on links and copy buttons end in the fake opener
// and clipboard of the shared world, where their effects are counted.
class ChatBodyViewTest : public ChatViewFixture {
 protected:
  void show_body(const std::string& content, bool edited = false) {
    core::Message m = message("m1", "u-ann", content);
    m.edited = edited;
    show({m});
    position_at(0);
  }
  QQuickItem* text_item(const QString& under, const QString& text) {
    std::vector<QQuickItem*> items;
    all_items(item(under), items);
    for (QQuickItem* found : items) {
      if (found->inherits("QQuickText") && found->property("text").toString() == text) {
        return found;
      }
    }
    return nullptr;
  }
};

// A run's style sits on its text item, but the fill of code and mentions sits on the parent item,
// which is why some checks read parentItem().
TEST_F(ChatBodyViewTest, RunsKeepTheirStyleAsPlainTexts) {
  open_chat();
  show_body("plain **bold** *it* ~~gone~~ `code` @ann @me_user @here");
  QQuickItem* bold = text_item("msg-row-0", "bold");
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->property("font").value<QFont>().weight(), QFont::Bold);
  EXPECT_TRUE(text_item("msg-row-0", "it")->property("font").value<QFont>().italic());
  QQuickItem* gone = text_item("msg-row-0", "gone");
  EXPECT_TRUE(gone->property("font").value<QFont>().strikeOut());
  EXPECT_EQ(rgba(gone->property("color").value<QColor>()), slot_colour(PaletteSlot::text_dim));
  // The key keeps its trailing space: the run ends where the bold one starts, and text_item
  // compares the whole string.
  EXPECT_EQ(rgba(text_item("msg-row-0", "plain ")->property("color").value<QColor>()),
            slot_colour(PaletteSlot::text_secondary));

  QQuickItem* code = text_item("msg-row-0", "code");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->property("font").value<QFont>().pixelSize(), 12);
  EXPECT_EQ(rgba(code->parentItem()->property("color").value<QColor>()),
            slot_colour(PaletteSlot::control));
  // Another user's mention on the control colour, the user's own and a broadcast tinted.
  EXPECT_EQ(rgba(text_item("msg-row-0", "@ann")->parentItem()->property("color").value<QColor>()),
            slot_colour(PaletteSlot::control));
  EXPECT_EQ(
      rgba(text_item("msg-row-0", "@me_user")->parentItem()->property("color").value<QColor>()),
      slot_colour(PaletteSlot::accent_tint));
  EXPECT_EQ(rgba(text_item("msg-row-0", "@here")->parentItem()->property("color").value<QColor>()),
            slot_colour(PaletteSlot::accent_tint));
}

// The two bodies differ in what is expected. The img tag must come back whole as one text, while
// for the second body "bold" must be a text of its own and no text may contain "<b>".
TEST_F(ChatBodyViewTest, MarkupIsShownAsItsCharacters) {
  open_chat();
  show_body("<img src=x onerror=alert(1)>");
  EXPECT_NE(text_item("msg-row-0", "<img src=x onerror=alert(1)>"), nullptr);
  show_body("a <b>bold</b> tag");
  const auto texts = texts_under("msg-row-0");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "bold"), texts.end());
  for (const auto& text : texts) EXPECT_EQ(text.find("<b>"), std::string::npos) << text;
}

// A link's id counts the runs that are not links too. The second paragraph splits into docs (0), "
// and " (1), the bare address (2), ". " (3) and mail (4), so the links are 0, 2 and 4 of block 1.
TEST_F(ChatBodyViewTest, LinksOpenOnlyThroughTheAppAndCarryTheirIds) {
  open_chat();
  show_body(
      "first\n\n[docs](https://docs.example.test/a) and https://b.example.test. "
      "[mail](mailto:x@example.test)");
  ASSERT_TRUE(shown("lnk-0-1-0"));
  EXPECT_EQ(text_of("lnk-0-1-0"), "docs");
  EXPECT_EQ(colour_of("lnk-0-1-0"), slot_colour(PaletteSlot::accent_hover));
  EXPECT_TRUE(item("lnk-0-1-0")->property("font").value<QFont>().underline());
  EXPECT_TRUE(shown("lnk-0-1-2")) << "the text between the links shifts the index";
  // The full stop after the bare address belongs to the sentence, so the link's text ends before
  // it.
  EXPECT_EQ(text_of("lnk-0-1-2"), "https://b.example.test");

  click("lnk-0-1-0");
  ASSERT_EQ(world.opener->opened.size(), 1u);
  EXPECT_EQ(world.opener->opened[0], "https://docs.example.test/a") << "its url, not its text";

  // Another scheme is drawn as a link but never handed to the opener.
  ASSERT_TRUE(shown("lnk-0-1-4"));
  EXPECT_EQ(text_of("lnk-0-1-4"), "mail");
  click("lnk-0-1-4");
  // Still one, from the docs click: the mailto link leaves the opener untouched and raises a
  // notice instead.
  EXPECT_EQ(world.opener->opened.size(), 1u);
  ASSERT_TRUE(app().status_notice.has_value());
  EXPECT_NE(app().status_notice->text.find("Could not open link"), std::string::npos);
}

// The body is marked edited and has several blocks, so that one message covers each look and also
// shows where the edited mark goes.
TEST_F(ChatBodyViewTest, BlocksTakeTheirLook) {
  open_chat();
  show_body("# Title\n\n#### Small\n\n> quoted\n\n3. third\n- dot\n\n---\n\nlast", true);
  QQuickItem* title = text_item("msg-row-0", "Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->property("font").value<QFont>().pixelSize(), 18);
  EXPECT_EQ(title->property("font").value<QFont>().weight(), QFont::Bold);
  EXPECT_EQ(rgba(title->property("color").value<QColor>()), slot_colour(PaletteSlot::text));
  EXPECT_EQ(text_item("msg-row-0", "Small")->property("font").value<QFont>().pixelSize(), 14);
  EXPECT_EQ(rgba(text_item("msg-row-0", "quoted")->property("color").value<QColor>()),
            slot_colour(PaletteSlot::text_muted));
  // The list starts at 3 in the source and its marker must keep that number; the dash item gets a
  // bullet character instead.
  EXPECT_NE(text_item("msg-row-0", "3."), nullptr);
  EXPECT_NE(text_item("msg-row-0", "\u2022"), nullptr);
  // "(edited)" ends the last block, once.
  const auto texts = texts_under("msg-row-0");
  ASSERT_FALSE(texts.empty());
  // Exactly one, although the body has many blocks: a mark added per block would raise the count,
  // and the next check fixes its place after "last".
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "(edited)"), 1);
  EXPECT_EQ(texts.back(), "(edited)");
}

TEST_F(ChatBodyViewTest, CodeBlocksShowTheirLanguageAndCopy) {
  open_chat();
  // The spaces after "py" and the blank line before the closing fence are there to be dropped: the
  // language must read "py" and the text must end at print(2). The second fence names no language
  // and falls back to the label "code".
  show_body("```py  \nprint(1)\nprint(2)\n\n```\n\n```\nplain\n```", true);
  EXPECT_EQ(text_of("code-lang-0-0"), "py");
  EXPECT_EQ(text_of("code-text-0-0"), "print(1)\nprint(2)");
  EXPECT_EQ(text_of("code-lang-0-1"), "code");
  EXPECT_LE(item("code-text-0-0")->parentItem()->width(), 640.0);
  const auto texts = texts_under("msg-row-0");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "(edited)"), 0) << "never after code";

  // The button shares the row and block numbers of its text, so this copies the second block. The
  // whole list is compared, which rules out a second copy, the fences and a trailing line break.
  click("cp-code-0-1");
  EXPECT_EQ(world.clipboard->copied, (std::vector<std::string>{"plain"}));
  ASSERT_TRUE(app().status_notice.has_value());
  EXPECT_EQ(app().status_notice->text, "Copied code block");
}

// Three bodies strain different parts: 10000 nested quote marks for depth, at least 64 KiB of code
// for length, and 5000 links for the number of elements.
TEST_F(ChatBodyViewTest, AHostileBodyStillDraws) {
  open_chat();
  std::string quotes(10000, '>');
  quotes += " deep";
  std::string code = "```\n";
  while (code.size() < 65536) code += "for (int i = 0; i < n; ++i) sum += i; // @x\n";
  code += "```";
  std::string links;
  for (int i = 0; i < 5000; ++i) links += "[a](http://x.test/" + std::to_string(i) + ") ";
  // Each hostile body in a timeline of its own, after its first row: the row draws, the row
  // after it follows, and the view still moves.
  const struct {
    std::string body;
    // Empty for the quotes, whose body has no named item to look for; the loop then checks the
    // rows alone.
    QString first_item;
  } cases[] = {{quotes, ""}, {code, "code-text-0-0"}, {links, "lnk-0-0-0"}};
  QElapsedTimer timer;
  timer.start();
  for (const auto& c : cases) {
    show({message("m1", "u-ann", c.body), message("m2", "u-bob", "after", 30)});
    // Going to the bottom and back makes the view lay out both rows and move past the large one,
    // which a look at the first row alone would not show.
    app().timeline_scroll.scroll_to_bottom();
    refresh_views();
    EXPECT_TRUE(shown("msg-row-1"));
    EXPECT_EQ(text_of("msg-author-1"), "u-bob");
    position_at(0);
    ASSERT_TRUE(shown("msg-row-0"));
    if (!c.first_item.isEmpty()) {
      EXPECT_TRUE(shown(c.first_item)) << c.first_item.toStdString();
    }
  }
  // How long it took is the benchmark's business; here it is only reported.
  RecordProperty("hostile_bodies_ms", static_cast<int>(timer.elapsed()));
  // The links body was the last case, so it is still in row 0. With the spaces between links
  // counted as runs, index 4000 would be link 2000 of 5000, so its absence shows a limit and not
  // the end of the body.
  EXPECT_FALSE(shown("lnk-0-0-4000")) << "a body's elements are bounded";
  // The quotes are shown again because the loop left the links in place. However deep the nesting,
  // the words behind it must still be drawn.
  show({message("m1", "u-ann", quotes)});
  EXPECT_NE(text_item("msg-row-0", "deep"), nullptr);
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
