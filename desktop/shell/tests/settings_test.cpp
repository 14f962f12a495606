/*
 * Checks the desktop settings from text to disk. The text tests fix the exact JSON written and how
 * strictly it is read back; the file tests run load and save in a temporary directory and inspect
 * what is left there. Loading falls back to defaults and writes them when the file is missing or,
 * once its text is kept under a backup name, when it is rejected; an entry that is not a regular
 * file stays in place. Saving goes through a temporary file and a rename, so a failed write leaves
 * the old text whole.
 */
#include "desktop/shell/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "desktop/shell/tests/temp_dir.hpp"

namespace korvel::desktop {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

// Compared byte for byte, also with the file that loading writes: two-space indent, empty
// containers on one line, and no line break after the last brace.
constexpr std::string_view kDefaultText =
    "{\n"
    "  \"dark_mode\": true,\n"
    "  \"notifications_enabled\": true,\n"
    "  \"close_to_tray\": true,\n"
    "  \"launch_at_login\": false,\n"
    "  \"show_member_sidebar\": true,\n"
    "  \"last_active_server_id\": null,\n"
    "  \"last_channel_by_server\": {},\n"
    "  \"collapsed_categories\": []\n"
    "}";

TEST(SettingsText, DefaultsWriteTenLines) {
  EXPECT_EQ(write_desktop_settings_text(DesktopSettings{}), kDefaultText);
}

TEST(SettingsText, EntriesStandOnTheirOwnLinesWithStringsEscaped) {
  DesktopSettings settings;
  settings.dark_mode = false;
  settings.launch_at_login = true;
  settings.last_active_server_id = "srv \"1\"";
  settings.last_channel_by_server = {{"srv\\1", "ch\n\x01\xC3\xA9/"}};
  settings.collapsed_categories = {"srv:__dms"};
  EXPECT_EQ(write_desktop_settings_text(settings),
            "{\n"
            "  \"dark_mode\": false,\n"
            "  \"notifications_enabled\": true,\n"
            "  \"close_to_tray\": true,\n"
            "  \"launch_at_login\": true,\n"
            "  \"show_member_sidebar\": true,\n"
            "  \"last_active_server_id\": \"srv \\\"1\\\"\",\n"
            "  \"last_channel_by_server\": {\n"
            "    \"srv\\\\1\": \"ch\\n\\u0001\xC3\xA9/\"\n"
            "  },\n"
            "  \"collapsed_categories\": [\n"
            "    \"srv:__dms\"\n"
            "  ]\n"
            "}");
}

TEST(SettingsText, ManyEntriesReadBackAsWritten) {
  DesktopSettings settings;
  settings.show_member_sidebar = false;
  settings.last_active_server_id = "a";
  settings.last_channel_by_server = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
  settings.collapsed_categories = {"a:x", "a:y", "b:__dms"};
  const std::string text = write_desktop_settings_text(settings);
  // The searched text has no comma, so the check does not depend on whether another entry follows
  // b.
  EXPECT_NE(text.find("    \"b\": \"2\""), std::string::npos) << text;
  auto read = read_desktop_settings_text(text);
  ASSERT_TRUE(read.has_value()) << read.error().display();
  EXPECT_EQ(*read, settings);
}

// Starts from the defaults, so an expected value names only the fields that differ from them.
DesktopSettings with(auto change) {
  DesktopSettings s;
  change(s);
  return s;
}

// nested(2) gives {"x": [[]]}: two arrays inside the object, three levels in all.
std::string nested(std::size_t arrays) {
  return "{\"x\": " + std::string(arrays, '[') + std::string(arrays, ']') + "}";
}

struct ReadCase {
  // Owned text, not a view: rows built by nested() or by joining strings would otherwise point at
  // destroyed temporaries.
  std::string text;
  std::optional<DesktopSettings> expected;  // none: rejected
};

const ReadCase kReadCases[] = {
    {"{}", DesktopSettings{}},
    {" \t\r\n{}\n ", DesktopSettings{}},
    {"{\"dark_mode\": false}", with([](auto& s) { s.dark_mode = false; })},
    {"{\"dark\\u005fmode\": false}", with([](auto& s) { s.dark_mode = false; })},
    {"{\"dark_mode\": null}", std::nullopt},
    {"{\"dark_mode\": 0}", std::nullopt},
    {"{\"dark_mode\": \"false\", \"close_to_tray\": false}", std::nullopt},
    {"{\"Dark_Mode\": 5}", DesktopSettings{}},
    {"{\"last_active_server_id\": null}", DesktopSettings{}},
    {"{\"last_active_server_id\": \"a\\\"b\\\\c\\u00e9\\n\"}",
     with([](auto& s) { s.last_active_server_id = "a\"b\\c\xC3\xA9\n"; })},
    {"{\"last_active_server_id\": 7}", std::nullopt},
    {"{\"last_active_server_id\": \"\xFF\"}", std::nullopt},
    {"{\"collapsed_categories\": null}", std::nullopt},
    {"{\"collapsed_categories\": [1]}", std::nullopt},
    {"{\"collapsed_categories\": [\"s:c\", \"s:c\", \"s:__dms\"]}", with([](auto& s) {
       // The repeated s:c counts once.
       s.collapsed_categories = {"s:c", "s:__dms"};
     })},
    {"{\"last_channel_by_server\": null}", std::nullopt},
    {"{\"last_channel_by_server\": [\"a\"]}", std::nullopt},
    {"{\"last_channel_by_server\": {\"s\": 1}}", std::nullopt},
    {"{\"last_channel_by_server\": {\"s1\": \"a\", \"s2\": \"c\", \"s1\": \"b\"}}",
     with([](auto& s) {
       // A repeated key inside the map keeps its last value, here b, while a repeated settings
       // field such as dark_mode rejects the text.
       s.last_channel_by_server = {{"s1", "b"}, {"s2", "c"}};
     })},
    {"{\"later_setting\": {\"a\": [1, {\"b\": null}]}, \"dark_mode\": false}",
     with([](auto& s) { s.dark_mode = false; })},
    {"{\"dark_mode\": true, \"dark_mode\": false}", std::nullopt},
    {"[false, false, false]", with([](auto& s) {
       // A list fills the fields in the order they are written to the file, and those beyond its
       // end keep their defaults.
       s.dark_mode = false;
       s.notifications_enabled = false;
       s.close_to_tray = false;
     })},
    {"[]", DesktopSettings{}},
    {"[true, true, true, true, true, \"s\", {\"a\": \"b\"}, [\"c\"]]", with([](auto& s) {
       // Of the five true values only the fourth, launch_at_login, differs from its default.
       s.launch_at_login = true;
       s.last_active_server_id = "s";
       s.last_channel_by_server = {{"a", "b"}};
       s.collapsed_categories = {"c"};
     })},
    {"[true, true, true, false, true, null, {}, [], 1]", std::nullopt},
    {"[null]", std::nullopt},
    {"{\"dark_mode\": false,}", std::nullopt},
    {"{} // comment", std::nullopt},
    {"/* comment */ {}", std::nullopt},
    {"{} x", std::nullopt},
    {"{}{}", std::nullopt},
    {"\xEF\xBB\xBF{}", std::nullopt},
    {"", std::nullopt},
    {" \n\t", std::nullopt},
    {"true", std::nullopt},
    {"\"{}\"", std::nullopt},
    {"{\"dark_mode\": false", std::nullopt},
    // 127 levels with the top-level object; one more is too deep, even under an unknown key.
    {nested(126), DesktopSettings{}},
    {nested(127), std::nullopt},
    {"{\"x\": \"" + std::string(200, '[') + "\\\"{\"}", DesktopSettings{}},
};

class SettingsReadTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SettingsReadTest, ReadsStrictly) {
  const ReadCase& c = kReadCases[GetParam()];
  auto read = read_desktop_settings_text(c.text);
  if (c.expected) {
    ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error().display();
    EXPECT_EQ(*read, *c.expected);
  } else {
    EXPECT_FALSE(read.has_value()) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsReadTest,
                         ::testing::Range<std::size_t>(0, std::size(kReadCases)));

TEST(SettingsFile, MissingFileGivesDefaultsAndWritesThem) {
  TempDir dir;
  const auto data = dir / "nested" / "Vessamy";
  // Loading creates both missing folders as well as the file.
  EXPECT_EQ(load_desktop_settings(data), DesktopSettings{});
  EXPECT_EQ(read_text(data / kSettingsFileName), kDefaultText);
  EXPECT_FALSE(std::filesystem::exists(data / kRejectedSettingsFileName));
}

TEST(SettingsFile, ValidFileIsReadAndLeftUnchanged) {
  TempDir dir;
  // Loading a valid file writes nothing, so a key the program does not know survives until the
  // next save replaces the text.
  const std::string text = "{\"dark_mode\": false, \"unknown\": 1}";
  write_text(dir / kSettingsFileName, text);
  EXPECT_EQ(load_desktop_settings(dir.path()), with([](auto& s) { s.dark_mode = false; }));
  EXPECT_EQ(read_text(dir / kSettingsFileName), text);
  EXPECT_FALSE(std::filesystem::exists(dir / kRejectedSettingsFileName));
}

TEST(SettingsFile, RejectedFileIsKeptAsBackupBeforeDefaultsReplaceIt) {
  TempDir dir;
  // Only the null is wrong, yet the valid server id is not carried over to the new settings: it
  // survives in the backup alone.
  const std::string text = "{\"dark_mode\": null, \"last_active_server_id\": \"keep me\"}";
  write_text(dir / kSettingsFileName, text);
  // One backup is kept: the older text gives way to the newly rejected one.
  write_text(dir / kRejectedSettingsFileName, "older backup");
  EXPECT_EQ(load_desktop_settings(dir.path()), DesktopSettings{});
  EXPECT_EQ(read_text(dir / kSettingsFileName), kDefaultText);
  EXPECT_EQ(read_text(dir / kRejectedSettingsFileName), text);
}

TEST(SettingsFile, SaveReplacesTheFileWholeByRename) {
  TempDir dir;
  const auto file = dir / kSettingsFileName;
  write_text(file, "old settings");
  // A second name for the old file: an in-place rewrite would change what it shows.
  std::filesystem::create_hard_link(file, dir / "old-link");

  DesktopSettings settings;
  settings.close_to_tray = false;
  ASSERT_TRUE(save_desktop_settings(dir.path(), settings).has_value());
  EXPECT_EQ(read_text(file), write_desktop_settings_text(settings));
  EXPECT_EQ(read_text(dir / "old-link"), "old settings");
  // No temporary file may stay behind after the rename, so only the two known names are accepted.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == kSettingsFileName || name == "old-link") << name;
  }
}

