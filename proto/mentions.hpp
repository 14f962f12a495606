#pragma once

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

}  // namespace korvel::proto
