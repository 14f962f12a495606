/*
 * Pins the instance name derived from a data directory and the hold that an InstanceLock keeps. A
 * directory becomes canonical text, that text with its ASCII letters lowered goes through 64-bit
 * FNV-1a, and the hash in hex ends the name, so two starts on one folder meet at one name. The
 * lock tests count through an atomic how often a hold is dropped: by release, at the end of a
 * scope or after a reclaim.
 */
#include "desktop/shell/instance.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "desktop/shell/tests/temp_dir.hpp"

namespace korvel::desktop {
namespace {

using testing::TempDir;

struct HashCase {
  std::string_view text;
  std::uint64_t hash;
};

const HashCase kHashCases[] = {
    {"", 0xcbf29ce484222325ULL},
    {"a", 0xaf63dc4c8601ec8cULL},
    {"foobar", 0x85944171f73967e8ULL},
};

class FnvTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FnvTest, MatchesReferenceVectors) {
  EXPECT_EQ(fnv1a_64(kHashCases[GetParam()].text), kHashCases[GetParam()].hash);
}

// Range leaves out its end, so the parameters are the row indexes 0 to 2, and a new row is picked
// up without a change here.
INSTANTIATE_TEST_SUITE_P(Table, FnvTest, ::testing::Range<std::size_t>(0, std::size(kHashCases)));

struct NameCase {
  std::string_view canonical;
  std::string_view name;
};

// Fixed values on purpose: a change to the lowering, the prefix or the hash gives the same folder
// a new name, which no longer meets the old one.
const NameCase kNameCases[] = {
    {"\\\\?\\C:\\Users\\a\\AppData\\Roaming\\Vessamy", "Local\\KorvelDesktop_77222728653091e8"},
    {"\\\\?\\c:\\users\\A\\APPDATA\\roaming\\vessamy", "Local\\KorvelDesktop_77222728653091e8"},
    {"/home/a/.local/share/Vessamy", "Local\\KorvelDesktop_691b5957460a8e8c"},
    // Only ASCII letters are lowered: É and é stay apart.
    {"/home/a/.local/share/Vessamy/\xC3\x89", "Local\\KorvelDesktop_a45b528b817f9fe5"},
    {"/home/a/.local/share/Vessamy/\xC3\xA9", "Local\\KorvelDesktop_a45b728b817fd645"},
    // Zero-padded to 16 digits.
    {"", "Local\\KorvelDesktop_cbf29ce484222325"},
};

class InstanceNameTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(InstanceNameTest, HashesLoweredText) {
  EXPECT_EQ(instance_name_for_text(kNameCases[GetParam()].canonical), kNameCases[GetParam()].name);
}

INSTANTIATE_TEST_SUITE_P(Table, InstanceNameTest,
                         ::testing::Range<std::size_t>(0, std::size(kNameCases)));

TEST(InstanceName, SameFolderByAnyPathGivesOneName) {
  TempDir dir;
  std::filesystem::create_directories(dir / "Data" / "sub");
  const std::string expected = instance_name_for_text(canonical_directory_text(dir / "Data"));
  EXPECT_EQ(instance_name(dir / "Data"), expected);
  EXPECT_EQ(instance_name(dir / "Data" / "sub" / ".."), expected);
  std::filesystem::create_directory_symlink(dir / "Data", dir / "link");
  EXPECT_EQ(instance_name(dir / "link"), expected);

  // The working directory belongs to the whole process, so it is put back before the comparison
  // and later tests resolve relative paths as before.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string relative = instance_name("Data");
  std::filesystem::current_path(previous);
  EXPECT_EQ(relative, expected);

  EXPECT_NE(instance_name(dir / "Data" / "sub"), expected);
}

TEST(InstanceName, MissingFolderUsesPathTextUnchanged) {
  TempDir dir;
  const auto missing = dir / "not-there";
  EXPECT_EQ(canonical_directory_text(missing), missing.string());
  EXPECT_EQ(instance_name(missing), instance_name_for_text(missing.string()));
}

// A platform's hold on the name, released by dropping it.
struct Guard {
  // Atomic because the drop happens on whichever thread releases first; the counter must outlive
  // the guard.
  std::atomic<int>* drops;
  ~Guard() { ++*drops; }
};

TEST(InstanceLock, ReleasesOnceFromAnyThread) {
  std::atomic<int> releases = 0;
  {
    // The unique_ptr makes the closure move-only, so the lock has to take its callback without
    // copying it.
    InstanceLock lock([guard = std::make_unique<Guard>(&releases)]() mutable { guard.reset(); });
    EXPECT_TRUE(lock.held());
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([&] { lock.release(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(releases.load(), 1);
    EXPECT_FALSE(lock.held());
  }
  EXPECT_EQ(releases.load(), 1);

  {
    // The callback does nothing, so the count reaches 2 only because destroying the lock destroys
    // the closure and the guard in it.
    InstanceLock dropped([guard = std::make_unique<Guard>(&releases)]() mutable {});
  }
  EXPECT_EQ(releases.load(), 2);
}

TEST(InstanceLock, ReclaimTakesTheLockBackOnlyWhenItWasLetGo) {
  std::atomic<int> releases = 0;
  int claims = 0;
  bool other_holds_it = false;
  // The first hold has an empty release callback, so releases counts the reclaimed hold alone.
  InstanceLock lock([] {},
                    [&]() -> std::move_only_function<void()> {
                      ++claims;
                      // An empty function means that the claim failed, and the lock stays unheld.
                      if (other_holds_it) return nullptr;
                      return [&releases] { ++releases; };
                    });
  EXPECT_TRUE(lock.reclaim()) << "still held: nothing to claim";
  EXPECT_EQ(claims, 0);

  lock.release();
  other_holds_it = true;
  EXPECT_FALSE(lock.reclaim());
  EXPECT_FALSE(lock.held());

  other_holds_it = false;
  EXPECT_TRUE(lock.reclaim());
  EXPECT_TRUE(lock.held());
  // One failed and one successful claim; the call made while the lock was held did not reach the
  // callback.
  EXPECT_EQ(claims, 2);
  lock.release();
  EXPECT_EQ(releases.load(), 1) << "the reclaimed hold is released like the first";

  // Without a claim callback, a released lock cannot be taken back.
  InstanceLock plain([] {});
  plain.release();
  EXPECT_FALSE(plain.reclaim());
}

}  // namespace
}  // namespace korvel::desktop
