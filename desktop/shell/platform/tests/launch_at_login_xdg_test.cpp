/*
 * Registers and unregisters the program for launch at login and checks the desktop entry this
 * writes and removes. XDG_CONFIG_HOME points into a temporary folder, so the user's own autostart
 * entries stay untouched. Each row of kExecCases pairs a program path with the exact Exec line
 * expected, and a separate test provokes the three kinds of failure.
 */
#include <fstream>
#include <sstream>

#include "desktop/shell/platform/launch_at_login.hpp"
#include "desktop/shell/platform/tests/temp_env.hpp"

namespace korvel::desktop::platform {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Reads in binary so that line ends are compared as written. A file that cannot be opened gives an
// empty string, which then fails the comparison.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ExecCase {
  std::string executable;
  std::string exec_line;
};

// Traced for /opt/back\slash: quoting turns the one backslash into two and the string value makes
// them four, written as eight in the C++ literal. A '$' becomes \$ and then \\$.
const ExecCase kExecCases[] = {
    {"/opt/vessamy/vessamy", "Exec=\"/opt/vessamy/vessamy\""},
    {"/home/a b/My Apps/vessamy", "Exec=\"/home/a b/My Apps/vessamy\""},
    // Inside the quotes '"', '`', '$' and '\' are escaped; then every '\' once more for the
    // string value, and '%' is doubled.
    {"/opt/a\"b", "Exec=\"/opt/a\\\\\"b\""},
    {"/opt/$HOME/`x`", "Exec=\"/opt/\\\\$HOME/\\\\`x\\\\`\""},
    {"/opt/back\\slash", "Exec=\"/opt/back\\\\\\\\slash\""},
    {"/opt/100%/vessamy", "Exec=\"/opt/100%%/vessamy\""},
};

class LaunchAtLoginTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  // Must stay declared before env_, which takes its path. Members are destroyed in reverse, so the
  // variable is restored before the folder goes.
  TempDir config_;
  ScopedEnv env_{"XDG_CONFIG_HOME", config_.path().string()};
  std::filesystem::path entry() const { return config_.path() / "autostart" / "vessamy.desktop"; }
};

TEST_P(LaunchAtLoginTest, WritesTheQuotedProgramAndRemovesIt) {
  const ExecCase& c = kExecCases[GetParam()];
  auto registered = register_launch_at_login(c.executable);
  ASSERT_TRUE(registered.has_value()) << registered.error();
  // Compares the whole file, so an added or reordered key fails too. The autostart folder does not
  // exist beforehand; registering has to create it.
  EXPECT_EQ(read_file(entry()), "[Desktop Entry]\nType=Application\nName=Vessamy\n" + c.exec_line +
                                    "\nTerminal=false\n");
  auto removed = unregister_launch_at_login();
  ASSERT_TRUE(removed.has_value()) << removed.error();
  EXPECT_FALSE(std::filesystem::exists(entry()));
  EXPECT_TRUE(unregister_launch_at_login().has_value()) << "removing twice is harmless";
}

INSTANTIATE_TEST_SUITE_P(Paths, LaunchAtLoginTest,
                         ::testing::Range<std::size_t>(0, std::size(kExecCases)));

TEST(LaunchAtLoginFailureTest, ReportsWhatCouldNotBeDone) {
  TempDir config;
  ScopedEnv env("XDG_CONFIG_HOME", (config.path() / "file").string());
  { std::ofstream blocker(config.path() / "file"); }  // a file where the folder should be

  auto opened = register_launch_at_login("/opt/vessamy/vessamy");
  ASSERT_FALSE(opened.has_value());
  EXPECT_TRUE(opened.error().starts_with("Failed to open the autostart folder: "))
      << opened.error();

  // Shadows the first setting; the two are undone in reverse order, which brings back the original
  // value last.
  ScopedEnv good("XDG_CONFIG_HOME", config.path().string());
  // A line break in the path would split the Exec value over two lines of the entry.
  auto line_break = register_launch_at_login("/opt/vessamy\n/vessamy");
  ASSERT_FALSE(line_break.has_value());
  EXPECT_TRUE(line_break.error().starts_with("Failed to save startup entry: "));

  // An entry that cannot be removed is a failure, not a silent success.
  std::filesystem::create_directories(config.path() / "autostart" / "vessamy.desktop" / "x");
  // The entry's path is now a folder with something in it, which a plain file removal cannot
  // delete.
  auto removed = unregister_launch_at_login();
  ASSERT_FALSE(removed.has_value());
  EXPECT_TRUE(removed.error().starts_with("Failed to remove startup entry: ")) << removed.error();
}

}  // namespace
}  // namespace korvel::desktop::platform
