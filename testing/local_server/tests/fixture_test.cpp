// The fixture loader's checks, and the pictures the server draws.

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "testing/local_server/community.hpp"
#include "testing/local_server/png.hpp"
#include "testing/local_server/tests/local_server_fixture.hpp"
#include "testing/local_server/tests/png_check.hpp"

namespace korvel::local_server {
namespace {

namespace json = boost::json;

// Checks the community loader against the shipped file and against small documents with one fault
// each, then the PNG writer against a separate checker. Both load_community, which takes a path,
// and parse_community, which takes JSON text, give either a community or an error text, and the
// tests compare that text in full. The faulty documents come from broken_fixture, which applies
// one edit to a valid document, so an error can be traced to that edit.
TEST(Fixture, TheShippedCommunityHoldsWhatTheTestsRelyOn) {
  auto community = load_community(default_fixture_path());
  ASSERT_TRUE(community) << community.error();
  std::size_t messages = 0;
  std::size_t replies = 0;
  std::size_t with_reactions = 0;
  std::size_t pinned = 0;
  std::size_t with_images = 0;
  std::size_t with_files = 0;
  for (const auto& [channel, list] : community->messages) {
    for (const auto& message : list) {
      ++messages;
      replies += message.reply_to_id ? 1 : 0;
      with_reactions += message.reactions.empty() ? 0 : 1;
      pinned += message.pinned ? 1 : 0;
      for (const auto& attachment : message.attachments) {
        (attachment.content_type == "image/png" ? with_images : with_files) += 1;
        // The lookup throws if an attachment has no stored file, and the announced size must equal
        // the number of bytes actually held.
        EXPECT_EQ(attachment.size_bytes, community->files.at(attachment.id).bytes.size());
      }
    }
  }
  // Messages and users are pinned to exact counts, so adding one to the fixture means changing
  // these lines; the other counts are only lower bounds.
  EXPECT_EQ(messages, 300u);
  EXPECT_EQ(community->users.size(), 50u);
  EXPECT_GT(community->channels.size(), 3u);
  EXPECT_GT(replies, 10u);
  EXPECT_GT(with_reactions, 10u);
  EXPECT_GT(pinned, 3u);
  EXPECT_GT(with_images, 5u);
  EXPECT_GT(with_files, 5u);
}

// A small valid fixture, changed by `edit` to break one rule.
std::string broken_fixture(const std::function<void(json::object&)>& edit) {
  // Parsed anew on each call, so one case's edit can't leak into the next. Every id used here has
  // to resolve within the document, or the unedited check below fails.
  json::object fixture = json::parse(R"({
    "serverName": "S",
    "roles": [{"id": "r-1", "name": "Member"}],
    "defaultRoleIds": ["r-1"],
    "categories": [{"id": "cat-1", "name": "Text"}],
    "channels": [{"id": "ch-1", "name": "one", "categoryId": "cat-1"}],
    "users": [{"userId": "u-1", "username": "ann", "displayName": "Ann", "status": 0,
               "password": "pw", "roleIds": ["r-1"]}],
    "files": [{"id": "f-1", "filename": "a.txt", "contentType": "text/plain", "text": "a"}],
    "messages": [{"id": "m-1", "channelId": "ch-1", "authorId": "u-1", "authorName": "Ann",
                  "content": "hi", "timestamp": "2025-01-01T00:00:00Z", "attachmentIds": ["f-1"]}]
  })")
                             .as_object();
  edit(fixture);
  return json::serialize(fixture);
}

// Gives a reference into the fixture, so assigning through it changes the document itself; a
// missing or empty list throws.
json::object& first(json::object& fixture, std::string_view list) {
  return fixture.at(list).as_array().at(0).as_object();
}

TEST(Fixture, BrokenReferencesAreNamed) {
  // The unedited document must load, or the cases below could fail for reasons other than their
  // edits.
  ASSERT_TRUE(parse_community(broken_fixture([](json::object&) {})));
  struct Case {
    std::function<void(json::object&)> edit;
    const char* error;
  };
  // Two edits need care. Setting replyToId to m-1 makes the message reply to itself, which is not
  // an earlier one. The copied user gets a new id, so that only its username clashes, and ANN
  // against ann shows that case is ignored.
  const Case cases[] = {
      {[](json::object& f) { first(f, "messages")["channelId"] = "ch-x"; },
       "message m-1: unknown channel ch-x"},
      {[](json::object& f) { first(f, "messages")["authorId"] = "u-x"; },
       "message m-1: unknown author u-x"},
      {[](json::object& f) { first(f, "messages")["replyToId"] = "m-1"; },
       "message m-1: replies to m-1, which is not an earlier message there"},
      {[](json::object& f) { first(f, "messages")["attachmentIds"] = json::array{"f-x"}; },
       "message m-1: unknown file f-x"},
      {[](json::object& f) { first(f, "users").erase("password"); },
       "user u-1: needs a \"password\" text"},
      {[](json::object& f) { first(f, "users")["roleIds"] = json::array{"r-x"}; },
       "user u-1: unknown role r-x"},
      {[](json::object& f) { first(f, "channels")["categoryId"] = "cat-x"; },
       "channel ch-1: unknown category cat-x"},
      {[](json::object& f) {
         f.at("users").as_array().push_back(first(f, "users"));
         f.at("users").as_array().back().as_object()["userId"] = "u-2";
         f.at("users").as_array().back().as_object()["username"] = "ANN";
       },
       "user u-2: the username ANN is taken"},
      {[](json::object& f) {
         // The text is removed first, so the file is described by its image alone and the colour
         // is the only thing wrong.
         first(f, "files").erase("text");
         first(f, "files")["image"] = json::object{{"width", 4}, {"height", 4}, {"color", "red"}};
       },
       "file f-1: color must be \"#rrggbb\""},
  };
  for (const Case& c : cases) {
    auto read = parse_community(broken_fixture(c.edit));
    ASSERT_FALSE(read) << c.error;
    EXPECT_EQ(read.error(), c.error);
  }
  // The first is valid JSON but not an object, the second not JSON at all; only the refusal is
  // checked, not its wording.
  EXPECT_FALSE(parse_community("[]"));
  EXPECT_FALSE(parse_community("{"));
  auto missing = load_community("/nonexistent/community.json");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "cannot read /nonexistent/community.json");
}

TEST(Picture, LargePicturesSpanSeveralStoredBlocks) {
  // A stored deflate block holds at most 65535 bytes. At three bytes a pixel, 48x32 takes 4608
  // bytes and fits in one, while 300x200 takes 180000 and needs three.
  for (auto [width, height] : {std::pair{1u, 1u}, std::pair{48u, 32u}, std::pair{300u, 200u}}) {
    const auto check =
        testing_support::check_png(make_picture_png(width, height, Rgb{200, 10, 90}));
    ASSERT_TRUE(check.valid) << width << "x" << height << ": " << check.problem;
    EXPECT_EQ(check.width, width);
    EXPECT_EQ(check.height, height);
  }
  // Digits may mix upper and lower case; the last pair, 0c, is 12.
  EXPECT_EQ(parse_hex_color("#0a0B0c")->blue, 12);
  // Seven characters, as long as a valid colour, so it is the missing # that gets it refused. The
  // next one has the right form but ends in g, which is no hex digit.
  EXPECT_FALSE(parse_hex_color("0a0b0c0"));
  EXPECT_FALSE(parse_hex_color("#0a0b0g"));
}

}  // namespace
}  // namespace korvel::local_server
