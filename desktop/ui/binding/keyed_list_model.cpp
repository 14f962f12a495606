// Unique keys for the keyed list model.
#include "desktop/ui/binding/keyed_list_model.hpp"

namespace korvel::desktop::ui {

std::vector<std::string> unique_list_keys(std::vector<std::string> keys) {
  std::unordered_map<std::string, std::size_t> seen;
  seen.reserve(keys.size());
  for (std::string& key : keys) {
    const std::size_t repeat = seen[key]++;
    // A unit separator cannot occur in an id the views name a row by.
    if (repeat > 0) key += "\x1f" + std::to_string(repeat);
  }
  return keys;
}

}  // namespace korvel::desktop::ui
