// The message cache: the newest messages of each channel of each server.

#include <algorithm>

#include "core/store/local_store.hpp"
#include "core/store/writes.hpp"

namespace korvel::core {

namespace {

// The conflict target is the server and message id, without the channel. A message written again
// under another channel therefore moves there instead of appearing twice.
constexpr const char* kMessageWrite =
    "INSERT INTO cached_messages(server_id, channel_id, message_id, created_at, payload_json)\n"
    "             VALUES(?1, ?2, ?3, ?4, ?5)\n"
    "             ON CONFLICT(server_id, message_id) DO UPDATE SET\n"
    "                 channel_id = excluded.channel_id,\n"
    "                 created_at = excluded.created_at,\n"
    "                 payload_json = excluded.payload_json";
// Same columns and parameters as kMessageWrite, so a change to one belongs in the other as well.
constexpr const char* kBatchMessageWrite =
    "INSERT INTO cached_messages(server_id, channel_id, message_id, created_at, payload_json)\n"
    "                     VALUES(?1, ?2, ?3, ?4, ?5)\n"
    "                     ON CONFLICT(server_id, message_id) DO UPDATE SET\n"
    "                         channel_id = excluded.channel_id,\n"
    "                         created_at = excluded.created_at,\n"
    "                         payload_json = excluded.payload_json";
// Keeps the newest ?3 rows of one channel and deletes the rest. The message id breaks ties in
// time: with a limit of 2 and the rows (10, a), (20, b) and (20, c), the order is c, b, a, and a
// is deleted. The order must stay the same as in kPageRead and kNewestId, or trimming would remove
// rows that those queries count among the newest.
constexpr const char* kTrim =
    "DELETE FROM cached_messages\n"
    "                 WHERE server_id = ?1 AND channel_id = ?2 AND message_id NOT IN (\n"
    "                     SELECT message_id FROM cached_messages\n"
    "                     WHERE server_id = ?1 AND channel_id = ?2\n"
    "                     ORDER BY created_at DESC, message_id DESC\n"
    "                     LIMIT ?3\n"
    "                 )";
constexpr const char* kChannelOfMessage =
    "SELECT channel_id FROM cached_messages WHERE server_id = ?1 AND message_id = ?2";
constexpr const char* kMessageDelete =
    "DELETE FROM cached_messages WHERE server_id = ?1 AND message_id = ?2";
constexpr const char* kNewestId =
    "SELECT message_id FROM cached_messages\n"
    "             WHERE server_id = ?1 AND channel_id = ?2\n"
    "             ORDER BY created_at DESC, message_id DESC\n"
    "             LIMIT 1";
constexpr const char* kMessageRead =
    "SELECT payload_json FROM cached_messages WHERE server_id = ?1 AND message_id = ?2";
constexpr const char* kPageRead =
    "SELECT payload_json FROM cached_messages\n"
    "                 WHERE server_id = ?1 AND channel_id = ?2\n"
    "                 ORDER BY created_at DESC, message_id DESC\n"
    "                 LIMIT ?3";
// Removes the channel's rows that hold a payload found unreadable: any payload that is not
// text, and the given text (NULL when only non-text payloads were found). A row that a
// writer has replaced since it was read holds another text and stays, as every payload the
// store writes is text it can read.
constexpr const char* kUnreadableDelete =
    "DELETE FROM cached_messages\n"
    "                 WHERE server_id = ?1 AND channel_id = ?2\n"
    "                 AND (typeof(payload_json) != 'text' OR payload_json = ?3)";
constexpr const char* kChannelDelete =
    "DELETE FROM cached_messages WHERE server_id = ?1 AND channel_id = ?2";

// Runs a query expected to give at most one row with one text column.
template <class... Args>
CoreResult<std::optional<std::string>> query_text(sqlite::Connection& connection, const char* sql,
                                                  const Args&... args) {
  // Only the first row is stepped to. No row gives an empty optional, which callers must tell
  // apart from an error: the outer result carries failures, the inner one absence.
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind(args...); !bound) return std::unexpected(bound.error());
  auto row = statement->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<std::string>();
  auto text = statement->text(0);
  if (!text) return std::unexpected(text.error());
  return std::optional<std::string>(std::move(*text));
}

// Changes the message in memory only; the caller writes it back. After a change the count of the
// group equals the length of its user list, and a group without users does not remain. Starting
// from u1 and u2 with a count of 2, removing u1 leaves u2 with a count of 1, and removing u2
// erases the group.
void apply_reaction_change(Message& message, std::string_view user_id, std::string_view emoji,
                           bool added) {
  auto& groups = message.reactions;
  auto group = std::find_if(groups.begin(), groups.end(),
                            [&](const ReactionGroup& g) { return g.emoji == emoji; });
  if (added) {
    if (group == groups.end()) {
      // A new group goes to the end, so the groups already there keep their order.
      groups.push_back(ReactionGroup{std::string(emoji), 1, {std::string(user_id)}});
      return;
    }
    auto& users = group->user_ids;
    // Adding the same user twice changes nothing, so a repeated event does not raise the count.
    if (std::find(users.begin(), users.end(), user_id) != users.end()) return;
    users.emplace_back(user_id);
    group->count = static_cast<std::uint32_t>(users.size());
    return;
  }
  if (group == groups.end()) return;
  auto& users = group->user_ids;
  if (users.empty()) {
    groups.erase(group);
    return;
  }
  std::erase(users, user_id);
  // The count is taken from the list rather than decremented, so removing a user who is not listed
  // cannot push it below the number of users.
  group->count = static_cast<std::uint32_t>(users.size());
  if (users.empty()) groups.erase(group);
}

}  // namespace

