// The settings and server settings dialogs drawn for real (Xvfb, OpenGL through Mesa) in
// both themes: the settings with blocked users and an available update, the role editor with
// a role open, the invite list and the report list. Each screenshot goes to screens/ in the
// build directory for a look.
#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include "desktop/ui/tests/gui/window_shots.hpp"
#include "desktop/ui/tests/root_view_fixture.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using app::ManagementTab;
using views::PaletteSlot;

class GuiSettingsViewTest : public RootViewFixture, public ::testing::WithParamInterface<bool> {
 protected:
  // A click once the window has laid out what the last change showed.
  void tap(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
    frame();
    click(name, button);
  }

  bool dark() const { return GetParam(); }
  QColor colour(PaletteSlot slot) const { return qt_color(views::theme_colors(dark())[slot]); }

  // "srv-1" ("Harbour"), connected, whose user is an administrator, with a few members.
  void open_server() {
    world.init.settings.dark_mode = dark();
    world.init.settings.notifications_enabled = true;
    save_server("srv-1", "Harbour", true, true);
    core::ServerSnapshot& snapshot = world.engine->snapshots["srv-1"];
    snapshot.effective_permissions.administrator = true;
    snapshot.members.push_back(app::fakes::sample_member("u-ann", "ann", "Ann Lee"));
    snapshot.members.push_back(app::fakes::sample_member("u-bob", "bob", "Bob Stone"));
    open();
    world.engine->emit(
        core::EngineEvent{ev::ConnectionStateChanged{"srv-1", core::ConnectionState::Connected}});
    tick();
  }

  void changed() {
    app().mark_changed();
    tick();
  }

  // Waits for a fresh frame, grabs it and writes it as screens/<name>-<theme>.png.
  QImage shoot(const QString& name) {
    frame();
    return gui_testing::save_fresh_frame(window(), name + gui_testing::theme_suffix(dark()));
  }

  // The colour drawn at a point of an item, given in the item's own coordinates.
  QColor at(const QImage& shot, const QString& name, QPointF point) {
    QQuickItem* target = item(name);
    EXPECT_NE(target, nullptr) << name.toStdString();
    if (target == nullptr) return {};
    const QPointF scene = target->mapToScene(point);
    return shot.pixelColor(static_cast<int>(scene.x()), static_cast<int>(scene.y()));
  }

  // Equal but for the rounding of a blended edge.
  static bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
  }
};

TEST_P(GuiSettingsViewTest, Settings) {
  open_server();
  app().servers[0].snapshot->blocked_user_ids = {"u-ann", "u-unknown-7"};
  UpdateInfo info;
  info.version = "1.1.0";
  app().update_state = app::update_state::Available{info};
  changed();
  tap("rail-settings-btn");
  ASSERT_TRUE(shown("settings-scroll"));
  const QImage shot = shoot("settings");

  QQuickItem* card = item("modal-card");
  EXPECT_EQ(card->width(), 520.0);
  EXPECT_EQ(at(shot, "modal-card", QPointF(card->width() - 6, card->height() - 6)).rgb(),
            colour(PaletteSlot::panel).rgb());
  // A section box in the background colour; the On pill in the accent, the Off pill in the
  // control colour.
  EXPECT_EQ(at(shot, "settings-appearance", QPointF(4, 4)).rgb(),
            colour(PaletteSlot::background).rgb());
  QQuickItem* on = item("set-notifs-pill");
  EXPECT_TRUE(
      near(at(shot, "set-notifs-pill", QPointF(3, on->height() / 2)), colour(PaletteSlot::accent)));
  QQuickItem* off = item("set-login-pill");
  EXPECT_TRUE(near(at(shot, "set-login-pill", QPointF(3, off->height() / 2)),
                   colour(PaletteSlot::control)));
  EXPECT_TRUE(near(at(shot, "set-logout-all", QPointF(3, 3)), colour(PaletteSlot::danger)));
  EXPECT_TRUE(near(at(shot, "set-update-btn", QPointF(3, 3)), colour(PaletteSlot::accent)));
  EXPECT_EQ(item("set-update-btn")->property("label").toString(), "Download & Install");
  EXPECT_TRUE(shown("blk-row-1"));
}

