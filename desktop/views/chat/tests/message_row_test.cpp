// Tests of the message row view: actions, header and continuation, reply quote, name colour,
// body blocks, attachments, reaction chips and the quick-reaction picker.

#include "desktop/views/chat/message_row.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace korvel::desktop::views::chat {
namespace {

using std::chrono::seconds;

// Sets id, colour and position; the remaining fields keep their defaults.
core::Role role(std::string id, std::string color, std::int32_t position) {
  core::Role r;
  r.id = std::move(id);
  r.color = std::move(color);
  r.position = position;
  return r;
}

// One string serves as user id, username and display name. The role ids have to equal the id of a
// role in the fixture's list to count as held.
core::Member member(std::string user_id, std::vector<std::string> role_ids) {
  core::Member m;
  m.user_id = std::move(user_id);
  m.username = m.user_id;
  m.display_name = m.user_id;
  m.role_ids = std::move(role_ids);
  return m;
}

// A frame in UTC where it is noon on 4 March 2024, with a map as the fetched media.
struct Fixture {
  // std::less<> lets find take a std::string_view without building a std::string. Keys join the
  // server id, "::" and the file's URL, as in "srv::/files/a.png".
  std::map<std::string, std::string, std::less<>> media;
  std::vector<core::Member> members;
  std::vector<core::Role> roles;
  RowFrame frame;

  Fixture() {
    frame.server_id = "srv";
    frame.own_user_id = "me";
    frame.own_username = "me";
    frame.may_react = true;
    // The lambda holds this, so a copied fixture would still look in the first one's map; tests
    // keep the fixture as a local and do not copy it. The map is read at call time, so media added
    // between two rows is found by the second.
    frame.loaded_media = [this](std::string_view key) -> std::optional<LoadedMedia> {
      const auto found = media.find(key);
      if (found == media.end()) return std::nullopt;
      return LoadedMedia{found->second, 0};
    };
    // The function returns an offset of zero for any instant, so the 09:05Z of message() keeps its
    // hour and its day and reads "Today at 9:05 AM".
    frame.clock =
        LocalClock{std::chrono::sys_days{std::chrono::year{2024} / 3 / 4} + std::chrono::hours{12},
                   [](std::chrono::sys_seconds) { return std::optional<seconds>(0); }};
  }

