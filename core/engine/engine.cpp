#include "core/engine/engine.hpp"

#include <mutex>
#include <type_traits>
#include <utility>

namespace korvel::core {

// Lists of events grow by moving them, never by copying.
static_assert(std::is_nothrow_move_constructible_v<EngineEvent>);

const std::string& EngineEvent::server_id() const {
  return std::visit([](const auto& event) -> const std::string& { return event.server_id; }, value);
}

EngineEvent clone_engine_event(const EngineEvent& event) {
  // Every field is an owning value (texts, lists, records) except a snapshot, which no one
  // can change: a copy shares nothing that changes.
  return EngineEvent{event.value};
}

Engine::Engine(EngineConfig config_in, LocalStore storage_in, RestClient rest_in)
    : config(std::move(config_in)), storage(std::move(storage_in)), rest(std::move(rest_in)) {}

Engine::~Engine() {
  // The pending saves take their snapshots from the sessions, which go with the engine.
  if (storage.snapshot_writer) storage.snapshot_writer->flush_all();
}

CoreResult<std::shared_ptr<Engine>> engine_new(EngineConfig config) {
  auto storage = open_storage(config.database_path, config.media_dir, config.media_cache_limit,
                              PoolSettings{}, config.snapshot_writes);
  if (!storage) return std::unexpected(storage.error());
  RestClientOptions rest_options;
  rest_options.ca_bundle = config.ca_bundle;
  auto rest = build_rest_clients(rest_options);
  if (!rest) return std::unexpected(rest.error());  // the store is released with `storage`
  return std::make_shared<Engine>(std::move(config), std::move(*storage), std::move(*rest));
}

void add_engine_listener(Engine& engine, EngineListener listener) {
  auto shared = std::make_shared<const EngineListener>(std::move(listener));
  std::unique_lock lock(engine.listeners.lock);
  engine.listeners.list.push_back(std::move(shared));
}

void broadcast_engine_event(Engine& engine, EngineEvent event) {
  std::vector<std::shared_ptr<const EngineListener>> listeners;
  {
    std::shared_lock lock(engine.listeners.lock);
    listeners = engine.listeners.list;
  }
  // Each listener gets its own copy; the last one gets the event itself, which is dropped
  // after it anyway.
  for (std::size_t i = 0; i + 1 < listeners.size(); ++i) (*listeners[i])(clone_engine_event(event));
  if (!listeners.empty()) (*listeners.back())(std::move(event));
}

ConnectionState connection_state_of(const Engine& engine, std::string_view server_id) {
  std::shared_lock lock(engine.sessions.lock);
  const auto it = engine.sessions.map.find(server_id);
  return it == engine.sessions.map.end() ? ConnectionState::Disconnected : it->second.state;
}

CoreResult<std::optional<ServerSnapshot>> get_server_snapshot(const Engine& engine,
                                                              std::string_view server_id) {
  {
    std::shared_lock lock(engine.sessions.lock);
    const auto it = engine.sessions.map.find(server_id);
    if (it != engine.sessions.map.end() && it->second.snapshot) {
      ServerSnapshot copy = clone_server_snapshot(*it->second.snapshot);
      copy.connection_state = it->second.state;
      return copy;
    }
  }
  auto stored = engine.storage.load_snapshot(server_id);
  if (!stored) return std::unexpected(stored.error());
  // A stored text that cannot be read counts as no snapshot: the server's next state
  // replaces it, so a damaged row never locks the server out.
  if (stored->status != SnapshotLoad::Status::Found) return std::optional<ServerSnapshot>();
  ServerSnapshot snapshot = std::move(*stored->snapshot);
  snapshot.connection_state = connection_state_of(engine, server_id);
  return snapshot;
}

}  // namespace korvel::core
