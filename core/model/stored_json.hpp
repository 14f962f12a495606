#pragma once

// Internal to the model: the one way every model record is written to and read from its
// stored JSON text (the local store's snapshot and cached-message columns).
//
// A record declares its fields once, in declaration order; that list drives both the
// writer (every key, in that order, compact, null for none, enums by name) and the reader
// (the reading kit's object and positional forms, with nothing defaulted: every key that is
// not optional is required, lists included, and a list is never null).

#include <fmt/format.h>

#include <array>
#include <boost/json/value.hpp>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/model/records.hpp"
#include "proto/json_read.hpp"

namespace korvel::core::stored {

namespace json = boost::json;
using proto::ReadContext;
using proto::ReadResult;

// Specialised per model record: `static constexpr const auto& value`, a proto::Schema of
// StoredFields. Kept apart from proto::RecordSchema because RolePermissions and UserStatus
// are shared with the wire records, whose keys and defaults differ.
template <class T>
struct StoredSchema;

template <class T, class = void>
struct StoredCodec;

// A kit field that also knows how to write its value. It has no default constructor: the
// kit field's default reader (the wire codec) must never be instantiated for model types.
template <class R, class M>
struct StoredField : proto::Field<R, M> {
  using Writer = void (*)(std::string& out, const M& value);

  constexpr StoredField(std::string_view key_, M R::*member_, proto::Presence presence_,
                        typename proto::Field<R, M>::Reader reader_, Writer writer)
      : proto::Field<R, M>{key_, member_, presence_, nullptr, reader_}, write(writer) {}

  Writer write;
};

// Every field of a stored record is required unless it is optional text; no field has a
// default.
template <class R, class M>
constexpr StoredField<R, M> field(std::string_view key, M R::*member) {
  return StoredField<R, M>(key, member, proto::Presence::Required, &StoredCodec<M>::read,
                           &StoredCodec<M>::write);
}

// Absent or null is none; the positional form must still give the element.
template <class R, class T>
constexpr StoredField<R, std::optional<T>> optional_field(std::string_view key,
                                                          std::optional<T> R::*member) {
  return StoredField<R, std::optional<T>>(key, member, proto::Presence::Optional,
                                          &StoredCodec<std::optional<T>>::read,
                                          &StoredCodec<std::optional<T>>::write);
}

// The same field with a writer of its own.
template <class R, class M>
constexpr StoredField<R, M> write_with(StoredField<R, M> f,
                                       void (*writer)(std::string&, const M&)) {
  f.write = writer;
  return f;
}

// --- scalars ---------------------------------------------------------------------------

template <class I>
void append_integer(std::string& out, I value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

template <>
struct StoredCodec<std::string> {
  static ReadResult<std::string> read(const json::value& v, const ReadContext&) {
    return proto::read_string(v);
  }
  static void write(std::string& out, const std::string& value) {
    proto::append_json_string(out, value);
  }
};

template <>
struct StoredCodec<bool> {
  static ReadResult<bool> read(const json::value& v, const ReadContext&) {
    return proto::read_bool(v);
  }
  static void write(std::string& out, const bool& value) { out.append(value ? "true" : "false"); }
};

template <>
struct StoredCodec<std::uint32_t> {
  static ReadResult<std::uint32_t> read(const json::value& v, const ReadContext&) {
    return proto::read_u32(v);
  }
  static void write(std::string& out, const std::uint32_t& value) { append_integer(out, value); }
};

template <>
struct StoredCodec<std::uint64_t> {
  static ReadResult<std::uint64_t> read(const json::value& v, const ReadContext&) {
    return proto::read_u64(v);
  }
  static void write(std::string& out, const std::uint64_t& value) { append_integer(out, value); }
};

template <>
struct StoredCodec<std::int32_t> {
  static ReadResult<std::int32_t> read(const json::value& v, const ReadContext&) {
    return proto::read_i32(v);
  }
  static void write(std::string& out, const std::int32_t& value) { append_integer(out, value); }
};

template <class T>
struct StoredCodec<std::optional<T>> {
  static ReadResult<std::optional<T>> read(const json::value& v, const ReadContext& ctx) {
    if (v.is_null()) return std::optional<T>{};
    auto inner = StoredCodec<T>::read(v, ctx);
    if (!inner) return std::unexpected(std::move(inner.error()));
    return std::optional<T>{std::move(*inner)};
  }
  static void write(std::string& out, const std::optional<T>& value) {
    if (value) {
      StoredCodec<T>::write(out, *value);
    } else {
      out.append("null");
    }
  }
};

// Unlike the wire's list rule, a stored list is always an array: null is refused.
template <class T>
struct StoredCodec<std::vector<T>> {
  static ReadResult<std::vector<T>> read(const json::value& v, const ReadContext& ctx) {
    const json::array* array = v.if_array();
    if (array == nullptr) return proto::read_failure(proto::invalid_type(v, "a sequence"));
    std::vector<T> out;
    out.reserve(array->size());
    for (const json::value& element : *array) {
      auto item = StoredCodec<T>::read(element, ctx);
      if (!item) return std::unexpected(std::move(item.error()));
      out.push_back(std::move(*item));
    }
    return out;
  }
  static void write(std::string& out, const std::vector<T>& values) {
    out.push_back('[');
    bool first = true;
    for (const T& value : values) {
      if (!first) out.push_back(',');
      first = false;
      StoredCodec<T>::write(out, value);
    }
    out.push_back(']');
  }
};

// --- enums -----------------------------------------------------------------------------

// An enum whose values are 0, 1, 2, ... in declaration order, stored by name.
template <class E>
struct EnumNames;

template <>
struct EnumNames<UserStatus> {
  static constexpr std::string_view type = "UserStatus";
  static constexpr std::array<std::string_view, 4> names = {"Online", "Idle", "DoNotDisturb",
                                                            "Offline"};
};

template <>
struct EnumNames<ConnectionState> {
  static constexpr std::string_view type = "ConnectionState";
  static constexpr std::array<std::string_view, 4> names = {"Disconnected", "Connecting",
                                                            "Connected", "Reconnecting"};
};

template <class E>
std::string_view enum_name(E value) {
  const auto index = static_cast<std::size_t>(value);
  const auto& names = EnumNames<E>::names;
  return index < names.size() ? names[index] : std::string_view("");
}

template <class E>
ReadResult<E> enum_from_name(std::string_view text) {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return static_cast<E>(i);
  }
  std::string expected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) expected.append(", ");
    fmt::format_to(std::back_inserter(expected), "`{}`", names[i]);
  }
  return proto::read_failure(
      fmt::format("unknown variant `{}`, expected one of {}", text, expected));
}

