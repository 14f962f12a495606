#pragma once

#include <string>

namespace korvel::core {

// A fresh random version-4 UUID in its 36-character lower-case form.
std::string new_random_uuid();

}  // namespace korvel::core
