// The server rail's items over the real app: the active and hover looks, the connection dot,
// the mention and unread badges, and the clicks (select, the context menu).
#include "desktop/ui/tests/nav_view_fixture.hpp"

namespace korvel::desktop::ui::testing {
namespace {

using views::PaletteSlot;
using CS = core::ConnectionState;

class NavRailTest : public NavViewFixture {
 protected:
  // The face of the rail item: its look is its radius and colour.
  QQuickItem* face(int index) { return item(QStringLiteral("rail-srv-%1").arg(index)); }
  qreal radius(int index) { return face(index)->property("radius").toReal(); }
  QRgb fill(int index) { return face(index)->property("color").value<QColor>().rgba(); }

  // The badge and the dot are the face's Rectangles other than itself: the dot is 12 px.
  QQuickItem* badge(int index) {
    for (QQuickItem* child : face(index)->childItems()) {
      if (child->inherits("QQuickRectangle") && child->width() != 12 && child->isVisible()) {
        return child;
      }
    }
    return nullptr;
  }
  QRgb dot(int index) {
    for (QQuickItem* child : face(index)->childItems()) {
      if (child->inherits("QQuickRectangle") && child->width() == 12) {
        return child->property("color").value<QColor>().rgba();
      }
    }
    return 0;
  }
  QString badge_text(int index) {
    QQuickItem* b = badge(index);
    return b != nullptr ? b->childItems().at(0)->property("text").toString() : QString();
  }
};

TEST_F(NavRailTest, TheActiveServerIsARoundedSquareInAccentAndOthersTakeItUnderThePointer) {
  world.engine->saved_servers.push_back(app::fakes::sample_saved_server("srv-0", "Alpha"));
  open_server();
  ASSERT_EQ(app().active_server_id, "srv-0");
  frame();
  EXPECT_EQ(radius(0), 14);
  EXPECT_EQ(fill(0), colour(PaletteSlot::accent));
  EXPECT_EQ(radius(1), 24) << "fully round";
  EXPECT_EQ(fill(1), colour(PaletteSlot::control));

  hover("rail-srv-1");
  EXPECT_EQ(radius(1), 14);
  EXPECT_EQ(fill(1), colour(PaletteSlot::accent));
  // The active one keeps its look, hovered or not.
  hover("rail-srv-0");
  EXPECT_EQ(radius(0), 14);
  EXPECT_EQ(fill(0), colour(PaletteSlot::accent));
  EXPECT_EQ(radius(1), 24);

  click("rail-srv-1");
  EXPECT_EQ(app().active_server_id, "srv-1");
}

TEST_F(NavRailTest, TheDotFollowsTheConnection) {
  open_server();
  EXPECT_EQ(dot(0), colour(PaletteSlot::status_offline));
  const std::vector<std::pair<CS, PaletteSlot>> cases = {
      {CS::Connecting, PaletteSlot::status_idle},
      {CS::Connected, PaletteSlot::status_online},
      {CS::Reconnecting, PaletteSlot::status_idle},
      {CS::Disconnected, PaletteSlot::status_offline},
  };
  for (const auto& [state, slot] : cases) {
    world.engine->emit(core::EngineEvent{ev::ConnectionStateChanged{"srv-1", state}});
    tick();
    EXPECT_EQ(dot(0), colour(slot)) << static_cast<int>(state);
  }
}

TEST_F(NavRailTest, MentionsOutrankUnreadAndCountsAbove99Abbreviate) {
  snapshot.channels = {channel("c-general", "general"), channel("c-busy", "busy", {}, 150),
                       channel("c-quiet", "quiet", {}, 40, "muted")};
  open_server();
  frame();
  // 150 unread in a channel that is not selected; the muted channel's do not count.
  EXPECT_EQ(badge_text(0), "99+");
  EXPECT_EQ(badge(0)->property("color").value<QColor>().rgba(), colour(PaletteSlot::accent_hover));
  EXPECT_EQ(badge(0)->height(), 16);

  entry().mention_counts["c-busy"] = 3;
  changed();
  frame();
  EXPECT_EQ(badge_text(0), "3");
  EXPECT_EQ(badge(0)->property("color").value<QColor>().rgba(), colour(PaletteSlot::danger));
  EXPECT_EQ(badge(0)->height(), 18);
  EXPECT_GE(badge(0)->width(), 18);

  // Opening the channels clears both.
  click("ch-uncat-1");
  entry().snapshot->channels[1].unread_count = 0;
  changed();
  EXPECT_EQ(badge(0), nullptr);
}

TEST_F(NavRailTest, TheSecondaryButtonOpensTheServersMenu) {
  open_server();
  click("rail-srv-0", Qt::RightButton);
  EXPECT_EQ(app().server_menu_for, "srv-1");
  EXPECT_TRUE(shown("server-ctx-card"));
  EXPECT_EQ(app().active_server_id, "srv-1") << "the menu opens without selecting";
  click("server-ctx-backdrop");
  EXPECT_FALSE(app().server_menu_for.has_value());
  EXPECT_FALSE(shown("server-ctx-card"));
}

}  // namespace
}  // namespace korvel::desktop::ui::testing
