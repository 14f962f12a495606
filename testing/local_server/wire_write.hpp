#pragma once

// The server's side of the wire records: each record is written from the very schema the
// client reads it with (proto/wire_schemas.hpp), so the keys, their order and the number
// forms cannot drift apart. Absent optional fields are written as null.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "proto/envelope.hpp"
#include "proto/wire_schemas.hpp"

namespace korvel::local_server {

namespace json = boost::json;

template <class T, class = void>
struct WireWriter;

template <class T>
json::value to_wire(const T& value) {
  return WireWriter<T>::write(value);
}

// One record by its schema: every field under its key, in declaration order.
template <class R, class... F>
json::object write_record(const proto::Schema<R, F...>& schema, const R& record) {
  json::object out;
  out.reserve(sizeof...(F));
  std::apply(
      [&](const auto&... field) { (out.emplace(field.key, to_wire(record.*field.member)), ...); },
      schema.fields);
  return out;
}

template <>
struct WireWriter<std::string> {
  static json::value write(const std::string& text) { return json::string(text); }
};
template <>
struct WireWriter<bool> {
  static json::value write(bool flag) { return flag; }
};
template <>
struct WireWriter<std::uint64_t> {
  static json::value write(std::uint64_t number) { return number; }
};
template <>
struct WireWriter<std::uint32_t> {
  static json::value write(std::uint32_t number) { return std::uint64_t{number}; }
};
template <>
struct WireWriter<std::int32_t> {
  static json::value write(std::int32_t number) { return std::int64_t{number}; }
};
template <>
struct WireWriter<json::value> {
  static json::value write(const json::value& value) { return value; }
};
// The server writes a presence as its number, the form every reader takes.
template <>
struct WireWriter<proto::UserStatus> {
  static json::value write(proto::UserStatus status) { return proto::user_status_number(status); }
};
template <>
struct WireWriter<proto::RolePermissions> {
  static json::value write(const proto::RolePermissions& permissions) {
    return write_record(proto::kRolePermissionsWireSchema, permissions);
  }
};
template <class T>
struct WireWriter<std::optional<T>> {
  static json::value write(const std::optional<T>& value) {
    if (!value) return nullptr;
    return to_wire(*value);
  }
};
template <class T>
struct WireWriter<std::vector<T>> {
  static json::value write(const std::vector<T>& values) {
    json::array out;
    out.reserve(values.size());
    for (const T& value : values) out.push_back(to_wire(value));
    return out;
  }
};
template <class T>
struct WireWriter<T, std::void_t<decltype(proto::RecordSchema<T>::value)>> {
  static json::value write(const T& record) {
    return write_record(proto::RecordSchema<T>::value, record);
  }
};

// The text of one frame: op, then seq and nonce when given, then d.
inline std::string frame_text(std::string_view op, std::optional<json::value> d,
                              std::optional<std::uint64_t> seq = std::nullopt,
                              std::optional<std::string> nonce = std::nullopt) {
  proto::Envelope envelope = proto::envelope_new(op, std::nullopt);
  envelope.seq = seq;
  envelope.nonce = std::move(nonce);
  envelope.d = std::move(d);
  auto text = proto::write_envelope(envelope);
  // Writing a well-formed envelope does not fail; an op alone is the last resort.
  return text ? std::move(*text) : std::string(R"({"op":"ERROR"})");
}

}  // namespace korvel::local_server
