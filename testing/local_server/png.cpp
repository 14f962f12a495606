// Encoding of the generated PNG pictures.
#include "testing/local_server/png.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace korvel::local_server {

namespace {

// Table-driven CRC-32 in the reflected form PNG uses. The table is built once, on the first call.
// For n = 128, seven shifts bring c to 1 and the eighth gives 0xEDB88320. Empty input yields 0, as
// the initial and final inversions cancel.
std::uint32_t crc32_of(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> made{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      made[n] = c;
    }
    return made;
  }();
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const char byte : bytes) {
    crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFFU] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFU;
}

// The sums start at 1 and 0 and are reduced at each byte, so they cannot overflow. For "a" (97)
// both become 98, giving 0x00620062.
std::uint32_t adler32_of(std::string_view bytes) {
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const char byte : bytes) {
    a = (a + static_cast<std::uint8_t>(byte)) % kModulus;
    b = (b + a) % kModulus;
  }
  return (b << 16) | a;
}

// Most significant byte first, as PNG and the zlib trailer require: 800 is written as 00 00 03 20.
void put_u32(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>((value >> 24) & 0xFFU));
  out.push_back(static_cast<char>((value >> 16) & 0xFFU));
  out.push_back(static_cast<char>((value >> 8) & 0xFFU));
  out.push_back(static_cast<char>(value & 0xFFU));
}

// The length counts the data alone, while the CRC covers type and data together. With empty data,
// as for IEND, the length is 0 and the CRC is that of the four type letters.
void put_chunk(std::string& out, std::string_view type, std::string_view data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  std::string typed(type);
  typed.append(data);
  out.append(typed);
  put_u32(out, crc32_of(typed));
}

// A zlib stream holding `raw` in stored blocks of at most 65535 bytes.
std::string zlib_stored(std::string_view raw) {
  std::string out;
  out.push_back(static_cast<char>(0x78));
  out.push_back(static_cast<char>(0x01));
  std::size_t at = 0;
  // The body runs at least once, so empty input still gets a final block. 70000 bytes become
  // blocks of 65535 and 4465, the second marked last.
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + length == raw.size();
    out.push_back(static_cast<char>(last ? 1 : 0));
    // The length goes low byte first, then its ones' complement: 4465 (0x1171) gives 71 11 8E EE.
    out.push_back(static_cast<char>(length & 0xFFU));
    out.push_back(static_cast<char>((length >> 8) & 0xFFU));
    out.push_back(static_cast<char>(~length & 0xFFU));
    out.push_back(static_cast<char>((~length >> 8) & 0xFFU));
    out.append(raw.substr(at, length));
    at += length;
  } while (at < raw.size());
  put_u32(out, adler32_of(raw));
  return out;
}

std::uint8_t shade(std::uint8_t channel, double factor) {
  const double value = channel * factor;
  // Clamped before the cast, because converting an out-of-range double to an integer is undefined.
  return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

// Moves halfway to white without overflowing: 100 becomes 177 and 255 stays 255.
std::uint8_t lighten(std::uint8_t channel) {
  return static_cast<std::uint8_t>(channel + (255 - channel) / 2);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Rgb> parse_hex_color(std::string_view text) {
  // The exact length makes the indexes 1 to 6 below valid. "#3fa0c8" gives 63, 160, 200.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::array<std::uint8_t, 3> parts{};
  for (std::size_t i = 0; i < 3; ++i) {
    const int high = hex_digit(text[1 + 2 * i]);
    const int low = hex_digit(text[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    parts[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Rgb{parts[0], parts[1], parts[2]};
}

// Each channel takes seven bits of the hash plus 60, so it lies between 60 and 187.
Rgb color_for(std::string_view id) {
  const std::uint32_t hash = crc32_of(id);
  // Mid-range channels: neither too dark nor washed out.
  return Rgb{static_cast<std::uint8_t>(60 + (hash & 0x7FU)),
             static_cast<std::uint8_t>(60 + ((hash >> 8) & 0x7FU)),
             static_cast<std::uint8_t>(60 + ((hash >> 16) & 0x7FU))};
}

std::string make_picture_png(std::uint32_t width, std::uint32_t height, Rgb base) {
  // Rejecting zero also protects the division and modulo below; the upper limit keeps the image
  // data, about 50 MB at most, within a 32-bit chunk length.
  if (width == 0 || height == 0 || width > 4096 || height > 4096) {
    throw std::invalid_argument("picture size out of range");
  }
  std::string raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
  // A sixth of the shorter side, but at least 2: 800 by 600 gives 100.
  const std::uint32_t band = std::max<std::uint32_t>(2, std::min(width, height) / 6);
  for (std::uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // filter type None
    const double factor = 1.0 - 0.35 * static_cast<double>(y) / static_cast<double>(height);
    for (std::uint32_t x = 0; x < width; ++x) {
      Rgb pixel{shade(base.red, factor), shade(base.green, factor), shade(base.blue, factor)};
      // Adding height before subtracting y keeps the unsigned value from wrapping. The band moves
      // one pixel right per row: at 12 by 12 it covers x = 0 and 1 in row 0, then 1 and 2 in row
      // 1.
      const std::uint32_t diagonal = (x + height - y) % std::max<std::uint32_t>(1, width);
      if (diagonal < band) {
        pixel = Rgb{lighten(pixel.red), lighten(pixel.green), lighten(pixel.blue)};
      }
      raw.push_back(static_cast<char>(pixel.red));
      raw.push_back(static_cast<char>(pixel.green));
      raw.push_back(static_cast<char>(pixel.blue));
    }
  }

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put_u32(header, width);
  put_u32(header, height);
  header.push_back(8);  // bit depth
  header.push_back(2);  // colour type: RGB
  header.push_back(0);  // compression
  header.push_back(0);  // filter
  header.push_back(0);  // interlace
  // IHDR has to be the first chunk and IEND the last.
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", zlib_stored(raw));
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace korvel::local_server
