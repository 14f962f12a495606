// Composer attachments (pick, paste, drop, the size limit, removal, upload results), avatar
// and banner uploads, and the media requests with their pending and loaded keys.
#include <gtest/gtest.h>

#include "desktop/app/attachments.hpp"
#include "desktop/app/media.hpp"
#include "desktop/app/tests/app_fixture.hpp"

namespace korvel::desktop::app {
namespace {

// Runs attachment, avatar, banner and media actions against a started app on fakes, then compares
// the recorded spawner calls, the notice and the app's lists with what is expected. The fake file
// system supplies contents and sizes by path. No upload or download runs here: a test checks the
// call that would start it and, where the answer matters, sends the result event itself and runs a
// tick to apply it. The fixture's start() drops the calls made during start-up, so a test sees
// just its own.
class AttachmentsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    world.files->files["/in/a.png"] = "png-bytes";
    // The upper-case extension is deliberate: the table below expects text/plain for it, so the
    // type lookup must ignore case.
    world.files->files["/in/notes.TXT"] = "text";
    world.files->files["/in/data.json"] = "{}";
    world.files->files["/in/archive.zip"] = "zip";
  }

  // Joins arguments 2 to 4 of each upload call, for example "a.png|image/png|file:/in/a.png". The
  // local id in argument 5 is left out because it is created while attaching and cannot be written
  // into a table beforehand.
  std::vector<std::string> upload_names() const {
    std::vector<std::string> names;
    for (const auto& call : world.spawner->calls_named("upload_attachment")) {
      names.push_back(call.args[2] + "|" + call.args[3] + "|" + call.args[4]);
    }
    return names;
  }
};

TEST_F(AttachmentsTest, AttachingFilesChecksTypeSizeAndExistence) {
  // Both paths get a size but no content, which tries the limit without a buffer that large. One
  // byte over must be refused and the limit itself accepted, so the comparison has to be a strict
  // "greater than".
  world.files->sizes["/in/huge.pdf"] = kMaxUploadBytes + 1;
  world.files->sizes["/in/limit.pdf"] = kMaxUploadBytes;
  struct Case {
    std::string name;
    std::vector<std::filesystem::path> paths;
    std::vector<std::string> uploads;  // file name | content type | source
    std::optional<std::string> notice;
  } cases[] = {
      {"image and text types",
       {"/in/a.png", "/in/notes.TXT", "/in/data.json"},
       {"a.png|image/png|file:/in/a.png", "notes.TXT|text/plain|file:/in/notes.TXT",
        "data.json|text/plain|file:/in/data.json"},
       std::nullopt},
      {"unsupported type, the rest still attached",
       {"/in/archive.zip", "/in/a.png"},
       {"a.png|image/png|file:/in/a.png"},
       "Unsupported file type: archive.zip"},
      {"missing file", {"/in/gone.png"}, {}, "Failed to read gone.png"},
      {"over the limit is refused before any read",
       {"/in/huge.pdf"},
       {},
       "File is larger than 100 MB: huge.pdf"},
      {"the last failure is shown",
       {"/in/archive.zip", "/in/gone.png"},
       {},
       "Failed to read gone.png"},
      {"exactly the limit is taken",
       {"/in/limit.pdf"},
       {"limit.pdf|application/pdf|file:/in/limit.pdf"},
       std::nullopt},
  };
  KorvelApp& app = start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One app serves all cases, so the calls, the attachments and the notice are emptied before
    // each; otherwise the uploads of one case would be counted in the next.
    world.spawner->calls.clear();
    app.composer_attachments.clear();
    app.status_notice.reset();
    attach_files(app, c.paths);
    EXPECT_EQ(upload_names(), c.uploads);
    EXPECT_EQ(app.composer_attachments.size(), c.uploads.size());
    EXPECT_EQ(app.status_notice ? std::optional(app.status_notice->text) : std::nullopt, c.notice);
    // Taking the request also clears it, so each later case has to raise it again, even one in
    // which every file was refused and only the notice changed.
    EXPECT_TRUE(app.take_render_request());
  }
  // This looks at what the last case left behind, so the case of exactly the limit has to stay at
  // the end of the table.
  const auto& taken = app.composer_attachments;
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].size_bytes, kMaxUploadBytes);
  EXPECT_TRUE(taken[0].uploading);
  EXPECT_EQ(taken[0].local_id.size(), 36u);
  // The upload carries the same id as the attachment, which is how the result finds its way back
  // when several uploads run at once.
  EXPECT_EQ(world.spawner->calls_named("upload_attachment")[0].args[5], taken[0].local_id);
}