namespace store_writes {

// Like the other functions of this namespace, it works on the caller's connection and begins no
// transaction, so a caller can group several of them into one. It does not trim the channel;
// store_page does that for the channels it writes to.
CoreResult<void> upsert_message(sqlite::Connection& connection, std::string_view server_id,
                                const Message& message) {
  auto json = write_cached_message(message);
  if (!json) return std::unexpected(json.error());
  auto written = connection.execute(kMessageWrite, server_id, message.channel_id, message.id,
                                    message.timestamp, *json);
  if (!written) return std::unexpected(written.error());
  return {};
}

// Stops at the first error with earlier rows already written, so the caller needs a transaction if
// the page is to be stored as a whole. store_message_batch provides one.
CoreResult<void> store_page(sqlite::Connection& connection, std::string_view server_id,
                            std::span<const Message> messages) {
  // These views borrow the channel ids of `messages`, which outlives them. The list holds each
  // channel once: messages from channels a, b, a give a, b and thus two trims instead of three.
  std::vector<std::string_view> channels;
  {
    // One prepared statement serves the whole page, with new values bound for each message, so the
    // SQL is not parsed again for every row.
    auto insert = connection.prepare(kBatchMessageWrite);
    if (!insert) return std::unexpected(insert.error());
    for (const Message& message : messages) {
      auto json = write_cached_message(message);
      if (!json) return std::unexpected(json.error());
      auto bound =
          insert->bind(server_id, message.channel_id, message.id, message.timestamp, *json);
      if (!bound) return std::unexpected(bound.error());
      if (auto ran = insert->run(); !ran) return std::unexpected(ran.error());
      if (std::find(channels.begin(), channels.end(), message.channel_id) == channels.end()) {
        channels.push_back(message.channel_id);
      }
    }
  }
  auto trim = connection.prepare(kTrim);
  if (!trim) return std::unexpected(trim.error());
  // Trimming waits until all rows are in, so the choice of the newest covers old and new rows
  // together. If a channel is already full of newer messages, rows of an older page are deleted
  // again right here.
  for (std::string_view channel_id : channels) {
    auto bound = trim->bind(server_id, channel_id, kCachedMessagesPerChannel);
    if (!bound) return std::unexpected(bound.error());
    if (auto ran = trim->run(); !ran) return std::unexpected(ran.error());
  }
  return {};
}

// Returns the channel the message was in, or an empty optional if it was not cached. The channel
// has to be read first, because the delete removes the only row that holds it.
CoreResult<std::optional<std::string>> delete_message(sqlite::Connection& connection,
                                                      std::string_view server_id,
                                                      std::string_view message_id) {
  auto channel_id = query_text(connection, kChannelOfMessage, server_id, message_id);
  if (!channel_id) return std::unexpected(channel_id.error());
  auto deleted = connection.execute(kMessageDelete, server_id, message_id);
  if (!deleted) return std::unexpected(deleted.error());
  return channel_id;
}

// An unreadable payload is returned as an error and its row stays, unlike in
// query_cached_messages, which skips and deletes such rows.
CoreResult<std::optional<Message>> read_message(sqlite::Connection& connection,
                                                std::string_view server_id,
                                                std::string_view message_id) {
  auto text = query_text(connection, kMessageRead, server_id, message_id);
  if (!text) return std::unexpected(text.error());
  if (!*text) return std::optional<Message>();
  auto message = read_cached_message(**text);
  if (!message) return std::unexpected(message.error());
  return std::optional<Message>(std::move(*message));
}

// Reads the stored JSON, changes one field and writes the whole message back, as the flag is part
// of the payload and has no column in the write statement.
CoreResult<std::optional<Message>> set_pinned(sqlite::Connection& connection,
                                              std::string_view server_id,
                                              std::string_view message_id, bool pinned) {
  auto message = read_message(connection, server_id, message_id);
  // Passes on both an error and an empty optional. Nothing is written for a message that is not
  // cached, so this cannot create a row.
  if (!message || !*message) return message;
  (*message)->pinned = pinned;
  if (auto written = upsert_message(connection, server_id, **message); !written) {
    return std::unexpected(written.error());
  }
  return message;
}

// Same read, change and write-back as set_pinned, and it also returns the message as it now
// stands. The write happens even if the change had no effect, for example for a reaction the user
// had already added.
CoreResult<std::optional<Message>> change_reactions(sqlite::Connection& connection,
                                                    std::string_view server_id,
                                                    std::string_view message_id,
                                                    std::string_view user_id,
                                                    std::string_view emoji, bool added) {
  auto message = read_message(connection, server_id, message_id);
  if (!message || !*message) return message;
  apply_reaction_change(**message, user_id, emoji, added);
  if (auto written = upsert_message(connection, server_id, **message); !written) {
    return std::unexpected(written.error());
  }
  return message;
}

CoreResult<void> delete_channel(sqlite::Connection& connection, std::string_view server_id,
                                std::string_view channel_id) {
  auto deleted = connection.execute(kChannelDelete, server_id, channel_id);
  if (!deleted) return std::unexpected(deleted.error());
  return {};
}

}  // namespace store_writes

