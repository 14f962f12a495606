#pragma once

// The one set of rules by which every wire record (and every stored model record) is
// read from JSON. A record describes its fields once, in declaration order, with key,
// member and presence; `read_record` then handles the object form, the positional
// (array) form, defaults, null, integer ranges and the failure texts for all of them.
//
//   inline constexpr auto kCategorySchema = schema<CategoryPayload>(
//       "CategoryPayload",
//       required("id", &CategoryPayload::id),
//       required("name", &CategoryPayload::name),
//       defaulted("position", &CategoryPayload::position));
//   template <> struct RecordSchema<CategoryPayload> : SchemaOf<kCategorySchema> {};
//
// Failure descriptions follow one wording throughout ("missing field `op`",
// "invalid type: null, expected a string", "invalid length 0, expected struct
// Envelope with 4 elements"); only the record names and a few record-specific texts are
// fixed by the protocol, the rest is ours.

#include <array>
#include <boost/json/value.hpp>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "proto/error.hpp"

namespace korvel::proto {

namespace json = boost::json;

// A read failure. `line` is 0 when the position is unknown (reads from an already parsed
// value); reads from text know it for syntax errors and duplicate keys.
struct ReadError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;

  // The message, followed by " at line {} column {}" when the position is known.
  std::string display() const;
  bool operator==(const ReadError&) const = default;
};

template <class T>
using ReadResult = std::expected<T, ReadError>;

inline std::unexpected<ReadError> read_failure(std::string message) {
  return std::unexpected(ReadError{std::move(message)});
}

// What a text read knows beyond the parsed tree, by object: the keys an object repeated
// (a record read from text fails on a declared key given twice, while a record read from a
// payload value sees the later value) and where the object's first key stands, so that a
// record that fails to read from text can say where it is. Offsets are kept and turned
// into line and column only for a failure; the text must outlive the index.
class TextIndex {
 public:
  struct Repeated {
    std::string key;
    std::size_t offset;  // of the repeated key's opening quotation mark
  };

  explicit TextIndex(std::string_view text = {}) : text_(text) {}

  void add_repeated(const json::object& object, std::string key, std::size_t offset);
  void note_object(const json::object& object, std::size_t first_key_offset);

  // The repeated keys of `object`, or null when it had none.
  const std::vector<Repeated>* repeated(const json::object& object) const;
  // Gives `error` the position of `object` unless it has one already or none is known.
  void locate(ReadError& error, const json::object& object) const;
  // Line and column (both from 1) of a byte offset.
  std::pair<std::size_t, std::size_t> line_column(std::size_t offset) const;

  // Keeps the earlier value of a repeated key alive with the index: were it freed, an
  // object built later could take its address and with it its entries.
  void keep_displaced(json::value value);

 private:
  // An object's members live in one table that moves with the object, so the address of
  // its first member identifies it for as long as the parsed tree is not changed.
  static const void* identity(const json::object& object) { return object.begin(); }

  std::string_view text_;
  std::unordered_map<const void*, std::vector<Repeated>> repeated_;
  std::unordered_map<const void*, std::size_t> offsets_;
  std::vector<json::value> displaced_;
};

struct ReadContext {
  // Set for reads from text; null for payload values.
  const TextIndex* text = nullptr;
};

// --- descriptions used in failure texts ---------------------------------------------

