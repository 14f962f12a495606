/*
 * Defines the stored JSON form of a whole server snapshot and the functions that write and read
 * it. The schema here builds on the record schemas in stored_json.hpp, so nested lists are handled
 * by their own codecs. Only the connection state is treated differently on the way out.
 */
#include "core/model/snapshot.hpp"

#include <new>
#include <stdexcept>

#include "core/model/stored_json.hpp"

namespace korvel::core {
namespace stored {

// A stored snapshot always describes a server that is not connected.
inline void write_stored_connection_state(std::string& out, const ConnectionState&) {
  // Writing a Connected snapshot and reading it back therefore gives one that compares unequal to
  // its source.
  StoredCodec<ConnectionState>::write(out, ConnectionState::Disconnected);
}

// The order here is the order of the written keys. write_with replaces the writer alone, so
// connection_state is still read by the ordinary enum codec.
inline constexpr auto kServerSnapshotSchema = proto::schema<ServerSnapshot>(
    "ServerSnapshot", field("server_id", &ServerSnapshot::server_id),
    field("server_name", &ServerSnapshot::server_name),
    optional_field("server_description", &ServerSnapshot::server_description),
    optional_field("icon_url", &ServerSnapshot::icon_url),
    optional_field("banner_url", &ServerSnapshot::banner_url),
    field("categories", &ServerSnapshot::categories), field("channels", &ServerSnapshot::channels),
    field("dms", &ServerSnapshot::dms), field("members", &ServerSnapshot::members),
    field("roles", &ServerSnapshot::roles), field("your_user_id", &ServerSnapshot::your_user_id),
    field("your_roles", &ServerSnapshot::your_roles),
    field("blocked_user_ids", &ServerSnapshot::blocked_user_ids),
    field("calls", &ServerSnapshot::calls),
    write_with(field("connection_state", &ServerSnapshot::connection_state),
               &write_stored_connection_state),
    field("effective_permissions", &ServerSnapshot::effective_permissions));
template <>
struct StoredSchema<ServerSnapshot> : proto::SchemaOf<kServerSnapshotSchema> {};

}  // namespace stored

ServerSnapshot clone_server_snapshot(const ServerSnapshot& snapshot) {
  return snapshot;
}

CoreResult<std::string> write_server_snapshot(const ServerSnapshot& snapshot) {
  try {
    std::string out;
    // About 200 bytes per member, the bulk of a large server's snapshot.
    out.reserve(1024 + 200 * snapshot.members.size() + 160 * snapshot.channels.size());
    // With 1000 members and 50 channels the reserve above asks for 1024 + 200000 + 8000 = 209024
    // bytes; longer text simply grows the string.
    stored::append_stored(out, snapshot);
    return out;
  } catch (const std::bad_alloc& e) {
    return std::unexpected(json_error_to_internal(e.what()));
  } catch (const std::length_error& e) {
    return std::unexpected(json_error_to_internal(e.what()));
  }
}

// effective_permissions is taken from the text as stored, not recomputed from the roles read
// beside it.
CoreResult<ServerSnapshot> read_server_snapshot(std::string_view text) {
  auto snapshot = stored::read_stored_text<ServerSnapshot>(text);
  if (!snapshot) return std::unexpected(json_error_to_storage(snapshot.error()));
  return std::move(*snapshot);
}

}  // namespace korvel::core