// The value's name as a string, or an object whose one key is the name and whose value is
// null. Names are compared exactly: the wire's "online" and "dnd" are not names.
template <class E>
struct EnumCodec {
  static ReadResult<E> read(const json::value& v, const ReadContext& ctx) {
    if (const json::string* s = v.if_string()) {
      return enum_from_name<E>(std::string_view(s->data(), s->size()));
    }
    if (const json::object* object = v.if_object()) {
      // A repeated key is a second key, even though the parsed object kept only one.
      const bool repeated = ctx.text != nullptr && ctx.text->repeated(*object) != nullptr;
      if (object->size() != 1 || repeated) {
        return proto::read_failure(proto::invalid_value(v, "map with a single key"));
      }
      const auto& member = *object->begin();
      auto value = enum_from_name<E>(member.key());
      if (!value) return value;
      if (!member.value().is_null()) {
        return proto::read_failure(proto::invalid_type(member.value(), "unit variant"));
      }
      return value;
    }
    return proto::read_failure(proto::invalid_type(v, fmt::format("enum {}", EnumNames<E>::type)));
  }
  static void write(std::string& out, const E& value) {
    out.push_back('"');
    out.append(enum_name(value));
    out.push_back('"');
  }
};

template <>
struct StoredCodec<UserStatus> : EnumCodec<UserStatus> {};
template <>
struct StoredCodec<ConnectionState> : EnumCodec<ConnectionState> {};

// --- records ---------------------------------------------------------------------------

template <class R, class M>
void write_field(std::string& out, const StoredField<R, M>& f, const R& record, bool& first) {
  if (!first) out.push_back(',');
  first = false;
  // Keys are the fields' own snake_case names and need no escaping.
  out.push_back('"');
  out.append(f.key);
  out.append("\":");
  f.write(out, record.*f.member);
}

template <class R, class... F>
void write_record(std::string& out, const proto::Schema<R, F...>& s, const R& record) {
  out.push_back('{');
  bool first = true;
  std::apply([&](const auto&... f) { (write_field(out, f, record, first), ...); }, s.fields);
  out.push_back('}');
}

template <class T>
struct StoredCodec<T, std::void_t<decltype(StoredSchema<T>::value)>> {
  static ReadResult<T> read(const json::value& v, const ReadContext& ctx) {
    return proto::read_record(StoredSchema<T>::value, v, ctx);
  }
  static void write(std::string& out, const T& record) {
    write_record(out, StoredSchema<T>::value, record);
  }
};

