// The root layout's decisions: main area, connection message, server menu rows, toast and
// the window-wide keys.
#include "desktop/views/root/root_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/views/root/root_keys.hpp"

namespace korvel::desktop::views {
namespace {

using CS = core::ConnectionState;

// The connection state varies between rows that agree on token and snapshot, and the choice must
// not move with it: a chat that has its snapshot stays up while the server is Disconnected or
// Reconnecting.
TEST(MainAreaChoice, FollowsTokenAndSnapshotOfTheActiveEntry) {
  const struct {
    bool has_entry;
    bool token;
    bool snapshot;
    CS state;
    MainArea want;
  } cases[] = {
      {false, false, false, CS::Disconnected, MainArea::sign_in},  // no active entry
      {true, false, false, CS::Disconnected, MainArea::sign_in},
      {true, false, true, CS::Connected, MainArea::sign_in},  // a snapshot without a token
      {true, true, false, CS::Connecting, MainArea::connection},
      {true, true, false, CS::Connected, MainArea::connection},
      {true, true, true, CS::Connected, MainArea::chat},
      {true, true, true, CS::Disconnected, MainArea::chat},
      {true, true, true, CS::Reconnecting, MainArea::chat},
  };
  for (const auto& c : cases) {
    // The braces fill the fields by position: name, token, snapshot, pending check, state. A bool
    // inserted among them in ActiveEntryState would shift these values without a compile error.
    const ActiveEntryState entry{"One", c.token, c.snapshot, false, c.state};
    // A null pointer is how the caller says that there is no active entry; the other columns of
    // that row are then not looked at.
    EXPECT_EQ(main_area(c.has_entry ? &entry : nullptr), c.want)
        << c.has_entry << c.token << c.snapshot << static_cast<int>(c.state);
  }
}

// Only one of the rows offers the reconnect button: no check running and the state Disconnected.
// Connected still reads "Connecting to One...", since main_area picks this message only while the
// snapshot is absent, even with the connection up.
TEST(ConnectionMessageText, DisconnectedOnlyOnceTheCheckHasEnded) {
  const struct {
    bool check_pending;
    CS state;
    ConnectionMessage want;
  } cases[] = {
      {true, CS::Disconnected, {"Connecting to One...", false}},
      {false, CS::Disconnected, {"Disconnected from One", true}},
      {false, CS::Connecting, {"Connecting to One...", false}},
      {false, CS::Connected, {"Connecting to One...", false}},
      {false, CS::Reconnecting, {"Connecting to One...", false}},
      {true, CS::Reconnecting, {"Connecting to One...", false}},
  };
  for (const auto& c : cases) {
    // A token without a snapshot is the combination for which main_area chooses the connection
    // message.
    const ActiveEntryState entry{"One", true, false, c.check_pending, c.state};
    EXPECT_EQ(connection_message(entry), c.want) << c.check_pending << static_cast<int>(c.state);
  }
}

// The braces in the name must come out as typed, so the name has to be inserted as a value and
// never be used as part of a format pattern. The tags stay literal text as well.
TEST(ConnectionMessageText, TheNameIsShownAsSaved) {
  const ActiveEntryState entry{"<b>Ünï</b> {}", true, false, false, CS::Disconnected};
  EXPECT_EQ(connection_message(entry).text, "Disconnected from <b>Ünï</b> {}");
}

// Reduces each row to one string, so that a single vector comparison checks which rows exist and
// in what order. A divider becomes "-" whatever its label holds.
std::vector<std::string> labels(const std::vector<ServerMenuRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) {
    out.push_back(row.kind == MenuRowKind::divider ? "-" : row.label);
  }
  return out;
}

// Token and connection act independently. Without a token but Connected, the menu has "Server
// Settings" yet neither the toggle nor the logout rows. Reconnecting counts as not connected, so
// its toggle reads "Reconnect" and the settings row is absent.
TEST(ServerMenu, RowsFollowTheTokenAndTheConnection) {
  using V = std::vector<std::string>;
  const struct {
    bool token;
    CS state;
    V want;
  } cases[] = {
      {true, CS::Connected,
       V{"One", "Disconnect", "Server Settings", "Log Out", "Log Out All Devices", "-",
         "Remove Server"}},
      {true, CS::Disconnected,
       V{"One", "Reconnect", "Log Out", "Log Out All Devices", "-", "Remove Server"}},
      {true, CS::Reconnecting,
       V{"One", "Reconnect", "Log Out", "Log Out All Devices", "-", "Remove Server"}},
      {false, CS::Disconnected, V{"One", "-", "Remove Server"}},
      {false, CS::Connected, V{"One", "Server Settings", "-", "Remove Server"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(labels(server_menu_rows({"srv-1", "One", c.token, c.state})), c.want)
        << c.token << static_cast<int>(c.state);
  }
}

// With a token and a connection the menu is at its longest: heading at 0, four items at 1 to 4,
// divider at 5 and "Remove Server" at 6. The fixed indexes below rely on this layout.
TEST(ServerMenu, ItemsCarryTheirIdIconToneAndWhatTheClickNeeds) {
  const auto rows = server_menu_rows({"srv-1", "One", true, CS::Connected});
  // ASSERT ends the test here on a wrong count, before the indexing below could run past the end
  // of the vector.
  ASSERT_EQ(rows.size(), 7u);
  const struct {
    std::string_view id;
    std::string_view icon;
    MenuTone tone;
    MenuAction action;
  } items[] = {
      {"ctx-srv-toggle-conn", "wifi-off", MenuTone::normal, MenuAction::toggle_connection},
      {"ctx-srv-settings", "sliders-horizontal", MenuTone::normal, MenuAction::server_settings},
      {"ctx-srv-logout", "log-out", MenuTone::normal, MenuAction::logout},
      {"ctx-srv-logout-all", "log-out", MenuTone::danger, MenuAction::logout_all},
  };
  for (std::size_t i = 0; i < std::size(items); ++i) {
    // The offset of one skips the heading, so items[0] is compared with rows[1], the toggle.
    const ServerMenuRow& row = rows[i + 1];
    EXPECT_EQ(row.kind, MenuRowKind::item);
    EXPECT_EQ(row.element_id, items[i].id);
    EXPECT_EQ(row.key, items[i].id);
    EXPECT_EQ(row.icon, items[i].icon);
    EXPECT_EQ(row.tone, items[i].tone);
    // The tone and the colour are separate fields that have to agree: a danger tone goes with the
    // danger slot, a normal one with text_secondary.
    EXPECT_EQ(row.color, items[i].tone == MenuTone::danger ? PaletteSlot::danger
                                                           : PaletteSlot::text_secondary);
    EXPECT_EQ(row.action, items[i].action);
    EXPECT_EQ(row.server_id, "srv-1");
    EXPECT_EQ(row.server_name, "One");
    // The drawn connection is expected on each of these items, not on the toggle alone.
    EXPECT_TRUE(row.connected);
  }
  EXPECT_EQ(rows[0].kind, MenuRowKind::heading);
  EXPECT_EQ(rows[0].color, PaletteSlot::text_dim);
  EXPECT_TRUE(rows[0].element_id.empty());
  EXPECT_EQ(rows[5].kind, MenuRowKind::divider);
  EXPECT_EQ(rows[6].element_id, "ctx-srv-remove");
  EXPECT_EQ(rows[6].icon, "trash");
  EXPECT_EQ(rows[6].action, MenuAction::remove_server);

  // The toggle keeps index 1 when disconnected, because the row that drops out, "Server Settings",
  // comes after it.
  const auto disconnected = server_menu_rows({"srv-1", "One", true, CS::Disconnected});
  EXPECT_EQ(disconnected[1].icon, "refresh-cw");
  EXPECT_FALSE(disconnected[1].connected) << "the toggle reconnects what it showed as Reconnect";
}

// The error flag alone picks the icon, its colour and the border; the text plays no part in that
// choice.
TEST(Toast, KindChoosesIconAndBorder) {
  const ToastView error = toast_view("Nope", true);
  EXPECT_EQ(error.text, "Nope");
  EXPECT_EQ(error.icon, "triangle-alert");
  EXPECT_EQ(error.icon_color, PaletteSlot::danger);
  EXPECT_EQ(error.border, PaletteSlot::danger);
  const ToastView info = toast_view("Saved", false);
  EXPECT_EQ(info.icon, "check");
  EXPECT_EQ(info.icon_color, PaletteSlot::success);
  EXPECT_EQ(info.border, PaletteSlot::border_strong);
}

TEST(Toast, DrawsAtMostTheFirstThousandCharactersUnchanged) {
  EXPECT_EQ(toast_view("<i>markup</i> stays", true).text, "<i>markup</i> stays");
  // 50 MiB of text, of which the toast may keep only the first 1000 characters.
  const std::string huge(50u * 1024 * 1024, 'x');
  EXPECT_EQ(toast_view(huge, true).text, std::string(1000, 'x'));
  std::string wide;
  // 1001 characters make 2002 bytes. Cutting after 1000 characters leaves 2000 bytes, whereas a
  // cut at 1000 bytes would leave only 500 characters.
  for (int i = 0; i < 1001; ++i) wide += "\xC3\xA9";  // é, two bytes each
  EXPECT_EQ(toast_view(wide, false).text, wide.substr(0, 2000)) << "cut by characters";
  // A text of exactly the limit is returned whole, which pins the boundary against an off-by-one
  // cut.
  const std::string exact(1000, 'y');
  EXPECT_EQ(toast_view(exact, false).text, exact);
}

// Names match without regard to case and only as a whole, so "esc", "escapes" and "vv" are other
// keys. Escape counts with or without control; paste needs control held.
TEST(RootKeys, NamesTheKeysTheRootActsOn) {
  const struct {
    std::string_view name;
    bool control;
    RootKey want;
  } cases[] = {
      {"escape", false, RootKey::escape}, {"Escape", false, RootKey::escape},
      {"ESCAPE", true, RootKey::escape},  {"esc", false, RootKey::other},
      {"escapes", false, RootKey::other}, {"v", true, RootKey::paste},
      {"V", true, RootKey::paste},        {"v", false, RootKey::other},
      {"c", true, RootKey::other},        {"vv", true, RootKey::other},
      {"", true, RootKey::other},
  };
  for (const auto& c : cases) EXPECT_EQ(root_key(c.name, c.control), c.want) << c.name;
}

// The order of precedence is overlays, then the edit, then the reply. With a modal open during an
// edit and a reply, the first press closes only the overlays. Fields not named in an initializer
// keep their defaults, and the all-default state gives nothing to do.
TEST(RootKeys, EscapeWalksBackOneLayerPerPress) {
  const struct {
    EscapeState state;
    EscapeStep want;
  } cases[] = {
      {{}, EscapeStep::nothing},
      {{.modal_open = true, .editing_message = true, .replying = true}, EscapeStep::close_overlays},
      {{.server_menu_open = true}, EscapeStep::close_overlays},
      {{.channel_menu_open = true}, EscapeStep::close_overlays},
      {{.status_menu_open = true}, EscapeStep::close_overlays},
      {{.reaction_picker_open = true, .editing_message = true}, EscapeStep::close_overlays},
      {{.editing_message = true, .replying = true}, EscapeStep::cancel_edit},
      {{.replying = true}, EscapeStep::cancel_reply},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_step(c.state), c.want);
}

// The first argument says whether a dialog is open, and nullopt stands for having no active
// server. Each refused call departs from the allowed one in a single argument, so a failure shows
// which condition was lost.
TEST(RootKeys, PasteNeedsNoDialogAndAConnectedActiveServer) {
  EXPECT_TRUE(paste_allowed(false, CS::Connected));
  EXPECT_FALSE(paste_allowed(true, CS::Connected));
  EXPECT_FALSE(paste_allowed(false, std::nullopt));
  EXPECT_FALSE(paste_allowed(false, CS::Disconnected));
  EXPECT_FALSE(paste_allowed(false, CS::Connecting));
  EXPECT_FALSE(paste_allowed(false, CS::Reconnecting));
}

}  // namespace
}  // namespace korvel::desktop::views
