// Unique keys for the keyed list model.
#include "desktop/ui/binding/keyed_list_model.hpp"

namespace korvel::desktop::ui {

std::vector<std::string> unique_list_keys(std::vector<std::string> keys) {
  // The views name each key's first occurrence, which is never changed below and stays in
  // place (the vector is not resized), so they remain valid throughout.
  std::unordered_map<std::string_view, std::size_t> seen;
  seen.reserve(keys.size());
  for (std::string& key : keys) {
    const auto [it, first] = seen.try_emplace(key, 0);
    if (first) continue;
    const std::size_t repeat = ++it->second;
    // A unit separator cannot occur in an id the views name a row by.
    key += "\x1f" + std::to_string(repeat);
  }
  return keys;
}

}  // namespace korvel::desktop::ui
