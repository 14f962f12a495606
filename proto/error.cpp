/*
 * Renders an error as text by putting a prefix for its kind first; an unlisted kind yields the
 * bare text.
 */
#include "proto/error.hpp"

namespace korvel::proto {

std::string ProtoError::display() const {
  switch (kind) {
    case ProtoErrorKind::Json:
      return "JSON error: " + text;
    case ProtoErrorKind::MissingPayload:
      return "Missing payload for opcode " + text;
    case ProtoErrorKind::InvalidUrl:
      return "Invalid server URL: " + text;
  }
  return text;
}

}  // namespace korvel::proto
