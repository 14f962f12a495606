/*
 * Checks PNG bytes held in memory and returns the verdict together with the size from the header,
 * so that a test can compare both. check_png walks the chunks once, reading each big-endian number
 * with read_be32, gathers the image data on the way and judges it after the walk. The first
 * problem ends the check, leaving valid false and its description in problem. Without
 * VESSAMY_HAVE_ZLIB the checksums and the compressed data are not looked at, so valid then speaks
 * for the structure and header alone.
 */
#pragma once

// An independent look at a PNG file: the signature, every chunk's CRC, the header, and
// (with zlib) that the image data inflates to exactly the rows the header announces.

#include <cstdint>
#include <string>
#include <string_view>

#ifdef VESSAMY_HAVE_ZLIB
#include <zlib.h>
#endif

namespace korvel::local_server::testing_support {

struct PngCheck {
  bool valid = false;
  std::string problem;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The caller must make sure that four bytes exist from `at` on. Each byte passes through uint8_t
// first, because a plain char may be signed and a value such as 0x89 would otherwise widen to a
// negative number.
inline std::uint32_t read_be32(std::string_view bytes, std::size_t at) {
  return (std::uint32_t{static_cast<std::uint8_t>(bytes[at])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 8) |
         std::uint32_t{static_cast<std::uint8_t>(bytes[at + 3])};
}

inline PngCheck check_png(std::string_view bytes) {
  PngCheck check;
  // Returns a copy of check, so a width and height already read stay in the result even when a
  // later step fails.
  auto fail = [&](std::string problem) {
    check.problem = std::move(problem);
    return check;
  };
  if (!bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) return fail("no signature");
  std::size_t at = 8;
  std::string image_data;
  bool ended = false;
  std::uint8_t colour_type = 0;
  // A chunk takes 12 bytes besides its data: four each for length, type and CRC. An IEND chunk
  // without data is therefore exactly 12 bytes long, and the loop must still enter for it.
  while (at + 12 <= bytes.size() && !ended) {
    const std::uint32_t length = read_be32(bytes, at);
    if (at + 12 + length > bytes.size()) return fail("a chunk runs past the end");
    const std::string_view type = bytes.substr(at + 4, 4);
    const std::string_view data = bytes.substr(at + 8, length);
#ifdef VESSAMY_HAVE_ZLIB
    // The CRC covers the type and the data but not the length field, hence the start at at + 4 and
    // the four extra bytes.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), length + 4);
    if (crc != read_be32(bytes, at + 8 + length)) return fail("bad CRC in " + std::string(type));
#endif
    if (type == "IHDR") {
      // The length is tested first because the reads below go up to data[9].
      if (length != 13) return fail("bad IHDR");
      check.width = read_be32(data, 0);
      check.height = read_be32(data, 4);
      if (data[8] != 8) return fail("not 8 bits per channel");
      colour_type = static_cast<std::uint8_t>(data[9]);
    } else if (type == "IDAT") {
      // The image data may be split over several IDAT chunks that form one compressed stream, so
      // it is joined before it is inflated.
      image_data.append(data);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  // Bytes left over after IEND fail here too, since `at` then stops short of the end.
  if (!ended || at != bytes.size()) return fail("no IEND at the end");
  // A file without IHDR also ends up here, because width and height are still 0. Colour type 2 is
  // RGB without alpha, which the three bytes per pixel below depend on.
  if (check.width == 0 || check.height == 0 || colour_type != 2) return fail("bad header");
#ifdef VESSAMY_HAVE_ZLIB
  // Each row has one filter byte and three bytes per pixel: an 8 by 8 picture inflates to 8 * (1 +
  // 24) = 200 bytes.
  const std::size_t expected = std::size_t{check.height} * (1 + 3 * std::size_t{check.width});
  // The spare byte lets data that is one byte too long inflate and then fail the size comparison;
  // longer data does not fit, and uncompress reports an error.
  std::string raw(expected + 1, '\0');
  uLongf raw_size = static_cast<uLongf>(raw.size());
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size,
                 reinterpret_cast<const Bytef*>(image_data.data()),
                 static_cast<uLong>(image_data.size())) != Z_OK) {
    return fail("the image data does not inflate");
  }
  if (raw_size != expected) return fail("the image data has the wrong size");
#endif
  check.valid = true;
  return check;
}

}  // namespace korvel::local_server::testing_support
