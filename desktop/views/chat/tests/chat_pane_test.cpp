// Tests of the chat pane view: its states, header, banner, timeline flags and typing line.

#include "desktop/views/chat/chat_pane.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel::desktop::views::chat {
namespace {

// Checks chat_pane_view, channel_permissions and the rows they lead to, without drawing anything.
// A Fixture owns the snapshot, messages and typing entries; a test changes them and calls view(),
// which hands them to the input and computes a new view. The messages made here share one channel
// and one timestamp, so two in a row by the same author have no time between them.
core::Message message(std::string id, std::string author) {
  core::Message m;
  m.id = std::move(id);
  m.channel_id = "c1";
  m.author_id = std::move(author);
  m.timestamp = "2024-01-01T10:00:00Z";
  return m;
}

// `input` holds a pointer to this object's own `snapshot`, so a copied or moved Fixture would
// still refer to the old one. The tests build it in place, and later edits to `snapshot` show up
// in the next view().
struct Fixture {
  core::ServerSnapshot snapshot;
  std::vector<core::Message> messages;
  std::vector<core::TypingEntry> typing;
  ChatPaneInput input;

  Fixture() {
    snapshot.your_user_id = "me";
    core::Member own;
    own.user_id = "me";
    own.username = "myname";
    snapshot.members = {own};
    core::Channel channel;
    channel.id = "c1";
    channel.name = "general";
    channel.topic = "All things";
    snapshot.channels = {channel};
    snapshot.effective_permissions = core::RolePermissions::default_set();
    input.snapshot = &snapshot;
    input.server_id = "srv";
    input.selected_channel_id = "c1";
    input.channel_title = ChannelTitle{"general", false};
  }