TEST(SettingsFile, FailedSaveLeavesThePreviousFileIntact) {
  TempDir dir;
  const auto file = dir / kSettingsFileName;
  write_text(file, std::string(kDefaultText));
  // The temporary file's name is taken by a folder, so the new text cannot be written.
  std::filesystem::create_directory(dir / "desktop-settings.json.tmp");
  DesktopSettings settings;
  // Differs from the text on disk, so a save that got through would show.
  settings.dark_mode = false;
  auto saved = save_desktop_settings(dir.path(), settings);
  ASSERT_FALSE(saved.has_value());
  EXPECT_FALSE(saved.error().empty());
  EXPECT_EQ(read_text(file), kDefaultText);
}

TEST(SettingsFile, DeletedDataDirectoryIsCreatedAgain) {
  TempDir dir;
  const auto data = dir / "data";
  ASSERT_TRUE(save_desktop_settings(data, DesktopSettings{}).has_value());
  // Saving has to create the folder whenever it is missing, since it can vanish after an earlier
  // save.
  std::filesystem::remove_all(data);
  DesktopSettings settings;
  settings.collapsed_categories = {"s:c"};
  ASSERT_TRUE(save_desktop_settings(data, settings).has_value());
  EXPECT_EQ(load_desktop_settings(data), settings);
}