CoreResult<void> LocalStore::upsert_cached_message(std::string_view server_id,
                                                   const Message& message) const {
  // The JSON is written before a connection is taken: a message that cannot be written
  // costs no check-out.
  auto json = write_cached_message(message);
  if (!json) return std::unexpected(json.error());
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  auto written = (*connection)
                     ->execute(kMessageWrite, server_id, message.channel_id, message.id,
                               message.timestamp, *json);
  if (!written) return std::unexpected(written.error());
  return {};
}

// Stores the page as a whole or not at all, including the trimming. An empty page returns before a
// connection is taken.
CoreResult<void> LocalStore::store_message_batch(std::string_view server_id,
                                                 std::span<const Message> messages) const {
  if (messages.empty()) return {};
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  // Dropping the transaction without a commit rolls the page back.
  auto transaction = sqlite::Transaction::begin(**connection);
  if (!transaction) return std::unexpected(transaction.error());
  if (auto stored = store_writes::store_page(**connection, server_id, messages); !stored) {
    return stored;
  }
  return transaction->commit();
}

// The transaction ties the lookup and the delete together, so the channel returned is that of the
// row deleted. It is handed out only after the commit; an early return leaves the row in place.
CoreResult<std::optional<std::string>> LocalStore::delete_cached_message(
    std::string_view server_id, std::string_view message_id) const {
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  auto transaction = sqlite::Transaction::begin(**connection);
  if (!transaction) return std::unexpected(transaction.error());
  auto channel_id = store_writes::delete_message(**connection, server_id, message_id);
  if (!channel_id) return channel_id;
  if (auto committed = transaction->commit(); !committed) {
    return std::unexpected(committed.error());
  }
  return channel_id;
}