TEST_P(GuiSettingsViewTest, ManagementRoles) {
  open_server();
  core::Role mods;
  mods.id = "r-1";
  mods.name = "Moderators";
  mods.color = "#EC4899";
  mods.permissions.kick_members = true;
  mods.permissions.manage_messages = true;
  core::Role ops;
  ops.id = "r-2";
  ops.name = "Operators with a name far too long for the list";
  ops.color = "#22c55e";
  core::Role plain;
  plain.id = "r-3";
  plain.name = "Colourless";
  app().servers[0].snapshot->roles = {mods, ops, plain};
  changed();
  tap("rail-srv-0", Qt::RightButton);
  tap("ctx-srv-settings");
  tap("mgmt-tab-roles");
  tap("role-row-0");
  const QImage shot = shoot("management-roles");

  EXPECT_EQ(item("modal-card")->width(), 680.0);
  // The active tab in the accent; the row in the editor on the selected background.
  EXPECT_TRUE(near(at(shot, "mgmt-tab-roles", QPointF(3, 3)), colour(PaletteSlot::accent)));
  EXPECT_TRUE(near(at(shot, "role-row-0", QPointF(3, item("role-row-0")->height() / 2)),
                   colour(PaletteSlot::selected)));
  // The chosen swatch ringed in the text colour, its neighbour not.
  EXPECT_TRUE(near(at(shot, "rswatch-2", QPointF(10, 1)), colour(PaletteSlot::text)));
  EXPECT_TRUE(near(at(shot, "rswatch-2", QPointF(10, 10)), QColor("#ec4899")));
  EXPECT_FALSE(near(at(shot, "rswatch-1", QPointF(10, 1)), colour(PaletteSlot::text)));
  // A checked toggle's box in the accent, an unchecked one on the field colour.
  EXPECT_TRUE(near(at(shot, "perm-kick-box", QPointF(8, 2)), colour(PaletteSlot::accent)));
  EXPECT_TRUE(near(at(shot, "perm-admin-box", QPointF(8, 2)), colour(PaletteSlot::field)));
  EXPECT_EQ(item("save-role-btn")->property("label").toString(), "Update Role");
}

TEST_P(GuiSettingsViewTest, ManagementInvites) {
  open_server();
  tap("rail-srv-0", Qt::RightButton);
  tap("ctx-srv-settings");
  tap("mgmt-tab-inv");
  // The tab's page lays out over the next frames, and a click before that can miss the pill;
  // choosing the same expiry again changes nothing.
  for (int i = 0; i < 20 && !item("exp-24h")->property("selected").toBool(); ++i) {
    tap("exp-24h");
    tick();
    frame();
  }
  proto::InvitePayload limited;
  limited.code = "HARBOUR-7Q2";
  limited.max_uses = 10;
  limited.use_count = 3;
  proto::InvitePayload open_invite;
  open_invite.code = "WELCOME-X1";
  world.send(app::app_event::InviteCreated{"srv-1", limited});
  world.send(app::app_event::InviteCreated{"srv-1", open_invite});
  tick();
  ASSERT_TRUE(item("exp-24h")->property("selected").toBool());
  const QImage shot = shoot("management-invites");

  QQuickItem* pill = item("exp-24h");
  EXPECT_TRUE(
      near(at(shot, "exp-24h", QPointF(4, pill->height() / 2)), colour(PaletteSlot::accent)));
  EXPECT_TRUE(
      near(at(shot, "exp-never", QPointF(4, pill->height() / 2)), colour(PaletteSlot::background)));
  EXPECT_TRUE(near(at(shot, "gen-invite-btn", QPointF(3, 15)), colour(PaletteSlot::accent)));
  // In the order the root view holds them, the first generated first.
  EXPECT_EQ(item("inv-row-0-uses")->property("text").toString(), "Uses: 3/10");
  EXPECT_EQ(item("inv-row-1-uses")->property("text").toString(), "Uses: 0");
  EXPECT_TRUE(near(at(shot, "inv-row-0", QPointF(4, 4)), colour(PaletteSlot::background)));
}

TEST_P(GuiSettingsViewTest, ManagementReports) {
  open_server();
  tap("rail-srv-0", Qt::RightButton);
  tap("ctx-srv-settings");
  tap("mgmt-tab-rep");
  proto::ReportPayload open_report;
  open_report.id = "rep-1";
  open_report.reporter_name = "Ann Lee";
  open_report.target_user_name = "Bob Stone";
  open_report.target_message_id = "m-1";
  open_report.message_channel_id = "c-general";
  open_report.message_content = "Buy cheap followers at example.invalid";
  open_report.reason = "Spam";
  open_report.status = "open";
  proto::ReportPayload settled;
  settled.id = "rep-2";
  settled.reporter_name = "Bob Stone";
  settled.reason = "Rude replies in #general";
  settled.status = "resolved";
  world.send(app::app_event::Reports{"srv-1", std::vector{open_report, settled}});
  tick();
  const QImage shot = shoot("management-reports");

  EXPECT_TRUE(near(at(shot, "rep-resolve-0", QPointF(3, 3)), colour(PaletteSlot::success)));
  EXPECT_TRUE(near(at(shot, "rep-row-0-content", QPointF(3, 3)), colour(PaletteSlot::panel)));
  EXPECT_FALSE(shown("rep-resolve-1"));
  EXPECT_TRUE(shown("rep-jump-0"));
}

INSTANTIATE_TEST_SUITE_P(Themes, GuiSettingsViewTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& theme) {
                           return theme.param ? "Dark" : "Light";
                         });

}  // namespace
}  // namespace korvel::desktop::ui::testing