namespace fs = std::filesystem;

// The data directory may be shared or synced: a link at the backup's name is replaced by
// the backup, never written through.
TEST(SettingsFile, TheBackupReplacesALinkAtItsNameInsteadOfFollowingIt) {
  TempDir dir;
  const auto data = dir / "data";
  fs::create_directory(data);
  write_text(dir / "outside.txt", "not the program's");
  fs::create_symlink(dir / "outside.txt", data / kRejectedSettingsFileName);
  write_text(data / kSettingsFileName, "{ not settings");
  EXPECT_EQ(load_desktop_settings(data), DesktopSettings{});
  EXPECT_EQ(read_text(dir / "outside.txt"), "not the program's");
  // symlink_status looks at the entry itself; following a link here would report the regular file
  // behind it, and a link left in place would go unnoticed.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / kRejectedSettingsFileName)));
  EXPECT_EQ(read_text(data / kRejectedSettingsFileName), "{ not settings");
  EXPECT_EQ(read_text(data / kSettingsFileName), kDefaultText);
}

// What stands at the settings file's name, and what a start then does with it.
struct UnusualEntryCase {
  const char* name;
  // Returns nothing because ASSERT_EQ, used by the FIFO row, needs a void function.
  std::function<void(const fs::path& file)> make;
  bool backed_up;  // else left alone, with the defaults only in memory
};

