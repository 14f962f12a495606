#pragma once

// The client operations are methods of Engine (engine.hpp). These are the small JSON steps
// with which the desktop builds its own request objects: each adds one key at the end of an
// insertion-ordered object.

#include <boost/json/object.hpp>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvel::core {

void json_map_put_string(boost::json::object& object, std::string_view key, std::string_view text);
// An absent text is written as null.
void json_map_put_optional_string(boost::json::object& object, std::string_view key,
                                  std::optional<std::string_view> text);
// The key "limit" with a JSON integer.
void json_map_put_limit(boost::json::object& object, std::int32_t limit);

}  // namespace korvel::core
