#pragma once

// The records in which a server sends chat messages: the message with its attachments and
// reaction groups, lists of messages, and the notice that one user's reaction changed.
// The client only reads them.

#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "proto/json_read.hpp"

namespace korvel::proto {

struct AttachmentPayload {
  std::string id;
  std::string filename;
  std::string content_type;
  std::uint64_t size_bytes = 0;
  std::string url;

  bool operator==(const AttachmentPayload&) const = default;
};

// One emoji's reactions as the server counts them; `count` is not checked against
// `user_ids`.
struct ReactionGroup {
  std::string emoji;
  std::uint32_t count = 0;
  std::vector<std::string> user_ids;

  bool operator==(const ReactionGroup&) const = default;
};

struct MessagePayload {
  bool author_is_bot = false;
  std::string id;
  std::string channel_id;
  std::string author_id;
  std::string author_name;
  std::string content;
  std::string timestamp;  // as the server wrote it
  std::optional<std::string> reply_to_id;
  bool edited = false;
  std::optional<std::string> edited_at;
  bool pinned = false;
  std::vector<ReactionGroup> reactions;
  std::vector<AttachmentPayload> attachments;

  bool operator==(const MessagePayload&) const = default;
};

// The user `user_id` added (`added`) or removed the reaction `emoji` on a message.
struct MessageReactionUpdatePayload {
  std::string message_id;
  std::string channel_id;
  std::string user_id;
  std::string emoji;
  bool added = false;

  bool operator==(const MessageReactionUpdatePayload&) const = default;
};

ReadResult<MessagePayload> read_message_payload(const json::value& v, const ReadContext& ctx = {});

// Null is the empty list; one bad message fails the whole list.
ReadResult<std::vector<MessagePayload>> read_message_payload_list(const json::value& v,
                                                                  const ReadContext& ctx = {});

ReadResult<MessageReactionUpdatePayload> read_reaction_update_payload(const json::value& v,
                                                                      const ReadContext& ctx = {});

}  // namespace korvel::proto
