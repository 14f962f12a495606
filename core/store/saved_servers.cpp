/*
 * Reads and writes the saved_servers table on behalf of LocalStore. Each method checks a
 * connection out of the pool, runs its statements and gives the connection back when the handle
 * goes out of scope. Queries for full rows share one column order and one row reader, and lookups
 * by id or address share find_one. Errors from the pool or SQLite are passed up unchanged, while a
 * missing row is an empty result, an error or no event at all, depending on the method. The
 * store_writes functions take the caller's connection instead of checking one out.
 */
#include <fmt/format.h>

#include "core/store/clock.hpp"
#include "core/store/local_store.hpp"
#include "core/store/uuid.hpp"
#include "core/store/writes.hpp"

namespace korvel::core {

namespace {

// MAX over an empty table is NULL, so the first server gets 0. With orders 0, 1 and 4 the next is
// 5: gaps are not filled.
constexpr const char* kNextOrder = "SELECT COALESCE(MAX(sort_order) + 1, 0) FROM saved_servers";
constexpr const char* kInsert =
    "INSERT INTO saved_servers(id, address, name, icon_url, banner_url, sort_order, created_at)\n"
    "             VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)";
// The column order here, in kByAddress and in kList must match the indexes 0 to 6 in
// read_saved_server_row.
constexpr const char* kById =
    "SELECT id, address, name, icon_url, banner_url, sort_order, created_at\n"
    "             FROM saved_servers WHERE id = ?1";
constexpr const char* kByAddress =
    "SELECT id, address, name, icon_url, banner_url, sort_order, created_at\n"
    "             FROM saved_servers WHERE address = ?1";
// Servers with an equal sort_order are listed by creation time.
constexpr const char* kList =
    "SELECT id, address, name, icon_url, banner_url, sort_order, created_at\n"
    "                 FROM saved_servers\n"
    "                 ORDER BY sort_order ASC, created_at ASC";
constexpr const char* kDelete = "DELETE FROM saved_servers WHERE id = ?1";
constexpr const char* kRename = "UPDATE saved_servers SET name = ?2 WHERE id = ?1";
constexpr const char* kBanner = "UPDATE saved_servers SET banner_url = ?2 WHERE id = ?1";
// A null ?2 keeps the stored name, but a null ?3 or ?4 clears the icon or banner. For a row named
// A with an icon, passing three nulls leaves the name A and no icon.
constexpr const char* kServerInfo =
    "UPDATE saved_servers\n"
    "             SET name = COALESCE(?2, name),\n"
    "                 icon_url = ?3,\n"
    "                 banner_url = ?4\n"
    "             WHERE id = ?1";

// Reads the columns by position and stops at the first one that fails, so a caller gets a complete
// server or an error.
CoreResult<SavedServer> read_saved_server_row(const sqlite::Statement& row) {
  SavedServer server;
  auto id = row.text(0);
  if (!id) return std::unexpected(id.error());
  auto address = row.text(1);
  if (!address) return std::unexpected(address.error());
  auto name = row.text(2);
  if (!name) return std::unexpected(name.error());
  auto icon_url = row.optional_text(3);
  if (!icon_url) return std::unexpected(icon_url.error());
  auto banner_url = row.optional_text(4);
  if (!banner_url) return std::unexpected(banner_url.error());
  auto sort_order = row.int32(5);
  if (!sort_order) return std::unexpected(sort_order.error());
  auto created_at = row.text(6);
  if (!created_at) return std::unexpected(created_at.error());
  return SavedServer{std::move(*id),        std::move(*address),    std::move(*name),
                     std::move(*icon_url),  std::move(*banner_url), *sort_order,
                     std::move(*created_at)};
}

// The first row of a by-id or by-address query.
CoreResult<std::optional<SavedServer>> find_one(sqlite::Connection& connection, const char* sql,
                                                std::string_view key) {
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind(key); !bound) return std::unexpected(bound.error());
  auto row = statement->step();
  if (!row) return std::unexpected(row.error());
  // No match is a success with an empty optional, which lets callers tell an absent server from a
  // failed query.
  if (!*row) return std::optional<SavedServer>();
  auto server = read_saved_server_row(*statement);
  if (!server) return std::unexpected(server.error());
  return std::optional<SavedServer>(std::move(*server));
}

CoreError server_not_found(std::string_view id) {
  return CoreError::not_found(fmt::format("Server not found: {}", id));
}

}  // namespace

