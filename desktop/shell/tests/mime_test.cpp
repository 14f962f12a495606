/*
 * Checks three small helpers: the MIME type picked from a path's last extension, the test for
 * image types that count as inline, and the file name given to a pasted image. Extensions without
 * a type of their own fall back to application/octet-stream, while the inline check compares the
 * whole type after trimming white space and ignoring case.
 */
#include "desktop/shell/mime.hpp"

#include <gtest/gtest.h>

namespace korvel::desktop {
namespace {

struct MimeCase {
  std::string_view path;
  std::string_view type;
};

// Only the last path component counts, so a folder called a.png gives no type to the file cat in
// it. A leading dot starts a name, not an extension: .png has none, while ..png is the name "."
// with the extension .png. A trailing "/" or "/." is skipped, but ".." does not lend its folder's
// extension.
const MimeCase kMimeCases[] = {
    {"a.png", "image/png"},
    {"photo.JPeG", "image/jpeg"},
    {"b.jpg", "image/jpeg"},
    {"c.GIF", "image/gif"},
    {"d.webp", "image/webp"},
    {"e.pdf", "application/pdf"},
    {"f.txt", "text/plain"},
    {"g.log", "text/plain"},
    {"notes.MD", "text/plain"},
    {"h.csv", "text/plain"},
    {"data.json", "text/plain"},
    {"archive.tar.gz", "application/octet-stream"},
    {"shot.png.exe", "application/octet-stream"},
    {"page.html", "application/octet-stream"},
    {".png", "application/octet-stream"},
    {"dir/.png", "application/octet-stream"},
    {"README", "application/octet-stream"},
    {"name.", "application/octet-stream"},
    {"", "application/octet-stream"},
    {"C:\\Users\\a\\cat.png", "image/png"},
    {"/home/a/cat.png", "image/png"},
    {"mixed\\dir/cat.png", "image/png"},
    {"/home/a.png/cat", "application/octet-stream"},
    {"cat.png/", "image/png"},
    {"cat.png/.", "image/png"},
    {"dir.png/..", "application/octet-stream"},
    {"/", "application/octet-stream"},
    {"..png", "image/png"},
};

class MimeTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MimeTest, TypeFromLastExtension) {
  const MimeCase& c = kMimeCases[GetParam()];
  EXPECT_EQ(mime_for_extension(c.path), c.type) << c.path;
}

INSTANTIATE_TEST_SUITE_P(Table, MimeTest, ::testing::Range<std::size_t>(0, std::size(kMimeCases)));

struct InlineCase {
  std::string_view type;
  bool inline_image;
};

// Aliases and parameters are not resolved: image/jpg is not taken for image/jpeg, and image/png;
// charset=binary fails as a whole.
const InlineCase kInlineCases[] = {
    {"image/png", true},
    {"  IMAGE/PNG \t", true},
    {"image/jpeg", true},
    {"Image/Gif", true},
    {"image/webp\n", true},
    {"\xC2\xA0image/png", true},  // no-break space is white space too
    {"image/jpg", false},
    {"image/svg+xml", false},
    {"image/png; charset=binary", false},
    {"application/pdf", false},
    {"", false},
    {"   ", false},
};

class InlineImageTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(InlineImageTest, MatchesWholeType) {
  const InlineCase& c = kInlineCases[GetParam()];
  EXPECT_EQ(is_inline_image_type(c.type), c.inline_image) << c.type;
}

INSTANTIATE_TEST_SUITE_P(Table, InlineImageTest,
                         ::testing::Range<std::size_t>(0, std::size(kInlineCases)));

TEST(PastedImageName, UsesUtcTime) {
  using namespace std::chrono;
  // 2026-03-03 14:05:09 UTC, whatever the local time zone.
  const auto when = sys_days{year{2026} / 3 / 3} + hours{14} + minutes{5} + seconds{9};
  EXPECT_EQ(pasted_image_file_name(when), "pasted-20260303-140509.png");
  // Milliseconds are cut, not rounded: rounding 23:59:59.999 up would give 20000101-000000.
  EXPECT_EQ(pasted_image_file_name(sys_days{year{1999} / 12 / 31} + hours{23} + minutes{59} +
                                   seconds{59} + milliseconds{999}),
            "pasted-19991231-235959.png");
}

}  // namespace
}  // namespace korvel::desktop
