// Writes the data directory that bench/startup opens for its cached case, and stores that
// server's session token in the Secret Service of the caller's D-Bus session.
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/model/convert.hpp"
#include "core/model/message.hpp"
#include "core/store/directories.hpp"
#include "core/store/local_store.hpp"
#include "desktop/app/real_ports.hpp"
#include "desktop/shell/platform/token_store.hpp"
#include "desktop/shell/settings.hpp"
#include "proto/envelope.hpp"
#include "proto/events.hpp"
#include "proto/url.hpp"
#include "testing/fixtures.hpp"

namespace {

using namespace korvel;

// Printed through data() as a C string, which works because the view covers a whole literal with
// its terminating null. The defaults named here repeat those of WriteOptions, so change both
// together.
constexpr std::string_view kUsage =
    "usage: vessamy_startup_data write DIR [--members N] [--channels N] [--messages N]\n"
    "                                      [--address URL]\n"
    "       vessamy_startup_data store-token SERVER_ID\n"
    "\n"
    "write: a new data directory with one saved server (the active one, reopening\n"
    "  channel-2), its stored snapshot of N members and N channels, and N cached messages\n"
    "  in that channel; prints the server's id. Defaults: 10000 members, 500 channels,\n"
    "  500 messages, address http://127.0.0.1:9 (nothing answers there).\n"
    "store-token: stores a session token for the server in the Secret Service, as the\n"
    "  program stores its own.\n";

// The channel the window reopens; an ordinary one with a topic, no call and no lock.
constexpr std::string_view kLastChannel = "channel-2";
constexpr std::string_view kToken = "startup-bench-session-token";

// What `write` was asked for. After parse_write_options succeeds, the address is in its normalized
// form and the counts are within the ranges that sample_message and the cache need.
struct WriteOptions {
  std::filesystem::path dir;
  std::size_t members = 10000;
  std::size_t channels = 500;
  std::size_t messages = 500;
  std::string address = "http://127.0.0.1:9";
};

// Accepts decimal digits only, to the end of the text. "12x" stops at the x, so `end` is not the
// end of the text; "", "-5" and " 5" fail at the start; a number too large for size_t gives a
// range error. All of these return nullopt.
std::optional<std::size_t> parse_count(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The first argument is taken as the directory, whatever it looks like, and the rest are read as
// pairs of flag and value. A repeated flag overrides the earlier one. The limits are checked after
// the loop, so the order of the flags does not matter.
std::expected<WriteOptions, std::string> parse_write_options(const std::vector<std::string>& args) {
  WriteOptions options;
  if (args.empty()) return std::unexpected("write needs a directory");
  options.dir = args[0];
  for (std::size_t i = 1; i < args.size(); i += 2) {
    const std::string& flag = args[i];
    // Checked before args[i + 1] is read; a flag at the very end has no value to read.
    if (i + 1 >= args.size()) return std::unexpected(flag + " needs a value");
    const std::string& value = args[i + 1];
    // Handled before the count is parsed, as its value is the only one that is not a number.
    if (flag == "--address") {
      options.address = value;
      continue;
    }
    const auto count = parse_count(value);
    // Comes before the flag names are compared, so `--other x` is reported as not a count and
    // `--other 3` as an unknown option.
    if (!count) return std::unexpected(fmt::format("{}: not a count: {}", flag, value));
    if (flag == "--members") {
      options.members = *count;
    } else if (flag == "--channels") {
      options.channels = *count;
    } else if (flag == "--messages") {
      options.messages = *count;
    } else {
      return std::unexpected("unknown option " + flag);
    }
  }
  // The normalized form replaces the typed one and is what gets stored. On failure the message
  // still shows the address as it was typed.
  auto address = proto::normalize_server_url(options.address, true);
  if (!address) return std::unexpected(options.address + ": not a server address");
  options.address = std::move(*address);
  // The reopened channel and the message authors must exist in the snapshot.
  if (options.channels < 3) return std::unexpected("--channels must be at least 3");
  // sample_message takes a remainder by at most `members - 1`: with one member that would be a
  // division by zero, and with none the subtraction would wrap around.
  if (options.members < 2) return std::unexpected("--members must be at least 2");
  // All the messages go into one channel, so the limit per channel applies to the whole batch.
  if (options.messages > static_cast<std::size_t>(core::kCachedMessagesPerChannel)) {
    return std::unexpected(
        fmt::format("--messages is at most {}", core::kCachedMessagesPerChannel));
  }
  return options;
}

// The number fills the last twelve hex digits, padded with zeros, so ids sort as text in the order
// of n: n = 0 ends in 000000000001 and n = 499 in 0000000001f4. sample_message also calls this to
// name the message it replies to.
std::string message_id(std::size_t n) {
  return fmt::format("0190f0c2-7b7a-7c3e-9f1e-{:012x}", n + 1);
}

// Chat of the usual mix: mostly a line or two, some markdown, a code block now and then,
// replies, reactions and an image; authors write in short runs, as people do.
core::Message sample_message(std::size_t n, std::size_t members) {
  static constexpr std::string_view kLines[] = {
      "Morning all, did the nightly build go through?",
      "Yes, **green** on every platform. The flaky test was the clock again.",
      "Can someone look at `parse_header` before the release? It reads one byte too far.",
      "I'll take it after lunch.",
      "> the sidebar jumps when a channel is renamed\nStill happens here with the latest build.",
      "Notes from the meeting are at https://example.com/notes/weekly, please add yours.",
      "Nice work on the search speed-up, it's *much* quicker on the big server 🎉",
      "```\nstartup: 112 ms\nfirst page: 38 ms\n```\nThat's with a cold cache.",
      "Who owns the installer these days?",
      "Pushed a fix for the tray icon, needs a review: small diff, two files.",
  };
  core::Message message;
  message.id = message_id(n);
  message.channel_id = std::string(kLastChannel);
  // The integer division gives runs of three: n = 0 to 2 is author 1, 3 to 5 is author 8, 6 to 8
  // is author 15. The remainder keeps authors between 1 and 40, or up to the last member of a
  // smaller server; user-0 never writes.
  const std::size_t author = 1 + (n / 3 * 7) % std::min<std::size_t>(members - 1, 40);
  message.author_id = fmt::format("user-{}", author);
  message.author_name = fmt::format("Member Number {}", author);
  message.content = std::string(kLines[n % std::size(kLines)]);
  // Mentions the member after the author: n = 5 has author 8 and mentions member9. The remainder
  // wraps from the last member to 0, so the number stays below the member count.
  if (n % 13 == 5) message.content += fmt::format(" @member{}", (author + 1) % members);
  // Counted from 08:00 in steps of 41 seconds: n = 100 gives 32900, which prints as 09:08:20.100.
  // The hour stays below 24 up to n = 1404.
  const std::size_t seconds = 8 * 3600 + n * 41;
  message.timestamp = fmt::format("2024-05-01T{:02}:{:02}:{:02}.{:03}Z", seconds / 3600,
                                  seconds / 60 % 60, seconds % 60, n % 1000);
  // Replies go one to four messages back: n = 4 answers 3, n = 13 answers 11. The first n that
  // matches is 4, so the subtraction cannot go below zero and the target has already been made.
  if (n % 9 == 4 && n > 0) message.reply_to_id = message_id(n - 1 - n % 4);
  if (n % 17 == 3) {
    message.edited = true;
    message.edited_at = message.timestamp;
  }
  // The count has to agree with the number of users listed. Some messages get both reactions, n =
  // 17 for example.
  if (n % 4 == 1) message.reactions.push_back({"👍", 3, {"user-1", "user-2", "user-3"}});
  if (n % 10 == 7) message.reactions.push_back({"🎉", 1, {"user-9"}});
  // One message in 25, so 20 of the default 500. Only the attachment's description is stored; no
  // image is written.
  if (n % 25 == 12) {
    message.attachments.push_back({fmt::format("file-{}", n), fmt::format("screenshot-{}.png", n),
                                   "image/png", 482113, fmt::format("/api/files/file-{}", n)});
  }
  return message;
}

// Builds the directory in the order its parts depend on each other: database, server, snapshot,
// messages, settings. It stops at the first failure and leaves what was already written, so
// another try needs a new or emptied directory. Returns the server's id.
std::expected<std::string, std::string> write_data_directory(const WriteOptions& options) {
  std::error_code error;
  // A missing directory and an empty one both pass. The error_code overloads report trouble
  // through `error` instead of throwing.
  if (std::filesystem::exists(options.dir, error) &&
      !std::filesystem::is_empty(options.dir, error)) {
    return std::unexpected(options.dir.string() + " exists and is not empty");
  }
  // This result is true on failure, the opposite of the expected values checked below.
  if (const auto made = core::create_private_directories(options.dir)) {
    return std::unexpected(fmt::format("{}: {}", options.dir.string(), made.message()));
  }

  // The program's own file names and cache limit.
  const core::EngineConfig config = desktop::app::engine_config_for(options.dir);
  auto store = core::open_storage(config.database_path, config.media_dir, config.media_cache_limit);
  if (!store) return std::unexpected(store.error().message());
  // The server comes first because its id is the key of the snapshot, the messages and the
  // settings that follow.
  auto server = store->insert_saved_server(options.address, "Benchmark Server");
  if (!server) return std::unexpected(server.error().message());

  // The fixture is JSON as a server would send it, so it passes through the envelope reader, the
  // decoder and the conversion before it is stored.
  auto envelope =
      proto::read_envelope(testing::make_server_state_json(options.members, options.channels));
  if (!envelope) return std::unexpected("the fixture's server state does not read back");
  auto payload = proto::decode_server_state_payload(*envelope);
  if (!payload) return std::unexpected("the fixture's server state does not decode");
  const core::ServerSnapshot snapshot = core::snapshot_from_server_state(
      server->id, std::move(*payload), core::ConnectionState::Disconnected);
  if (auto saved = store->save_snapshot(snapshot); !saved) {
    return std::unexpected(saved.error().message());
  }

  std::vector<core::Message> messages;
  messages.reserve(options.messages);
  for (std::size_t n = 0; n < options.messages; ++n) {
    messages.push_back(sample_message(n, options.members));
  }
  if (auto stored = store->store_message_batch(server->id, messages); !stored) {
    return std::unexpected(stored.error().message());
  }

  // Names the new server as the active one and kLastChannel as its channel; both must match what
  // was stored above.
  desktop::DesktopSettings settings;
  settings.last_active_server_id = server->id;
  settings.last_channel_by_server[server->id] = std::string(kLastChannel);
  if (auto saved = desktop::save_desktop_settings(options.dir, settings); !saved) {
    return std::unexpected(saved.error());
  }
  return server->id;
}

}  // namespace

// Exits with 0 on success, 1 when the work itself fails and 2 when the command line is wrong.
int main(int argc, char** argv) {
  // Skips the program's name. With argc = 0 both ends of the range are argv, and the list is
  // empty.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Help that was asked for goes to stdout with status 0; a call without arguments gets the same
  // text on stderr with status 2.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage.data(), args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "write") {
    auto options = parse_write_options(rest);
    if (!options) {
      std::fprintf(stderr, "vessamy_startup_data: %s\n%s", options.error().c_str(), kUsage.data());
      return 2;
    }
    auto written = write_data_directory(*options);
    if (!written) {
      std::fprintf(stderr, "vessamy_startup_data: %s\n", written.error().c_str());
      return 1;
    }
    // The id is the only thing `write` prints on stdout, so a script can capture it and pass it to
    // store-token.
    std::printf("%s\n", written->c_str());
    return 0;
  }
  // With more or fewer than one id this falls through to the usage text, as an unknown command
  // does.
  if (args[0] == "store-token" && rest.size() == 1) {
    auto stored = desktop::platform::store_session_token(rest[0], kToken);
    if (!stored) {
      std::fprintf(stderr, "vessamy_startup_data: %s\n", stored.error().c_str());
      return 1;
    }
    return 0;
  }
  std::fputs(kUsage.data(), stderr);
  return 2;
}