TEST_F(AttachmentsTest, AttachingNeedsThePermissionAndAToken) {
  KorvelApp& app = start();
  entry().snapshot->effective_permissions.attach_files = false;
  attach_files(app, {"/in/a.png"});
  ASSERT_TRUE(app.status_notice);
  EXPECT_EQ(app.status_notice->text, "You do not have permission to attach files");
  // attach_files is still false here, so the file is accepted through the administrator permission
  // alone.
  entry().snapshot->effective_permissions.administrator = true;
  attach_files(app, {"/in/a.png"});
  EXPECT_EQ(app.composer_attachments.size(), 1u) << "administrator may attach";

  // The snapshot goes together with the token, which leaves no permissions that could refuse. The
  // call must then stop at the missing token, and silently, unlike the refusal for a missing
  // permission.
  entry().snapshot.reset();
  entry().token.reset();
  app.status_notice.reset();
  attach_files(app, {"/in/a.png"});
  EXPECT_EQ(app.composer_attachments.size(), 1u) << "without a token nothing is started";
  EXPECT_FALSE(app.status_notice);
  // Only the token comes back. The count rises from 1 to 2, so permissions that are not known yet
  // do not block an attachment.
  entry().token = "tok-1";
  attach_files(app, {"/in/a.png"});
  EXPECT_EQ(app.composer_attachments.size(), 2u) << "no snapshot yet allows attaching";
}

TEST_F(AttachmentsTest, PickedDroppedAndPastedFilesBecomeAttachments) {
  KorvelApp& app = start();
  open_file_picker(app, FilePickKind::Attachments);
  EXPECT_EQ(world.spawner->calls, (std::vector<Call>{{"pick_files", {"0"}}}));
  // Opening the dialog changes nothing that is drawn; the state changes when the picked paths
  // arrive.
  EXPECT_FALSE(app.take_render_request());

  // What the dialog picked (FilesPicked of kind 0) and what is dropped on the window both
  // arrive as a list of paths.
  attach_files(app, {"/in/a.png", "/in/data.json"});
  ASSERT_EQ(app.composer_attachments.size(), 2u) << "picked or dropped";
  EXPECT_TRUE(on_composer_paste(app, {{"/in/notes.TXT"}, false, false}));
  EXPECT_EQ(app.composer_attachments.size(), 3u) << "pasted as a file list";
  world.clipboard->image = "png";
  EXPECT_TRUE(paste_clipboard_image(app));
  ASSERT_EQ(app.composer_attachments.size(), 4u) << "pasted as an image";
  // New attachments go to the end of the list, so the image is at index 3, after two picked files
  // and one pasted file.
  EXPECT_EQ(app.composer_attachments[3].content_type, "image/png");
}

TEST_F(AttachmentsTest, UploadResultsAndRemoval) {
  KorvelApp& app = start();
  attach_files(app, {"/in/a.png", "/in/data.json", "/in/notes.TXT"});
  ASSERT_EQ(app.composer_attachments.size(), 3u);
  const std::string first = app.composer_attachments[0].local_id;
  const std::string second = app.composer_attachments[1].local_id;
  const std::string third = app.composer_attachments[2].local_id;

  // The middle one is removed, so that the check of the remaining order means something.
  remove_pending_attachment_action(app, second);
  ASSERT_EQ(app.composer_attachments.size(), 2u);
  EXPECT_EQ(app.composer_attachments[0].local_id, first);
  EXPECT_EQ(app.composer_attachments[1].local_id, third) << "the others keep their order";
  EXPECT_TRUE(app.take_render_request());

  // The result of the removed attachment is sent first and the third gets none. After the tick
  // index 0 is finished and index 1 still uploading, which holds only if results are matched by
  // local id and not by arrival or position.
  world.send(app_event::AttachmentUploaded{"srv-1", second,
                                           proto::UploadResponse{"f-2", "data.json", "", 2, "/u"}});
  world.send(app_event::AttachmentUploaded{"srv-1", first,
                                           proto::UploadResponse{"f-1", "a.png", "", 9, "/u"}});
  app_tick(app, 1);
  EXPECT_EQ(app.composer_attachments.size(), 2u) << "a removed attachment's result is dropped";
  EXPECT_FALSE(app.composer_attachments[0].uploading);
  EXPECT_TRUE(app.composer_attachments[1].uploading);
}

