// Later starts of the program beside a running instance, and the arguments it ignores.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <fstream>

#include "desktop/shell/instance.hpp"
#include "desktop/shell/platform/single_instance.hpp"
#include "desktop/shell/platform/tests/temp_env.hpp"

namespace korvel::desktop {
namespace {

using platform::testing::ScopedEnv;
using platform::testing::TempDir;

// The program itself, started beside a test that plays the running instance.
class SecondStartTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(data_dir()); }

  std::filesystem::path data_dir(const char* name = "data") const { return root_.path() / name; }
  std::filesystem::path socket_of(const std::string& name) const {
    return runtime_.path() / (name.substr(name.find('\\') + 1) + ".sock");
  }

  void start(QProcess& program, const std::filesystem::path& dir, QStringList extra = {}) {
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(
        VESSAMY_PROGRAM_PATH,
        QStringList{"--data-dir", QString::fromStdString(dir.string()), "--disable-auto-update"} +
            extra);
    ASSERT_TRUE(program.waitForStarted(10000));
  }

  TempDir root_;
  TempDir runtime_;
  ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.path().string()};
};

TEST_F(SecondStartTest, AStartWhileTheFirstIsStillOpeningItsWindowJustExits) {
  platform::InstanceClaim first = platform::claim_single_instance(instance_name(data_dir()));
  ASSERT_EQ(first.outcome, platform::InstanceClaim::Outcome::Only);
  // The previous executable that a self-update left beside the program.
  const std::filesystem::path left_behind = std::string(VESSAMY_PROGRAM_PATH) + ".old";
  { std::ofstream(left_behind) << "previous executable"; }
  QProcess second;
  start(second, data_dir());
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  // It left before reading (and so writing) the settings of a directory that is not its own,
  // but after removing the previous executable, which every start does.
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "desktop-settings.json"));
  EXPECT_FALSE(std::filesystem::exists(left_behind));
}

TEST_F(SecondStartTest, AnotherDataDirectoryRunsAnInstanceOfItsOwn) {
  platform::InstanceClaim first = platform::claim_single_instance(instance_name(data_dir()));
  ASSERT_EQ(first.outcome, platform::InstanceClaim::Outcome::Only);
  const std::filesystem::path other = data_dir("other");
  QProcess program;
  start(program, other);
  const std::string other_name = instance_name(other);
  // Its raise socket appears once its window is open.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return std::filesystem::exists(socket_of(other_name)); }, 30000));
  EXPECT_EQ(program.state(), QProcess::Running);
  EXPECT_EQ(platform::claim_single_instance(other_name).outcome,
            platform::InstanceClaim::Outcome::AlreadyRunning);
  EXPECT_TRUE(std::filesystem::exists(other / "desktop-settings.json"))
      << "the defaults are written at the first start";
  program.kill();
  program.waitForFinished(10000);
}

TEST_F(SecondStartTest, ArgumentsOtherThanItsOwnAreIgnored) {
  // Options the UI framework would act on, one of which it cannot honour and stops for.
  QProcess program;
  start(program, data_dir(), {"-platform", "no-such-platform", "-reverse", "--data-dir=x"});
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return std::filesystem::exists(socket_of(instance_name(data_dir()))) ||
               program.state() != QProcess::Running;
      },
      30000));
  EXPECT_EQ(program.state(), QProcess::Running);
  program.kill();
  program.waitForFinished(10000);
}

}  // namespace
}  // namespace korvel::desktop