// Appends the stored JSON of `value` (a record, a list, a scalar) to `out`.
template <class T>
void append_stored(std::string& out, const T& value) {
  StoredCodec<T>::write(out, value);
}

// Reads one record from a whole stored text: white space around the value, nothing else
// after it; declared keys given twice fail with their position; the values of undeclared
// top-level keys are skipped without being built.
template <class T>
ReadResult<T> read_stored_text(std::string_view text) {
  proto::TextOptions options;
  static const auto keys = StoredSchema<T>::value.keys();
  options.top_level_keys = keys.data();
  options.top_level_key_count = keys.size();
  auto parsed = proto::parse_text(text, options);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  const ReadContext ctx{&parsed->index};
  return StoredCodec<T>::read(parsed->value, ctx);
}

// --- the records of records.hpp ----------------------------------------------------------

inline constexpr auto kRolePermissionsSchema = proto::schema<RolePermissions>(
    "RolePermissions", field("administrator", &RolePermissions::administrator),
    field("manage_channels", &RolePermissions::manage_channels),
    field("manage_roles", &RolePermissions::manage_roles),
    field("kick_members", &RolePermissions::kick_members),
    field("ban_members", &RolePermissions::ban_members),
    field("manage_messages", &RolePermissions::manage_messages),
    field("send_messages", &RolePermissions::send_messages),
    field("read_messages", &RolePermissions::read_messages),
    field("attach_files", &RolePermissions::attach_files),
    field("add_reactions", &RolePermissions::add_reactions),
    field("mention_everyone", &RolePermissions::mention_everyone),
    field("create_invites", &RolePermissions::create_invites));
template <>
struct StoredSchema<RolePermissions> : proto::SchemaOf<kRolePermissionsSchema> {};

inline constexpr auto kRoleSchema = proto::schema<Role>(
    "Role", field("id", &Role::id), field("name", &Role::name), field("color", &Role::color),
    field("position", &Role::position), field("permissions", &Role::permissions));
template <>
struct StoredSchema<Role> : proto::SchemaOf<kRoleSchema> {};

inline constexpr auto kMemberSchema = proto::schema<Member>(
    "Member", field("user_id", &Member::user_id), field("username", &Member::username),
    field("display_name", &Member::display_name), optional_field("avatar_url", &Member::avatar_url),
    field("status", &Member::status), optional_field("status_text", &Member::status_text),
    field("role_ids", &Member::role_ids), field("joined_at", &Member::joined_at),
    field("is_bot", &Member::is_bot));
template <>
struct StoredSchema<Member> : proto::SchemaOf<kMemberSchema> {};

inline constexpr auto kCategorySchema =
    proto::schema<Category>("Category", field("id", &Category::id), field("name", &Category::name),
                            field("position", &Category::position));
template <>
struct StoredSchema<Category> : proto::SchemaOf<kCategorySchema> {};

inline constexpr auto kChannelSchema = proto::schema<Channel>(
    "Channel", field("id", &Channel::id), field("name", &Channel::name),
    optional_field("category_id", &Channel::category_id), optional_field("topic", &Channel::topic),
    field("is_private", &Channel::is_private), field("unread_count", &Channel::unread_count),
    optional_field("last_message_id", &Channel::last_message_id),
    field("notification_level", &Channel::notification_level));
template <>
struct StoredSchema<Channel> : proto::SchemaOf<kChannelSchema> {};

inline constexpr auto kDmChannelSchema =
    proto::schema<DmChannel>("DmChannel", field("channel_id", &DmChannel::channel_id),
                             field("participants", &DmChannel::participants),
                             field("unread_count", &DmChannel::unread_count),
                             field("notification_level", &DmChannel::notification_level));
template <>
struct StoredSchema<DmChannel> : proto::SchemaOf<kDmChannelSchema> {};

inline constexpr auto kCallParticipantSchema =
    proto::schema<CallParticipant>("CallParticipant", field("user_id", &CallParticipant::user_id),
                                   field("display_name", &CallParticipant::display_name));
template <>
struct StoredSchema<CallParticipant> : proto::SchemaOf<kCallParticipantSchema> {};

inline constexpr auto kCallStateSchema =
    proto::schema<CallState>("CallState", field("channel_id", &CallState::channel_id),
                             field("participants", &CallState::participants));
template <>
struct StoredSchema<CallState> : proto::SchemaOf<kCallStateSchema> {};

}  // namespace korvel::core::stored