  // Members and roles are handed to the frame again on each call, so a test can change them
  // between rows. The context holds bare pointers, so the message and the reply target must
  // outlive the call. The default index 3 is the 3 in ids such as "msg-row-3".
  MessageRowView row(const core::Message& message, bool continuation = false,
                     const core::Message* replied_to = nullptr, std::size_t index = 3) {
    frame.members = members;
    frame.roles = roles;
    return message_row_view(RowContext{&frame, &message, replied_to, continuation, index});
  }
};

// The default author u1 is neither the reader "me" nor a member until a test adds one. The id m1
// is what the editing, highlight and picker tests set in the frame.
core::Message message(std::string author = "u1") {
  core::Message m;
  m.id = "m1";
  m.channel_id = "c1";
  m.author_id = std::move(author);
  m.author_name = "ada lovelace";
  m.content = "hello";
  m.timestamp = "2024-03-04T09:05:00Z";
  return m;
}

// Reduces the views to their actions in display order, so that the comparison covers order as well
// as presence.
std::vector<RowAction> kinds(const std::vector<RowActionView>& actions) {
  std::vector<RowAction> out;
  for (const auto& a : actions) out.push_back(a.action);
  return out;
}

// Reply and Copy are in every row. React follows may_react and Pin follows may_manage; Edit goes
// with one's own message and Report with someone else's. Delete needs either authorship or
// may_manage.
TEST(RowActions, DependOnAuthorshipAndPermissions) {
  using A = RowAction;
  struct Case {
    bool own, may_react, may_manage;
    std::vector<RowAction> expected;
  };
  const std::vector<Case> cases = {
      {true, false, false, {A::Reply, A::Edit, A::Copy, A::Delete}},
      {true, true, false, {A::Reply, A::React, A::Edit, A::Copy, A::Delete}},
      {true, true, true, {A::Reply, A::React, A::Edit, A::Pin, A::Copy, A::Delete}},
      {false, false, false, {A::Reply, A::Copy, A::Report}},
      {false, true, false, {A::Reply, A::React, A::Copy, A::Report}},
      {false, false, true, {A::Reply, A::Pin, A::Copy, A::Report, A::Delete}},
      {false, true, true, {A::Reply, A::React, A::Pin, A::Copy, A::Report, A::Delete}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kinds(row_actions(c.own, c.may_react, c.may_manage, false, 0)), c.expected)
        << c.own << c.may_react << c.may_manage;
  }
}

TEST(RowActions, CarryRowIdsIconsAndColours) {
  // With every flag set, the order is reply, react, edit, pin, copy, delete, which puts pin at 3
  // and delete at 5 below. The fourth argument is the pinned state, which picks the pin icon and
  // colour, and 7 is the row index.
  const std::vector<RowActionView> actions = row_actions(true, true, true, true, 7);
  std::vector<std::string> ids;
  for (const auto& a : actions) ids.push_back(a.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"act-reply-7", "act-react-7", "act-edit-7", "act-pin-7",
                                           "act-copy-7", "act-del-7"}));
  EXPECT_EQ(actions[1].name, "act-react");
  EXPECT_EQ(actions[3].icon, "icons/pin-off.svg");
  EXPECT_EQ(actions[3].icon_color, PaletteSlot::warning);
  EXPECT_EQ(actions[5].icon_color, PaletteSlot::danger);
  // For someone else's message without React, the order is reply, pin, copy, report, delete, so
  // pin moves to 1.
  const std::vector<RowActionView> unpinned = row_actions(false, false, true, false, 0);
  EXPECT_EQ(unpinned[1].icon, "icons/pin.svg");
  EXPECT_EQ(unpinned[1].icon_color, PaletteSlot::text_muted);
}

TEST(MessageRow, HeaderRowShowsAvatarNameTimeAndMarks) {
  Fixture f;
  core::Message m = message();
  m.author_is_bot = true;
  m.pinned = true;
  const MessageRowView view = f.row(m);
  EXPECT_EQ(view.id, "msg-row-3");
  EXPECT_EQ(view.hover_group, "msg-grp-3");
  EXPECT_FALSE(view.continuation);
  EXPECT_EQ(view.author_name, "ada lovelace");
  EXPECT_EQ(view.initials, "AL");
  // The colour is worked out from the author's id, not from the shown name.
  EXPECT_EQ(view.avatar_color, avatar_color("u1"));
  EXPECT_FALSE(view.avatar_image);
  EXPECT_FALSE(view.name_color);  // not a member: the text colour
  EXPECT_TRUE(view.bot_badge);
  EXPECT_TRUE(view.pin_mark);
  EXPECT_EQ(view.time_text, "Today at 9:05 AM");
  // A header row puts its time in time_text and leaves hover_time empty; a continuation does the
  // reverse.
  EXPECT_TRUE(view.hover_time.empty());
  ASSERT_EQ(view.body.size(), 1u);
  EXPECT_EQ(view.body[0].runs[0].text, "hello");
}

TEST(MessageRow, ContinuationShowsOnlyItsHoverTime) {
  Fixture f;
  core::Message m = message();
  // The pin and bot flags are set so that their absence below comes from the continuation, not
  // from the message.
  m.pinned = true;
  m.author_is_bot = true;
  const MessageRowView view = f.row(m, true);
  EXPECT_TRUE(view.continuation);
  EXPECT_EQ(view.hover_time, "9:05 AM");
  EXPECT_TRUE(view.author_name.empty());
  EXPECT_TRUE(view.initials.empty());
  EXPECT_TRUE(view.time_text.empty());
  EXPECT_FALSE(view.bot_badge);
  EXPECT_FALSE(view.pin_mark);

  // A timestamp that cannot be read gives an empty time in both kinds of row rather than an error.
  m.timestamp = "yesterday";
  EXPECT_EQ(f.row(m, true).hover_time, "");
  EXPECT_EQ(f.row(m, false).time_text, "");
}

