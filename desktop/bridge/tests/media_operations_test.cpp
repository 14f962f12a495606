// Media fetches through the engine's real media cache (in the fixture's temporary data
// directory): misses downloaded and stored, hits served without a request, the two kinds
// and their resources, the download limit, and failures that leave the cache as it was.

#include <gtest/gtest.h>

#include <fstream>

#include "core/engine/rest.hpp"
#include "core/store/media_cache.hpp"
#include "desktop/bridge/operations.hpp"
#include "desktop/bridge/tests/bridge_fixture.hpp"
#include "desktop/bridge/upload_source.hpp"

namespace korvel::desktop::bridge {
namespace {

using ::korvel::testing::CannedResponse;
using testing_support::BridgeFixture;
namespace ev = app::app_event;

// Gives a fixed text when reading fails, so a comparison fails with a readable value and the test
// goes on. The limit of 1024 is ample for the bodies used here, which are a few bytes long.
std::string read_file(const std::string& path) {
  return read_upload_file(path, 1024).value_or("(unreadable)");
}

CannedResponse file_reply(std::string content_type, std::string body) {
  CannedResponse reply;
  reply.status = 200;
  // An empty type leaves the header out altogether instead of sending an empty one; the first row
  // of the content type test depends on this.
  if (!content_type.empty()) reply.headers = {{"Content-Type", std::move(content_type)}};
  reply.body = std::move(body);
  return reply;
}

// No session is connected here: media fetches go over HTTP, so they work without a WebSocket.
class MediaFetches : public BridgeFixture {
 protected:
  // Builds the key from the server, the kind and the resource path, independently of the
  // operation. Finding an entry under it proves that the operation stored under exactly that kind
  // and path.
  std::string key_of(std::string_view kind, std::string_view resource) const {
    return core::media_cache_key(server_id, kind, resource);
  }
  // The storage call returns a result that holds an optional. This flattens the two, so a storage
  // error and an absent entry both come out as nullopt.
  std::optional<core::MediaCacheEntry> cached(const std::string& key) const {
    auto entry = engine->storage.media_cache_get(key);
    return entry ? *entry : std::nullopt;
  }
};

// The bare id "f-1" is expanded to "/api/files/f-1", and that path is both the request target and
// the resource in the cache key.
TEST_F(MediaFetches, MissDownloadsWithTheTokenAndStores) {
  server.route("GET", "/api/files/f-1", file_reply("image/png", "PNGDATA"));
  run(bridge_fetch_auth_file(context(), "tok-1", "f-1", "srv::f-1", true));
  auto fetched = only_event<ev::MediaFetched>();
  // This is the caller's own key, handed back unchanged so that the receiver can match the event
  // to its request. It plays no part in the name of the cached file.
  EXPECT_EQ(fetched.key, "srv::f-1");
  EXPECT_TRUE(fetched.open_externally);
  ASSERT_TRUE(fetched.result) << fetched.result.error();
  const std::string key = key_of("auth_file", "/api/files/f-1");
  // The stored file is named after the cache key, with an extension chosen from the content type.
  EXPECT_EQ(fetched.result->local_path, (engine->storage.media_dir / (key + ".png")).string());
  EXPECT_EQ(fetched.result->content_type, "image/png");
  EXPECT_EQ(fetched.result->size_bytes, 7u);
  EXPECT_EQ(read_file(fetched.result->local_path), "PNGDATA");
  // The stored entry must equal the reported one, since a later hit is answered from it.
  EXPECT_EQ(cached(key), *fetched.result);

  const auto request = server.requests().front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/api/files/f-1");
  EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
  EXPECT_EQ(request.header("User-Agent"), std::nullopt);
}

// The path and the bare id expand to the same resource, so they lead to the same cache key. The
// token isn't part of that key, which is why "tok-other" gets the entry that "tok-1" downloaded.
TEST_F(MediaFetches, HitIsServedWithoutRequestWhateverFormTheReferenceTakes) {
  server.route("GET", "/api/files/f-1", file_reply("image/png", "PNGDATA"));
  run(bridge_fetch_auth_file(context(), "tok-1", "/api/files/f-1", "k1", false));
  auto first = only_event<ev::MediaFetched>();
  ASSERT_TRUE(first.result) << first.result.error();
  // The bare id names the same file, and another account shares it.
  run(bridge_fetch_auth_file(context(), "tok-other", "f-1", "k2", false));
  auto second = only_event<ev::MediaFetched>();
  EXPECT_EQ(second.key, "k2");
  EXPECT_EQ(second.result, first.result);
  // Still the one request from the first fetch; the second was answered from the cache.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(MediaFetches, TokenGoesOnlyToTheServersOwnOrigin) {
  // References are paths below the server's base address, never addresses of their own.
  server.enqueue(file_reply("text/plain", "mine"));
  server.enqueue(file_reply("text/plain", "mine"));
  run(bridge_fetch_auth_file(context(), "tok-1", "//elsewhere.invalid/f", "k1", false));
  run(bridge_fetch_auth_file(context(), "tok-1", "https://elsewhere.invalid/f", "k2", false));
  auto events = queue->take_all();
  ASSERT_EQ(events.size(), 2u);
  for (const auto& event : events) {
    EXPECT_TRUE(std::get<ev::MediaFetched>(event.value).result);
  }
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "//elsewhere.invalid/f");
  EXPECT_EQ(seen[1].target, "/api/files/https://elsewhere.invalid/f");
  EXPECT_EQ(seen[1].header("Authorization"), "Bearer tok-1");
}

// An empty reference has no leading slash, so it gets the prefix like a bare id and becomes
// "/api/files/" itself.
TEST_F(MediaFetches, EmptyReferenceNamesTheFilesPath) {
  server.route("GET", "/api/files/", file_reply("text/plain", "listing"));
  run(bridge_fetch_auth_file(context(), "tok-1", "", "k", false));
  auto fetched = only_event<ev::MediaFetched>();
  ASSERT_TRUE(fetched.result) << fetched.result.error();
  EXPECT_TRUE(cached(key_of("auth_file", "/api/files/")));
}

// A database entry alone is not a hit: its file has to exist as well. Here the entry stays and the
// file goes, so the second fetch downloads again, to the same path because key and type are
// unchanged.
TEST_F(MediaFetches, DeletedCacheFileIsDownloadedAgain) {
  server.route("GET", "/api/files/f-1", file_reply("image/gif", "GIF1"));
  run(bridge_fetch_auth_file(context(), "tok-1", "f-1", "k", false));
  auto first = only_event<ev::MediaFetched>();
  ASSERT_TRUE(first.result) << first.result.error();
  std::filesystem::remove(first.result->local_path);
  run(bridge_fetch_auth_file(context(), "tok-1", "f-1", "k", false));
  auto second = only_event<ev::MediaFetched>();
  ASSERT_TRUE(second.result) << second.result.error();
  EXPECT_EQ(second.result->local_path, first.result->local_path);
  EXPECT_EQ(read_file(second.result->local_path), "GIF1");
  EXPECT_EQ(server.requests().size(), 2u);
}

// The header is stored exactly as received, with its parameters and letter case, while the
// extension ignores both: "image/png; charset=binary" still gives ".png". Without a header, the
// type is "application/octet-stream" and the extension ".bin".
TEST_F(MediaFetches, ContentTypeDecidesTheStoredTypeAndExtension) {
  struct Case {
    const char* reference;
    const char* header;
    const char* stored;
    const char* extension;
  };
  const Case cases[] = {{"a", "", "application/octet-stream", ".bin"},
                        {"b", "image/png; charset=binary", "image/png; charset=binary", ".png"},
                        {"c", "IMAGE/JPEG", "IMAGE/JPEG", ".jpg"}};
  // Each row needs its own reference. A repeated one would be a cache hit, and the reply queued
  // for that row would never be asked for.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    server.enqueue(file_reply(c.header, "bytes"));
    run(bridge_fetch_auth_file(context(), "tok-1", c.reference, "k", false));
    auto fetched = only_event<ev::MediaFetched>();
    ASSERT_TRUE(fetched.result) << fetched.result.error();
    EXPECT_EQ(fetched.result->content_type, c.stored);
    EXPECT_TRUE(fetched.result->local_path.ends_with(c.extension)) << fetched.result->local_path;
  }
}

