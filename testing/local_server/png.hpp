#pragma once

// Small generated PNG pictures for the local server's image attachments, avatars, icon and
// banner: a colour gradient with a lighter diagonal band, encoded as an 8-bit RGB PNG whose
// image data is a zlib stream of stored (uncompressed) blocks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::local_server {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// "#rrggbb"; none for anything else.
std::optional<Rgb> parse_hex_color(std::string_view text);

// A colour of its own for every id, the same on every run.
Rgb color_for(std::string_view id);

// The bytes of a PNG file of the given size (each side 1 to 4096) drawn in `base`.
std::string make_picture_png(std::uint32_t width, std::uint32_t height, Rgb base);

}  // namespace korvel::local_server
