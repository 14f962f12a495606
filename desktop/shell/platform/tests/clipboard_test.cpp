/*
 * Checks copying text, the size rules for pasted images and the conversion of clipboard pictures
 * to PNG, using the application's real clipboard object. The image tests put a small picture
 * there, decoded or as PNG bytes, and compare both the header of the result and its pixels with
 * the source. Refusal is tested with a PNG whose header is patched to declare a huge size, so no
 * large image has to be built.
 */
#include "desktop/shell/platform/clipboard.hpp"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtEndian>

#include "desktop/shell/platform/tests/temp_env.hpp"

namespace korvel::desktop::platform {
namespace {

TEST(ClipboardTest, CopiesTextReplacingWhatWasThere) {
  QGuiApplication::clipboard()->setText("old");
  // The second text has a two-byte and a four-byte UTF-8 sequence, so the round trip through Qt's
  // UTF-16 strings is covered, surrogate pair included.
  for (std::string_view text : {"Invite code ABC", "h\xC3\xA9llo \xF0\x9F\x98\x80", ""}) {
    auto copied = copy_to_clipboard(text);
    ASSERT_TRUE(copied.has_value()) << copied.error();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text);
  }
}

struct DimensionCase {
  std::uint64_t width, height, bytes;
  bool acceptable;
};

// 8192 by 8192 and 32768 by 2048 both come to 67,108,864 pixels, exactly the pixel cap, and 32768
// is the side cap too; the rows next to them step just over one limit.
const DimensionCase kDimensionCases[] = {
    {2, 3, 24, true},
    {0, 10, 0, false},
    {10, 0, 0, false},
    {2, 3, 23, false},
    {2, 3, 25, false},
    {8192, 8192, 8192ULL * 8192 * 4, true},
    {8193, 8192, 8193ULL * 8192 * 4, false},  // over the pixel cap
    {32768, 2048, 32768ULL * 2048 * 4, true},
    {32769, 1, 32769ULL * 4, false},  // over the side cap
    {1ULL << 32, 1, (1ULL << 32) * 4, false},
    {1ULL << 31, 1ULL << 31, 0, false},  // whose product would overflow the byte count
};

// The parameter is an index into the table, so a failing row is reported as a test of its own and
// a new row is picked up without further changes.
class PastedImageDimensionsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PastedImageDimensionsTest, ChecksSizeAndPixelBytes) {
  const DimensionCase& c = kDimensionCases[GetParam()];
  EXPECT_EQ(pasted_image_acceptable(c.width, c.height, c.bytes), c.acceptable);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PastedImageDimensionsTest,
                         ::testing::Range<std::size_t>(0, std::size(kDimensionCases)));

// Unequal sides would expose swapped dimensions, and the varied alpha values, 0 among them, would
// expose lost transparency. Pixels are laid out row by row: index 4 lands at column 1, row 1.
QImage sample_image() {
  QImage image(3, 2, QImage::Format_RGBA8888);
  const QRgb pixels[6] = {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 128), qRgba(0, 0, 255, 0),
                          qRgba(1, 2, 3, 4),     qRgba(9, 9, 9, 255),   qRgba(200, 100, 50, 25)};
  for (int i = 0; i < 6; ++i) image.setPixelColor(i % 3, i / 3, QColor::fromRgba(pixels[i]));
  return image;
}

