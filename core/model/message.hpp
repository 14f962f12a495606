#pragma once

// One chat message as the core and the desktop hold it, and the two result records that
// carry lists of them to the desktop (a page of history and a set of search hits).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/error.hpp"

namespace korvel::core {

struct ReactionGroup {
  std::string emoji;
  std::uint32_t count = 0;  // as the server sent it; not tied to user_ids.size()
  std::vector<std::string> user_ids;

  bool operator==(const ReactionGroup&) const = default;
};

struct Attachment {
  std::string id;
  std::string filename;
  std::string content_type;
  std::uint64_t size_bytes = 0;
  std::string url;

  bool operator==(const Attachment&) const = default;
};

struct Message {
  std::string id;
  std::string channel_id;
  std::string author_id;
  std::string author_name;
  bool author_is_bot = false;
  std::string content;
  std::string timestamp;  // the server's text, unparsed
  std::optional<std::string> reply_to_id;
  bool edited = false;
  std::optional<std::string> edited_at;
  bool pinned = false;
  std::vector<ReactionGroup> reactions;
  std::vector<Attachment> attachments;

  bool operator==(const Message&) const = default;
};

// One page of a channel's history, as received for a FETCH_MESSAGES request.
struct MessagePage {
  std::string channel_id;
  std::vector<Message> messages;
  bool has_more = false;  // older messages exist beyond this page
  std::optional<std::string> around_message_id;
  std::optional<bool> has_more_after;  // none when the server did not say

  bool operator==(const MessagePage&) const = default;
};

// The result of one SEARCH request. `total_count` is the server's count of matches and
// may exceed messages.size().
struct SearchResultSet {
  std::string query;
  std::vector<Message> messages;
  std::uint32_t total_count = 0;

  bool operator==(const SearchResultSet&) const = default;
};

// A deep copy; the copy shares nothing with its source.
Message clone_message(const Message& message);

// The stored text of a message: one compact object with all thirteen keys in declaration
// order. Writing never fails for any message value; a failure of the writer itself
// (running out of memory) is reported as Internal.
CoreResult<std::string> write_cached_message(const Message& message);

// Reads a whole stored text; only white space may follow the value. A failure is Storage
// with the reader's description (and its position when the reader knows it).
CoreResult<Message> read_cached_message(std::string_view text);

}  // namespace korvel::core