// The failure text is the message from the server's JSON body. The open_externally flag is carried
// on failure too, so the receiver still knows what the fetch was for.
TEST_F(MediaFetches, FailedDownloadLeavesNoEntry) {
  server.route("GET", "/api/files/f-404",
               CannedResponse::json(404, R"({"code":"NOT_FOUND","message":"No such file"})"));
  run(bridge_fetch_auth_file(context(), "tok-1", "f-404", "k", true));
  auto fetched = only_event<ev::MediaFetched>();
  EXPECT_EQ(fetched.result, std::unexpected(std::string("No such file")));
  EXPECT_TRUE(fetched.open_externally);
  EXPECT_FALSE(cached(key_of("auth_file", "/api/files/f-404")));
}

// A public image path is used as it stands, with no "/api/files" prefix. The operation takes
// neither a token nor an open flag, so the request has no Authorization header and the event says
// false.
TEST_F(MediaFetches, PublicImageIsFetchedWithoutTokenFromBelowTheBase) {
  server.route("GET", "/avatars/u-1.png", file_reply("image/webp", "WEBP"));
  run(bridge_fetch_public_image(context(), "/avatars/u-1.png", "srv::/avatars/u-1.png"));
  auto fetched = only_event<ev::MediaFetched>();
  EXPECT_FALSE(fetched.open_externally);
  ASSERT_TRUE(fetched.result) << fetched.result.error();
  EXPECT_TRUE(fetched.result->local_path.ends_with(".webp"));
  EXPECT_EQ(cached(key_of("public_img", "/avatars/u-1.png")), *fetched.result);
  const auto request = server.requests().front();
  EXPECT_EQ(request.target, "/avatars/u-1.png");
  EXPECT_EQ(request.header("Authorization"), std::nullopt);

  // The two kinds never share an entry, even for the same text.
  EXPECT_FALSE(cached(key_of("auth_file", "/avatars/u-1.png")));
}