TEST(MessageRow, EmptyAuthorIdTakesPaletteEntryOne) {
  Fixture f;
  EXPECT_EQ(f.row(message("")).avatar_color, parse_color_hsla(AVATAR_PALETTE[1], Hsla{}));
}

TEST(MessageRow, AvatarImageComesFromLoadedMediaOnly) {
  Fixture f;
  f.members = {member("u1", {})};
  // The avatar's URL comes from the member record, not from the message, so the author has to be
  // in the member list. Until the media lookup answers, the row has no image.
  f.members[0].avatar_url = "/files/a.png";
  EXPECT_FALSE(f.row(message()).avatar_image);
  f.media["srv::/files/a.png"] = "/cache/abc.png";
  EXPECT_EQ(f.row(message()).avatar_image, "/cache/abc.png");
}

// Only held roles with a usable colour compete, and position decides among them. Black and blank
// ones drop out before the comparison, so in the third case a at position 1 wins over two roles at
// 9. On equal positions the one later in the list wins.
TEST(MessageRow, NameColourTakesTheHighestVisibleRole) {
  struct Case {
    std::string name;
    std::vector<core::Role> roles;
    std::vector<std::string> held;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"highest position wins",
       {role("a", "#ff0000", 5), role("b", "#00ff00", 9), role("c", "#0000ff", 1)},
       {"a", "b", "c"},
       "#00ff00"},
      {"a tie goes to the later role",
       {role("a", "#ff0000", 5), role("b", "#00ff00", 5)},
       {"a", "b"},
       "#00ff00"},
      {"black and blank do not count",
       {role("a", "#ff0000", 1), role("b", "#000000", 9), role("c", " ", 9)},
       {"a", "b", "c"},
       "#ff0000"},
      {"roles not held do not count",
       {role("a", "#ff0000", 1), role("b", "#00ff00", 9)},
       {"a"},
       "#ff0000"},
      {"no coloured role", {role("a", "", 1)}, {"a"}, std::nullopt},
      {"an unparsable colour falls back", {role("a", "red", 1)}, {"a"}, std::nullopt},
  };
  for (const Case& c : cases) {
    // A fresh fixture for each case keeps roles and members from carrying over.
    Fixture f;
    f.members = {member("u1", c.held)};
    f.roles = c.roles;
    const std::optional<Hsla> color = f.row(message()).name_color;
    if (c.expected) {
      // The expected value goes through the same parser, so this checks which role was chosen and
      // not the colour conversion.
      EXPECT_EQ(color, parse_color_hsla(*c.expected, Hsla{})) << c.name;
    } else {
      EXPECT_FALSE(color) << c.name;
    }
  }
}

TEST(MessageRow, ReplyQuoteCutsTheTargetOrFallsBack) {
  Fixture f;
  core::Message m = message();
  m.reply_to_id = "m0";
  // The reply id is set but no target is passed, so the quote shows its fixed texts. It still
  // carries the channel and message ids that the jump needs.
  const MessageRowView missing = f.row(m);
  ASSERT_TRUE(missing.reply_quote);
  EXPECT_EQ(missing.reply_quote->id, "reply-quote-3");
  EXPECT_EQ(missing.reply_quote->author_name, "original message");
  EXPECT_EQ(missing.reply_quote->text, "Click to jump to message");
  EXPECT_EQ(missing.reply_quote->jump_channel_id, "c1");
  EXPECT_EQ(missing.reply_quote->jump_message_id, "m0");

  core::Message target = message("u2");
  target.author_name = "bob";
  std::string long_text;
  // Each of these characters takes two bytes in UTF-8, so the text has 80 characters in 160 bytes.
  for (int i = 0; i < 80; ++i) long_text += "\u00e9";
  target.content = long_text;
  const MessageRowView found = f.row(m, false, &target);
  EXPECT_EQ(found.reply_quote->author_name, "bob");
  // The cut counts characters: 72 of them are 144 bytes, with no ellipsis added. A cut at 72 bytes
  // would keep just 36.
  EXPECT_EQ(found.reply_quote->text, long_text.substr(0, 72 * 2));

  EXPECT_FALSE(f.row(message()).reply_quote);
}

