/*
 * Reads message and reaction JSON by handing each call, with the caller's context unchanged, to
 * the shared schemas and codecs.
 */
#include "proto/message_records.hpp"

#include "proto/wire_schemas.hpp"

namespace korvel::proto {

ReadResult<MessagePayload> read_message_payload(const json::value& v, const ReadContext& ctx) {
  return read_record(kMessageSchema, v, ctx);
}

ReadResult<std::vector<MessagePayload>> read_message_payload_list(const json::value& v,
                                                                  const ReadContext& ctx) {
  // The value is a list here, not one record, so it goes through the vector's Codec instead of
  // read_record.
  return Codec<std::vector<MessagePayload>>::read(v, ctx);
}

ReadResult<MessageReactionUpdatePayload> read_reaction_update_payload(const json::value& v,
                                                                      const ReadContext& ctx) {
  return read_record(kReactionUpdateSchema, v, ctx);
}

}  // namespace korvel::proto
