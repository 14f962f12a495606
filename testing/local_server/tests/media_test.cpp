// Uploads, attachment downloads with the session token, public images, and the avatar
// change, through the core's REST helpers.

#include <gtest/gtest.h>

#include "proto/events.hpp"
#include "proto/ops.hpp"
#include "proto/requests.hpp"
#include "testing/local_server/png.hpp"
#include "testing/local_server/tests/local_server_fixture.hpp"
#include "testing/local_server/tests/png_check.hpp"

namespace korvel::local_server {
namespace {

namespace json = boost::json;
namespace op = proto::op;
using testing_support::fixture_list;
using testing_support::LocalServerTest;
using testing_support::text_of;

// Follows one uploaded file through its life: the upload response, the message that carries it,
// and downloads with and without a token. The id and url from the response feed the later steps,
// so the ASSERT on the upload has to pass before they are read.
TEST_F(LocalServerTest, AnUploadBecomesAnAttachmentThatOnlyATokenDownloads) {
  const std::string token = token_of("ivan");
  const std::string contents = "line one\nline two\n";
  // The content type goes in with a space on both sides, and the response, the attachment and the
  // download are all expected to give it back trimmed. The size is compared in bytes: two lines of
  // eight characters and a line feed each make 18.
  auto upload = core::rest_upload_file<proto::UploadResponse>(
      *rest, server->base_url(), "/api/upload", token, "notes.txt", " text/plain ", contents);
  auto uploaded = runtime.block_on(std::move(upload));
  ASSERT_TRUE(uploaded) << uploaded.error().debug_text();
  EXPECT_EQ(uploaded->filename, "notes.txt");
  EXPECT_EQ(uploaded->content_type, "text/plain");
  EXPECT_EQ(uploaded->size_bytes, contents.size());
  EXPECT_EQ(uploaded->url, "/api/files/" + uploaded->id);

  auto ivan = std::make_unique<testing_support::ClientSession>(runtime, server->ws_url(), token);
  // Waits for SERVER_STATE so that the session is signed in before it sends the message.
  ivan->next(op::kServerState);
  const std::vector<std::string> ids{uploaded->id};
  const proto::Envelope reply = ivan->request(
      op::kSendMessage, proto::send_message_payload("ch-dev", "see attached", std::nullopt, ids));
  auto message = proto::decode_message_payload(reply);
  ASSERT_TRUE(message) << message.error().display();
  ASSERT_EQ(message->attachments.size(), 1u);
  EXPECT_EQ(message->attachments[0],
            (proto::AttachmentPayload{uploaded->id, "notes.txt", "text/plain", contents.size(),
                                      uploaded->url}));
  // Another user may not attach ivan's upload.
  auto judy = session_of("judy");
  const proto::Envelope stolen = judy->request(
      op::kSendMessage, proto::send_message_payload("ch-dev", "mine", std::nullopt, ids));
  // The refusal is BAD_REQUEST, as for an id that cannot be used, where editing another user's
  // message in session_test.cpp gives FORBIDDEN.
  EXPECT_EQ(proto::error_payload_or_default(stolen).code, "BAD_REQUEST");

  auto download = core::rest_download(*rest, server->base_url(), uploaded->url, token);
  auto fetched = runtime.block_on(std::move(download));
  ASSERT_TRUE(fetched) << fetched.error().debug_text();
  EXPECT_EQ(fetched->bytes, contents);
  EXPECT_EQ(fetched->content_type, "text/plain");

  // The same url that just worked is asked for without a token, so the missing token is the one
  // difference that can explain the Auth error.
  auto anonymous = core::rest_download(*rest, server->base_url(), uploaded->url, std::nullopt);
  auto denied = runtime.block_on(std::move(anonymous));
  ASSERT_FALSE(denied);
  EXPECT_EQ(denied.error().kind(), core::ErrorKind::Auth);
  // A valid token goes with the unknown id, so that the answer is about the file and not about the
  // sign-in.
  auto missing = core::rest_download(*rest, server->base_url(), "/api/files/f-nope", token);
  auto none = runtime.block_on(std::move(missing));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind(), core::ErrorKind::NotFound);

