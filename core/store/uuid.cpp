#include "core/store/uuid.hpp"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace korvel::core {

std::string new_random_uuid() {
  // One generator per thread: it is not safe to share, and seeding it is the costly part.
  thread_local boost::uuids::random_generator generator;
  return boost::uuids::to_string(generator());
}

}  // namespace korvel::core