// Newest means the latest created_at, with the larger message id winning a tie. A channel without
// cached messages gives an empty optional.
CoreResult<std::optional<std::string>> LocalStore::latest_cached_message_id(
    std::string_view server_id, std::string_view channel_id) const {
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  return query_text(**connection, kNewestId, server_id, channel_id);
}

CoreResult<std::optional<Message>> LocalStore::get_cached_message(
    std::string_view server_id, std::string_view message_id) const {
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  return store_writes::read_message(**connection, server_id, message_id);
}

// An empty result means that the message is not cached, which is not an error; otherwise the
// updated message is returned.
CoreResult<std::optional<Message>> LocalStore::set_cached_message_pinned(
    std::string_view server_id, std::string_view message_id, bool pinned) const {
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  return store_writes::set_pinned(**connection, server_id, message_id, pinned);
}

// Returns the newest messages of the channel in chronological order. Unreadable rows count towards
// the limit, so the result can be shorter than the limit even when the channel holds more rows.
CoreResult<std::vector<Message>> LocalStore::query_cached_messages(std::string_view server_id,
                                                                   std::string_view channel_id,
                                                                   std::uint32_t limit) const {
  // A limit of 0 becomes 1, and a larger one is cut to the number of rows that trimming keeps per
  // channel. This also bounds the reserve below. In SQLite a negative LIMIT means no limit at all,
  // and the clamp rules that out.
  const std::int64_t row_limit = std::clamp<std::int64_t>(limit, 1, kCachedMessagesPerChannel);
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());

  std::vector<Message> messages;
  // The texts of unreadable rows; none for a payload that is not text at all.
  std::vector<std::optional<std::string>> unreadable;
  {
    auto page = (*connection)->prepare(kPageRead);
    if (!page) return std::unexpected(page.error());
    if (auto bound = page->bind(server_id, channel_id, row_limit); !bound) {
      return std::unexpected(bound.error());
    }
    messages.reserve(static_cast<std::size_t>(row_limit));
    for (;;) {
      auto row = page->step();
      if (!row) return std::unexpected(row.error());
      if (!*row) break;
      auto text = page->text(0);
      // A payload of another type does not end the loop, so one bad row does not cost the caller
      // the rest of the page.
      if (!text) {
        // The empty optional is bound as NULL. In SQL "payload_json = NULL" is never true, so that
        // delete reaches only the rows whose payload is not text.
        unreadable.emplace_back();
        continue;
      }
      auto message = read_cached_message(*text);
      if (!message) {
        // The exact text is kept because the delete matches on it. The deletes run after the
        // block, when the page statement has gone out of scope.
        unreadable.emplace_back(std::move(*text));
        continue;
      }
      messages.push_back(std::move(*message));
    }
  }
  // A row that cannot be read would hide the whole channel on every later read; it goes,
  // and the next page from the server brings the message back. A failure here only leaves
  // the row for the next read to try again.
  for (const auto& payload : unreadable) {
    (void)(*connection)->execute(kUnreadableDelete, server_id, channel_id, payload);
  }
  // The query has to sort newest first so that LIMIT picks the newest rows; callers get them
  // oldest first. For times 10, 20 and 30 with a limit of 2, the query gives 30, 20 and the result
  // is 20, 30.
  std::reverse(messages.begin(), messages.end());
  return messages;
}

// Gives the message with its changed reactions, so callers need no second read, or an empty
// optional if it is not cached.
CoreResult<std::optional<Message>> LocalStore::update_cached_reactions(std::string_view server_id,
                                                                       std::string_view message_id,
                                                                       std::string_view user_id,
                                                                       std::string_view emoji,
                                                                       bool added) const {
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  return store_writes::change_reactions(**connection, server_id, message_id, user_id, emoji, added);
}

// Clears one channel of one server; the same channel id under another server is not affected. A
// channel without rows is a success.
CoreResult<void> LocalStore::delete_channel_messages(std::string_view server_id,
                                                     std::string_view channel_id) const {
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  return store_writes::delete_channel(**connection, server_id, channel_id);
}

}  // namespace korvel::core