  auto unauthorised = core::rest_upload_file<proto::UploadResponse>(
      *rest, server->base_url(), "/api/upload", std::nullopt, "x.txt", "text/plain", "x");
  EXPECT_FALSE(runtime.block_on(std::move(unauthorised)));
}

// Downloads each file the fixture lists and compares it with its entry there. An entry with a
// "text" key is compared byte for byte; any other entry must have an "image" object, whose width
// and height are held against the PNG header.
TEST_F(LocalServerTest, TheFixturesFilesArePicturesAndTextsWithTheirTypes) {
  const std::string token = token_of("judy");
  std::size_t pictures = 0;
  for (const auto* file : fixture_list("files")) {
    const std::string url = "/api/files/" + text_of(*file, "id");
    auto download = core::rest_download(*rest, server->base_url(), url, token);
    auto fetched = runtime.block_on(std::move(download));
    ASSERT_TRUE(fetched) << url << ": " << fetched.error().debug_text();
    EXPECT_EQ(fetched->content_type, text_of(*file, "contentType")) << url;
    if (file->contains("text")) {
      EXPECT_EQ(fetched->bytes, text_of(*file, "text")) << url;
      continue;
    }
    ++pictures;
    const json::object& image = file->at("image").as_object();
    const auto png = testing_support::check_png(fetched->bytes);
    // The ASSERT comes before the size checks because a failed check may leave width and height at
    // 0, and the problem text tells more than a wrong size would.
    ASSERT_TRUE(png.valid) << url << ": " << png.problem;
    EXPECT_EQ(png.width, image.at("width").as_int64()) << url;
    EXPECT_EQ(png.height, image.at("height").as_int64()) << url;
  }
  // Without this count the test would also pass on a fixture that lists no pictures, since the
  // picture checks would not have run.
  EXPECT_GT(pictures, 0u);

  // Avatars and the banner are public.
  auto avatar =
      core::rest_download(*rest, server->base_url(), "/api/media/avatar-u-01.png", std::nullopt);
  auto fetched = runtime.block_on(std::move(avatar));
  ASSERT_TRUE(fetched) << fetched.error().debug_text();
  EXPECT_EQ(fetched->content_type, "image/png");
  EXPECT_TRUE(testing_support::check_png(fetched->bytes).valid);
  auto banner =
      core::rest_download(*rest, server->base_url(),
                          text_of(testing_support::fixture_json(), "bannerUrl"), std::nullopt);
  // The banner's address is read from the fixture, and a successful download without a token is
  // enough here; its bytes are not looked at.
  EXPECT_TRUE(runtime.block_on(std::move(banner)));
}

TEST_F(LocalServerTest, ANewAvatarIsPushedToEveryone) {
  // kevin connects before luna uploads, so that his session is there to receive the MEMBER_UPDATE
  // caused by the change.
  auto kevin = session_of("kevin");
  const std::string token = token_of("luna");
  // The bytes are kept because the download further down must return exactly the same picture, not
  // a re-encoded one.
  const std::string picture = make_picture_png(8, 8, Rgb{1, 2, 3});
  auto upload = core::rest_upload_file<proto::AvatarResponse>(
      *rest, server->base_url(), "/api/avatar", token, "me.png", "image/png", picture);
  auto changed = runtime.block_on(std::move(upload));
  ASSERT_TRUE(changed) << changed.error().debug_text();
  // The url is optional in the response and is dereferenced for the download below, so an empty
  // one has to end the test here.
  ASSERT_TRUE(changed->avatar_url.has_value());

  auto member = proto::decode_member_payload(kevin->next(op::kMemberUpdate));
  ASSERT_TRUE(member);
  EXPECT_EQ(member->user_id, "u-36");
  // The pushed url must equal the one in luna's own response, so that other clients fetch the new
  // picture.
  EXPECT_EQ(member->avatar_url, changed->avatar_url);
  auto download =
      core::rest_download(*rest, server->base_url(), *changed->avatar_url, std::nullopt);
  auto fetched = runtime.block_on(std::move(download));
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->bytes, picture);

  // Same route and same token, but a text file: the token is good, so the error has to be
  // Validation and not Auth.
  auto text = core::rest_upload_file<proto::AvatarResponse>(
      *rest, server->base_url(), "/api/avatar", token, "me.txt", "text/plain", "hi");
  auto refused = runtime.block_on(std::move(text));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), core::ErrorKind::Validation);
}

}  // namespace
}  // namespace korvel::local_server
