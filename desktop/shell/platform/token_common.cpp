/*
 * Builds credential target names from server ids and judges stored secret bytes, both on top of
 * one strict UTF-8 decoder. The decoder returns a code point and its length, or a failure, and its
 * callers step through the text by that length. Ids are trimmed before they are checked, so a line
 * feed at an end is dropped while one inside is refused. Nothing here keeps state, and a trimmed
 * view points into the caller's text.
 */
#include <array>
#include <cstdint>

#include "desktop/shell/platform/token_store.hpp"

namespace korvel::desktop::platform {

namespace {

// One decoded code point and the bytes it took, or none for an invalid sequence.
struct Decoded {
  std::optional<char32_t> code_point;
  std::size_t length = 0;
  // Set only when the text ends before the sequence does; utf8_error picks its wording by it.
  bool truncated = false;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. On an invalid
// sequence `length` counts the bytes that still looked like a valid start.
Decoded decode_one(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t width = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  char32_t value = 0;
  // C0 and C1 are left out because they could only start overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    width = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    width = 3;
    value = lead & 0x0F;
    // After E0, a second byte under A0 would encode a value below U+0800, which is overlong; after
    // ED, one above 9F would give a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    width = 4;
    value = lead & 0x07;
    // The same narrowing keeps F0 at or above U+10000 and F4 at or below U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {std::nullopt, 1};
  }
  for (std::size_t k = 1; k < width; ++k) {
    if (at + k >= text.size()) return {std::nullopt, k, true};
    const std::uint8_t next = byte(at + k);
    const std::uint8_t lo = k == 1 ? low : std::uint8_t{0x80};
    const std::uint8_t hi = k == 1 ? high : std::uint8_t{0xBF};
    if (next < lo || next > hi) return {std::nullopt, k};
    // Each further byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    value = (value << 6) | (next & 0x3F);
  }
  return {value, width};
}

bool is_white_space(char32_t c) {
  constexpr std::array<char32_t, 9> kSingles = {0x20,   0x85,   0xA0,   0x1680, 0x2028,
                                                0x2029, 0x202F, 0x205F, 0x3000};
  if (c >= 0x09 && c <= 0x0D) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  for (char32_t s : kSingles) {
    if (c == s) return true;
  }
  return false;
}

// The code point that ends at `end`, when the bytes before it form one.
Decoded decode_last(std::string_view text, std::size_t end) {
  // Steps back one byte at a time until a whole sequence fits: for E3 80 80, widths 1 and 2 start
  // on a continuation byte and fail, and width 3 gives U+3000. The length must equal the width
  // because decode_one sees the text beyond `end` too.
  for (std::size_t width = 1; width <= 4 && width <= end; ++width) {
    const Decoded d = decode_one(text, end - width);
    if (d.code_point && d.length == width) return d;
  }
  return {};
}

bool is_forbidden_in_id(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == U'"' || c == U'\'' || c == U'/' ||
         c == U'\\';
}

}  // namespace

std::optional<std::string> utf8_error(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Decoded d = decode_one(bytes, at);
    if (d.code_point) {
      at += d.length;
      continue;
    }
    if (d.truncated) return "incomplete utf-8 byte sequence from index " + std::to_string(at);
    return "invalid utf-8 sequence of " + std::to_string(d.length) + " bytes from index " +
           std::to_string(at);
  }
  return std::nullopt;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Decoded d = decode_one(text, begin);
    if (!d.code_point || !is_white_space(*d.code_point)) break;
    begin += d.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const Decoded d = decode_last(text, end);
    if (!d.code_point || !is_white_space(*d.code_point)) break;
    end -= d.length;
  }
  return text.substr(begin, end - begin);
}

std::expected<std::string, std::string> credential_target(std::string_view server_id) {
  const std::string_view id = trim_white_space(server_id);
  if (id.empty()) return std::unexpected(std::string("Server ID cannot be empty"));
  for (std::size_t at = 0; at < id.size();) {
    const Decoded d = decode_one(id, at);
    if (!d.code_point || is_forbidden_in_id(*d.code_point)) {
      return std::unexpected(std::string("Server ID contains invalid characters"));
    }
    at += d.length;
  }
  std::string target(kTokenTargetPrefix);
  target += id;
  return target;
}

std::expected<std::optional<std::string>, std::string> token_from_stored_bytes(
    std::string_view bytes) {
  if (bytes.empty()) return std::optional<std::string>();
  if (auto error = utf8_error(bytes)) {
    return std::unexpected("Corrupted credential token: " + *error);
  }
  // Trimming only decides whether the token is blank; the bytes returned keep their white space.
  if (trim_white_space(bytes).empty()) return std::optional<std::string>();
  return std::optional<std::string>(std::string(bytes));
}

}  // namespace korvel::desktop::platform
