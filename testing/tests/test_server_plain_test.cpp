// The test server over plain TCP (http and ws without TLS), the fallback handler and frames
// queued without waiting, driven by the core's own HTTP and WebSocket clients.

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_future.hpp>
#include <stdexcept>

#include "core/engine/rest.hpp"
#include "core/engine/runtime.hpp"
#include "core/engine/ws_socket.hpp"
#include "testing/test_server.hpp"

namespace korvel::testing {
namespace {

using namespace std::chrono_literals;

// A new client is built for the one call, so no state carries over between requests. Failing to
// build it or to get a reply throws, which ends the calling test as failed; an HTTP error status
// such as 404 is still returned as an ordinary reply.
core::HttpResponse get(const TestServer& server, const std::string& path) {
  auto client = core::HttpClient::build({});
  if (!client) throw std::runtime_error(client.error().debug_text());
  core::HttpRequest request;
  request.url = server.base_url("127.0.0.1") + path;
  auto reply = client->send_blocking(request);
  if (!reply) throw std::runtime_error(reply.error().debug_text());
  return std::move(*reply);
}

// Runs one socket operation on the socket's own strand and waits for it.
template <class T>
T on_strand(const core::Executor& strand, core::Task<T> task) {
  // The future blocks the calling thread, so this must not be called from a thread that the strand
  // needs to make progress. An exception thrown in the task comes out of `get()`.
  return boost::asio::co_spawn(strand, std::move(task), boost::asio::use_future).get();
}

TEST(PlainTestServer, AnswersHttpByRouteThenQueueThenFallback) {
  TestServer server{PlainTcp{}};
  EXPECT_EQ(server.base_url("127.0.0.1"), "http://127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(server.ws_url("127.0.0.1"), "ws://127.0.0.1:" + std::to_string(server.port()) + "/ws");
  server.route("GET", "/routed", CannedResponse::text(200, "routed"));
  server.enqueue(CannedResponse::text(201, "queued"));
  server.set_fallback(
      [](const RecordedRequest& request) { return CannedResponse::text(202, request.target); });

  // The routed request leaves the queue untouched, so 201 is still there for "/other". That
  // empties the queue, the next request reaches the fallback, and with the fallback cleared the
  // last one gets 404.
  EXPECT_EQ(get(server, "/routed").body, "routed");
  EXPECT_EQ(get(server, "/other").status, 201);
  const auto fallback = get(server, "/other?x=1");
  EXPECT_EQ(fallback.status, 202);
  EXPECT_EQ(fallback.body, "/other?x=1");
  server.set_fallback(nullptr);
  EXPECT_EQ(get(server, "/other").status, 404);

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].target, "/other?x=1");
  EXPECT_EQ(seen[2].tls_server_name, "");
}

TEST(PlainTestServer, TakesAFixedPortOnlyWhenItIsFree) {
  TestServer first{PlainTcp{}};
  // `first` still listens on this port, so asking for the same one must throw rather than pick
  // another.
  EXPECT_THROW(TestServer{PlainTcp{first.port()}}, std::runtime_error);
  const std::uint16_t port = first.port();
  TestServer elsewhere{PlainTcp{}};
  EXPECT_NE(elsewhere.port(), port);
}

TEST(PlainTestServer, PostedFramesKeepTheirOrderAmongSentOnes) {
  TestServer server{PlainTcp{}};
  // Declared ahead of the strand and the socket, so it is destroyed after them.
  core::Runtime runtime;
  const core::Executor strand = boost::asio::make_strand(runtime.executor());
  auto endpoint = core::parse_ws_url(server.ws_url("127.0.0.1"));
  ASSERT_TRUE(endpoint);
  EXPECT_FALSE(endpoint->tls);
  auto socket = core::make_ws_socket(strand, *endpoint, {});
  ASSERT_EQ(on_strand(strand, socket->connect()), std::nullopt);

  auto connection = server.accept_ws(10s);
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->upgrade_request().path(), "/ws");
  // The sent frame sits between two posted ones: if posted frames went through a separate path,
  // "two" could overtake "one".
  EXPECT_TRUE(connection->post_text("one"));
  EXPECT_TRUE(connection->send_text("two"));
  EXPECT_TRUE(connection->post_text("three"));
  for (const char* expected : {"one", "two", "three"}) {
    const core::WsIncoming incoming = on_strand(strand, socket->read());
    EXPECT_EQ(incoming.kind, core::WsIncoming::Kind::Text);
    EXPECT_EQ(incoming.data, expected);
  }

  EXPECT_TRUE(on_strand(strand, socket->write_text("hello")));
  EXPECT_EQ(connection->receive_text(10s).text, "hello");
  on_strand(strand, socket->close(1s));
  EXPECT_TRUE(connection->wait_closed(10s).is_closed());
  // Only after `wait_closed` has reported the end is the refusal certain; before that the post
  // could still be accepted.
  EXPECT_FALSE(connection->post_text("too late"));
}

}  // namespace
}  // namespace korvel::testing