TEST(MessageRow, EditingReplacesTheBodyAndKeepsTheRest) {
  Fixture f;
  core::Message m = message("me");
  m.edited = true;
  m.reactions = {{"\U0001F44D", 1, {"me"}}};
  // Edit mode depends on this id being equal to the message's own id; the later "other" leaves the
  // same row in its normal look.
  f.frame.editing_message_id = "m1";
  const MessageRowView view = f.row(m);
  EXPECT_TRUE(view.editing);
  EXPECT_TRUE(view.body.empty());
  EXPECT_EQ(view.save_edit_id, "save-edit-3");
  EXPECT_EQ(view.cancel_edit_id, "cancel-edit-3");
  EXPECT_EQ(view.reactions.size(), 1u);
  EXPECT_FALSE(view.actions.empty());

  f.frame.editing_message_id = "other";
  EXPECT_FALSE(f.row(m).editing);
}

TEST(MessageRow, HighlightPickerAndOwnership) {
  Fixture f;
  core::Message m = message("me");
  f.frame.highlighted_message = "m1";
  f.frame.reaction_picker_for = "m1";
  const MessageRowView view = f.row(m);
  EXPECT_TRUE(view.own);
  EXPECT_TRUE(view.highlighted);
  EXPECT_TRUE(view.picker_open);
  // Ids count from zero, so the last of the 30 entries in row 3 is "ep-3-29".
  EXPECT_EQ(view.quick_reactions.size(), 30u);
  EXPECT_EQ(view.quick_reactions[29].id, "ep-3-29");

  // With the picker closed, the row carries no quick reactions at all.
  f.frame.reaction_picker_for = std::nullopt;
  EXPECT_TRUE(f.row(m).quick_reactions.empty());
}

TEST(MessageRow, EmptyMessageHasNoBody) {
  Fixture f;
  core::Message m = message();
  m.content = "   ";
  // The edited mark hangs on a body block, so an edited message of white space has nowhere to show
  // it, and no block is made up for it.
  m.edited = true;
  const MessageRowView view = f.row(m);
  EXPECT_TRUE(view.body.empty());
  EXPECT_TRUE(view.attachments.empty());
  EXPECT_FALSE(view.author_name.empty());
}

// The mark belongs to the last block alone. When that is a code block or a rule, no block gets it;
// it does not move back to the paragraph before.
TEST(BodyViews, EditedMarkEndsTheLastLineButNeverACodeBlockOrRule) {
  struct Case {
    std::string text;
    bool edited;
    std::vector<bool> show_edited;
  };
  const std::vector<Case> cases = {
      {"a\n\nb", true, {false, true}},
      {"a\n\nb", false, {false, false}},
      {"# h", true, {true}},
      {"> q", true, {true}},
      {"- i", true, {true}},
      {"a\n\n```\nx\n```", true, {false, false}},
      {"a\n\n---", true, {false, false}},
  };
  for (const Case& c : cases) {
    const auto views = body_views(parse_message_blocks(c.text, std::nullopt), c.edited, 0);
    std::vector<bool> shown;
    for (const auto& v : views) shown.push_back(v.show_edited);
    EXPECT_EQ(shown, c.show_edited) << c.text;
  }
}