// How a JSON value is named when it is not what was expected: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_value(const json::value& value);
std::string invalid_type(const json::value& value, std::string_view expected);
std::string invalid_value(const json::value& value, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string invalid_length(std::size_t length, std::string_view expected);

// --- value codecs ---------------------------------------------------------------------

// `Codec<T>::read` reads one value of type T. Records get theirs from `RecordSchema<T>`;
// a type with rules of its own (an enum read from a number or a text) specialises Codec.
template <class T>
struct RecordSchema;  // specialised per record: `static constexpr const auto& value`

template <auto& S>
struct SchemaOf {
  static constexpr const auto& value = S;
};

template <class T, class = void>
struct Codec;

ReadResult<std::string> read_string(const json::value& v);
ReadResult<bool> read_bool(const json::value& v);
ReadResult<std::uint64_t> read_u64(const json::value& v);
ReadResult<std::uint32_t> read_u32(const json::value& v);
ReadResult<std::int32_t> read_i32(const json::value& v);
ReadResult<std::int64_t> read_i64(const json::value& v);

template <>
struct Codec<std::string> {
  static ReadResult<std::string> read(const json::value& v, const ReadContext&) {
    return read_string(v);
  }
};
template <>
struct Codec<bool> {
  static ReadResult<bool> read(const json::value& v, const ReadContext&) { return read_bool(v); }
};
template <>
struct Codec<std::uint64_t> {
  static ReadResult<std::uint64_t> read(const json::value& v, const ReadContext&) {
    return read_u64(v);
  }
};
template <>
struct Codec<std::uint32_t> {
  static ReadResult<std::uint32_t> read(const json::value& v, const ReadContext&) {
    return read_u32(v);
  }
};
template <>
struct Codec<std::int32_t> {
  static ReadResult<std::int32_t> read(const json::value& v, const ReadContext&) {
    return read_i32(v);
  }
};
template <>
struct Codec<std::int64_t> {
  static ReadResult<std::int64_t> read(const json::value& v, const ReadContext&) {
    return read_i64(v);
  }
};

// Any JSON value, kept as it is.
template <>
struct Codec<json::value> {
  static ReadResult<json::value> read(const json::value& v, const ReadContext&) { return v; }
};

// Null and absence are none.
template <class T>
struct Codec<std::optional<T>> {
  static ReadResult<std::optional<T>> read(const json::value& v, const ReadContext& ctx) {
    if (v.is_null()) return std::optional<T>{};
    auto inner = Codec<T>::read(v, ctx);
    if (!inner) return std::unexpected(std::move(inner.error()));
    return std::optional<T>{std::move(*inner)};
  }
};

// The list rule: null is the empty list; an array reads element by element and the first
// bad element fails the whole list.
template <class T>
struct Codec<std::vector<T>> {
  static ReadResult<std::vector<T>> read(const json::value& v, const ReadContext& ctx) {
    if (v.is_null()) return std::vector<T>{};
    const json::array* array = v.if_array();
    if (array == nullptr) return read_failure(invalid_type(v, "a sequence"));
    std::vector<T> out;
    out.reserve(array->size());
    for (const json::value& element : *array) {
      auto item = Codec<T>::read(element, ctx);
      if (!item) return std::unexpected(std::move(item.error()));
      out.push_back(std::move(*item));
    }
    return out;
  }
};

// --- record schemas -------------------------------------------------------------------

enum class Presence : std::uint8_t {
  Required,   // must be present (null only where the type accepts it)
  Optional,   // absent is none; in the positional form it may not be left off the end
  Defaulted,  // absent takes the default; may be left off the end of the positional form
};

template <class R, class M>
struct Field {
  using record_type = R;
  using member_type = M;
  using Reader = ReadResult<M> (*)(const json::value&, const ReadContext&);

  std::string_view key;
  M R::*member;
  Presence presence;
  M (*make_default)() = nullptr;
  Reader reader = &Codec<M>::read;
};

template <class M>
M value_initialised() {
  return M{};
}

template <class R, class M>
constexpr Field<R, M> required(std::string_view key, M R::*member) {
  return {key, member, Presence::Required};
}

template <class R, class M>
constexpr Field<R, M> optional(std::string_view key, M R::*member) {
  return {key, member, Presence::Optional};
}

// Defaulted to M{} (none for an optional, the empty list, false, 0, "") unless a
// default maker is given.
template <class R, class M>
constexpr Field<R, M> defaulted(std::string_view key, M R::*member,
                                M (*make_default)() = &value_initialised<M>) {
  return {key, member, Presence::Defaulted, make_default};
}

// Fields read by a reader of their own, for member types that have no Codec (or whose
// Codec serves another form, such as the stored one): Codec<M> is never looked at.
template <class R, class M>
constexpr Field<R, M> required(std::string_view key, M R::*member,
                               typename Field<R, M>::Reader reader) {
  return {key, member, Presence::Required, nullptr, reader};
}

template <class R, class M>
constexpr Field<R, M> defaulted(std::string_view key, M R::*member, M (*make_default)(),
                                typename Field<R, M>::Reader reader) {
  return {key, member, Presence::Defaulted, make_default, reader};
}

// The same field read by a reader of its own in place of Codec<M>.
template <class R, class M>
constexpr Field<R, M> read_with(Field<R, M> field, typename Field<R, M>::Reader reader) {
  field.reader = reader;
  return field;
}

template <class R, class... F>
struct Schema {
  using record_type = R;
  static constexpr std::size_t size = sizeof...(F);

  std::string_view name;  // "Envelope": failures say "struct Envelope"
  std::tuple<F...> fields;

  std::array<std::string_view, sizeof...(F)> keys() const {
    return std::apply([](const auto&... f) { return std::array<std::string_view, size>{f.key...}; },
                      fields);
  }
};

template <class R, class... F>
constexpr Schema<R, F...> schema(std::string_view name, F... fields) {
  static_assert((std::is_same_v<typename F::record_type, R> && ...));
  return {name, std::tuple<F...>{fields...}};
}

namespace detail {

std::string struct_name(std::string_view name);
std::string positional_expectation(std::string_view name, std::size_t field_count);
std::string fewer_elements();

template <class R, class Fd>
bool read_field(R& record, const Fd& field, const json::value& v, const ReadContext& ctx,
                std::optional<ReadError>& error) {
  auto value = field.reader(v, ctx);
  if (!value) {
    error = std::move(value.error());
    return false;
  }
  record.*field.member = std::move(*value);
  return true;
}

// Fills a field that the input left out: its default, or the failure `missing`.
template <class R, class Fd>
bool fill_absent(R& record, const Fd& field, bool positional, std::optional<ReadError>& error,
                 const std::string& missing) {
  using M = typename Fd::member_type;
  switch (field.presence) {
    case Presence::Defaulted:
      record.*field.member = field.make_default();
      return true;
    case Presence::Optional:
      if (!positional) {
        record.*field.member = M{};
        return true;
      }
      break;
    case Presence::Required:
      break;
  }
  error = ReadError{missing};
  return false;
}

}  // namespace detail

// Reads one record by its schema from an object or an array.
template <class R, class... F>
ReadResult<R> read_record(const Schema<R, F...>& s, const json::value& v,
                          const ReadContext& ctx = {}) {
  constexpr std::size_t N = sizeof...(F);
  std::optional<ReadError> error;
  R record{};

  if (const json::object* object = v.if_object()) {
    if (ctx.text != nullptr) {
      if (const auto* repeated = ctx.text->repeated(*object)) {
        for (const auto& entry : *repeated) {
          bool declared =
              std::apply([&](const auto&... f) { return ((f.key == entry.key) || ...); }, s.fields);
          if (declared) {
            auto [line, column] = ctx.text->line_column(entry.offset);
            return std::unexpected(ReadError{duplicate_field(entry.key), line, column});
          }
        }
      }
    }
    auto fail = [&]() {
      if (ctx.text != nullptr) ctx.text->locate(*error, *object);
      return std::unexpected(std::move(*error));
    };
    std::array<bool, N> seen{};
    for (const auto& member : *object) {
      const std::string_view key = member.key();
      bool ok = true;
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((std::get<I>(s.fields).key == key
                    ? (seen[I] = true,
                       ok = detail::read_field(record, std::get<I>(s.fields), member.value(), ctx,
                                               error),
                       true)
                    : false) ||
               ...);
      }
      (std::make_index_sequence<N>{});
      if (!ok) return fail();
    }
    bool ok = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((seen[I] || (ok = detail::fill_absent(record, std::get<I>(s.fields), false, error,
                                                   missing_field(std::get<I>(s.fields).key)))) &&
             ...);
    }
    (std::make_index_sequence<N>{});
    if (!ok) return fail();
    return record;
  }

  if (const json::array* array = v.if_array()) {
    const std::size_t length = array->size();
    if (length > N) return read_failure(invalid_length(length, detail::fewer_elements()));
    bool ok = true;
    const std::string short_array =
        invalid_length(length, detail::positional_expectation(s.name, N));
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((I < length ? (ok = detail::read_field(record, std::get<I>(s.fields), (*array)[I], ctx,
                                                    error))
                         : (ok = detail::fill_absent(record, std::get<I>(s.fields), true, error,
                                                     short_array))) &&
             ...);
    }
    (std::make_index_sequence<N>{});
    if (!ok) return std::unexpected(std::move(*error));
    return record;
  }

  return read_failure(invalid_type(v, detail::struct_name(s.name)));
}

