#include "desktop/shell/command_line.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace korvel::desktop {
namespace {

struct CommandLineCase {
  std::vector<std::string> args;
  LaunchOptions expected;
};

const CommandLineCase kCommandLineCases[] = {
    {{}, {false, std::nullopt}},
    {{"--disable-auto-update"}, {true, std::nullopt}},
    {{"--data-dir", "D1", "--data-dir", "D2"}, {false, "D2"}},
    // A trailing "--data-dir" restores the default.
    {{"--data-dir", "D1", "--data-dir"}, {false, std::nullopt}},
    // The value is taken whatever it is, an option name included.
    {{"--data-dir", "--disable-auto-update"}, {false, "--disable-auto-update"}},
    {{"--disable-auto-update", "--data-dir", "", "extra"}, {true, ""}},
    {{"--data-dir", "C:\\Data dir\\x", "--disable-auto-update"}, {true, "C:\\Data dir\\x"}},
    // No equals form, no other letter case, no single hyphen.
    {{"--data-dir=D1", "--Data-Dir", "D2", "-data-dir", "D3", "--DISABLE-AUTO-UPDATE",
      "-disable-auto-update", "--disable-auto-update=1"},
     {false, std::nullopt}},
};

class CommandLineTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CommandLineTest, ReadsOptions) {
  const CommandLineCase& c = kCommandLineCases[GetParam()];
  EXPECT_EQ(parse_command_line(c.args), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest,
                         ::testing::Range<std::size_t>(0, std::size(kCommandLineCases)));

struct DataDirCase {
  std::map<std::string, std::string> env;
  std::optional<std::string> arg;
  std::filesystem::path expected;
};

#ifdef _WIN32
const DataDirCase kDataDirCases[] = {
    {{{"APPDATA", "C:\\Users\\a\\AppData\\Roaming"}},
     std::nullopt,
     "C:\\Users\\a\\AppData\\Roaming\\Vessamy"},
    {{}, std::nullopt, ".\\Vessamy"},
    {{{"APPDATA", "C:\\x"}}, "D:\\Data", "D:\\Data"},
};
#else
const DataDirCase kDataDirCases[] = {
    {{{"XDG_DATA_HOME", "/xdg/data"}, {"HOME", "/home/a"}}, std::nullopt, "/xdg/data/Vessamy"},
    {{{"HOME", "/home/a"}}, std::nullopt, "/home/a/.local/share/Vessamy"},
    // An empty or relative XDG_DATA_HOME is not a valid base folder.
    {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/a"}}, std::nullopt, "/home/a/.local/share/Vessamy"},
    {{{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/home/a"}},
     std::nullopt,
     "/home/a/.local/share/Vessamy"},
    {{}, std::nullopt, "./Vessamy"},
    // The argument is used unchanged, relative or not.
    {{{"HOME", "/home/a"}}, "rel/dir", "rel/dir"},
    {{{"HOME", "/home/a"}}, "/abs/Dir", "/abs/Dir"},
};
#endif

class DataDirTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(DataDirTest, ChoosesFolder) {
  const DataDirCase& c = kDataDirCases[GetParam()];
  EnvLookup env = [&](const char* name) -> std::optional<std::string> {
    auto it = c.env.find(name);
    if (it == c.env.end()) return std::nullopt;
    return it->second;
  };
  LaunchOptions options;
  options.data_dir_arg = c.arg;
  EXPECT_EQ(data_directory(options, env), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DataDirTest,
                         ::testing::Range<std::size_t>(0, std::size(kDataDirCases)));

TEST(OldExePath, AppendsSuffixKeepingExtension) {
  EXPECT_EQ(old_exe_path(std::filesystem::path("dir") / "app.exe"),
            std::filesystem::path("dir") / "app.exe.old");
  EXPECT_EQ(old_exe_path("vessamy"), std::filesystem::path("vessamy.old"));
}

TEST(CurrentExecutable, IsThisTestProgram) {
  auto path = current_executable_path();
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->filename().string().rfind("vessamy_shell_tests", 0), 0u) << *path;
}

}  // namespace
}  // namespace korvel::desktop