QByteArray encode(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The offsets follow the PNG layout: an 8-byte signature and a 4-byte chunk length put the chunk
// type at 12 and its data at 16. With 13 data bytes and a 4-byte checksum the header ends at 33,
// so the size check must come before these reads.
void expect_png_of(const PastedImage& pasted, const QImage& expected) {
  const auto* png = reinterpret_cast<const unsigned char*>(pasted.png.data());
  ASSERT_GT(pasted.png.size(), 33u);
  EXPECT_EQ(std::string(pasted.png.data() + 12, 4), "IHDR");
  EXPECT_EQ(qFromBigEndian<quint32>(png + 16), static_cast<quint32>(expected.width()));
  EXPECT_EQ(qFromBigEndian<quint32>(png + 20), static_cast<quint32>(expected.height()));
  EXPECT_EQ(png[24], 8) << "8 bits per sample";
  EXPECT_EQ(png[25], 6) << "colour type RGBA";
  EXPECT_EQ(png[28], 0) << "not interlaced";
  QImage decoded = QImage::fromData(
      QByteArray(pasted.png.data(), static_cast<qsizetype>(pasted.png.size())), "PNG");
  EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGBA8888),
            expected.convertToFormat(QImage::Format_RGBA8888));
  EXPECT_EQ(pasted.width, static_cast<std::uint32_t>(expected.width()));
  EXPECT_EQ(pasted.height, static_cast<std::uint32_t>(expected.height()));
}

TEST(ClipboardImageTest, AnImageBecomesAnRgbaPng) {
  QGuiApplication::clipboard()->setImage(sample_image());
  auto pasted = clipboard_image_as_png();
  ASSERT_TRUE(pasted.has_value());
  expect_png_of(*pasted, sample_image());
}

TEST(ClipboardImageTest, EncodedImageDataIsReadToo) {
  // The clipboard takes ownership of the data object, so the test does not delete it.
  auto* data = new QMimeData;
  data->setData("image/png", encode(sample_image()));
  QGuiApplication::clipboard()->setMimeData(data);
  auto pasted = clipboard_image_as_png();
  ASSERT_TRUE(pasted.has_value());
  expect_png_of(*pasted, sample_image());
}

// A PNG whose header declares the given size; its pixel data is never reached.
QByteArray png_declaring(quint32 width, quint32 height) {
  QByteArray bytes = encode(QImage(1, 1, QImage::Format_RGBA8888));
  qToBigEndian(width, bytes.data() + 16);
  qToBigEndian(height, bytes.data() + 20);
  // Keep the header's checksum right, or the reader gives up before reading the size.
  const quint32 crc = [&] {
    quint32 c = 0xFFFFFFFFu;
    // The checksum covers the chunk type and its data but not the length: 4 + 13 bytes, from 12 to
    // 28. It is stored right behind them, at 29.
    for (int i = 12; i < 29; ++i) {
      c ^= static_cast<unsigned char>(bytes[i]);
      // One bit per step: the subtraction gives a mask of all ones when the low bit is set and
      // zero otherwise, so the polynomial is applied only for a set bit.
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
  }();
  qToBigEndian(crc, bytes.data() + 29);
  return bytes;
}

TEST(ClipboardImageTest, AnImageOverTheCapIsRefusedBeforeItIsDecoded) {
  // The first size breaks both limits. 8193 by 8193 keeps within the side cap but has 67,125,249
  // pixels, and 40000 by 1 has few pixels but too long a side.
  for (auto [width, height] :
       {std::pair<quint32, quint32>{100000, 100000}, {8193, 8193}, {40000, 1}}) {
    auto* data = new QMimeData;
    data->setData("image/png", png_declaring(width, height));
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_FALSE(clipboard_image_as_png().has_value()) << width << " x " << height;
  }
}

TEST(ClipboardImageTest, NoImageMeansNothingToPaste) {
  QGuiApplication::clipboard()->setText("only text");
  EXPECT_FALSE(clipboard_image_as_png().has_value());
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(clipboard_image_as_png().has_value());
  // The format name promises a PNG, but no reader recognises the bytes, so the entry is skipped
  // and nothing is left to paste.
  auto* broken = new QMimeData;
  broken->setData("image/png", "not a png at all");
  QGuiApplication::clipboard()->setMimeData(broken);
  EXPECT_FALSE(clipboard_image_as_png().has_value());
}

}  // namespace
}  // namespace korvel::desktop::platform