TEST(BodyViews, BlocksCarryTheirLook) {
  const auto views =
      body_views(parse_message_blocks(
                     "# one\n## two\n#### four\n\n3. x\n- y\n\n> q\n\n```\nc\n```\n\n```py\nd\n```",
                     std::nullopt),
                 false, 2);
  // Three headings, two list items, one quote and two code blocks make eight views, and the ASSERT
  // guards the indexing below.
  ASSERT_EQ(views.size(), 8u);
  EXPECT_EQ(views[0].text_size_rem, 1.125f);
  EXPECT_EQ(views[1].text_size_rem, 1.0f);
  EXPECT_EQ(views[2].text_size_rem, 0.875f);
  EXPECT_TRUE(views[2].heavy);
  EXPECT_EQ(views[2].line_color, PaletteSlot::text);
  // The marker keeps the number the list starts with, so "3. x" shows "3." and not "1.".
  EXPECT_EQ(views[3].marker, "3.");
  EXPECT_EQ(views[4].marker, "\u2022");
  EXPECT_EQ(views[5].line_color, PaletteSlot::text_muted);
  EXPECT_EQ(views[6].language_label, "code");
  // The id joins the row index 2 and the block index 6.
  EXPECT_EQ(views[6].copy_id, "cp-code-2-6");
  EXPECT_EQ(views[6].code, "c");
  EXPECT_EQ(views[7].language_label, "py");
}

TEST(BodyViews, RunsCarryIdsColoursAndPills) {
  // The paragraph "first" is there so that the line under test has block index 1, which tells the
  // block part of an id from the row part.
  const auto views = body_views(
      parse_message_blocks(
          "first\n\n[a](http://a.test) and https://b.test @myself @you @here `c` ~~s~~", "myself"),
      false, 0);
  ASSERT_EQ(views.size(), 2u);
  const auto& runs = views[1].runs;
  // The texts between the seven styled runs take the odd indexes, so links, mentions, code and
  // struck text sit at the even ones: 7 + 6 = 13.
  ASSERT_EQ(runs.size(), 13u);
  EXPECT_EQ(runs[0].id, "lnk-0-1-0");
  EXPECT_EQ(runs[0].url, "http://a.test");
  EXPECT_EQ(runs[0].text_color, PaletteSlot::accent_hover);
  EXPECT_EQ(runs[2].id, "lnk-0-1-2");  // the text between the links shifts the index
  EXPECT_EQ(runs[4].kind, RunKind::Mention);
  EXPECT_EQ(runs[4].background, PaletteSlot::accent_tint);  // the user
  EXPECT_EQ(runs[6].background, PaletteSlot::control);      // someone else
  EXPECT_EQ(runs[8].background, PaletteSlot::accent_tint);  // a broadcast
  EXPECT_EQ(runs[10].kind, RunKind::Code);
  EXPECT_TRUE(runs[10].monospace);
  EXPECT_EQ(runs[10].background, PaletteSlot::control);
  EXPECT_TRUE(runs[12].strikethrough);
  EXPECT_EQ(runs[12].text_color, PaletteSlot::text_dim);
  EXPECT_FALSE(runs[1].text_color);  // plain text takes the line's colour
}

// A soft break and a hard one with two trailing spaces look the same here. Each is a run of its
// own, so the five runs alternate between text and break.
TEST(BodyViews, OnlyALineOfItsOwnBreaksTheRuns) {
  const auto views = body_views(parse_message_blocks("one\ntwo  \nthree", std::nullopt), false, 0);
  ASSERT_EQ(views.size(), 1u);
  std::vector<bool> breaks;
  for (const auto& run : views[0].runs) breaks.push_back(run.line_break);
  EXPECT_EQ(breaks, (std::vector<bool>{false, true, false, true, false}));
}