TEST_F(AttachmentsTest, AvatarAndBannerUploads) {
  // The name has no extension. A composer attachment of unknown type is refused, but here the
  // upload is expected to start as application/octet-stream.
  world.files->files["/in/face"] = "x";
  world.files->sizes["/in/huge.png"] = kMaxUploadBytes + 1;
  struct Case {
    std::string name;
    // Both upload functions have the same signature, so a plain function pointer lets avatar and
    // banner share one table.
    void (*action)(KorvelApp&, const std::filesystem::path&);
    std::filesystem::path path;
    std::vector<Call> started;
    std::optional<std::string> notice;
  } cases[] = {
      {"avatar",
       upload_avatar,
       "/in/a.png",
       {{"upload_avatar", {"srv-1", "tok-1", "a.png", "image/png", "file:/in/a.png"}}},
       std::nullopt},
      {"banner without a known type",
       upload_server_banner,
       "/in/face",
       {{"upload_banner", {"srv-1", "tok-1", "face", "application/octet-stream", "file:/in/face"}}},
       std::nullopt},
      {"avatar that cannot be read",
       upload_avatar,
       "/in/gone.png",
       {},
       "Failed to read avatar: No such file or directory"},
      {"banner that cannot be read",
       upload_server_banner,
       "/in/gone.png",
       {},
       "Failed to read banner: No such file or directory"},
      {"avatar over the limit",
       upload_avatar,
       "/in/huge.png",
       {},
       "File is larger than 100 MB: huge.png"},
  };
  KorvelApp& app = start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.spawner->calls.clear();
    app.status_notice.reset();
    c.action(app, c.path);
    EXPECT_EQ(world.spawner->calls, c.started);
    EXPECT_EQ(app.status_notice ? std::optional(app.status_notice->text) : std::nullopt, c.notice);
  }

  // Without a token nothing happens and nothing is shown.
  world.spawner->calls.clear();
  app.status_notice.reset();
  entry().token.reset();
  // The missing file is chosen on purpose: with a token it gives "Failed to read avatar", so the
  // absence of a notice shows that the token is checked before the file is looked at.
  upload_avatar(app, "/in/gone.png");
  EXPECT_TRUE(world.spawner->calls.empty());
  EXPECT_FALSE(app.status_notice);
}

TEST_F(AttachmentsTest, RemovingAvatarAndBannerNeedsAToken) {
  KorvelApp& app = start();
  // The entry still holds "tok-1" at this point, so the decision rests on the token passed in and
  // not on the one stored in the entry.
  remove_avatar_action(app, "srv-1", std::nullopt);
  remove_banner_action(app, "srv-1", std::nullopt);
  EXPECT_TRUE(world.spawner->calls.empty());
  remove_avatar_action(app, "srv-1", std::string("tok-1"));
  remove_banner_action(app, "srv-1", std::string("tok-1"));
  EXPECT_EQ(world.spawner->calls, (std::vector<Call>{{"remove_avatar", {"srv-1", "tok-1"}},
                                                     {"remove_banner", {"srv-1", "tok-1"}}}));
}

class MediaTest : public AppFixture {};

