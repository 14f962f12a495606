#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::desktop::platform {

// Each saved server's session token lives in the system's secret store, never in a file
// or a log: on Windows a generic credential of the Credential Manager, elsewhere an item
// of the Secret Service carrying the target as an attribute.
inline constexpr std::string_view kTokenTargetPrefix = "Vessamy:token:";
inline constexpr std::string_view kTokenUserName = "korvel-session";

// "Vessamy:token:" and the server id without the white space at its ends. An empty id fails
// with "Server ID cannot be empty"; control characters, quotation marks, '/' and '\' (and
// bytes that are not UTF-8) fail with "Server ID contains invalid characters".
std::expected<std::string, std::string> credential_target(std::string_view server_id);

// The stored token, untrimmed; none when there is none or it is blank.
std::expected<std::optional<std::string>, std::string> load_session_token(
    std::string_view server_id);
// Replaces the server's token.
std::expected<void, std::string> store_session_token(std::string_view server_id,
                                                     std::string_view token);
// Removes the server's token; one that does not exist counts as removed.
std::expected<void, std::string> delete_session_token(std::string_view server_id);

// What a stored secret means as a token: none when empty or blank, the bytes unchanged
// when they are UTF-8, else "Corrupted credential token: {}" naming the first bad byte.
std::expected<std::optional<std::string>, std::string> token_from_stored_bytes(
    std::string_view bytes);

// None when the bytes are valid UTF-8; otherwise a text naming the byte index of the first
// invalid sequence, such as "invalid utf-8 sequence of 1 bytes from index 3".
std::optional<std::string> utf8_error(std::string_view bytes);

// Removes every Unicode White_Space character from both ends of UTF-8 text.
std::string_view trim_white_space(std::string_view text);

}  // namespace korvel::desktop::platform
