#pragma once

// The store's statements on a connection the caller holds: the bodies of the LocalStore
// operations that the server event dispatcher calls, shared by the operations themselves
// (one check-out each) and by StoreBatch (many on one connection inside one transaction).
// None of them begins or ends a transaction.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/model/error.hpp"
#include "core/model/message.hpp"
#include "core/model/snapshot.hpp"
#include "core/store/database.hpp"
#include "core/store/pool.hpp"

namespace korvel::core::store_writes {

CoreResult<void> upsert_message(sqlite::Connection& connection, std::string_view server_id,
                                const Message& message);
// Every message written, then every channel it touched trimmed to its newest 500. The
// caller makes it all or nothing.
CoreResult<void> store_page(sqlite::Connection& connection, std::string_view server_id,
                            std::span<const Message> messages);
// Reads the channel the message was cached under, then deletes its row.
CoreResult<std::optional<std::string>> delete_message(sqlite::Connection& connection,
                                                      std::string_view server_id,
                                                      std::string_view message_id);
CoreResult<std::optional<Message>> read_message(sqlite::Connection& connection,
                                                std::string_view server_id,
                                                std::string_view message_id);
CoreResult<std::optional<Message>> set_pinned(sqlite::Connection& connection,
                                              std::string_view server_id,
                                              std::string_view message_id, bool pinned);
CoreResult<std::optional<Message>> change_reactions(sqlite::Connection& connection,
                                                    std::string_view server_id,
                                                    std::string_view message_id,
                                                    std::string_view user_id,
                                                    std::string_view emoji, bool added);
CoreResult<void> delete_channel(sqlite::Connection& connection, std::string_view server_id,
                                std::string_view channel_id);

CoreResult<void> set_banner(sqlite::Connection& connection, std::string_view id,
                            std::optional<std::string_view> banner_url);
CoreResult<void> set_server_info(sqlite::Connection& connection, std::string_view id,
                                 std::optional<std::string_view> name,
                                 std::optional<std::string_view> icon_url,
                                 std::optional<std::string_view> banner_url);

// Writes the snapshot's row, checking a connection out of the pool.
CoreResult<void> write_snapshot(ConnectionPool& pool, const ServerSnapshot& snapshot);

}  // namespace korvel::core::store_writes
