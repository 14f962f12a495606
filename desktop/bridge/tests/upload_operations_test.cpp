// The uploads and removals against the test server's HTTP API: the multipart part and its
// content-type rules, files read from disk within the upload limit, the replies, and a
// removal answered with 204 and no body.

#include <gtest/gtest.h>

#include <fstream>

#include "desktop/bridge/operations.hpp"
#include "desktop/bridge/tests/bridge_fixture.hpp"
#include "desktop/bridge/upload_source.hpp"

namespace korvel::desktop::bridge {
namespace {

using ::korvel::testing::CannedResponse;
using ::korvel::testing::RecordedRequest;
using testing_support::BridgeFixture;
namespace ev = app::app_event;

// The "extra" member has no counterpart in the UploadResponse that the first test compares with,
// so the comparison also shows that unknown members do not fail the parse. The sizeBytes of 5 is
// the length of the "hello" uploaded there.
constexpr const char* kUploadReply =
    R"({"id":"f-1","filename":"notes.txt","contentType":"text/plain","sizeBytes":5,)"
    R"("url":"/api/files/f-1","extra":true})";

class Uploads : public BridgeFixture {
 protected:
  // The stream is a temporary that is destroyed at the end of its statement, so the file is
  // flushed and closed before the path is returned. Binary mode keeps the size equal to
  // contents.size() on every platform.
  std::filesystem::path write_file(const std::string& name, const std::string& contents) {
    const auto path = files_ / name;
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  // The single part of the one request received.
  std::optional<::korvel::testing::FormPart> only_part() {
    // Reports problems with ADD_FAILURE and nullopt because the ASSERT macros return void and
    // cannot be used in a function with a result. Callers therefore need their own ASSERT on the
    // optional before they dereference it.
    auto seen = server.requests();
    if (seen.size() != 1) {
      ADD_FAILURE() << "expected one request, got " << seen.size();
      return std::nullopt;
    }
    auto parts = ::korvel::testing::parse_form_data(seen.front());
    if (!parts || parts->size() != 1) {
      ADD_FAILURE() << "expected a form of one part";
      return std::nullopt;
    }
    return parts->front();
  }

  ::korvel::testing::TempDir files_;
};

TEST_F(Uploads, AttachmentFromAFileIsOnePartNamedFile) {
  server.route("POST", "/api/upload", CannedResponse::json(200, kUploadReply));
  const auto path = write_file("notes.txt", "hello");
  run(bridge_upload_attachment(context(), "tok-1", "notes.txt", "text/plain", path, "local-7"));

  auto uploaded = only_event<ev::AttachmentUploaded>();
  // Both ids must come back as they were passed in: the event is what ties the outcome to its
  // server and to the local attachment.
  EXPECT_EQ(uploaded.server_id, server_id);
  EXPECT_EQ(uploaded.local_id, "local-7");
  ASSERT_TRUE(uploaded.result) << uploaded.result.error();
  EXPECT_EQ(*uploaded.result,
            (proto::UploadResponse{"f-1", "notes.txt", "text/plain", 5, "/api/files/f-1"}));

  const auto request = server.requests().front();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/api/upload");
  EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
  EXPECT_EQ(request.header("User-Agent"), std::nullopt);
  EXPECT_TRUE(request.header("Content-Type")->starts_with("multipart/form-data; boundary="));
  auto part = only_part();
  ASSERT_TRUE(part);
  EXPECT_EQ(part->header("Content-Disposition"), R"(form-data; name="file"; filename="notes.txt")");
  EXPECT_EQ(part->header("Content-Type"), "text/plain");
  EXPECT_EQ(part->body, "hello");
}

TEST_F(Uploads, ContentTypeIsTrimmedAndABlankOneLeavesThePartWithout) {
  struct Case {
    const char* content_type;
    std::optional<std::string> part_type;
  };
  // Only the outer blanks go: the space inside the quoted name "a b" stays. An empty and an
  // all-blank type both give a part without a Content-Type header, yet the upload still succeeds.
  const Case cases[] = {{"  image/png \t", "image/png"},
                        {"image/png; name=\"a b\"", "image/png; name=\"a b\""},
                        {"", std::nullopt},
                        {"   ", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content_type);
    server.enqueue(CannedResponse::json(200, kUploadReply));
    // The server keeps its requests across the cases, so each case counts from here and looks at
    // the last one. only_part() would fail from the second case on, as it wants exactly one
    // request.
    const auto before = server.requests().size();
    // The explicit length of 6 keeps the zero byte and the x after it; built from the pointer
    // alone, the string would end after 4 bytes. The body check below thus covers binary content.
    run(bridge_upload_attachment(context(), "tok-1", "a.png", c.content_type,
                                 std::string("\x89PNG\0x", 6), "l-1"));
    EXPECT_TRUE(only_event<ev::AttachmentUploaded>().result);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), before + 1);
    auto parts = ::korvel::testing::parse_form_data(seen.back());
    ASSERT_TRUE(parts && parts->size() == 1);
    EXPECT_EQ(parts->front().header("Content-Type"), c.part_type);
    EXPECT_EQ(parts->front().body, std::string("\x89PNG\0x", 6));
  }
}

TEST_F(Uploads, ContentTypeWithoutSubtypeIsRefusedBeforeSending) {
  run(bridge_upload_avatar(context(), "tok-1", "a.png", " image ", std::string("x")));
  auto changed = only_event<ev::AvatarChanged>();
  // The text quotes the type as it was given, not trimmed, which is why two spaces follow the
  // colon.
  EXPECT_EQ(changed.result, std::unexpected(std::string("Invalid content type:  image ")));
  EXPECT_FALSE(changed.removed);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(Uploads, FilesOverTheLimitAreRefusedBeforeSending) {
  // A sparse file: its size decides before anything is read.
  const auto big = files_ / "big.bin";
  // resize_file needs an existing file, so an empty one is created and closed first. One byte over
  // the limit is the smallest size that must be refused.
  std::ofstream(big).close();
  std::filesystem::resize_file(big, app::kMaxUploadBytes + 1);
  run(bridge_upload_attachment(context(), "tok-1", "big.bin", "application/pdf", big, "l-1"));
  EXPECT_EQ(only_failure<ev::AttachmentUploaded>(), "File is larger than 100 MB: big.bin");

  // A pasted image in memory is held to the same limit.
  run(bridge_upload_banner(context(), "tok-1", "pasted.png", "image/png",
                           std::string(app::kMaxUploadBytes + 1, 'x')));
  EXPECT_EQ(only_failure<ev::BannerChanged>(), "File is larger than 100 MB: pasted.png");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(Uploads, ReadingStopsAtTheLimit) {
  const auto path = write_file("ten.bin", "0123456789");
  // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9.
  EXPECT_EQ(read_upload_file(path, 10), "0123456789");
  auto over = read_upload_file(path, 9);
  ASSERT_FALSE(over);
  EXPECT_TRUE(over.error().too_large);
  // An empty file is a success with an empty string even at a limit of 0, since 0 is not greater
  // than 0.
  EXPECT_EQ(read_upload_file(write_file("empty.bin", ""), 0), "");
}

TEST_F(Uploads, UnreadableFilesFailWithTheirTexts) {
  const auto missing = files_ / "missing.png";
  run(bridge_upload_attachment(context(), "tok-1", "missing.png", "image/png", missing, "l-1"));
  // An attachment's text names the file, while the two image texts below carry the system's reason
  // instead. The last case passes the temporary directory itself as the file.
  EXPECT_EQ(only_failure<ev::AttachmentUploaded>(), "Failed to read missing.png");
  run(bridge_upload_avatar(context(), "tok-1", "missing.png", "image/png", missing));
  EXPECT_EQ(only_failure<ev::AvatarChanged>(), "Failed to read avatar: No such file or directory");
  run(bridge_upload_banner(context(), "tok-1", "dir", "image/png", files_.path()));
  EXPECT_EQ(only_failure<ev::BannerChanged>(), "Failed to read banner: Is a directory");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(Uploads, AvatarAndBannerRepliesGiveTheNewAddress) {
  // The banner route answers with a null address on purpose: that has to arrive as a success
  // holding an empty optional, not as a failure.
  server.route("POST", "/api/avatar", CannedResponse::json(200, R"({"avatarUrl":"/av/u-1.png"})"));
  server.route("POST", "/api/server/banner", CannedResponse::json(200, R"({"avatarUrl":null})"));
  run(bridge_upload_avatar(context(), "tok-1", "me.png", "image/png",
                           write_file("me.png", "png!")));
  auto avatar = only_event<ev::AvatarChanged>();
  EXPECT_EQ(testing_support::value_of(avatar.result), std::optional<std::string>("/av/u-1.png"));
  // An upload reports removed as false even when the reply holds no address, so the flag, not the
  // empty address, tells the two operations apart.
  EXPECT_FALSE(avatar.removed);
  run(bridge_upload_banner(context(), "tok-1", "b.png", "image/png", std::string("png!")));
  auto banner = only_event<ev::BannerChanged>();
  EXPECT_EQ(testing_support::value_of(banner.result), std::optional<std::string>());
  EXPECT_FALSE(banner.removed);
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].target, "/api/server/banner");
}

TEST_F(Uploads, UploadRepliesThatFail) {
  struct Case {
    CannedResponse reply;
    std::string text;
  };
  // The first reply lacks sizeBytes and the second has it negative; both are parse failures
  // despite status 200. The third is plain text with an error status, and its trimmed body becomes
  // the message.
  const Case cases[] = {
      {CannedResponse::json(200, R"({"id":"f","filename":"a","contentType":"t","url":"u"})"),
       "Failed to parse JSON from /api/upload: "},
      {CannedResponse::json(
           200, R"({"id":"f","filename":"a","contentType":"t","sizeBytes":-1,"url":"u"})"),
       "Failed to parse JSON from /api/upload: "},
      {CannedResponse::text(413, "  Too big for us\n"), "Too big for us"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    server.enqueue(c.reply);
    run(bridge_upload_attachment(context(), "tok-1", "a.txt", "text/plain", std::string("a"),
                                 "l-1"));
    const auto failure = only_failure<ev::AttachmentUploaded>();
    // Compared as a prefix, because the parser's own description follows the colon in the JSON
    // cases.
    EXPECT_TRUE(failure.starts_with(c.text)) << failure;
  }
}

TEST_F(Uploads, ServerThatIsNotSavedSendsNothing) {
  // Only the id in this copy of the context changes, so the saved-server lookup is the step that
  // fails, and the error quotes that id.
  auto gone = context();
  gone.server_id = "gone";
  run(bridge_upload_attachment(std::move(gone), "tok-1", "a.txt", "text/plain", std::string("a"),
                               "l-1"));
  EXPECT_EQ(only_failure<ev::AttachmentUploaded>(), "Server not found: gone");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(Uploads, RemovalsSendOnlyTheToken) {
  // The reply deliberately still holds an address. The expected empty result shows that a removal
  // ignores what the record says.
  server.route("DELETE", "/api/avatar", CannedResponse::json(200, R"({"avatarUrl":"/old.png"})"));
  run(bridge_remove_avatar(context(), "tok-1"));
  auto avatar = only_event<ev::AvatarChanged>();
  EXPECT_EQ(testing_support::value_of(avatar.result), std::optional<std::string>());
  EXPECT_TRUE(avatar.removed);
  const auto request = server.requests().front();
  EXPECT_EQ(request.method, "DELETE");
  EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
  // A DELETE without a body must not announce a content type either.
  EXPECT_EQ(request.header("Content-Type"), std::nullopt);
  EXPECT_TRUE(request.body.empty());
}

TEST_F(Uploads, RemovalAnsweredWithNoContentIsASuccess) {
  // Two forms of an empty answer: a 204, and a 200 whose body has zero length. Both must count as
  // a removal.
  server.route("DELETE", "/api/avatar", testing_support::empty_reply(204));
  server.route("DELETE", "/api/server/banner", CannedResponse::text(200, ""));
  run(bridge_remove_avatar(context(), "tok-1"));
  auto avatar = only_event<ev::AvatarChanged>();
  EXPECT_EQ(testing_support::value_of(avatar.result), std::optional<std::string>());
  EXPECT_TRUE(avatar.removed);
  run(bridge_remove_banner(context(), "tok-1"));
  auto banner = only_event<ev::BannerChanged>();
  EXPECT_EQ(testing_support::value_of(banner.result), std::optional<std::string>());
  EXPECT_TRUE(banner.removed);
  EXPECT_EQ(server.requests().back().target, "/api/server/banner");
}

TEST_F(Uploads, RemovalWithABodyThatIsNotTheRecordFails) {
  // "done" is neither blank nor JSON, so status 200 alone does not make the removal a success.
  server.enqueue(CannedResponse::text(200, "done"));
  run(bridge_remove_banner(context(), "tok-1"));
  const auto failure = only_failure<ev::BannerChanged>();
  EXPECT_TRUE(failure.starts_with("Failed to parse JSON from /api/server/banner: ")) << failure;
  // For an error status the message member of the JSON body becomes the whole failure text.
  server.enqueue(CannedResponse::json(404, R"({"code":"NOT_FOUND","message":"No banner"})"));
  run(bridge_remove_banner(context(), "tok-1"));
  EXPECT_EQ(only_failure<ev::BannerChanged>(), "No banner");
}

}  // namespace
}  // namespace korvel::desktop::bridge
