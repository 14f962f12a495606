// The vessamy_local_server program itself: its command line, the first line it prints,
// the push hook, its log file and its end on SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json/parse.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "core/engine/rest.hpp"
#include "proto/message_records.hpp"
#include "testing/local_server/tests/local_server_fixture.hpp"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// the test's own environment.
extern char** environ;

namespace korvel::local_server {
namespace {

namespace json = boost::json;
using testing_support::read_text_file;

// The program running with `arguments`, its standard output and error in pipes.
class Program {
 public:
  // Starts the child with the write ends of two pipes as its standard output and error, and keeps
  // the read ends as streams. It throws when the pipes or the child cannot be made.
  explicit Program(const std::vector<std::string>& arguments) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The child has no use for the read ends, so they are closed on its side.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<std::string> all{VESSAMY_LOCAL_SERVER_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // argv points into the strings of `all`, so `all` must stay unchanged until posix_spawn has
    // returned. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write ends; otherwise line() and errors() would not see the end of
    // the stream after the child has gone.
    close(out[1]);
    close(err[1]);
    if (spawned != 0) throw std::runtime_error("cannot start the program");
    out_ = fdopen(out[0], "r");
    err_ = fdopen(err[0], "r");
  }

  ~Program() {
    // Ends a child that the test left running, for example after a failed ASSERT, and reaps it.
    // Once wait() has stored an exit code the process id may belong to another process, so no
    // signal is sent.
    if (pid_ > 0 && !exit_code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::fclose(out_);
    std::fclose(err_);
  }

  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The next line of standard output, without its line feed; empty at the end.
  std::string line() {
    std::string text;
    for (int c = std::fgetc(out_); c != EOF && c != '\n'; c = std::fgetc(out_)) {
      text.push_back(static_cast<char>(c));
    }
    return text;
  }

  std::string errors() {
    // Reads up to the end of the stream, so it returns only after the program has closed its
    // standard error, normally by ending.
    std::string text;
    for (int c = std::fgetc(err_); c != EOF; c = std::fgetc(err_))
      text.push_back(static_cast<char>(c));
    return text;
  }

  void signal(int number) { kill(pid_, number); }

  // The exit status once the program has ended (-1 when it was killed by a signal).
  int wait() {
    int status = 0;
    // Blocks until the child ends, and reaps it. The stored code tells the destructor that nothing
    // is left to kill.
    waitpid(pid_, &status, 0);
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return *exit_code_;
  }

 private:
  pid_t pid_ = 0;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
  // Empty until wait() has run.
  std::optional<int> exit_code_;
};

TEST(Program, PrintsItsAddressServesPushesLogsAndStopsOnSigterm) {
  ::korvel::testing::TempDir dir;
  const auto log = dir / "log.jsonl";
  // Port 0 lets the system choose a free port, so the test must learn the real one from the first
  // line of output.
  Program program({"--port", "0", "--log", log.string()});
  // Reading the line also waits until the program has come far enough to print its address, before
  // any request is sent.
  const std::string first = program.line();
  const std::string prefix = "listening on http://127.0.0.1:";
  ASSERT_TRUE(first.starts_with(prefix)) << first << program.errors();
  const std::string base = first.substr(std::string("listening on ").size());
  EXPECT_GT(std::stoi(first.substr(prefix.size())), 0);

  auto client = core::HttpClient::build({});
  ASSERT_TRUE(client);
  core::HttpRequest push;
  push.method = core::HttpMethod::Post;
  push.url = base + "/test/push";
  push.body = R"({"channelId":"ch-general","authorId":"u-02","content":"from the test"})";
  auto pushed = client->send_blocking(push);
  ASSERT_TRUE(pushed) << pushed.error().debug_text();
  EXPECT_EQ(pushed->status, 200);
  auto message = proto::read_message_payload(json::parse(pushed->body));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->author_name, "Bob");
  EXPECT_EQ(message->content, "from the test");

  // Only the body changes; method and url are reused. An unknown channel must give a 404, and the
  // request still counts in the log below.
  push.body = R"({"channelId":"ch-nowhere","authorId":"u-02","content":"x"})";
  EXPECT_EQ(client->send_blocking(push)->status, 404);

  program.signal(SIGTERM);
  // Exit status 0 means that the program handled SIGTERM and ended by itself; death by the signal
  // would give -1. The log is read after this, when nothing writes to it any more.
  EXPECT_EQ(program.wait(), 0);
  const std::string logged = read_text_file(log);
  // One line for each push, the refused one included.
  ASSERT_EQ(std::count(logged.begin(), logged.end(), '\n'), 2);
  const json::object line = json::parse(logged.substr(0, logged.find('\n'))).as_object();
  EXPECT_EQ(line.at("path"), "/test/push");
  EXPECT_EQ(line.at("body").at("content"), "from the test");
}

// Runs the program once per case and expects it to end by itself: with 2 for a command line it
// cannot use, with 1 for a fixture it cannot read. The port 70000 is above the highest possible
// one, 65535.
TEST(Program, RefusesABadCommandLineOrFixture) {
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    const char* error;
  };
  const Case cases[] = {
      {{"--port"}, 2, "unknown or incomplete option --port"},
      {{"--port", "70000"}, 2, "not a port: 70000"},
      {{"--colour", "red"}, 2, "unknown or incomplete option --colour"},
      {{"--fixture", "/nonexistent.json"}, 1, "cannot read /nonexistent.json"},
  };
  for (const Case& c : cases) {
    Program program(c.arguments);
    EXPECT_EQ(program.wait(), c.exit_code) << c.error;
    // Reading after the exit works because the pipe keeps what the child wrote until it is read.
    EXPECT_NE(program.errors().find(c.error), std::string::npos) << c.error;
  }
}

}  // namespace
}  // namespace korvel::local_server