const UnusualEntryCase kUnusualEntries[] = {
    // A FIFO would block the start for good, a link to a device would feed it for good.
    {"fifo", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, false},
    {"link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
     false},
    {"folder", [](const fs::path& file) { fs::create_directory(file); }, false},
    {"larger than 1 MiB",
     [](const fs::path& file) {
       // Valid JSON that would read as the defaults, so size alone is what rejects it; the two
       // braces put it 2 bytes above the limit.
       write_text(file, "{" + std::string(kMaxSettingsFileBytes, ' ') + "}");
     },
     true},
};

class SettingsEntryTest : public ::testing::TestWithParam<UnusualEntryCase> {};

TEST_P(SettingsEntryTest, OnlyARegularFileOfAtMostOneMebibyteIsRead) {
  const auto& c = GetParam();
  SCOPED_TRACE(c.name);
  TempDir dir;
  const auto file = dir / kSettingsFileName;
  c.make(file);
  // Taken before loading and without following links, so the comparison below notices if the link
  // to /dev/zero was replaced by a file.
  const auto kind = fs::symlink_status(file).type();
  EXPECT_EQ(load_desktop_settings(dir.path()), DesktopSettings{});
  if (c.backed_up) {
    // The backup holds the whole oversized file, not just the part up to the limit.
    EXPECT_EQ(read_text(dir / kRejectedSettingsFileName).size(), kMaxSettingsFileBytes + 2);
    EXPECT_EQ(read_text(file), kDefaultText);
  } else {
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / kRejectedSettingsFileName)));
    EXPECT_EQ(fs::symlink_status(file).type(), kind);
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, SettingsEntryTest, ::testing::ValuesIn(kUnusualEntries));

TEST(SettingsFile, AFileOfExactlyOneMebibyteIsRead) {
  TempDir dir;
  const std::string text = "{\"dark_mode\": false}";
  // Spaces fill the text to exactly the limit, which is itself allowed; white space after the
  // object is valid.
  write_text(dir / kSettingsFileName, text + std::string(kMaxSettingsFileBytes - text.size(), ' '));
  EXPECT_EQ(load_desktop_settings(dir.path()), with([](auto& s) { s.dark_mode = false; }));
  EXPECT_FALSE(fs::exists(dir / kRejectedSettingsFileName));
}

fs::perms mode_of(const fs::path& path) {
  return fs::symlink_status(path).permissions();
}

// Mode 0600: read and write for the owner, nothing for others.
constexpr fs::perms kUserOnlyFile = fs::perms::owner_read | fs::perms::owner_write;

// Settings name the user's servers: what the program creates is the user's alone, while a
// mode the user chose for an existing file stays.
TEST(SettingsFile, NewFoldersAndFilesAreTheUsersAloneAndExistingModesStay) {
  TempDir dir;
  const auto data = dir / "share" / "Vessamy";
  ASSERT_TRUE(save_desktop_settings(data, DesktopSettings{}).has_value());
  // The parent created on the way is 0700 too, not just the data directory.
  EXPECT_EQ(mode_of(dir / "share"), fs::perms::owner_all);
  EXPECT_EQ(mode_of(data), fs::perms::owner_all);
  EXPECT_EQ(mode_of(data / kSettingsFileName), kUserOnlyFile);

  write_text(data / kSettingsFileName, "rejected");
  EXPECT_EQ(load_desktop_settings(data), DesktopSettings{});
  EXPECT_EQ(mode_of(data / kRejectedSettingsFileName), kUserOnlyFile);

  // The file is set to 0644 and its folder to 0750. A save renames a new file into place, so that
  // file has to take over the old one's mode, or 0644 would turn into 0600.
  const auto readable = kUserOnlyFile | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(data / kSettingsFileName, readable);
  fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  DesktopSettings settings;
  settings.dark_mode = false;
  ASSERT_TRUE(save_desktop_settings(data, settings).has_value());
  EXPECT_EQ(mode_of(data / kSettingsFileName), readable);
  EXPECT_EQ(mode_of(data), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_EQ(load_desktop_settings(data), settings);
}

}  // namespace
}  // namespace korvel::desktop
