// The icon provider: the program's icons before the kit's, sizes and tints.
#include "desktop/ui/window/icon_provider.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop {
namespace {

// Requests icons from AppIconProvider by path and checks which source answers, at what size and in
// what colour, then lists the kit's asset paths. The rows of kIconCases drive one parameterised
// test, and has_colour looks for the tint in the drawn image. It accepts fully opaque pixels only,
// since the smoothed edges of a drawing are partly transparent.
bool has_colour(const QImage& image, QColor colour) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() == 255 && pixel.rgb() == colour.rgb()) return true;
    }
  }
  return false;
}

// A default QColor is invalid and means that the colour is not checked for this row.
struct IconCase {
  QString id;
  QSize requested;
  QSize size;  // empty: nothing is served
  QColor colour;
};

// Without a requested size a found icon comes out at 24 by 24; otherwise at the size asked for.
const IconCase kIconCases[] = {
    {"icons/x.svg", QSize(), QSize(24, 24), QColor()},
    {"icons/bell.svg", QSize(48, 48), QSize(48, 48), QColor()},
    {"icons/x.svg?color=ff0000", QSize(32, 32), QSize(32, 32), QColor(255, 0, 0)},
    // Not one of the program's (case differs): the kit's resources are asked, and have none.
    {"icons/X.svg", QSize(), QSize(), QColor()},
    // The kit's own asset, served where the program has none.
    {"icons/kit-only.svg", QSize(), QSize(24, 24), QColor(0, 255, 0)},
    {"", QSize(), QSize(), QColor()},
    {"icons/none-such.svg", QSize(), QSize(), QColor()},
};

// The parameter is an index into kIconCases, and the range ends at the table's size, so a new row
// is run without further change.
class IconProviderTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(IconProviderTest, ServesProgramIconsBeforeTheKits) {
  const IconCase& c = kIconCases[GetParam()];
  AppIconProvider provider;
  QSize size;
  const QImage image = provider.requestImage(c.id, &size, c.requested);
  if (c.size.isEmpty()) {
    EXPECT_TRUE(image.isNull());
    return;
  }
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), c.size);
  // The size reported through the pointer must agree with the image itself.
  EXPECT_EQ(size, c.size);
  if (c.colour.isValid()) {
    EXPECT_TRUE(has_colour(image, c.colour));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, IconProviderTest,
                         ::testing::Range<std::size_t>(0, std::size(kIconCases)));

TEST(IconProviderColourTest, DrawsInThePaletteTextColourByDefault) {
  // The theme goes first because an icon without a colour in its path is drawn in the palette's
  // text colour.
  ui::apply_theme(false);
  AppIconProvider provider;
  const QImage image = provider.requestImage("icons/x.svg", nullptr, QSize(64, 64));
  EXPECT_TRUE(has_colour(image, ui::theme_palette(false).color(QPalette::WindowText)));
}

TEST(QtResourceAssetsTest, ListsTheKitsPathsUnderAPrefix) {
  QtResourceAssets kit;
  auto listed = kit.list("icons/");
  ASSERT_TRUE(listed.has_value());
  // The kit may list other icons as well, so only the presence of this one is checked.
  EXPECT_NE(std::find(listed->begin(), listed->end(), "icons/kit-only.svg"), listed->end());
  for (const std::string& path : *listed) EXPECT_TRUE(path.starts_with("icons/")) << path;
  // The prefix may end inside a file name; here it narrows the list to exactly one path.
  auto all = app_assets_list("icons/kit", kit);
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(*all, std::vector<std::string>{"icons/kit-only.svg"});
}

}  // namespace
}  // namespace korvel::desktop
