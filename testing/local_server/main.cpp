// vessamy_local_server: a local chat server for end-to-end tests and for running the client
// by hand. It serves the community of a fixture file over plain http and ws on 127.0.0.1 and
// keeps everything in memory: every start begins again from the fixture.
//
//   vessamy_local_server [--port N] [--fixture PATH] [--log PATH]
//
//   --port N        the port on 127.0.0.1; 0 (the default) takes an ephemeral one
//   --fixture PATH  the community to serve (default: community.json in the source tree)
//   --log PATH      writes one JSON object per line for every request received (below)
//
// The first line on standard output is "listening on http://127.0.0.1:PORT", flushed at
// once, so that a test can read the port. The server runs until SIGINT or SIGTERM.
//
// HTTP API (errors are {"code": ..., "message": ...} with a fitting status; "token" means
// the header "Authorization: Bearer <token>", 401 UNAUTHORIZED without a valid one):
//   POST   /api/auth/register   {username, password, displayName, inviteCode?}: any new
//                               username (409 USERNAME_TAKEN when taken, ignoring case); an
//                               invite code, when given, must be valid (403 INVITE_INVALID)
//   POST   /api/auth/login      {username, password}: 401 for a wrong password
//   GET    /api/auth/me         token: the user's profile
//   POST   /api/auth/logout     token: ends that token; /api/auth/logout-all: all of the user's
//   POST   /api/upload          token, multipart part "file": {id, filename, contentType,
//                               sizeBytes, url}; the id goes into SEND_MESSAGE's attachmentIds
//   GET    /api/files/{id}      token: an attachment with its content type (the fixture's
//                               images are generated PNGs, its documents small text files)
//   GET    /api/media/{name}    public: avatars, the server icon and banner (PNG)
//   POST   /api/avatar          token, multipart "file" (an image): {avatarUrl}; DELETE removes
//   POST   /api/server/banner   token of an administrator: the same for the server banner
//   POST   /test/push           {channelId, authorId, content, replyToId?}: posts a message as
//                               that user, pushes MESSAGE_CREATE to every session and answers
//                               with the message; no token (a hook for tests)
//
// WebSocket at /ws: HELLO {heartbeatInterval 30000, resumeEpoch} first; IDENTIFY {token}
// gives SERVER_STATE (an invalid token: INVALID_SESSION, not resumable); RESUME replays the
// missed events of that user and sends RESUMED (a stale epoch or sequence number:
// INVALID_SESSION, resumable); PING gives PONG. Every client op is served: requests are
// answered with their nonce (SEND_MESSAGE by MESSAGE_CREATE, FETCH_MESSAGES by MESSAGES,
// FETCH_PINNED by PINNED_MESSAGES, SEARCH by SEARCH_RESULTS, DM_OPEN by DM_CREATED,
// BLOCK_USER and UNBLOCK_USER by BLOCKED_USERS, FETCH_BANS by BANS, FETCH_REPORTS and
// RESOLVE_REPORT by REPORTS, CREATE_INVITE by INVITE_CREATED); every change is pushed with
// the next server-wide seq to every session that may see it; a refusal is ERROR {code,
// message} carrying the frame's nonce. FETCH_MESSAGES pages back from the newest message,
// each page oldest first, with hasMore (older messages exist) and hasMoreAfter; SEARCH finds
// messages by case-insensitive substring, newest first. Role permissions are enforced
// (administrators may do everything); SUBSCRIBE is accepted but not needed.
//
// The log: one object per line, flushed as it is written.
//   HTTP: {"time","kind":"http","method","path","query","user","body","status"}
//   WS:   {"time","kind":"ws","connection","user","op","nonce","d"}
// "time" is RFC 3339 UTC with milliseconds; "user" is the signed-in user's id or null;
// "body" is the JSON body as sent, a multipart body as {"parts": [{disposition,
// contentType, bytes}]}, other text as a string, null when empty; "connection" numbers the
// WebSocket connections from 1. Passwords and tokens are written as "<redacted>" and the
// Authorization header is never written.

#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "testing/local_server/local_server.hpp"

namespace {

constexpr const char* kUsage =
    "usage: vessamy_local_server [--port N] [--fixture PATH] [--log PATH]\n";

std::optional<std::uint16_t> parse_port(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 65535) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
  korvel::local_server::LocalServerOptions options;
  options.fixture = korvel::local_server::default_fixture_path();
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc || (flag != "--port" && flag != "--fixture" && flag != "--log")) {
      std::fprintf(stderr, "vessamy_local_server: unknown or incomplete option %s\n%s", argv[i],
                   kUsage);
      return 2;
    }
    const std::string_view value = argv[++i];
    if (flag == "--port") {
      auto port = parse_port(value);
      if (!port) {
        std::fprintf(stderr, "vessamy_local_server: not a port: %s\n", argv[i]);
        return 2;
      }
      options.port = *port;
    } else if (flag == "--fixture") {
      options.fixture = std::string(value);
    } else {
      options.log_path = std::string(value);
    }
  }

  // The server's threads inherit the blocked signals; only sigwait below takes them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  auto server = korvel::local_server::LocalServer::start(options);
  if (!server) {
    std::fprintf(stderr, "vessamy_local_server: %s\n", server.error().c_str());
    return 1;
  }
  std::printf("listening on %s\n", (*server)->base_url().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stop_signals, &received);
  server->reset();
  return 0;
}
