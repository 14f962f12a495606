/*
 * Stands in for the engine, the clocks, the background operations and the desktop services with
 * plain in-memory objects. A test fills in public fields, drives the app, then reads the recorded
 * requests back from the same objects, which FakeWorld holds through shared pointers. Answers
 * travel by two routes: the engine, token store and desktop fakes return theirs from the call
 * itself, while a FakeSpawner request returns nothing and its outcome has to come in as an
 * AppEvent, for instance through FakeWorld::send. Engine events reach listeners registered with
 * add_listener, on the thread that calls emit. Of the fakes, only FakeEngine has a mutex; the
 * others need their calls and field accesses kept from overlapping across threads.
 */
#pragma once

// Fakes of every port, for the test programs of the app and of the layers above it. Each
// records what it was asked to do and answers as the test configured it; FakeWorld builds
// an app on a full set of them.
//
//   FakeWorld world;
//   world.engine->saved_servers = {sample_saved_server("srv-1", "One")};
//   world.tokens->tokens["srv-1"] = "tok";
//   KorvelApp& app = world.start();
//   world.engine->emit(core::EngineEvent{...});   // from any thread
//   app_tick(app, 1);

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "desktop/app/event_queue.hpp"
#include "desktop/app/ports.hpp"
#include "desktop/app/state.hpp"

namespace korvel::desktop::app::fakes {

// One recorded request: its name and its arguments as texts (an absent optional as
// "(none)", a list as its elements joined by "," in brackets).
struct Call {
  std::string op;
  std::vector<std::string> args;