// The saved server is looked up before the cache. The first fetch fills the cache, so the second
// could have been a hit if the order were reversed.
TEST_F(MediaFetches, ServerThatIsNotSavedFailsEvenWhenCached) {
  server.route("GET", "/api/files/f-1", file_reply("image/png", "PNG"));
  run(bridge_fetch_auth_file(context(), "tok-1", "f-1", "k", false));
  ASSERT_TRUE(only_event<ev::MediaFetched>().result);
  ASSERT_TRUE(engine->storage.delete_saved_server(server_id));
  run(bridge_fetch_auth_file(context(), "tok-1", "f-1", "k", false));
  EXPECT_EQ(only_failure<ev::MediaFetched>(), "Server not found: " + server_id);
}

TEST_F(MediaFetches, StorageErrorIsReportedAndNothingRemains) {
  // The media directory cannot be made: a file stands in its place.
  std::filesystem::remove_all(engine->storage.media_dir);
  // The temporary stream creates the file and closes it at the end of the statement. The directory
  // has to be removed first, because a directory can't be opened for writing.
  std::ofstream(engine->storage.media_dir) << "in the way";
  server.route("GET", "/api/files/f-1", file_reply("image/png", "PNG"));
  run(bridge_fetch_auth_file(context(), "tok-1", "f-1", "k", false));
  auto fetched = only_event<ev::MediaFetched>();
  ASSERT_FALSE(fetched.result);
  EXPECT_FALSE(fetched.result.error().empty());
  // An entry written before its file would remain here and point at nothing.
  EXPECT_FALSE(cached(key_of("auth_file", "/api/files/f-1")));
}

// The announced length is 100 * 1024 * 1024 + 1 = 104857601, one byte over the limit, so "100 MB"
// means 104857600 bytes.
TEST_F(MediaFetches, DownloadOverTheLimitStoresNothing) {
  // The announced length alone ends the transfer, before any of the body arrives.
  server.route("GET", "/api/files/huge",
               testing_support::raw_reply("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\n"
                                          "Content-Length: 104857601\r\n\r\nxyz"));
  run(bridge_fetch_auth_file(context(), "tok-1", "huge", "k", false));
  EXPECT_EQ(only_failure<ev::MediaFetched>(), "Download is larger than 100 MB");
  EXPECT_FALSE(cached(key_of("auth_file", "/api/files/huge")));
}

// A chunked reply announces no total, so the bytes have to be counted as they arrive. With a limit
// of 10, the chunks 6 + 6 = 12 fail, while 6 + 4 = 10 pass, as a body of exactly the limit is
// allowed.
TEST_F(MediaFetches, DownloadWithoutLengthStopsAtTheLimit) {
  // A chunked body is cut off as soon as it passes the limit (a small one here).
  server.route("GET", "/api/files/chunked",
               testing_support::raw_reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                          "6\r\n012345\r\n6\r\n6789ab\r\n0\r\n\r\n"));
  server.route("GET", "/api/files/small",
               testing_support::raw_reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                          "6\r\n012345\r\n4\r\n6789\r\n0\r\n\r\n"));
  // Calls the download below the bridge directly, since the bridge operation offers no way to pass
  // a smaller limit. The limit carries the error to return, which is why "too long" comes back
  // unchanged.
  const auto limited = [&](std::string path) {
    std::optional<core::BodyLimit> limit =
        core::BodyLimit{10, core::CoreError::validation("too long")};
    return runtime.block_on(core::rest_download(engine->rest, server.base_url(), std::move(path),
                                                "tok-1", std::move(limit)));
  };
  EXPECT_EQ(limited("/api/files/chunked"),
            std::unexpected(core::CoreError::validation("too long")));
  auto small = limited("/api/files/small");
  ASSERT_TRUE(small) << small.error().debug_text();
  EXPECT_EQ(small->bytes, "0123456789");
}

}  // namespace
}  // namespace korvel::desktop::bridge
