/*
 * Checks the media cache from key and extension derivation up to storing, finding, evicting and
 * clearing entries in a real store. An entry is a table row plus a file named after the key with
 * an extension chosen from the content type, so the tests can predict each path. Many tests change
 * one side behind the store's back, by SQL or directly in the directory, and then check that the
 * next call brings row and file back in step or refuses. Where the size limit matters, the test
 * opens the store with 1000 bytes before putting anything in.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <set>

#include "core/store/tests/store_fixture.hpp"

namespace korvel::core {
namespace {

namespace fs = std::filesystem;
using testing::query_int;
using testing::run_sql;
using testing::StoreTest;

// ---- keys and extensions ----

struct KeyCase {
  const char* first;
  const char* second;
  const char* third;
  const char* key;
};

const KeyCase kKeyCases[] = {
    {"a", "b", "c", "a52dd81bfd5e4e66d96b9f598382f6cbf8c5c3897654e6ae9055e03620fcf38e"},
    {"", "", "", "565d240f5343e625ae579a4d45a770f1f02c6368b5ed4d06da4fbe6f47c28866"},
    // Nothing is escaped: another split of the same text gives the same key.
    {"a|b", "c", "d", "b54856b7a8705958e13238b3d67eac1cf256afefd4ad405d644ac956b1164870"},
    {"a", "b|c", "d", "b54856b7a8705958e13238b3d67eac1cf256afefd4ad405d644ac956b1164870"},
    {"srv", "auth_file", "/api/files/1",
     "ce624d6be21b35896927d9885d61c997eee9312d3728df6f3ff152671c1d9d1c"},
};

class MediaKeyTest : public ::testing::TestWithParam<std::size_t> {};

// The digests are written out as literals because keys name files that outlive the process: a
// change of separator or hash would leave entries already on disk unreachable.
TEST_P(MediaKeyTest, IsTheHexDigestOfThePartsJoinedByBars) {
  const auto& c = kKeyCases[GetParam()];
  const auto key = media_cache_key(c.first, c.second, c.third);
  EXPECT_EQ(key, c.key);
  // The check that put and get apply to keys has to accept whatever the generator makes.
  EXPECT_TRUE(is_media_cache_key(key));
}

INSTANTIATE_TEST_SUITE_P(Cases, MediaKeyTest,
                         ::testing::Range<std::size_t>(0, std::size(kKeyCases)));

struct ExtensionCase {
  const char* content_type;
  const char* extension;
};

// The type is cut at the semicolon, stripped of outer blanks and lower-cased, then matched as a
// whole. "  IMAGE/JPEG \t" thus becomes image/jpeg and gives .jpg. ";image/png" leaves nothing
// before the semicolon, "image/png+x" matches only in part and "image /png" keeps its inner blank,
// so these fall back to .bin like an unknown type.
const ExtensionCase kExtensionCases[] = {
    {"image/png", ".png"},
    {"image/jpeg", ".jpg"},
    {"image/jpg", ".jpg"},
    {"image/gif", ".gif"},
    {"image/webp", ".webp"},
    {"image/svg+xml", ".svg"},
    {"video/mp4", ".mp4"},
    {"video/webm", ".webm"},
    {"audio/mpeg", ".mp3"},
    {"audio/ogg", ".ogg"},
    {"audio/wav", ".wav"},
    {"text/plain", ".txt"},
    {"application/pdf", ".pdf"},
    {"application/json", ".json"},
    {"Image/PNG;q=1", ".png"},
    {"  IMAGE/JPEG \t", ".jpg"},
    {"text/plain; charset=utf-8", ".txt"},
    {"image/x-icon", ".bin"},
    {"", ".bin"},
    {";image/png", ".bin"},
    {"image/png+x", ".bin"},
    {"image /png", ".bin"},
};

class MediaExtensionTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MediaExtensionTest, ComesFromTheLowerCasedMainType) {
  const auto& c = kExtensionCases[GetParam()];
  EXPECT_EQ(media_cache_extension(c.content_type), c.extension) << c.content_type;
}

INSTANTIATE_TEST_SUITE_P(Cases, MediaExtensionTest,
                         ::testing::Range<std::size_t>(0, std::size(kExtensionCases)));

// ---- the cache ----

std::vector<std::uint8_t> bytes_of(std::size_t size, std::uint8_t fill = 7) {
  return std::vector<std::uint8_t>(size, fill);
}

std::string key_of(const char* name) {
  return media_cache_key("srv", "public_img", name);
}

class MediaCacheTest : public StoreTest {
 protected:
  fs::path media() const { return dir_.path() / "media-cache"; }

  // Lists whatever lies in the directory, subdirectories and left-over temporary files included,
  // so comparing the whole set also catches files that should not be there. It throws if the
  // directory is missing.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(media())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  std::int64_t rows() { return query_int(store(), "SELECT count(*) FROM media_cache"); }

  // Sets a chosen time so that the order of use does not depend on how fast successive puts run. A
  // failing ASSERT leaves only this helper, so the calling test is marked as failed but goes on.
  void set_access_time(const std::string& key, std::int64_t ms) {
    auto connection = store().pool->get();
    ASSERT_TRUE(connection);
    ASSERT_TRUE((*connection)
                    ->execute("UPDATE media_cache SET last_accessed_ms = ?2 WHERE cache_key = ?1",
                              key, ms));
  }

  static std::string read_file(const fs::path& path) {
    std::string text(fs::file_size(path), '\0');
    std::ifstream(path, std::ios::binary)
        .read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
  }
};

TEST_F(MediaCacheTest, StoredFileIsFoundWithItsContentTypeAsGiven) {
  const auto key = key_of("a");
  auto stored = store().media_cache_put(key, "Image/PNG;q=1", bytes_of(3, 'x'));
  ASSERT_TRUE(stored) << stored.error().message();
  const auto path = (media() / (key + ".png")).string();
  // The content type comes back exactly as given, although the extension was derived from its
  // normalised form.
  EXPECT_EQ(*stored, (MediaCacheEntry{path, "Image/PNG;q=1", 3}));
  EXPECT_EQ(read_file(path), "xxx");
  EXPECT_EQ(files(), std::set<std::string>{key + ".png"});
  EXPECT_EQ(store().media_cache_get(key).value(), *stored);
  // An unknown key is a successful lookup with no entry, not an error; value() would throw on an
  // error.
  EXPECT_EQ(store().media_cache_get(key_of("other")).value(), std::nullopt);
}

TEST_F(MediaCacheTest, StoringAKeyAgainReplacesFileAndRow) {
  const auto key = key_of("a");
  ASSERT_TRUE(store().media_cache_put(key, "image/png", bytes_of(10, 'a')));
  // Moves the access time far into the past, so that the last check can see the second put refresh
  // it.
  set_access_time(key, 5);
  auto again = store().media_cache_put(key, "image/png", bytes_of(4, 'b'));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->size_bytes, 4u);
  // The new content is shorter than the old, so any remainder of the ten old bytes would show.
  EXPECT_EQ(read_file(again->local_path), "bbbb");
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(query_int(store(), "SELECT size_bytes FROM media_cache"), 4);
  EXPECT_GT(query_int(store(), "SELECT last_accessed_ms FROM media_cache"), 5);
}

TEST_F(MediaCacheTest, MissingOrUnusableFileIsAMissAndDropsTheRow) {
  const auto gone = key_of("gone");
  const auto dir = key_of("dir");
  const auto link = key_of("link");
  const auto fifo = key_of("fifo");
  // Every key first gets a proper row and file. The file must then go, because the directory, link
  // and pipe made below need its name to be free.
  for (const auto& key : {gone, dir, link, fifo}) {
    ASSERT_TRUE(store().media_cache_put(key, "image/png", bytes_of(3)));
    fs::remove(media() / (key + ".png"));
  }
  fs::create_directory(media() / (dir + ".png"));
  // The folder may be shared: an entry replaced by a link to a file elsewhere, even a
  // regular one, is not handed out.
  const auto outside = dir_.path() / "secret.txt";
  std::ofstream(outside) << "not for the cache";
  fs::create_symlink(outside, media() / (link + ".png"));
  // Opening a pipe for reading normally blocks until a writer appears, so a lookup that simply
  // opened the path would hang here.
  ASSERT_EQ(::mkfifo((media() / (fifo + ".png")).c_str(), 0600), 0);
  for (const auto& key : {gone, dir, link, fifo}) {
    EXPECT_EQ(store().media_cache_get(key).value(), std::nullopt) << key;
  }
  EXPECT_EQ(rows(), 0);
  // Dropping the row must not remove what now lies at the path, nor alter the file the link points
  // to.
  EXPECT_TRUE(fs::is_directory(media() / (dir + ".png")));
  EXPECT_EQ(read_file(outside), "not for the cache");
  // The miss leaves the key usable: a new put makes it a hit again.
  ASSERT_TRUE(store().media_cache_put(gone, "image/png", bytes_of(3)));
  EXPECT_TRUE(store().media_cache_get(gone).value());
}

TEST_F(MediaCacheTest, NegativeStoredSizeReadsAsZeroAndAHitMovesTheAccessTime) {
  const auto key = key_of("a");
  ASSERT_TRUE(store().media_cache_put(key, "image/png", bytes_of(3)));
  run_sql(store(), "UPDATE media_cache SET size_bytes = -5, last_accessed_ms = 1;");
  // The negative size does not turn the entry into a miss; it is only reported as zero.
  EXPECT_EQ(store().media_cache_get(key).value()->size_bytes, 0u);
  EXPECT_GT(query_int(store(), "SELECT last_accessed_ms FROM media_cache"), 1);
}

struct EvictionCase {
  bool hit_first_before_third;
  std::size_t third_size;
  std::set<std::string> kept;
};

// The first two entries take 400 bytes each. In the first row the total is 1200, and removing one
// entry leaves 800, so eviction stops there. In the last row it is 2300, and with both others gone
// 1500 is still over the limit, yet the entry just stored is kept.
const EvictionCase kEvictionCases[] = {
    {false, 400, {"second", "third"}},           // 1200 > 1000: the older of the first two goes
    {true, 400, {"first", "third"}},             // a hit makes the first one the most recent
    {false, 200, {"first", "second", "third"}},  // 1000 is within the limit
    {false, 1500, {"third"}},  // larger than the limit: evicts all others, stays itself
};

class MediaEvictionTest : public MediaCacheTest,
                          public ::testing::WithParamInterface<std::size_t> {};

TEST_P(MediaEvictionTest, LeastRecentlyUsedOthersGoUntilTheTotalFits) {
  const auto& c = kEvictionCases[GetParam()];
  open(1000);
  ASSERT_TRUE(store().media_cache_put(key_of("first"), "image/png", bytes_of(400)));
  ASSERT_TRUE(store().media_cache_put(key_of("second"), "image/gif", bytes_of(400)));
  // Both times lie moments after the 1970 epoch, so whatever time the store stamps on a hit or a
  // put is later. A hit on the first entry therefore leaves the second, at 2000, as the oldest.
  set_access_time(key_of("first"), 1000);
  set_access_time(key_of("second"), 2000);
  if (c.hit_first_before_third) {
    ASSERT_TRUE(store().media_cache_get(key_of("first")).value());
  }
  ASSERT_TRUE(store().media_cache_put(key_of("third"), "image/webp", bytes_of(c.third_size)));

  std::set<std::string> expected_files;
  // Only the kept entries are looked up. Asking for an evicted one could itself drop a left-over
  // row and hide it from the count below.
  for (const auto& name : c.kept) {
    EXPECT_TRUE(store().media_cache_get(key_of(name.c_str())).value()) << name;
  }
  // Each entry has its own content type, so eviction has to remove the right file name for each
  // and cannot rely on one extension.
  for (const auto& [name, extension] :
       {std::pair{"first", ".png"}, {"second", ".gif"}, {"third", ".webp"}}) {
    if (c.kept.count(name) != 0) expected_files.insert(key_of(name) + extension);
  }
  EXPECT_EQ(files(), expected_files);
  EXPECT_EQ(rows(), static_cast<std::int64_t>(c.kept.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, MediaEvictionTest,
                         ::testing::Range<std::size_t>(0, std::size(kEvictionCases)));

// Clearing goes by the rows: a file that no row lists stays. The entry with an empty content type
// is stored as .bin and has to go too.
TEST_F(MediaCacheTest, ClearRemovesListedFilesAndRowsOnly) {
  ASSERT_TRUE(store().media_cache_put(key_of("a"), "image/png", bytes_of(3)));
  ASSERT_TRUE(store().media_cache_put(key_of("b"), "", bytes_of(3)));
  std::ofstream(media() / "stray.tmp") << "x";
  ASSERT_TRUE(store().media_cache_clear());
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(files(), std::set<std::string>{"stray.tmp"});
}

TEST_F(MediaCacheTest, MissingDirectoryIsCreatedAgainAndAFileInItsPlaceFails) {
  fs::remove_all(media());
  ASSERT_TRUE(store().media_cache_put(key_of("a"), "image/png", bytes_of(3)));
  EXPECT_EQ(files().size(), 1u);
  // With a plain file where the directory should be, the directory cannot be created again, and
  // put must report that as a storage error.
  fs::remove_all(media());
  std::ofstream(media()) << "x";
  auto stored = store().media_cache_put(key_of("a"), "image/png", bytes_of(3));
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error().kind(), ErrorKind::Storage);
}

// The media directory may be given in any spelling, the working directory itself included.
TEST(MediaCacheDirectoryTest, EntriesAreFoundWhateverTheSpellingOfTheDirectory) {
  testing::TempDir dir;
  fs::create_directory(dir.path() / "media");
  // Restores the working directory on every way out, failed assertions included. The member
  // initialiser saves the old directory before the constructor body changes it. Since the object
  // is declared after dir, it is destroyed first, and the process has left the temporary directory
  // by the time that goes.
  struct WorkingDirectory {
    fs::path previous = fs::current_path();
    explicit WorkingDirectory(const fs::path& path) { fs::current_path(path); }
    ~WorkingDirectory() { fs::current_path(previous); }
  } working_directory(dir.path() / "media");
  // Seen from inside the media directory, all five spellings name that same directory. Every round
  // opens the same database again and ends by clearing it.
  for (const char* media_dir : {".", "./", "../media", "../media/", "../media/."}) {
    auto opened = open_storage(dir.path() / "korvel-desktop.db", media_dir, 1000);
    ASSERT_TRUE(opened) << opened.error().message();
    const auto key = key_of(media_dir);
    auto stored = opened->media_cache_put(key, "image/png", bytes_of(3));
    ASSERT_TRUE(stored) << stored.error().message();
    // The path found must equal the one put returned, so the store has to recognise its own path
    // under each spelling instead of dropping it as foreign.
    EXPECT_EQ(opened->media_cache_get(key).value(), stored) << media_dir;
    ASSERT_TRUE(opened->media_cache_clear());
    // Checks that clearing removed the file as well; if it had taken the path for a foreign one,
    // only the row would be gone.
    EXPECT_FALSE(fs::exists(stored->local_path)) << media_dir;
  }
}

// ---- hardening ----

const char* const kBadKeys[] = {
    "",
    "a52dd81bfd5e4e66d96b9f598382f6cbf8c5c3897654e6ae9055e03620fcf38",    // 63 digits
    "a52dd81bfd5e4e66d96b9f598382f6cbf8c5c3897654e6ae9055e03620fcf38e0",  // 65 digits
    "A52DD81BFD5E4E66D96B9F598382F6CBF8C5C3897654E6AE9055E03620FCF38E",   // upper case
    "../../../../../../../../../../../../../../../../../../../etc/passwd",
    "../a52dd81bfd5e4e66d96b9f598382f6cbf8c5c3897654e6ae9055e03620fc",
    "a52dd81bfd5e4e66d96b9f598382f6cbf8c5c3897654e6ae9055e03620fcf3/e",
};

class MediaKeyCheckTest : public MediaCacheTest,
                          public ::testing::WithParamInterface<std::size_t> {};

// Both put and get refuse the key before any file or row comes into being. The last bad key has
// the right length of 64 and differs from a valid one only by a slash in place of a digit, so a
// check of the length alone would let it through.
TEST_P(MediaKeyCheckTest, KeyThatIsNotSixtyFourHexDigitsIsRefused) {
  const std::string key = kBadKeys[GetParam()];
  EXPECT_FALSE(is_media_cache_key(key));
  auto stored = store().media_cache_put(key, "image/png", bytes_of(3));
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), CoreError::storage("invalid media cache key"));
  auto found = store().media_cache_get(key);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), CoreError::storage("invalid media cache key"));
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(rows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MediaKeyCheckTest,
                         ::testing::Range<std::size_t>(0, std::size(kBadKeys)));

enum class Operation { Get, Evict, Clear };

// Pairs each operation that reads or removes files by their listed path with each kind of foreign
// path.
struct ForeignPathCase {
  Operation operation;
  int path;  // index into the paths built by the test
};

const ForeignPathCase kForeignPathCases[] = {
    {Operation::Get, 0},   {Operation::Get, 1},   {Operation::Get, 2},
    {Operation::Evict, 0}, {Operation::Evict, 1}, {Operation::Evict, 2},
    {Operation::Clear, 0}, {Operation::Clear, 1}, {Operation::Clear, 2},
};

class MediaForeignPathTest : public MediaCacheTest,
                             public ::testing::WithParamInterface<std::size_t> {};

// Rows come from a file anyone with access to the data directory can change: a listed path
// that the store did not make itself is never read or removed, and its row is dropped.
TEST_P(MediaForeignPathTest, PathOutsideTheCacheIsNeverTouched) {
  const auto& c = kForeignPathCases[GetParam()];
  // The planted row claims 900 bytes, so the 400 added by the evicting put make 1300, over the
  // limit of 1000, and the row has to go.
  open(1000);
  const auto key = key_of("victim");
  // The name is just what the store would choose for this key, so only the directory tells that
  // the file is foreign.
  const fs::path outside = dir_.path() / (key + ".png");
  const fs::path inside_foreign = media() / "notes.txt";
  std::ofstream(outside) << "precious";
  std::ofstream(inside_foreign) << "precious";
  // The first two paths lead to the same outside file, once directly and once through "..", where
  // the text of the path still begins with the cache directory. The third lies inside the
  // directory but is not named after the key.
  const std::string paths[] = {outside.string(), (media() / ".." / (key + ".png")).string(),
                               inside_foreign.string()};
  {
    auto connection = store().pool->get();
    ASSERT_TRUE(connection);
    // The access time of 1 makes this row the least recently used, so it is the first candidate
    // for eviction.
    ASSERT_TRUE((*connection)
                    ->execute("INSERT INTO media_cache VALUES(?1, ?2, 'image/png', 900, 1)", key,
                              paths[c.path]));
  }
  switch (c.operation) {
    case Operation::Get:
      EXPECT_EQ(store().media_cache_get(key).value(), std::nullopt);
      break;
    case Operation::Evict:
      ASSERT_TRUE(store().media_cache_put(key_of("new"), "image/png", bytes_of(400)));
      break;
    case Operation::Clear:
      ASSERT_TRUE(store().media_cache_clear());
      break;
  }
  EXPECT_EQ(query_int(store(), "SELECT count(*) FROM media_cache WHERE cache_key = ?1", key), 0);
  EXPECT_EQ(read_file(outside), "precious");
  EXPECT_EQ(read_file(inside_foreign), "precious");
}

INSTANTIATE_TEST_SUITE_P(Cases, MediaForeignPathTest,
                         ::testing::Range<std::size_t>(0, std::size(kForeignPathCases)));

// Lowers this process's file-size limit so that writes past it fail.
class FileSizeLimit {
 public:
  // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignoring it first makes
  // the write fail with an error code instead. Only the soft limit is lowered, so the destructor
  // can raise it again without privileges.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Undoes the steps in reverse: the limit goes back up before the signal handling is restored, so
  // the default action is never active while the low limit applies.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(MediaCacheTest, FailedWriteLeavesNoTemporaryFile) {
  // Declared outside the block so that the result outlives the limit; the checks then run with the
  // normal limit back in force.
  CoreResult<MediaCacheEntry> stored = std::unexpected(CoreError::internal("not run"));
  {
    FileSizeLimit limit(4096);
    // 65536 bytes against a limit of 4096, so the write breaks off after part of the file may
    // already be on disk.
    stored = store().media_cache_put(key_of("big"), "image/png", bytes_of(64 * 1024));
  }
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(),
            CoreError::storage(std::make_error_code(std::errc::file_too_large).message()));
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(rows(), 0);
}

TEST_F(MediaCacheTest, FailedRenameLeavesNoTemporaryFile) {
  const auto key = key_of("a");
  // A directory stands at the entry's final path, so a file cannot be renamed onto it, and its
  // child keeps it from being removed as an empty directory.
  fs::create_directories(media() / (key + ".png") / "inside");
  auto stored = store().media_cache_put(key, "image/png", bytes_of(3));
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error().kind(), ErrorKind::Storage);
  // Only the directory that was in the way remains, so the temporary file was cleaned up, and
  // without a file in place no row is written.
  EXPECT_EQ(files(), std::set<std::string>{key + ".png"});
  EXPECT_EQ(rows(), 0);
}

}  // namespace
}  // namespace korvel::core
