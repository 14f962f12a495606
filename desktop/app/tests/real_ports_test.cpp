// The real ports that need no window: the core behind the engine port, the settings file,
// the file system; and the tags of AppEvent.
#include "desktop/app/real_ports.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/engine/diagnostics.hpp"
#include "desktop/app/app_event.hpp"
#include "desktop/shell/settings.hpp"
#include "testing/temp_dir.hpp"

namespace korvel::desktop::app {
namespace {

// Checks the adapters between the app and the outside: the engine port over a real core, the
// settings writer and file reader over a real disk, and the numbering of app events. A
// configuration is derived from a data directory, start_core builds a core from it or returns an
// error text, and CoreEnginePort forwards calls to that core. The tests work in temporary
// directories and need no server, so the port's calls stop at the local database or at the
// connection check.
TEST(CoreEnginePortTest, TheEngineConfigOfADataDirectory) {
  const auto config = engine_config_for("/data");
  EXPECT_EQ(config.database_path, std::filesystem::path("/data/korvel-desktop.db"));
  EXPECT_EQ(config.media_dir, std::filesystem::path("/data/media-cache"));
  EXPECT_EQ(config.reconnect_initial_delay, std::chrono::seconds(1));
  EXPECT_EQ(config.reconnect_max_delay, std::chrono::seconds(30));
  EXPECT_EQ(config.request_timeout, std::chrono::seconds(15));
  // 250 MiB, that is 250 * 1024 * 1024 bytes.
  EXPECT_EQ(config.media_cache_limit, 262144000);
  EXPECT_TRUE(config.allow_insecure_local);
}

TEST(CoreEnginePortTest, ForwardsToTheCore) {
  // Declared before the core so that it is destroyed after it; the database inside must not lose
  // its folder while the core is still running.
  testing::TempDir dir;
  auto core = start_core(engine_config_for(dir.path()));
  ASSERT_TRUE(core.has_value()) << core.error();
  CoreEnginePort port(*core);
  EXPECT_TRUE(std::filesystem::exists(dir / "korvel-desktop.db"));

  auto added = port.add_saved_server("https://chat.example.test", "");
  ASSERT_TRUE(added.has_value()) << added.error().message();
  // An empty name falls back to the host of the address.
  EXPECT_EQ(added->name, "chat.example.test");
  auto listed = port.list_saved_servers();
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0], *added);
  // A saved server that never connected has no snapshot, which is an empty optional inside a
  // successful result, not an error.
  EXPECT_EQ(port.get_server_snapshot(added->id).value(), std::nullopt);
  EXPECT_EQ(port.query_cached_messages(added->id, "c", 50).value().size(), 0u);
  // A token of spaces counts as missing and is rejected before any connection is tried.
  EXPECT_EQ(port.connect_server(added->id, "  ").error(),
            core::CoreError::auth("Authentication token is required"));
  EXPECT_EQ(port.send_typing_start(added->id, "c").error().message(), "Server is not connected");
  EXPECT_EQ(port.rename_server(added->id, "Renamed").value().name, "Renamed");
  EXPECT_TRUE(port.remove_server(added->id).has_value());
  EXPECT_TRUE(port.list_saved_servers().value().empty());
  port.disconnect_all_servers();
}

TEST(CoreEnginePortTest, CoreWarningsGoToStandardErrorUnlessSomeoneListens) {
  {
    core::ScopedDiagnosticCapture capture;
    // With a capture active this call must not take over the output, or tests that capture
    // warnings would lose them.
    send_core_warnings_to_stderr();
    ::testing::internal::CaptureStderr();
    core::report_warning(core::kStoreDiagnosticTarget, "upsert_cached_message failed: disk full");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(capture.messages(core::kStoreDiagnosticTarget).size(), 1u) << "the capture is kept";
  }
  // The capture ended with the block above, so the same call now installs the standard error
  // output.
  send_core_warnings_to_stderr();
  ::testing::internal::CaptureStderr();
  core::report_warning(core::kStoreDiagnosticTarget, "upsert_cached_message failed: disk full");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "warning [korvel_core::storage]: upsert_cached_message failed: disk full\n");
  // The output would otherwise stay installed after this test and print the warnings of later
  // ones.
  core::set_diagnostic_output({});
}

TEST(CoreEnginePortTest, ACoreThatCannotStartSaysWhy) {
  testing::TempDir dir;
  // The temporary stream closes at the end of this statement, leaving a regular file where the
  // core needs a directory, so the start fails.
  std::ofstream(dir / "not-a-folder") << "x";
  auto core = start_core(engine_config_for(dir / "not-a-folder"));
  ASSERT_FALSE(core.has_value());
  EXPECT_TRUE(core.error().starts_with("Failed to initialize korvel-core: ")) << core.error();
}

TEST(SystemPortsTest, SettingsAreWrittenWholeAndFilesRead) {
  testing::TempDir dir;
  // The data folder has not been created here; saving has to work on a first start as well.
  FileSettingsWriter writer(dir / "data");
  DesktopSettings settings;
  settings.dark_mode = false;
  ASSERT_TRUE(writer.save(settings).has_value());
  EXPECT_EQ(load_desktop_settings(dir / "data"), settings);

  DiskFileReader reader;
  // The explicit length keeps the zero byte: built from the pointer alone, the string would end
  // after \"a\". Size 3 below shows that reading does not stop there either.
  std::ofstream(dir / "f.bin", std::ios::binary) << std::string("a\0b", 3);
  EXPECT_EQ(reader.read(dir / "f.bin").value(), std::string("a\0b", 3));
  EXPECT_EQ(reader.size(dir / "f.bin").value(), 3u);
  EXPECT_FALSE(reader.read(dir / "missing").has_value());
  EXPECT_FALSE(reader.size(dir / "missing").has_value());
  EXPECT_FALSE(reader.size(dir.path()).has_value()) << "a folder is no file";
}

TEST(AppEventTest, TagsFollowTheEngineEventsThenTheResults) {
  // Engine events take tags 0 to 12 and results follow from 13. Checking both ends of each range
  // and some tags between makes an alternative inserted or moved in the variant show up as a
  // shifted number.
  EXPECT_EQ(AppEvent(core::EngineEvent{core::engine_event::ConnectionStateChanged{}}).tag(), 0);
  EXPECT_EQ(AppEvent(core::EngineEvent{core::engine_event::Notification{}}).tag(), 12);
  EXPECT_EQ(AppEvent(app_event::AuthResult{"s", std::unexpected(std::string("x"))}).tag(), 13);
  EXPECT_EQ(AppEvent(app_event::MessagesPage{}).tag(), 16);
  EXPECT_EQ(AppEvent(app_event::MediaFetched{}).tag(), 26);
  EXPECT_EQ(AppEvent(app_event::FilesPicked{}).tag(), 29);
  EXPECT_EQ(AppEvent(app_event::UpdateInstallResult{}).tag(), 31);
  EXPECT_FALSE(AppEvent(app_event::UpdateInstallResult{}).is_engine());
}

}  // namespace
}  // namespace korvel::desktop::app
