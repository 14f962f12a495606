/*
 * Checks the Linux side of running one instance per name: a lock file decides who holds the name,
 * and a socket lets a later start ask the running one to raise its window. Both files live in
 * XDG_RUNTIME_DIR, which the fixture points at a fresh folder for each test. The lock and the
 * socket are tested apart; the tests that listen make no claim first. Listener callbacks count
 * their calls, and the tests run the event loop until the expected count is reached.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTest>
#include <cstring>
#include <fstream>

#include "desktop/shell/platform/single_instance.hpp"
#include "desktop/shell/platform/tests/temp_env.hpp"

namespace korvel::desktop::platform {
namespace {

using Outcome = InstanceClaim::Outcome;
using testing::ScopedEnv;
using testing::TempDir;

// The part up to the backslash is a namespace that does not appear in the file names.
constexpr char kName[] = "Local\\KorvelDesktop_0123456789abcdef";
constexpr char kOtherName[] = "Local\\KorvelDesktop_fedcba9876543210";

class SingleInstanceTest : public ::testing::Test {
 protected:
  TempDir runtime_;
  ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.path().string()};

  // The path that belongs to kName: file(".lock") ends in KorvelDesktop_0123456789abcdef.lock.
  std::filesystem::path file(const char* suffix) const {
    return runtime_.path() / (std::string("KorvelDesktop_0123456789abcdef") + suffix);
  }
};

TEST_F(SingleInstanceTest, OneHolderPerNameUntilItsGuardIsDropped) {
  InstanceClaim first = claim_single_instance(kName);
  ASSERT_EQ(first.outcome, Outcome::Only);
  ASSERT_NE(first.guard, nullptr);

  // Both claims come from this one process, so the lock must also conflict within a process.
  // Ordinary POSIX record locks would let the second claim through.
  InstanceClaim second = claim_single_instance(kName);
  EXPECT_EQ(second.outcome, Outcome::AlreadyRunning);
  EXPECT_EQ(second.guard, nullptr);
  EXPECT_EQ(claim_single_instance(kOtherName).outcome, Outcome::Only);

  first.guard.reset();
  EXPECT_EQ(claim_single_instance(kName).outcome, Outcome::Only);
}

TEST_F(SingleInstanceTest, LockFileIsPrivateAndNamedWithoutTheNamespace) {
  InstanceClaim claim = claim_single_instance(kName);
  ASSERT_EQ(claim.outcome, Outcome::Only);
  struct stat info = {};
  ASSERT_EQ(::stat(file(".lock").c_str(), &info), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner and
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The link's target does not exist, so opening the lock file through the link would create it. Its
// absence afterwards shows that nothing was written there.
TEST_F(SingleInstanceTest, ALinkInPlaceOfTheLockFileIsNotFollowed) {
  const std::filesystem::path victim = runtime_.path() / "victim";
  std::filesystem::create_symlink(victim, file(".lock"));
  EXPECT_EQ(claim_single_instance(kName).outcome, Outcome::Failed);
  EXPECT_FALSE(std::filesystem::exists(victim));
}

TEST_F(SingleInstanceTest, AMissingRuntimeDirectoryFailsTheClaim) {
  // Overrides the fixture's variable for this test. The folder is not created, and the claim must
  // fail rather than count as the only instance.
  ScopedEnv missing("XDG_RUNTIME_DIR", (runtime_.path() / "gone").string());
  InstanceClaim claim = claim_single_instance(kName);
  EXPECT_EQ(claim.outcome, Outcome::Failed);
  EXPECT_EQ(claim.guard, nullptr);
}

TEST_F(SingleInstanceTest, ALaterStartAsksTheRunningOneToRaiseItsWindow) {
  int raised = 0;
  auto listener = listen_for_raise_requests(kName, [&] { ++raised; });
  ASSERT_NE(listener, nullptr);
  raise_running_instance(kName, "", "Vessamy");
  EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 5000));
  // A second request shows that the listener goes on serving after the first connection.
  raise_running_instance(kName, "", "Vessamy");
  EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 2; }, 5000));
}

TEST_F(SingleInstanceTest, OnlyTheRaiseRequestRaises) {
  int raised = 0;
  auto listener = listen_for_raise_requests(kName, [&] { ++raised; });
  ASSERT_NE(listener, nullptr);
  const std::string path = file(".sock").string();
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // Copies the terminating NUL as well; path and NUL together must fit in sun_path, which holds
  // 108 bytes on Linux.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // Unknown text, text in capitals and a connection closed without sending a byte must each be
  // ignored. MSG_NOSIGNAL makes a send to a closed peer return an error instead of ending the test
  // program with SIGPIPE.
  for (const char* message : {"hello\n", "RAISE\n", ""}) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(fd, message, std::strlen(message), MSG_NOSIGNAL),
              static_cast<ssize_t>(std::strlen(message)));
    ::close(fd);
  }
  // Gives the listener time to read the messages; checked at once, the count could be 0 simply
  // because nothing had been handled yet. The genuine request afterwards shows that the listener
  // still works.
  QTest::qWait(200);
  EXPECT_EQ(raised, 0);
  raise_running_instance(kName, "", "Vessamy");
  EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 5000));
}

TEST_F(SingleInstanceTest, ASocketLeftByAnEndedInstanceIsReplaced) {
  { std::ofstream stale(file(".sock")); }
  int raised = 0;
  // Binding a socket to a path that already exists fails, so the listener has to clear the
  // leftover file first.
  auto listener = listen_for_raise_requests(kName, [&] { ++raised; });
  ASSERT_NE(listener, nullptr);
  raise_running_instance(kName, "", "Vessamy");
  EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 5000));
}

TEST_F(SingleInstanceTest, AnInstanceThatEndsLeavesTheSocketOfItsSuccessorAlone) {
  int first_raised = 0;
  int second_raised = 0;
  auto first = listen_for_raise_requests(kName, [&] { ++first_raised; });
  ASSERT_NE(first, nullptr);
  // A relaunched program starts listening while the one it replaces is still quitting.
  auto second = listen_for_raise_requests(kName, [&] { ++second_raised; });
  ASSERT_NE(second, nullptr);
  // The path now leads to the second listener's socket. If the first removed it on the way out,
  // later starts could no longer reach the running instance.
  first.reset();
  ASSERT_TRUE(std::filesystem::exists(file(".sock")));
  raise_running_instance(kName, "", "Vessamy");
  EXPECT_TRUE(QTest::qWaitFor([&] { return second_raised == 1; }, 5000));
  EXPECT_EQ(first_raised, 0);
  second.reset();
  EXPECT_FALSE(std::filesystem::exists(file(".sock")));
  // Nothing of either is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(runtime_.path())) {
    // Looks for ".sock" anywhere in the name, so a socket left under a temporary name would be
    // found too.
    EXPECT_EQ(entry.path().filename().string().find(".sock"), std::string::npos) << entry.path();
  }
}

// Covers two states: no socket file was ever made, and a listener has come and gone. In the
// second, the file must have been removed with the listener and not be made again by the request.
TEST_F(SingleInstanceTest, RaisingWithNobodyListeningDoesNothing) {
  raise_running_instance(kName, "", "Vessamy");  // returns at once, nothing to raise
  auto listener = listen_for_raise_requests(kName, [] {});
  ASSERT_NE(listener, nullptr);
  listener.reset();
  raise_running_instance(kName, "", "Vessamy");
  EXPECT_FALSE(std::filesystem::exists(file(".sock")));
}

}  // namespace
}  // namespace korvel::desktop::platform