  ChatPaneView view() {
    // A timeline set by the test itself is kept, and with no messages it stays unset. Tests that
    // need particular flags therefore assign `input.timeline` before calling view().
    if (!messages.empty() && !input.timeline) input.timeline = TimelineState{messages};
    // Assigned on each call because tests fill `typing` after the constructor has run.
    input.typing = typing;
    return chat_pane_view(input);
  }
};

// The first fixture still has a selected channel, so a missing snapshot takes precedence over the
// channel selection.
TEST(ChatPane, EmptyWithoutSnapshotAndPromptWithoutChannel) {
  Fixture f;
  f.input.snapshot = nullptr;
  EXPECT_EQ(f.view().state, PaneState::Empty);
  Fixture g;
  g.input.selected_channel_id = std::nullopt;
  EXPECT_EQ(g.view().state, PaneState::NoChannel);
}

// A topic is dropped when blank but otherwise kept with its spaces, as " All things " shows. A
// direct message ignores its topic, and a channel without a title falls back to "channel".
TEST(ChatPane, HeaderTitleTopicAndIcon) {
  struct Case {
    std::string name;
    std::optional<ChannelTitle> title;
    std::optional<std::string> topic;
    std::string expected_title;
    std::string_view icon;
    std::optional<std::string> expected_topic;
    std::string welcome;
  };
  const std::vector<Case> cases = {
      {"channel", ChannelTitle{"general", false}, " All things ", "general", "icons/hash.svg",
       " All things ", "Welcome to #general"},
      {"blank topic", ChannelTitle{"general", false}, "   ", "general", "icons/hash.svg",
       std::nullopt, "Welcome to #general"},
      {"direct message", ChannelTitle{"Ann, bob", true}, "ignored", "Ann, bob",
       "icons/message-circle.svg", std::nullopt, "Conversation with Ann, bob"},
      {"unknown channel", std::nullopt, "All things", "channel", "icons/hash.svg", "All things",
       "Welcome to #channel"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.input.channel_title = c.title;
    f.snapshot.channels[0].topic = c.topic;
    const ChatPaneView view = f.view();
    EXPECT_EQ(view.state, PaneState::Channel);
    EXPECT_EQ(view.header.title, c.expected_title) << c.name;
    EXPECT_EQ(view.header.icon, c.icon) << c.name;
    EXPECT_EQ(view.header.topic, c.expected_topic) << c.name;
    // The fixture has no messages here, which is what makes the welcome text appear.
    EXPECT_TRUE(view.welcome_visible) << c.name;
    EXPECT_EQ(view.welcome_title, c.welcome) << c.name;
  }
}

TEST(ChatPane, CallButtonCountsTheLiveCallOfThisChannel) {
  Fixture f;
  EXPECT_EQ(f.view().header.call_label, "Call");
  // Neither call counts: c2 has a participant but is another channel, and c1 is this channel but
  // has nobody in it.
  f.snapshot.calls = {{"c2", {{"u1", "Ann"}}}, {"c1", {}}};
  EXPECT_EQ(f.view().header.call_label, "Call");  // elsewhere, or without participants
  EXPECT_FALSE(f.view().header.call_live);
  // The list now holds two entries for c1, the empty one first. The label must still read 2, so an
  // empty entry must not end the search.
  f.snapshot.calls.push_back({"c1", {{"u1", "Ann"}, {"u2", "Bob"}}});
  EXPECT_EQ(f.view().header.call_label, "Call (2)");
  EXPECT_TRUE(f.view().header.call_live);
}

// Modes 0, 1 and 2 light members, search and pins. An unknown mode such as 9 lights none, and
// neither does mode 2 while the panel is hidden.
TEST(ChatPane, PanelTogglesLookActiveOnlyWhileThePanelShows) {
  struct Case {
    bool shown;
    std::uint8_t mode;
    bool members, search, pins;
  };
  const std::vector<Case> cases = {
      {false, 0, false, false, false}, {false, 2, false, false, false},
      {true, 0, true, false, false},   {true, 1, false, true, false},
      {true, 2, false, false, true},   {true, 9, false, false, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.input.show_member_sidebar = c.shown;
    f.input.right_panel_mode = c.mode;
    const HeaderView header = f.view().header;
    EXPECT_EQ(header.members_on, c.members);
    EXPECT_EQ(header.search_on, c.search);
    EXPECT_EQ(header.pins_on, c.pins);
  }
}

TEST(ChatPane, PermissionsFollowAdministratorOrTheFlag) {
  core::RolePermissions none = core::no_permissions();
  EXPECT_FALSE(channel_permissions(none).may_send);
  core::RolePermissions admin = none;
  // Only the administrator flag is set, yet each of the four permissions checked below must come
  // out true.
  admin.administrator = true;
  const ChannelPermissions all = channel_permissions(admin);
  EXPECT_TRUE(all.may_send && all.may_attach && all.may_react && all.may_manage);
  const ChannelPermissions defaults = channel_permissions(core::RolePermissions::default_set());
  EXPECT_TRUE(defaults.may_send && defaults.may_attach && defaults.may_react);
  EXPECT_FALSE(defaults.may_manage);

  Fixture f;
  // The same empty permissions must reach both the composer and the frame that the rows share.
  f.snapshot.effective_permissions = none;
  const ChatPaneView view = f.view();
  EXPECT_FALSE(view.composer.input_enabled);
  EXPECT_FALSE(view.composer.attach_enabled);
  EXPECT_FALSE(view.row_frame.may_react);
}

TEST(ChatPane, TimelineFlagsBannerAndWelcome) {
  Fixture f;
  f.messages = {message("m1", "blocked"), message("m2", "blocked")};
  f.snapshot.blocked_user_ids = {"blocked"};
  // The flags after the messages are, in order, has more, detached and loading older.
  f.input.timeline = TimelineState{f.messages, false, true, false};
  ChatPaneView view = f.view();
  EXPECT_TRUE(view.rows.empty());
  EXPECT_TRUE(view.welcome_visible);  // every message is hidden
  EXPECT_TRUE(view.banner_visible);
  EXPECT_FALSE(view.load_older_visible);  // no has_more, even while detached

  f.input.timeline = TimelineState{f.messages, true, false, true};
  view = f.view();
  EXPECT_FALSE(view.welcome_visible);  // loading older
  EXPECT_TRUE(view.load_older_visible);
  EXPECT_EQ(view.load_older_label, "Loading older messages...");
  // Changes the timeline in place; view() keeps it, so only the label's cause differs from the
  // previous call.
  f.input.timeline->loading_older = false;
  EXPECT_EQ(f.view().load_older_label, "Load Older Messages");
}

// Two messages by one author at the same instant make the second a continuation. The picker is set
// for m2 only, so the second row must find it through the shared frame.
TEST(ChatPane, RowsShareOneFrame) {
  Fixture f;
  f.messages = {message("m1", "u1"), message("m2", "u1")};
  f.input.reaction_picker_for = "m2";
  const ChatPaneView view = f.view();
  ASSERT_EQ(view.rows.size(), 2u);
  EXPECT_FALSE(view.welcome_visible);
  EXPECT_EQ(view.row_frame.own_username, "myname");
  EXPECT_EQ(view.row_frame.server_id, "srv");
  // A RowContext carries pointers, so the pane view is held in a local that outlives the row built
  // from it.
  const MessageRowView second = message_row_view(view.row_context(view.rows[1]));
  EXPECT_EQ(second.id, "msg-row-1");
  EXPECT_TRUE(second.continuation);
  EXPECT_TRUE(second.picker_open);
}

TEST(ChatPane, TypingLine) {
  Fixture f;
  EXPECT_FALSE(f.view().typing_text);
  // Three entries give two names and a count of the rest, 3 - 2 = 1.
  f.typing = {{"u1", "Ann", 0}, {"u2", "Bob", 0}, {"u3", "Cy", 0}};
  EXPECT_EQ(f.view().typing_text, "Ann, Bob and 1 others are typing...");
}

}  // namespace
}  // namespace korvel::desktop::views::chat
