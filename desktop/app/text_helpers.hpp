#pragma once

// Small text rules shared by the app and the views: cutting a text to a number of
// characters, whether a message mentions the user, the title of a direct-message
// conversation and the percent-encoding of query values.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"

namespace korvel::desktop::app {

// The first `count` Unicode scalar values of the text (the whole text when it is shorter).
// A byte that is not UTF-8 counts as one character and is kept as it is.
std::string take_chars(std::string_view text, std::size_t count);

// Whether the text mentions "everyone" or "here", or mentions `name`: the mention scan's
// names and `name` compared by their Unicode lower-case forms, the rule by which the scan
// itself tells names apart, so that the highlight agrees with the server's notification.
bool mentions_me(std::string_view text, std::string_view name);

// The other participants' names joined with ", " (the display name unless it is blank, then
// the username); the first participant's display name as stored when the user is the only
// one; "Direct Message" without participants.
std::string dm_title(const std::vector<core::Member>& participants, std::string_view own_user_id);

// Keeps A-Z, a-z, 0-9, "-", ".", "_" and "~"; every other byte becomes "%" and two
// upper-case hexadecimal digits.
std::string percent_encode(std::string_view text);

}  // namespace korvel::desktop::app