TEST_F(MediaTest, AuthFileRequestsByPendingAndLoadedKeys) {
  struct Case {
    std::string name;
    bool pending;
    bool loaded;
    bool open;
    std::string reference;
    bool fetches;
    bool opens_at_once;
  } cases[] = {
      {"new file", false, false, false, "/api/files/f1", true, false},
      {"blank reference", false, false, true, "  ", false, false},
      {"pending, only shown", true, false, false, "/api/files/f1", false, false},
      {"pending, asked to open fetches again", true, false, true, "/api/files/f1", true, false},
      {"loaded, only shown", false, true, false, "/api/files/f1", false, false},
      {"loaded, opened at once", false, true, true, "/api/files/f1", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own world, because pending and loaded keys stay in the app and would
    // decide the next case.
    fakes::FakeWorld fresh;
    KorvelApp& app = fresh.start();
    const std::string key = media_key("srv-1", c.reference);
    if (c.pending) app.pending_media.insert(key);
    if (c.loaded) app.loaded_media[key] = "/cache/f1.png";
    request_auth_file(app, "srv-1", "tok-1", c.reference, c.open);
    std::vector<Call> expected;
    // The wish to open travels as the last argument of the fetch. A key that is pending and now
    // asked to open is therefore expected to be fetched again, this time with "true".
    if (c.fetches) {
      expected.push_back(
          {"fetch_auth_file", {"srv-1", "tok-1", c.reference, key, c.open ? "true" : "false"}});
    }
    EXPECT_EQ(fresh.spawner->calls_named("fetch_auth_file"), expected);
    // A key is pending afterwards if it was before or if a fetch was started. A loaded key that is
    // opened at once never becomes pending.
    EXPECT_EQ(app.pending_media.contains(key), c.pending || c.fetches);
    EXPECT_EQ(fresh.opener->opened, c.opens_at_once ? std::vector<std::string>{"/cache/f1.png"}
                                                    : std::vector<std::string>{});
  }
}

TEST_F(MediaTest, FetchResultsMoveKeysFromPendingToLoaded) {
  KorvelApp& app = start();
  request_public_image(app, "srv-1", "/avatars/a.png");
  // The repeat is skipped because the first request left its key pending, and the blank reference
  // is skipped as well, so three requests make one call.
  request_public_image(app, "srv-1", "/avatars/a.png");
  request_public_image(app, "srv-1", " ");
  const std::string key = "srv-1::/avatars/a.png";
  EXPECT_EQ(world.spawner->calls,
            (std::vector<Call>{{"fetch_public_image", {"srv-1", "/avatars/a.png", key}}}));
  EXPECT_TRUE(app.pending_media.contains(key));

  // The failure takes the key out of the pending set without adding it to the loaded ones. Were it
  // left pending, the next request would be skipped and the image never tried again.
  world.send(app_event::MediaFetched{key, std::unexpected(std::string("404")), false});
  app_tick(app, 1);
  EXPECT_FALSE(app.pending_media.contains(key));
  EXPECT_FALSE(app.loaded_media.contains(key)) << "a failure is retried on the next request";

  request_public_image(app, "srv-1", "/avatars/a.png");
  EXPECT_EQ(world.spawner->calls_named("fetch_public_image").size(), 2u);
  // The second fetch gets no answer here; the loaded state is written by hand to test the request
  // alone.
  app.pending_media.erase(key);
  app.loaded_media[key] = "/cache/a.png";
  world.spawner->calls.clear();
  request_public_image(app, "srv-1", "/avatars/a.png");
  EXPECT_TRUE(world.spawner->calls.empty()) << "a loaded key is not fetched again";
}

TEST_F(MediaTest, VisibleMediaCoversBannerAvatarsAndImageAttachments) {
  // The snapshot and the cached messages are filled in before start(), because the app loads them
  // while it is being constructed.
  world.engine->snapshots["srv-1"].banner_url = "/banner.png";
  world.engine->snapshots["srv-1"].members[0].avatar_url = "/av/me.png";
  auto message = sample_message("m-1", "c-general", "alice", "look");
  // The content type has spaces and capitals and must still count as an image, while the PDF
  // beside it must not be fetched.
  message.attachments.push_back({"a1", "pic.png", " IMAGE/PNG ", 3, "/api/files/a1"});
  message.attachments.push_back({"a2", "doc.pdf", "application/pdf", 3, "/api/files/a2"});
  world.engine->cached_messages[{"srv-1", "c-general"}] = {message};
  KorvelApp& app = start();
  // start() clears the recorded calls but not the pending keys, so media already asked for during
  // start-up would be skipped below.
  app.pending_media.clear();
  request_visible_media(app);
  EXPECT_EQ(
      world.spawner->calls,
      (std::vector<Call>{{"fetch_public_image", {"srv-1", "/banner.png", "srv-1::/banner.png"}},
                         {"fetch_public_image", {"srv-1", "/av/me.png", "srv-1::/av/me.png"}},
                         {"fetch_auth_file",
                          {"srv-1", "tok-1", "/api/files/a1", "srv-1::/api/files/a1", "false"}}}));
  world.spawner->calls.clear();
  request_visible_media(app);
  EXPECT_TRUE(world.spawner->calls.empty()) << "pending keys are skipped";
}

TEST_F(MediaTest, LightboxHoldsTheMediaKey) {
  KorvelApp& app = start();
  // Another dialog is open first, to show that the lightbox takes its place; the modal variant
  // holds one dialog at a time.
  app.modal = modal::Settings{};
  open_image_lightbox_action(app, "srv-1::/api/files/a1", 0, "pic.png");
  const ModalState expected = modal::ImageLightbox{"srv-1::/api/files/a1", 0, "pic.png"};
  EXPECT_EQ(app.modal, expected);
  EXPECT_TRUE(app.take_render_request());
}

}  // namespace
}  // namespace korvel::desktop::app