TEST(BodyViews, AnOversizedBodyEndsInOnePlainParagraph) {
  // Within the budget: every element drawn as it is.
  std::string fits;
  // A paragraph with one run counts as two elements, the block and the run, so half the limit in
  // paragraphs fills the budget exactly.
  for (std::size_t i = 0; i < kMaxBodyElements / 2; ++i) fits += "p\n\n";
  EXPECT_EQ(body_views(parse_message_blocks(fits, std::nullopt), true, 0).size(),
            kMaxBodyElements / 2);

  // Thousands of links in one paragraph: its first runs, then the rest as one text.
  std::string links;
  for (int i = 0; i < 5000; ++i) links += "[a](http://x.test/" + std::to_string(i) + ") ";
  auto views = body_views(parse_message_blocks(links, std::nullopt), true, 3);
  ASSERT_EQ(views.size(), 2u);
  const std::size_t kept = views[0].runs.size();
  // The budget covers the first paragraph, its kept runs, and two more elements held back for the
  // closing paragraph and its single run.
  EXPECT_EQ(1 + kept + 2, kMaxBodyElements);
  EXPECT_EQ(views[0].runs[0].kind, RunKind::Link);
  // Links sit at even run indexes with spaces between them, and an id keeps the run's index in the
  // paragraph: row 3, block 0, run 252.
  EXPECT_EQ(views[0].runs[252].id, "lnk-3-0-252");
  // The mark moves from the shortened paragraph to the closing one, which now ends the message.
  EXPECT_FALSE(views[0].show_edited);
  ASSERT_EQ(views[1].runs.size(), 1u);
  EXPECT_EQ(views[1].kind, BlockKind::Paragraph);
  EXPECT_EQ(views[1].runs[0].kind, RunKind::Text);
  EXPECT_TRUE(views[1].show_edited);
  // Nothing is lost: the kept runs and the rest give the whole text.
  std::string shown;
  for (const auto& run : views[0].runs) shown += run.text;
  shown += views[1].runs[0].text;
  std::string whole;
  // Each link contributes its text "a", and single spaces separate them with none at the end.
  for (int i = 0; i < 5000; ++i) whole += i == 0 ? "a" : " a";
  EXPECT_EQ(shown, whole);

  // Many blocks: the later ones joined by line breaks, code and markers kept as text.
  std::string blocks;
  for (std::size_t i = 0; i < kMaxBodyElements; ++i) blocks += "p\n\n";
  blocks += "- item\n\n```\ncode\n```";
  views = body_views(parse_message_blocks(blocks, std::nullopt), true, 0);
  // Two elements go to the closing paragraph, so kMaxBodyElements / 2 - 1 paragraphs stay whole,
  // and the closing one makes up the half.
  ASSERT_EQ(views.size(), kMaxBodyElements / 2);
  const std::string& rest = views.back().runs[0].text;
  EXPECT_TRUE(rest.ends_with("p\n\u2022 item\ncode")) << rest.substr(rest.size() - 20);
  // The closing view is a plain paragraph, yet the mark follows the last parsed block, which is
  // code.
  EXPECT_FALSE(views.back().show_edited) << "the body ends in a code block";
}

TEST(AttachmentView, ImageByContentTypeLoadedOrNot) {
  Fixture f;
  // The content type has capitals and a trailing space, and still counts as image/png. The size is
  // 1.5 times 1024 and gives "1.5 KB".
  core::Attachment png{"a1", "photo.PNG", "IMAGE/PNG ", 1536, "/files/p"};
  const AttachmentView loading = attachment_view(png, 1, 4, "srv", f.frame.loaded_media);
  EXPECT_EQ(loading.look, AttachmentLook::ImageLoading);
  // The id puts the row 4 before the attachment's index 1, the reverse of the argument order.
  EXPECT_EQ(loading.id, "img-load-4-1");
  EXPECT_EQ(loading.loading_text, "Loading image: photo.PNG (1.5 KB)");
  EXPECT_EQ(loading.url, "/files/p");
  EXPECT_EQ(loading.media_key, "srv::/files/p");
  EXPECT_FALSE(loading.open_when_loaded);

  f.media["srv::/files/p"] = "/cache/0f.png";
  const AttachmentView loaded = attachment_view(png, 1, 4, "srv", f.frame.loaded_media);
  EXPECT_EQ(loaded.look, AttachmentLook::Image);
  EXPECT_EQ(loaded.id, "img-att-4-1");
  EXPECT_EQ(loaded.image_path, "/cache/0f.png");
  // Another server's key does not match.
  EXPECT_EQ(attachment_view(png, 1, 4, "other", f.frame.loaded_media).look,
            AttachmentLook::ImageLoading);
}

