#include <gtest/gtest.h>

#include "desktop/shell/updater.hpp"

namespace korvel::desktop {
namespace {

struct NameCase {
  std::string url;
  std::string name;
};

const NameCase kNameCases[] = {
    {"https://u.test/app/app-setup.exe", "app-setup.exe"},
    {"https://u.test/app/v1/Vessamy_1.2.0-x64.exe", "Vessamy_1.2.0-x64.exe"},
    {"https://u.test/app/vessamy", "vessamy"},
    // Only the path names the file.
    {"https://u.test/app/x.exe?sig=a/../../evil.exe", "x.exe"},
    {"https://u.test/app/x.exe#../../evil", "x.exe"},
    {"https://u.test/app/x.exe?a=1#b", "x.exe"},
    {"https://u.test/app/", "korvel-update.bin"},
    {"https://u.test/app/?name=x.exe", "korvel-update.bin"},
    {"https://u.test/app/a..b", "korvel-update.bin"},
    {"https://u.test/app/..", "korvel-update.bin"},
    {"https://u.test/app/a\\b.exe", "korvel-update.bin"},
    {"https://u.test/app/c:b.exe", "korvel-update.bin"},
    {"https://u.test/app/x%2F..%2Fy.exe", "korvel-update.bin"},
    {"https://u.test/app/.bashrc", "korvel-update.bin"},
    {"https://u.test/app/na me.exe", "korvel-update.bin"},
    {"https://u.test/app/\xC3\xA9.exe", "korvel-update.bin"},
    {"https://u.test/app/" + std::string(128, 'a'), std::string(128, 'a')},
    {"https://u.test/app/" + std::string(129, 'a'), "korvel-update.bin"},
    // Windows device names, with any extension and in any case, and a final dot.
    {"https://u.test/app/CON", "korvel-update.bin"},
    {"https://u.test/app/nul.exe", "korvel-update.bin"},
    {"https://u.test/app/Aux.tar.gz", "korvel-update.bin"},
    {"https://u.test/app/prn", "korvel-update.bin"},
    {"https://u.test/app/COM1.bin", "korvel-update.bin"},
    {"https://u.test/app/lpt9", "korvel-update.bin"},
    {"https://u.test/app/app.", "korvel-update.bin"},
    {"https://u.test/app/console.exe", "console.exe"},
    {"https://u.test/app/com10", "com10"},
    {"https://u.test/app/lpt", "lpt"},
    {"https://u.test/app/my-nul.exe", "my-nul.exe"},
};

class UpdateFileNameTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(UpdateFileNameTest, TakesOnlySafeNamesFromThePath) {
  const NameCase& c = kNameCases[GetParam()];
  EXPECT_EQ(update_file_name(c.url), c.name) << c.url;
}

INSTANTIATE_TEST_SUITE_P(Table, UpdateFileNameTest,
                         ::testing::Range<std::size_t>(0, std::size(kNameCases)));

TEST(RelaunchArguments, RepeatTheLaunchOptions) {
  EXPECT_EQ(relaunch_arguments(std::nullopt, false), std::vector<std::string>{});
  EXPECT_EQ(relaunch_arguments("D:\\my data", true),
            (std::vector<std::string>{"--data-dir", "D:\\my data", "--disable-auto-update"}));
}

}  // namespace
}  // namespace korvel::desktop
