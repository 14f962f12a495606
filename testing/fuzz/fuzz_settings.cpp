// Arbitrary text through the settings file's reader. No input may crash or hang; a failure
// carries a message; settings that read are written as the file's text, which reads back
// to the same settings.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/shell/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvel::desktop;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto settings = read_desktop_settings_text(text);
  if (!settings) {
    if (settings.error().message.empty()) std::abort();
    return 0;
  }
  auto again = read_desktop_settings_text(write_desktop_settings_text(*settings));
  if (!again || !(*again == *settings)) std::abort();
  return 0;
}