TEST(AttachmentView, OtherTypesAreFileBoxes) {
  Fixture f;
  // The file name ends in .png throughout, so the content type alone decides. SVG, BMP and an
  // empty type are not drawn as images.
  for (std::string_view type : {"image/svg+xml", "image/bmp", "", "application/pdf"}) {
    // 1023 is one short of a kilobyte and so still prints in bytes.
    core::Attachment file{"a", "x.png", std::string(type), 1023, "/files/x"};
    const AttachmentView view = attachment_view(file, 0, 2, "srv", f.frame.loaded_media);
    EXPECT_EQ(view.look, AttachmentLook::File) << type;
    EXPECT_EQ(view.id, "file-att-2-0");
    EXPECT_EQ(view.size_text, "1023 B");
    EXPECT_TRUE(view.open_when_loaded);
  }
}

TEST(ReactionChip, ReactedLookAndPermission) {
  const core::ReactionGroup group{"\U0001F44D", 7, {"u2", "me"}};
  // The reacted look and the permission are separate: a user who has reacted but may not react now
  // sees the accent colours on a chip that cannot be clicked.
  const ReactionChipView reacted = reaction_chip_view(group, 2, "me", 5, false);
  EXPECT_EQ(reacted.id, "rxn-5-2");
  EXPECT_EQ(reacted.count_text, "7");  // as stored, not the number of users
  EXPECT_TRUE(reacted.reacted);
  EXPECT_FALSE(reacted.clickable);
  EXPECT_EQ(reacted.background, PaletteSlot::accent_tint);
  EXPECT_EQ(reacted.border, PaletteSlot::accent);
  EXPECT_FALSE(reacted.hover_border);

  // User ids compare with case, so "ME" is not the "me" in the group, unlike the usernames in
  // mentions.
  const ReactionChipView other = reaction_chip_view(group, 0, "ME", 5, true);
  EXPECT_FALSE(other.reacted);
  EXPECT_TRUE(other.clickable);
  EXPECT_EQ(other.background, PaletteSlot::control);
  EXPECT_EQ(other.hover_border, PaletteSlot::text_dim);
}

TEST(QuickReactions, MatchEmojiExactly) {
  ASSERT_EQ(QUICK_REACTIONS.size(), 30u);
  // The byte escapes pin down the exact UTF-8 of the entry, since lookalike emoji can differ in
  // bytes that are hard to see.
  EXPECT_EQ(QUICK_REACTIONS[0], "\xF0\x9F\x91\x8D");
  EXPECT_EQ(QUICK_REACTIONS[2], "\xE2\x9D\xA4\xEF\xB8\x8F");  // U+2764 U+FE0F
  EXPECT_EQ(QUICK_REACTIONS[29], "\xF0\x9F\xA4\x9D");
  const std::vector<core::ReactionGroup> groups = {
      {"\u2764", 1, {"me"}},      // the bare heart is another emoji
      {"\U0001F44D", 1, {"me"}},  // thumbs up, by the user
      {"\U0001F44E", 1, {"u2"}},  // thumbs down, by someone else
  };
  // Each entry is matched by its full string: the stored heart lacks the variation selector, so
  // entry 2 stays unreacted although "me" is in that group. Entry 1 has a group, but without "me"
  // in it.
  const auto views = quick_reaction_views(groups, "me", 0);
  EXPECT_TRUE(views[0].reacted);
  EXPECT_FALSE(views[1].reacted);
  EXPECT_FALSE(views[2].reacted);
  EXPECT_EQ(views[2].id, "ep-0-2");
}

}  // namespace
}  // namespace korvel::desktop::views::chat