template <class T>
struct Codec<T, std::void_t<decltype(RecordSchema<T>::value)>> {
  static ReadResult<T> read(const json::value& v, const ReadContext& ctx) {
    return read_record(RecordSchema<T>::value, v, ctx);
  }
};

// --- reading from text ----------------------------------------------------------------

// A JSON document parsed from text, with what the text said beyond the tree. The index
// refers to the text, which must outlive it.
// The tree's values share one arena (allocation is the bulk of a parse otherwise), which
// goes when the last of them goes; a value copied from the tree without a storage of its
// own shares it too, so keep copies short-lived or give them their own storage.
struct ParsedText {
  json::value value;
  TextIndex index;
};

struct TextOptions {
  // When not empty and the document is an object: the values of other top-level keys are
  // skipped unbuilt, whatever their depth (they belong to keys the record ignores).
  const std::string_view* top_level_keys = nullptr;
  std::size_t top_level_key_count = 0;
};

// Parses a whole text: white space around the value is allowed, anything else after it
// fails ("trailing characters"), and built values nest at most 127 arrays and objects.
// A repeated key keeps its first place and takes the later value. A built number beyond
// the range of a double fails ("number out of range", at the number) rather than becoming
// an infinity that no writer could give back.
ReadResult<ParsedText> parse_text(std::string_view text, const TextOptions& options = {});

