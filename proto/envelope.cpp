/*
 * Turns WebSocket text frames into envelopes and back. Reading parses the text, moves the payload
 * out of the parsed tree, lets the schema read what remains and then attaches the payload. Writing
 * assembles the JSON directly in a fixed key order, and op-only frames pass through the same
 * writer.
 */
#include "proto/envelope.hpp"

#include <array>

namespace korvel::proto {

namespace {

// Only op is required; a frame without the other fields still reads.
inline constexpr auto kEnvelopeSchema =
    schema<Envelope>("Envelope", required("op", &Envelope::op), defaulted("seq", &Envelope::seq),
                     defaulted("nonce", &Envelope::nonce), defaulted("d", &Envelope::d));

constexpr std::array<std::string_view, 4> kEnvelopeKeys = {"op", "seq", "nonce", "d"};

}  // namespace

Envelope envelope_new(std::string_view op, std::optional<std::string_view> nonce) {
  Envelope envelope;
  envelope.op = std::string(op);
  if (nonce) envelope.nonce = std::string(*nonce);
  return envelope;
}

ProtoResult<Envelope> read_envelope(std::string_view frame) {
  TextOptions options;
  options.top_level_keys = kEnvelopeKeys.data();
  options.top_level_key_count = kEnvelopeKeys.size();
  auto parsed = parse_text(frame, options);
  if (!parsed) return std::unexpected(ProtoError::json(parsed.error().display()));

  // The payload is the bulk of a frame: take it out of the parsed tree rather than copy
  // it. A positional frame keeps it as its fourth element.
  std::optional<json::value> d;
  if (json::object* object = parsed->value.if_object()) {
    if (json::value* found = object->if_contains("d")) d = std::move(*found);
    // Null replaces the moved value instead of erasing it, so the key stays and, in the positional
    // form, the array keeps its four elements for read_record.
    if (d) *object->if_contains("d") = nullptr;
  } else if (json::array* array = parsed->value.if_array(); array && array->size() == 4) {
    d = std::move((*array)[3]);
    (*array)[3] = nullptr;
  }

  const ReadContext ctx{&parsed->index};
  auto envelope = read_record(kEnvelopeSchema, parsed->value, ctx);
  if (!envelope) return std::unexpected(ProtoError::json(envelope.error().display()));
  // A payload of null is dropped, so {"op":"X","d":null} reads the same as {"op":"X"}.
  if (d && !d->is_null()) envelope->d = std::move(d);
  return std::move(*envelope);
}

ProtoResult<std::string> write_envelope(const Envelope& envelope) {
  std::string out;
  // Only a starting capacity; a payload makes the string grow as needed.
  out.reserve(32 + envelope.op.size());
  out.append("{\"op\":");
  append_json_string(out, envelope.op);
  if (envelope.seq) {
    out.append(",\"seq\":");
    out.append(std::to_string(*envelope.seq));
  }
  if (envelope.nonce) {
    out.append(",\"nonce\":");
    append_json_string(out, *envelope.nonce);
  }
  if (envelope.d) {
    out.append(",\"d\":");
    // On failure the partly built text is discarded and only the error is returned.
    if (auto written = append_json_value(out, *envelope.d); !written) {
      return std::unexpected(std::move(written.error()));
    }
  }
  out.push_back('}');
  return out;
}

ProtoResult<std::string> write_op_only_envelope(std::string_view op) {
  return write_envelope(envelope_new(op, std::nullopt));
}

}  // namespace korvel::proto
