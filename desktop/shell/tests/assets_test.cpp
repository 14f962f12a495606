#include "desktop/shell/assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace korvel::desktop {
namespace {

// A stand-in for the widget kit's asset source.
class FakeKit : public AssetSource {
 public:
  std::map<std::string, std::string> assets = {
      {"icons/x.svg", "<svg>kit x</svg>"},
      {"icons/X.svg", "<svg>kit upper X</svg>"},
      {"icons/bell.svg", "<svg>kit bell</svg>"},
      {"icons/bell-dot.svg", "<svg>kit bell dot</svg>"},
      {"icons/arrow-up.svg", "<svg>kit arrow up</svg>"},
      {"fonts/a.ttf", "font"},
  };
  std::optional<std::string> list_failure;

  std::optional<AssetBytes> load(std::string_view path) const override {
    auto it = assets.find(std::string(path));
    if (it == assets.end()) return std::nullopt;
    return AssetBytes::owned(it->second);
  }
  std::expected<std::vector<std::string>, std::string> list(
      std::string_view prefix) const override {
    if (list_failure) return std::unexpected(*list_failure);
    std::vector<std::string> out;
    for (const auto& [path, bytes] : assets) {
      if (path.starts_with(prefix)) out.push_back(path);
    }
    std::reverse(out.begin(), out.end());  // the kit's order is its own
    return out;
  }
};

constexpr std::string_view kIconNames[] = {
    "arrow-down",
    "at-sign",
    "ban",
    "bell",
    "bell-off",
    "bell-ring",
    "bot",
    "check",
    "chevron-down",
    "chevron-right",
    "copy",
    "corner-up-left",
    "download",
    "ellipsis",
    "ellipsis-vertical",
    "external-link",
    "file",
    "file-text",
    "flag",
    "folder-plus",
    "hash",
    "heart",
    "image",
    "lock",
    "log-out",
    "message-circle",
    "mic",
    "mic-off",
    "monitor",
    "moon",
    "paperclip",
    "pencil",
    "phone",
    "phone-off",
    "pin",
    "pin-off",
    "plug",
    "plus",
    "refresh-cw",
    "reply",
    "search",
    "send",
    "send-horizontal",
    "settings",
    "shield",
    "sliders-horizontal",
    "sparkles",
    "sun",
    "thumbs-up",
    "trash",
    "triangle-alert",
    "user-check",
    "user-plus",
    "user-x",
    "users",
    "video",
    "volume-2",
    "wifi",
    "wifi-off",
    "x",
};

constexpr std::string_view kSvgHead =
    "<svg\n"
    "  xmlns=\"http://www.w3.org/2000/svg\"\n"
    "  width=\"24\"\n"
    "  height=\"24\"\n"
    "  viewBox=\"0 0 24 24\"\n"
    "  fill=\"none\"\n"
    "  stroke=\"currentColor\"\n"
    "  stroke-width=\"2\"\n"
    "  stroke-linecap=\"round\"\n"
    "  stroke-linejoin=\"round\"\n"
    ">\n";

TEST(EmbeddedIcons, TableHoldsTheSixtyIconsInOrderInDocumentForm) {
  const auto icons = embedded_icons();
  ASSERT_EQ(icons.size(), std::size(kIconNames));
  for (std::size_t i = 0; i < icons.size(); ++i) {
    SCOPED_TRACE(icons[i].path);
    EXPECT_EQ(icons[i].path, "icons/" + std::string(kIconNames[i]) + ".svg");
    const std::string_view svg = icons[i].bytes;
    EXPECT_TRUE(svg.starts_with(kSvgHead));
    EXPECT_TRUE(svg.ends_with("\n</svg>\n"));
    EXPECT_EQ(svg.find("<!--"), std::string_view::npos);
    EXPECT_EQ(svg.find("class="), std::string_view::npos);
    EXPECT_GE(svg.size(), 236u);
    EXPECT_LE(svg.size(), 586u);
    // Between the head and the end: only shape elements, one per line.
    std::string_view body = svg.substr(kSvgHead.size());
    body.remove_suffix(std::string_view("</svg>\n").size());
    while (!body.empty()) {
      const std::size_t end = body.find('\n');
      ASSERT_NE(end, std::string_view::npos);
      const std::string_view line = body.substr(0, end);
      EXPECT_TRUE(line.starts_with("  <path ") || line.starts_with("  <circle ") ||
                  line.starts_with("  <line ") || line.starts_with("  <rect "))
          << line;
      EXPECT_TRUE(line.ends_with(" />")) << line;
      body.remove_prefix(end + 1);
    }
  }
}

TEST(AppAssets, EmbeddedIconWinsOverTheKitsAndIsNotCopied) {
  FakeKit kit;
  auto x = app_assets_load("icons/x.svg", kit);
  ASSERT_TRUE(x.has_value());
  ASSERT_TRUE(x->has_value());
  EXPECT_TRUE((*x)->is_borrowed());
  EXPECT_EQ((*x)->view(), std::string(kSvgHead) +
                              "  <path d=\"M18 6 6 18\" />\n"
                              "  <path d=\"m6 6 12 12\" />\n"
                              "</svg>\n");
  EXPECT_EQ((*x)->view().size(), 260u);
  EXPECT_EQ((*x)->view().data(), embedded_icons().back().bytes.data());
}

struct LoadCase {
  std::string_view path;
  std::optional<std::string_view> bytes;  // none with no error: no asset
  std::optional<std::string_view> error;
};

const LoadCase kLoadCases[] = {
    // Case-sensitive: the kit's asset of that path.
    {"icons/X.svg", "<svg>kit upper X</svg>", std::nullopt},
    {"icons/arrow-up.svg", "<svg>kit arrow up</svg>", std::nullopt},
    {"", std::nullopt, std::nullopt},
    {"icons/nothing.svg", std::nullopt, "could not find asset at path \"icons/nothing.svg\""},
    {"icons/x.svg ", std::nullopt, "could not find asset at path \"icons/x.svg \""},
};

class AppAssetsLoadTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(AppAssetsLoadTest, FallsBackToTheKit) {
  const LoadCase& c = kLoadCases[GetParam()];
  FakeKit kit;
  auto loaded = app_assets_load(c.path, kit);
  if (c.error) {
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), *c.error);
    return;
  }
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  ASSERT_EQ(loaded->has_value(), c.bytes.has_value());
  if (c.bytes) {
    EXPECT_EQ((*loaded)->view(), *c.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AppAssetsLoadTest,
                         ::testing::Range<std::size_t>(0, std::size(kLoadCases)));

TEST(AppAssets, ListMergesSortsAndDeduplicates) {
  FakeKit kit;
  auto bells = app_assets_list("icons/bell", kit);
  ASSERT_TRUE(bells.has_value());
  EXPECT_EQ(*bells, (std::vector<std::string>{"icons/bell-dot.svg", "icons/bell-off.svg",
                                              "icons/bell-ring.svg", "icons/bell.svg"}));

  auto all = app_assets_list("", kit);
  ASSERT_TRUE(all.has_value());
  // 60 embedded, plus the kit's four paths the table does not hold (x.svg and bell.svg
  // are in both and listed once).
  EXPECT_EQ(all->size(), 64u);
  EXPECT_TRUE(std::is_sorted(all->begin(), all->end()));
  EXPECT_EQ(std::adjacent_find(all->begin(), all->end()), all->end());
  EXPECT_EQ(all->front(), "fonts/a.ttf");
  EXPECT_EQ(all->at(1), "icons/X.svg");

  auto none = app_assets_list("sounds/", kit);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}

TEST(AppAssets, KitListFailureIsTheResult) {
  FakeKit kit;
  kit.list_failure = "kit broke";
  auto listed = app_assets_list("icons/", kit);
  ASSERT_FALSE(listed.has_value());
  EXPECT_EQ(listed.error(), "kit broke");
}

}  // namespace
}  // namespace korvel::desktop
