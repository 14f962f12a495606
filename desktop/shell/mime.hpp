#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace korvel::desktop {

// The content type of a file from its name or path ('\' and '/' both separate components):
// only the last extension counts, compared without regard to ASCII case; anything unknown
// is "application/octet-stream".
std::string_view mime_for_extension(std::string_view path);

// Whether an attachment of this content type is drawn as an image: one of the four image
// types, white space around it and ASCII case ignored, no parameters.
bool is_inline_image_type(std::string_view content_type);

// "pasted-{}.png" with the UTC time as "%Y%m%d-%H%M%S".
std::string pasted_image_file_name(std::chrono::system_clock::time_point now);

}  // namespace korvel::desktop
