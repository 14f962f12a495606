#pragma once

// Looks up the named character references of HTML that markdown text may hold ("&amp;").

#include <optional>
#include <string_view>

namespace korvel::desktop::views::chat {

// The UTF-8 text that "&name;" stands for, given the name without "&" and ";"; none for a
// name that HTML does not define. Names are case-sensitive ("&AMP;" and "&amp;" both exist,
// "&Ouml;" and "&ouml;" differ).
std::optional<std::string_view> named_character_reference(std::string_view name);

}  // namespace korvel::desktop::views::chat