// Adding an address that is already saved returns the stored server as it is; the name passed in
// is then ignored.
CoreResult<SavedServer> LocalStore::insert_saved_server(std::string_view address,
                                                        std::string_view name) const {
  // This lookup gives its connection back before the next check-out, so the method holds one
  // connection at a time.
  auto existing = get_saved_server_by_address(address);
  if (!existing) return std::unexpected(existing.error());
  if (*existing) return std::move(**existing);

  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  auto next = (*connection)->prepare(kNextOrder);
  if (!next) return std::unexpected(next.error());
  if (auto bound = next->bind(); !bound) return std::unexpected(bound.error());
  auto row = next->step();
  if (!row) return std::unexpected(row.error());
  // An aggregate query without GROUP BY yields one row even for an empty table, so this branch is
  // only a guard.
  if (!*row) return std::unexpected(sqlite_error_to_core("Query returned no rows"));
  auto sort_order = next->int32(0);
  if (!sort_order) return std::unexpected(sort_order.error());

  // A new server starts without icon and banner; update_saved_server_info and update_server_banner
  // can set them later.
  SavedServer server{new_random_uuid(), std::string(address), std::string(name), std::nullopt,
                     std::nullopt,      *sort_order,          now_rfc3339()};
  // The arguments follow the order of ?1 to ?7 in kInsert. The struct that was bound is also what
  // the caller gets, without reading the row back.
  auto inserted = (*connection)
                      ->execute(kInsert, server.id, server.address, server.name, server.icon_url,
                                server.banner_url, server.sort_order, server.created_at);
  if (!inserted) return std::unexpected(inserted.error());
  return server;
}

// An unknown id is not an error here: the result holds an empty optional.
CoreResult<std::optional<SavedServer>> LocalStore::get_saved_server(std::string_view id) const {
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  return find_one(**connection, kById, id);
}

CoreResult<std::optional<SavedServer>> LocalStore::get_saved_server_by_address(
    std::string_view address) const {
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  // The first star unwraps the result and the second the pooled handle. The handle stays alive
  // until the lookup has finished.
  return find_one(**connection, kByAddress, address);
}

// An empty table gives an empty vector. One unreadable row fails the whole list instead of being
// left out.
CoreResult<std::vector<SavedServer>> LocalStore::list_saved_servers() const {
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->prepare(kList);
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind(); !bound) return std::unexpected(bound.error());
  std::vector<SavedServer> servers;
  for (;;) {
    auto row = statement->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return servers;
    auto server = read_saved_server_row(*statement);
    if (!server) return std::unexpected(server.error());
    servers.push_back(std::move(*server));
  }
}

CoreResult<SavedServer> LocalStore::rename_saved_server(std::string_view id,
                                                        std::string_view name) const {
  // The row is read back on the connection that changed it: holding one connection while
  // waiting for a second lets as many concurrent renames as there are connections starve
  // each other until the check-out time-out.
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  auto changed = (*connection)->execute(kRename, id, name);
  if (!changed) return std::unexpected(changed.error());
  // SQLite counts matched rows even when the new value equals the old one, so zero means the id is
  // unknown, not that the name was the same.
  if (*changed == 0) return std::unexpected(server_not_found(id));
  auto server = find_one(**connection, kById, id);
  if (!server) return std::unexpected(server.error());
  // The update and the read are separate statements, so another connection can delete the row in
  // between.
  if (!*server) return std::unexpected(server_not_found(id));
  return std::move(**server);
}

CoreResult<void> LocalStore::delete_saved_server(std::string_view id) const {
  // A save still pending would only fail against the deleted row.
  if (snapshot_writer) snapshot_writer->discard(id);
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  // The number of deleted rows is not looked at, so deleting an unknown id succeeds.
  auto deleted = (*connection)->execute(kDelete, id);
  if (!deleted) return std::unexpected(deleted.error());
  return {};
}

namespace store_writes {

// Runs inside whatever transaction the caller has open on this connection. A null URL clears the
// banner, and an unknown id changes nothing and still succeeds.
CoreResult<void> set_banner(sqlite::Connection& connection, std::string_view id,
                            std::optional<std::string_view> banner_url) {
  auto updated = connection.execute(kBanner, id, banner_url);
  if (!updated) return std::unexpected(updated.error());
  return {};
}

// As with set_banner, an unknown id goes unreported, unlike in rename_saved_server. The null rules
// are those of kServerInfo.
CoreResult<void> set_server_info(sqlite::Connection& connection, std::string_view id,
                                 std::optional<std::string_view> name,
                                 std::optional<std::string_view> icon_url,
                                 std::optional<std::string_view> banner_url) {
  auto updated = connection.execute(kServerInfo, id, name, icon_url, banner_url);
  if (!updated) return std::unexpected(updated.error());
  return {};
}

}  // namespace store_writes

CoreResult<void> LocalStore::update_server_banner(
    std::string_view id, std::optional<std::string_view> banner_url) const {
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  return store_writes::set_banner(**connection, id, banner_url);
}

CoreResult<void> LocalStore::update_saved_server_info(
    std::string_view id, std::optional<std::string_view> name,
    std::optional<std::string_view> icon_url, std::optional<std::string_view> banner_url) const {
  auto connection = pool->get();
  if (!connection) return std::unexpected(connection.error());
  return store_writes::set_server_info(**connection, id, name, icon_url, banner_url);
}

}  // namespace korvel::core
