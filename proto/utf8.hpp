#pragma once

#include <string>
#include <string_view>

namespace korvel::proto {

// The code point of the UTF-8 text `s` at byte `i`, advancing `i`. Bytes that are not UTF-8
// read as U+FFFD and consume their longest valid prefix (the "maximal subpart" rule), at
// least one byte, so every input makes progress.
char32_t next_utf8_code_point(std::string_view s, std::size_t& i);

bool is_valid_utf8(std::string_view s);

// `s` with every ill-formed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view s);

void append_utf8(std::string& out, char32_t c);

// `text` without the Unicode White_Space at either end; bytes that are not UTF-8 count as
// text.
std::string_view trim_white_space(std::string_view text);

}  // namespace korvel::proto