// Reads one record from a whole text under the text rules: duplicate declared keys fail.
template <class T>
ReadResult<T> read_from_text(std::string_view text) {
  TextOptions options;
  std::array<std::string_view, 0> none{};
  const std::string_view* keys = none.data();
  std::size_t count = 0;
  if constexpr (requires { RecordSchema<T>::value; }) {
    static const auto record_keys = RecordSchema<T>::value.keys();
    keys = record_keys.data();
    count = record_keys.size();
  }
  options.top_level_keys = keys;
  options.top_level_key_count = count;
  auto parsed = parse_text(text, options);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  const ReadContext ctx{&parsed->index};
  return Codec<T>::read(parsed->value, ctx);
}

// --- writing --------------------------------------------------------------------------

// Appends `text` as a JSON string: the quotation mark and backslash escaped, control
// characters as \b \t \n \f \r or \u00xx, everything else (solidus and non-ASCII
// included) as itself.
void append_json_string(std::string& out, std::string_view text);

// The writer's description of a number it refuses: JSON has no infinities and no NaN,
// and writing them as null would change what the value says.
inline constexpr std::string_view kNonFiniteNumber = "number is not finite";

// Appends the compact JSON text of `value`, object keys in their own order. A value that
// holds a non-finite number fails with Json (what was appended before it stays in `out`).
ProtoResult<void> append_json_value(std::string& out, const json::value& value);
ProtoResult<std::string> write_json_value(const json::value& value);

}  // namespace korvel::proto
