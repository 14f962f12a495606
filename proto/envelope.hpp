#pragma once

#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "proto/error.hpp"
#include "proto/json_read.hpp"

namespace korvel::proto {

// One WebSocket text frame. A null `d` is the same as none.
struct Envelope {
  std::string op;
  std::optional<std::uint64_t> seq;
  std::optional<std::string> nonce;
  std::optional<json::value> d;

  bool operator==(const Envelope&) const = default;
};

Envelope envelope_new(std::string_view op, std::optional<std::string_view> nonce);

// Reads one received text frame; every failure is a ProtoError of kind Json whose text is
// the reader's description with its position when known.
ProtoResult<Envelope> read_envelope(std::string_view frame);

// Compact JSON with the keys op, seq, nonce, d in that order, absent fields left out. A
// payload holding a non-finite number cannot be written: Json "number is not finite".
ProtoResult<std::string> write_envelope(const Envelope& envelope);

// An envelope holding only `op`: for "PING" exactly {"op":"PING"}.
ProtoResult<std::string> write_op_only_envelope(std::string_view op);

// The op-decoder pattern every payload decoder follows: no `d` is MissingPayload with the
// op; otherwise `d` is read as T (the envelope is left intact) and a failure becomes
// Json "{op}: {error}".
template <class T>
ProtoResult<T> decode_payload(const Envelope& envelope,
                              ReadResult<T> (*reader)(const json::value&,
                                                      const ReadContext&) = &Codec<T>::read) {
  if (!envelope.d) return std::unexpected(ProtoError::missing_payload(envelope.op));
  auto record = reader(*envelope.d, ReadContext{});
  if (!record) {
    return std::unexpected(ProtoError::json(envelope.op + ": " + record.error().display()));
  }
  return std::move(*record);
}

}  // namespace korvel::proto
