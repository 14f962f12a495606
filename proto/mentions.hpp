#pragma once

// The "@" mentions of a message text and the case folding under which names match.

#include <string>
#include <string_view>
#include <vector>

namespace korvel::proto {

// Who a message text mentions, code left out.
struct MentionScan {
  // Without their "@", in order of first appearance and written as first seen; no two share
  // a Unicode lower-case form, and "everyone" and "here" are never among them.
  std::vector<std::string> names;
  bool everyone = false;
  bool here = false;

  bool operator==(const MentionScan&) const = default;
};

// Finds the "@" names of a message text outside fenced code blocks and inline code spans.
MentionScan parse_mentions(std::string_view text);

// The full Unicode lower-case form of a UTF-8 text (root locale): the form under which two
// mentioned names are the same. A text that cannot be mapped comes back unchanged.
std::string unicode_lower(std::string_view text);

// Whether the scan names `name` by its Unicode lower-case form; "@everyone" and "@here" are
// not looked at. Every rule that asks whether a message mentions a user asks this, so that
// all of them agree.
bool mentions_name(const MentionScan& scan, std::string_view name);

}  // namespace korvel::proto