  // Compares op and then args element by element, so a test can match a whole vector of calls
  // against a literal one. Both the number and the order of the arguments count.
  bool operator==(const Call&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup when it prints a Call in a failed
// assertion, so it has to stay in the namespace of Call. A pointer to the stream is all the
// declaration needs, which is why <iosfwd> is enough here.
void PrintTo(const Call& call, std::ostream* out);

// An absent optional keeps its place in Call::args as this text instead of being left out, so the
// arguments after it keep their index.
inline constexpr std::string_view kNone = "(none)";

// The public fields are the test's side and the private ones the recording side. mutex_ is
// private, so a test cannot hold it while it changes a public field: set these up before another
// thread uses the engine.
class FakeEngine final : public EnginePort {
 public:
  // What the store holds.
  std::vector<core::SavedServer> saved_servers;
  std::optional<core::CoreError> list_error;
  // Keyed by server id. The methods receive ids as string_view, and this map has no transparent
  // hash, so a lookup has to build a std::string first. cached_messages is an ordered map because
  // std::pair has no std::hash.
  std::unordered_map<std::string, core::ServerSnapshot> snapshots;
  std::unordered_map<std::string, core::CoreError> snapshot_errors;
  // (server id, channel id) to the cached messages, oldest first.
  std::map<std::pair<std::string, std::string>, std::vector<core::Message>> cached_messages;
  // An operation named here fails with the error (the op names of Call).
  std::unordered_map<std::string, core::CoreError> failures;

  // Every call so far, in order; thread-safe.
  std::vector<Call> calls() const;
  // Returns its own vector, so the result stays as it was when other threads go on making calls;
  // ask again to see newer ones.
  std::vector<Call> calls_named(std::string_view op) const;
  void clear_calls();

  // Hands the event to every listener, each with its own copy, on the calling thread.
  void emit(core::EngineEvent event);
  std::size_t listener_count() const;

  // The class declares no way to take a listener off again, so whatever a listener captures must
  // stay valid for as long as emit may be called.
  void add_listener(core::EngineListener listener) override;
  core::CoreResult<std::vector<core::SavedServer>> list_saved_servers() override;
  // The views are valid only for the duration of the call. Anything kept from them, such as the
  // arguments of a Call, must be copied into a std::string.
  core::CoreResult<std::vector<core::Message>> query_cached_messages(std::string_view server_id,
                                                                     std::string_view channel_id,
                                                                     std::uint32_t limit) override;
  core::CoreResult<void> media_cache_clear() override;
  core::CoreResult<core::SavedServer> add_saved_server(std::string_view address,
                                                       std::string_view name) override;
  core::CoreResult<core::SavedServer> get_saved_server(std::string_view server_id) override;
  core::CoreResult<core::SavedServer> rename_server(std::string_view server_id,
                                                    std::string_view name) override;
  core::CoreResult<void> remove_server(std::string_view server_id) override;
  core::CoreResult<void> connect_server(std::string_view server_id,
                                        std::string_view token) override;
  // This method and disconnect_all_servers return void, so an entry in failures under their names
  // has no result through which it could reach the caller.
  void disconnect_server(std::string_view server_id) override;
  void disconnect_all_servers() override;
  // The result has two layers: an error, or a success whose optional may still be empty. A caller
  // has to check both before it reads a snapshot.
  core::CoreResult<std::optional<core::ServerSnapshot>> get_server_snapshot(
      std::string_view server_id) override;
  // An absent channel_id and an empty text are different arguments; the absent one is recorded as
  // kNone.
  core::CoreResult<void> set_active_channel(std::string_view server_id,
                                            std::optional<std::string_view> channel_id) override;
  core::CoreResult<void> mark_channel_read(std::string_view server_id, std::string_view channel_id,
                                           std::string_view message_id) override;
  core::CoreResult<void> set_notification_pref(std::string_view server_id,
                                               std::string_view channel_id,
                                               std::string_view level) override;
  core::CoreResult<void> close_dm(std::string_view server_id, std::string_view channel_id) override;
  core::CoreResult<void> send_ban_user(std::string_view server_id, std::string_view user_id,
                                       std::optional<std::string_view> reason) override;
  core::CoreResult<void> send_kick_user(std::string_view server_id, std::string_view user_id,
                                        std::optional<std::string_view> reason) override;
  core::CoreResult<void> send_unban_user(std::string_view server_id,
                                         std::string_view user_id) override;
  core::CoreResult<void> send_report_user(std::string_view server_id, std::string_view user_id,
                                          std::string_view reason) override;
  core::CoreResult<void> send_report_message(std::string_view server_id,
                                             std::string_view message_id,
                                             std::string_view reason) override;
  core::CoreResult<void> send_create_role(
      std::string_view server_id, std::string_view name, std::string_view color,
      const std::optional<core::RolePermissions>& permissions) override;
  // Each of the three optionals can be absent on its own, and a recorded call shows which ones
  // were, since absent values are written as kNone.
  core::CoreResult<void> send_edit_role(
      std::string_view server_id, std::string_view role_id, std::optional<std::string_view> name,
      std::optional<std::string_view> color,
      const std::optional<core::RolePermissions>& permissions) override;
  core::CoreResult<void> send_delete_role(std::string_view server_id,
                                          std::string_view role_id) override;
  core::CoreResult<void> send_assign_role(std::string_view server_id, std::string_view user_id,
                                          std::string_view role_id) override;
  core::CoreResult<void> send_revoke_role(std::string_view server_id, std::string_view user_id,
                                          std::string_view role_id) override;
  core::CoreResult<void> send_create_channel(std::string_view server_id, std::string_view name,
                                             std::optional<std::string_view> category_id,
                                             std::optional<std::string_view> topic,
                                             bool is_private) override;
  core::CoreResult<void> send_edit_channel(std::string_view server_id, std::string_view channel_id,
                                           std::optional<std::string_view> name,
                                           std::optional<std::string_view> topic) override;
  core::CoreResult<void> send_delete_channel(std::string_view server_id,
                                             std::string_view channel_id) override;
  core::CoreResult<void> send_create_category(std::string_view server_id,
                                              std::string_view name) override;
  core::CoreResult<void> send_edit_message(std::string_view server_id, std::string_view message_id,
                                           std::string_view content) override;
  core::CoreResult<void> send_delete_message(std::string_view server_id,
                                             std::string_view message_id) override;
  core::CoreResult<void> send_reaction_add(std::string_view server_id, std::string_view message_id,
                                           std::string_view emoji) override;
  core::CoreResult<void> send_reaction_remove(std::string_view server_id,
                                              std::string_view message_id,
                                              std::string_view emoji) override;
  // Here op is a parameter of the request. It is not the op of a Call, which names the method and
  // which failures uses as its key.
  core::CoreResult<void> send_pin(std::string_view server_id, std::string_view op,
                                  std::string_view message_id) override;
  core::CoreResult<void> send_presence_update(std::string_view server_id, core::UserStatus status,
                                              std::optional<std::string_view> status_text) override;
  core::CoreResult<void> send_typing_start(std::string_view server_id,
                                           std::string_view channel_id) override;
  core::CoreResult<void> send_typing_stop(std::string_view server_id,
                                          std::string_view channel_id) override;

 private:
  // Records the call and gives the configured failure of `op`, if any.
  core::CoreResult<void> record(std::string op, std::vector<std::string> args);

  // Mutable so that const methods such as calls() and listener_count() can lock it. std::mutex is
  // not recursive: a thread that holds it must not lock it again, so a listener that calls back
  // into the engine must be run with the mutex released. The mutex also makes the engine
  // impossible to copy or move, so it is shared by pointer.
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::vector<core::EngineListener> listeners_;
  int next_server_ = 1;
};

// Both clocks stand still until the test moves them.
class FakeClock final : public Clock {
 public:
  // Starts 1000 hours after the epoch of the clock, so subtracting a timeout of minutes or days
  // still gives a time after the epoch, and a default-constructed time point lies far in the past.
  std::chrono::steady_clock::time_point monotonic =
      std::chrono::steady_clock::time_point(std::chrono::hours(1000));
  // 2025-03-01T09:15:42Z.
  std::chrono::system_clock::time_point wall =
      std::chrono::system_clock::time_point(std::chrono::seconds(1740820542));

  // Moves both clocks by the same amount. After advance(90s) on a new clock, monotonic is 1000 h 1
  // min 30 s and wall is 09:17:12Z. To imitate a user who changes the system time, assign wall
  // directly and leave monotonic alone.
  void advance(std::chrono::steady_clock::duration by) {
    monotonic += by;
    // The cast is needed where system_clock ticks more coarsely than steady_clock, because the
    // implicit conversion would not compile there. It cuts off the remainder: with microsecond
    // ticks, 1500 ns adds 1 µs to wall and the full 1500 ns to monotonic.
    wall += std::chrono::duration_cast<std::chrono::system_clock::duration>(by);
  }
  std::chrono::steady_clock::time_point monotonic_now() const override { return monotonic; }
  std::chrono::system_clock::time_point wall_now() const override { return wall; }
};

// Records every requested operation with its arguments; runs none.
class FakeSpawner final : public Spawner {
 public:
  // A plain vector with no lock, unlike the private one of FakeEngine, so requests must not come
  // from several threads at once. A test may clear it between steps.
  std::vector<Call> calls;
  std::vector<Call> calls_named(std::string_view op) const;
  // Runs after each call is recorded, for a test that answers an operation at once.
  std::function<void(const Call&)> on_call;

  // Returns nothing, as do the other operations here. A test that wants the app to see a page has
  // to send the matching event itself, either later or from on_call.
  void fetch_messages(std::string server_id, std::string channel_id,
                      std::optional<std::string> before, std::optional<std::string> around,
                      std::optional<std::string> target_message_id, std::uint32_t limit,
                      MessagePageKind kind) override;
  void send_message(std::string server_id, std::string channel_id, std::string content,
                    std::optional<std::string> reply_to_id,
                    std::optional<std::vector<std::string>> attachment_ids) override;
  void fetch_pinned(std::string server_id, std::string channel_id) override;
  void search(std::string server_id, std::string query, std::optional<std::string> channel_id,
              std::uint32_t limit) override;
  void open_dm(std::string server_id, std::string user_id) override;
  void fetch_bans(std::string server_id) override;
  void fetch_reports(std::string server_id) override;
  void resolve_report(std::string server_id, std::string report_id, std::string status) override;
  void block_user(std::string server_id, std::string user_id) override;
  void unblock_user(std::string server_id, std::string user_id) override;
  void login(std::string server_id, std::string username, std::string password) override;
  void register_account(std::string server_id, std::string username, std::string password,
                        std::string display_name, std::optional<std::string> invite_code) override;
  void fetch_me(std::string server_id, std::string token) override;
  void logout(std::string server_id, std::string token) override;
  void logout_all(std::string server_id, std::string token) override;
  void upload_attachment(std::string server_id, std::string token, std::string file_name,
                         std::string content_type, UploadSource source,
                         std::string local_id) override;
  void upload_avatar(std::string server_id, std::string token, std::string file_name,
                     std::string content_type, UploadSource source) override;
  void upload_banner(std::string server_id, std::string token, std::string file_name,
                     std::string content_type, UploadSource source) override;
  void remove_avatar(std::string server_id, std::string token) override;
  void remove_banner(std::string server_id, std::string token) override;
  void fetch_auth_file(std::string server_id, std::string token, std::string file_ref,
                       std::string media_key, bool open_externally) override;
  void fetch_public_image(std::string server_id, std::string image_url,
                          std::string media_key) override;
  void create_invite(std::string server_id, std::optional<std::string> expires_at,
                     std::optional<std::int32_t> max_uses) override;
  void check_for_update(bool automatic) override;
  void install_update(UpdateInfo info, std::filesystem::path updates_folder) override;
  void pick_files(FilePickKind kind) override;

 private:
  // on_call is empty unless the test sets it, and calling an empty std::function throws, so it
  // must be checked first. An on_call that makes another request adds to calls again, which can
  // invalidate references to earlier elements.
  void record(Call call);
};

class FakeTokenStore final : public TokenStore {
 public:
  // Keyed by server id and open to the test, which can put a token in before the app starts and
  // look at what is left afterwards.
  std::map<std::string, std::string> tokens;
  // A server named here fails to load with the text.
  std::map<std::string, std::string> load_errors;
  // One text for the whole store, as is remove_error, whereas load_errors is set for each server
  // separately.
  std::optional<std::string> store_error;
  std::optional<std::string> remove_error;
  std::vector<Call> calls;

  // There are three outcomes to tell apart: an error text, a success without a token, and a
  // success with one. A missing token is therefore not an error.
  std::expected<std::optional<std::string>, std::string> load(std::string_view server_id) override;
  std::expected<void, std::string> store(std::string_view server_id,
                                         std::string_view token) override;
  std::expected<void, std::string> remove(std::string_view server_id) override;
};

class FakeNotifier final : public Notifier {
 public:
  struct Shown {
    std::string title;
    std::string body;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown;

  void notify(std::string_view title, std::string_view body) override {
    // Copies both texts, since the views may refer to buffers that are gone once notify returns.
    // The braces work because Shown is an aggregate.
    shown.push_back({std::string(title), std::string(body)});
  }
};

class FakeWindow final : public WindowControl {
 public:
  // "show", "hide", "activate", "quit" in the order asked.
  std::vector<std::string> calls;
  // Set by the test alone. show, hide and activate only record their names, so is_active() still
  // gives false after activate() unless the test changes this field.
  bool active = false;

  void show() override { calls.emplace_back("show"); }
  void hide() override { calls.emplace_back("hide"); }
  void activate() override { calls.emplace_back("activate"); }
  void quit() override { calls.emplace_back("quit"); }
  bool is_active() const override { return active; }
};

class FakeSettingsWriter final : public SettingsWriter {
 public:
  std::vector<DesktopSettings> saved;
  std::optional<std::string> error;

  std::expected<void, std::string> save(const DesktopSettings& settings) override {
    // Recorded before the error is looked at, so saved counts attempts and not successes: with
    // error set, two saves leave two entries and both return the error.
    saved.push_back(settings);
    // Returns a copy and leaves error set, so each later save fails too until the test resets it.
    if (error) return std::unexpected(*error);
    return {};
  }
};

class FakeOpener final : public SystemOpener {
 public:
  std::vector<std::string> opened;
  std::optional<std::string> error;

  std::expected<void, std::string> open(std::string_view target) override {
    // As with the settings writer, the target is kept even when the call then fails, and nothing
    // is opened on the system.
    opened.emplace_back(target);
    if (error) return std::unexpected(*error);
    return {};
  }
};

class FakeClipboard final : public Clipboard {
 public:
  std::vector<std::string> copied;
  // Fails copy_text only. image_png has no error channel and reports a missing image as an empty
  // optional.
  std::optional<std::string> copy_error;
  // The PNG bytes of the image the clipboard holds, if any.
  std::optional<std::string> image;
  // Also counts reads that find no image, so a test can check that the clipboard was left alone by
  // expecting 0.
  int image_reads = 0;

  std::expected<void, std::string> copy_text(std::string_view text) override {
    // Leaves image as it is, so text and image exist side by side here, unlike on a desktop
    // clipboard, where new content replaces the old.
    copied.emplace_back(text);
    if (copy_error) return std::unexpected(*copy_error);
    return {};
  }
  std::optional<std::string> image_png() override {
    ++image_reads;
    return image;
  }
};

class FakeFileReader final : public FileReader {
 public:
  // Paths are compared lexically, without asking the file system: "a/./b" does not find an entry
  // stored as "a/b". An entry with empty contents is an existing file of size 0.
  std::map<std::filesystem::path, std::string> files;
  // Sizes reported for files that `files` does not hold, so that a test of a large file
  // needs no large buffer; reading such a file fails.
  std::map<std::filesystem::path, std::uint64_t> sizes;

  std::expected<std::string, std::string> read(const std::filesystem::path& path) override {
    // Looks only in files. With just sizes["big.bin"] = 3000000000, size() gives that number while
    // read() reports that there is no such file.
    if (const auto it = files.find(path); it != files.end()) return it->second;
    return std::unexpected(std::string("No such file or directory"));
  }
  std::expected<std::uint64_t, std::string> size(const std::filesystem::path& path) override {
    // Contents win over a configured size: a path with "abc" in files and 10 in sizes reports 3.
    if (const auto it = files.find(path); it != files.end()) return it->second.size();
    if (const auto it = sizes.find(path); it != sizes.end()) return it->second;
    return std::unexpected(std::string("No such file or directory"));
  }
};

// Keeps a state and not a list of calls, so a test can see where the setting ended up but not how
// often it was asked for.
class FakeLaunchAtLogin final : public LaunchAtLogin {
 public:
  bool enabled = false;
  std::optional<std::string> error;

  std::expected<void, std::string> enable() override;
  std::expected<void, std::string> disable() override;
};

// A full set of fakes, the app's start-up values and its event channel.
struct FakeWorld {
  FakeWorld();
  // Defined out of line, so code that merely destroys a world does not need the complete KorvelApp
  // for the unique_ptr. Declaring it also leaves the struct without a move constructor, and the
  // unique_ptr rules out copying, so a world stays where it was made.
  ~FakeWorld();

  // Held by its concrete type, as the other fakes are, so that a test can still reach the fields
  // which the port interface does not have after the app is running.
  std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeSpawner> spawner = std::make_shared<FakeSpawner>();
  std::shared_ptr<FakeTokenStore> tokens = std::make_shared<FakeTokenStore>();
  std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  std::shared_ptr<FakeSettingsWriter> settings_writer = std::make_shared<FakeSettingsWriter>();
  std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
  std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
  std::shared_ptr<FakeFileReader> files = std::make_shared<FakeFileReader>();
  std::shared_ptr<FakeLaunchAtLogin> launch_at_login = std::make_shared<FakeLaunchAtLogin>();

  // Changed freely before start(): settings, launch options, the tray flag.
  AppInit init;
  // Has no initializer, unlike events, so it is null until something assigns it.
  std::shared_ptr<platform::TrayCommandQueue> tray;
  // Exists as soon as the world does, so send() has a queue to write to even before start().
  std::shared_ptr<AppEventQueue> events = std::make_shared<AppEventQueue>();
  // Null until the app is built. It is the last field, and members are destroyed in reverse order,
  // so the app goes first while the world still holds its fakes and the event queue. Keep new
  // fakes above it.
  std::unique_ptr<KorvelApp> app;

  AppPorts ports() const;
  // Builds the app on the fakes (once).
  KorvelApp& start();
  // Queues an event as a background operation would.
  void send(AppEvent event) const { AppEventSender(events).send(std::move(event)); }
};

}  // namespace korvel::desktop::app::fakes
