#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvel::core {

// One server the user has added, as stored.
struct SavedServer {
  std::string id;       // random version-4 UUID, 36 lower-case characters
  std::string address;  // the normalised base URL; unique among saved servers
  std::string name;
  std::optional<std::string> icon_url;
  std::optional<std::string> banner_url;
  std::int32_t sort_order = 0;  // position in the server list, ascending
  std::string created_at;       // RFC 3339, UTC

  bool operator==(const SavedServer&) const = default;
};

}  // namespace korvel::core
