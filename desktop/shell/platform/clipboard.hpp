#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::desktop::platform {

// Writes the text to the system clipboard, replacing what it held; a failure is
// "Failed to copy to clipboard: {}" with the reason.
std::expected<void, std::string> copy_to_clipboard(std::string_view text);

// A pasted image is decoded and encoded in memory on the UI thread, so its size is capped
// before either happens: 8192 x 8192 pixels at most in all (256 MiB of RGBA), and no side
// longer than 32768 pixels. A larger image is not pasted.
inline constexpr std::uint64_t kMaxPastedImagePixels = 8192ULL * 8192ULL;
inline constexpr std::uint64_t kMaxPastedImageSide = 32768;

// Whether an image of these dimensions, with this many bytes of RGBA pixels, may be pasted:
// both sides non-zero and within the cap, and exactly width x height x 4 bytes.
bool pasted_image_acceptable(std::uint64_t width, std::uint64_t height, std::uint64_t bytes);

struct PastedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string png;  // 8-bit RGBA (colour type 6), not interlaced
};

// The clipboard's image as a PNG, or none: no image, an unreadable one, or one that fails
// the checks above. Nothing is shown for any of these.
std::optional<PastedImage> clipboard_image_as_png();

}  // namespace korvel::desktop::platform
