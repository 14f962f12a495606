// The text reader: the parser that builds a tree with its index of repeated keys and positions.
#include "proto/json_read.hpp"

#include <fmt/format.h>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <cmath>
#include <limits>

namespace korvel::proto {

std::string ReadError::display() const {
  if (line == 0) return message;
  return fmt::format("{} at line {} column {}", message, line, column);
}

namespace {

// Line and column (both from 1) of the byte at `offset`; at the end of the text the
// column is the length of the last line, so an empty text is at line 1 column 0.
std::pair<std::size_t, std::size_t> line_column(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  // An offset past the text is clamped, so it reports the same place as the end.
  const std::size_t end = std::min(offset, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  // In "ab\ncd" the byte at offset 4 has line_start 3 and gives column 4 - 3 + 1 = 2. Offset 5 is
  // the end and gives 5 - 3 = 2, the last line's length.
  const std::size_t column = end - line_start + (offset < text.size() ? 1 : 0);
  return {line, column};
}

}  // namespace

// Entries are keyed by the object's identity, which has to survive a move: the builder records an
// object before moving it into its parent.
void TextIndex::add_repeated(const json::object& object, std::string key, std::size_t offset) {
  repeated_[identity(object)].push_back(Repeated{std::move(key), offset});
}

// Empty objects get no entry, and the lookups below skip them in the same way. The two sides must
// agree on this.
void TextIndex::note_object(const json::object& object, std::size_t first_key_offset) {
  if (!object.empty()) offsets_.emplace(identity(object), first_key_offset);
}

// Null means that no key was repeated. Otherwise the pointer leads into the index and must not
// outlive it. The first test spares the lookup for a text without any repeats.
const std::vector<TextIndex::Repeated>* TextIndex::repeated(const json::object& object) const {
  if (repeated_.empty() || object.empty()) return nullptr;
  auto it = repeated_.find(identity(object));
  return it == repeated_.end() ? nullptr : &it->second;
}

// Fills in a position only while the error has none, so the first object that locates it wins over
// later calls. The position is that of the object's first recorded key, not of the field that
// failed.
void TextIndex::locate(ReadError& error, const json::object& object) const {
  if (error.line != 0 || object.empty()) return;
  auto it = offsets_.find(identity(object));
  if (it == offsets_.end()) return;
  std::tie(error.line, error.column) = line_column(it->second);
}

std::pair<std::size_t, std::size_t> TextIndex::line_column(std::size_t offset) const {
  // The qualified name is needed: unqualified, the call would find this member instead of the free
  // function.
  return korvel::proto::line_column(text_, offset);
}

// Holds on to a container that a repeated key pushed out of the tree, so that index entries for
// objects inside it do not refer to destroyed objects.
void TextIndex::keep_displaced(json::value value) {
  // Only containers hold objects; a displaced scalar can go.
  if (value.is_object() || value.is_array()) displaced_.push_back(std::move(value));
}

// --- descriptions ---------------------------------------------------------------------

namespace {

// Finite numbers only; a description names the others by fmt's own text ("inf", "nan").
std::string format_double(double d) {
  std::string text = fmt::format("{}", d);
  // Leaves before the suffix is added, or "inf" would become "inf.0".
  if (!std::isfinite(d)) return text;
  // fmt prints 2.0 as "2", which would read back as an integer. The suffix makes it "2.0"; "1e+30"
  // already has an exponent and stays as it is.
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

// Names the value for an error message. Scalars show their content, with strings quoted and
// escaped, while arrays and objects show only their kind, which keeps the message from growing
// with their contents.
std::string describe_value(const json::value& value) {
  switch (value.kind()) {
    case json::kind::null:
      return "null";
    case json::kind::bool_:
      return fmt::format("boolean `{}`", value.get_bool());
    case json::kind::int64:
      return fmt::format("integer `{}`", value.get_int64());
    case json::kind::uint64:
      return fmt::format("integer `{}`", value.get_uint64());
    case json::kind::double_:
      return fmt::format("floating point `{}`", format_double(value.get_double()));
    case json::kind::string: {
      std::string out = "string ";
      append_json_string(out, value.get_string());
      return out;
    }
    case json::kind::array:
      return "sequence";
    case json::kind::object:
      return "map";
  }
  return "value";
}

// For a value of the wrong kind: `true` read as a string gives "invalid type: boolean `true`,
// expected a string".
std::string invalid_type(const json::value& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_value(value), expected);
}

// For the right kind outside its range: -1 read as u32 gives "invalid value: integer `-1`,
// expected u32".
std::string invalid_value(const json::value& value, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe_value(value), expected);
}

std::string missing_field(std::string_view key) {
  return fmt::format("missing field `{}`", key);
}

std::string duplicate_field(std::string_view key) {
  return fmt::format("duplicate field `{}`", key);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

namespace detail {

std::string struct_name(std::string_view name) {
  return fmt::format("struct {}", name);
}

std::string positional_expectation(std::string_view name, std::size_t field_count) {
  // Only a count of 1 takes the singular; 0 and 2 both give "elements".
  return fmt::format("struct {} with {} element{}", name, field_count, field_count == 1 ? "" : "s");
}

std::string fewer_elements() {
  return "fewer elements in array";
}

}  // namespace detail

// --- scalar readers -------------------------------------------------------------------

ReadResult<std::string> read_string(const json::value& v) {
  // Copies by length, so a NUL inside the string survives and the result does not depend on the
  // tree's arena.
  if (const json::string* s = v.if_string()) return std::string(s->data(), s->size());
  return read_failure(invalid_type(v, "a string"));
}

ReadResult<bool> read_bool(const json::value& v) {
  if (const bool* b = v.if_bool()) return *b;
  return read_failure(invalid_type(v, "a boolean"));
}

namespace {

// Integers accept only JSON numbers written without fraction or exponent, which the
// parser keeps as int64 or uint64; anything out of the target range is an invalid value.
template <class T>
ReadResult<T> read_integer(const json::value& v, std::string_view name) {
  if (const std::int64_t* i = v.if_int64()) {
    // The upper bound is compared as unsigned, hence the `*i > 0` guard: without it -1 would turn
    // into 2^64 - 1 and every negative i32 would be refused. For unsigned targets the minimum is
    // 0, so the first test rejects negatives.
    if (*i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (*i > 0 && static_cast<std::uint64_t>(*i) > std::numeric_limits<T>::max())) {
      return read_failure(invalid_value(v, name));
    }
    return static_cast<T>(*i);
  }
  // The parser uses uint64 for integers above the int64 range. 9223372036854775808 arrives here:
  // read_u64 accepts it, read_i64 reports an invalid value.
  if (const std::uint64_t* u = v.if_uint64()) {
    if (*u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return read_failure(invalid_value(v, name));
    }
    return static_cast<T>(*u);
  }
  return read_failure(invalid_type(v, name));
}

}  // namespace

ReadResult<std::uint64_t> read_u64(const json::value& v) {
  return read_integer<std::uint64_t>(v, "u64");
}
ReadResult<std::uint32_t> read_u32(const json::value& v) {
  return read_integer<std::uint32_t>(v, "u32");
}
ReadResult<std::int32_t> read_i32(const json::value& v) {
  return read_integer<std::int32_t>(v, "i32");
}
ReadResult<std::int64_t> read_i64(const json::value& v) {
  return read_integer<std::int64_t>(v, "i64");
}

// --- text parser ----------------------------------------------------------------------

namespace {

// Limits the containers that are built: 127 may be open at once, and the 128th stops the parse.
constexpr std::size_t kMaxDepth = 127;
// Skipped values are not built, so only the parser's own bound applies to them.
constexpr std::size_t kMaxSkippedDepth = 4096;

// Builds a json::value from basic_parser events. Unlike json::parser it records repeated
// keys (for the duplicate-field rule of text reads), gives the later value the place of
// the first occurrence, and can leave the values of undeclared top-level keys unbuilt.
class TreeBuilder {
 public:
  // basic_parser takes these four limits from its handler. The largest size_t switches them off,
  // leaving the length of the text as the bound.
  static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);

  // Options are held by reference and the text as a view, so both must outlive the builder. The
  // arena starts at twice the text size but no less than 1024 bytes: 100 bytes of text give 1024,
  // 1000 give 2000.
  TreeBuilder(const TextOptions& options, std::string_view text)
      : options_(options),
        text_(text),
        index_(text),
        storage_(json::make_shared_resource<json::monotonic_resource>(
            std::max<std::size_t>(1024, text.size() * 2))) {}

  bool on_document_begin(boost::system::error_code&) { return true; }
  bool on_document_end(boost::system::error_code&) { return true; }

  bool on_array_begin(boost::system::error_code& ec) { return begin_container(false, ec); }
  bool on_array_end(std::size_t, boost::system::error_code&) {
    if (end_skipped()) return true;
    // The array's elements are the values from first_value up. With values x, a, b and first_value
    // 1, a and b move into the array, the stack shrinks to x, and the array is pushed as the next
    // value of the enclosing container.
    Frame frame = frames_.back();
    frames_.pop_back();
    json::array array(storage_);
    array.reserve(values_.size() - frame.first_value);
    for (std::size_t i = frame.first_value; i < values_.size(); ++i) {
      array.push_back(std::move(values_[i]));
    }
    values_.resize(frame.first_value);
    push(json::value(std::move(array)));
    return true;
  }

  bool on_object_begin(boost::system::error_code& ec) { return begin_container(true, ec); }
  bool on_object_end(std::size_t, boost::system::error_code&) {
    if (end_skipped()) return true;
    Frame frame = frames_.back();
    frames_.pop_back();
    // Keys and values pair up by position: nested containers have already shrunk to one value
    // each, and a skipped key leaves neither a key nor a value behind.
    const std::size_t count = values_.size() - frame.first_value;
    json::object object(storage_);
    object.reserve(count);
    std::vector<std::size_t> repeated;
    for (std::size_t i = 0; i < count; ++i) {
      PendingKey& key = keys_[frame.first_key + i];
      // Relies on emplace leaving its argument alone when the key exists, so the same value can
      // still be moved in below. For {"a":1,"b":2,"a":3} the member a stays first, its 1 gives way
      // to 3, and index 2 is noted as repeated.
      auto [it, inserted] = object.emplace(key.text, std::move(values_[frame.first_value + i]));
      if (!inserted) {
        index_.keep_displaced(std::move(it->value()));
        it->value() = std::move(values_[frame.first_value + i]);
        repeated.push_back(i);
      }
    }
    json::value built(std::move(object));
    // Uses the first key that was kept; undeclared top-level keys in front of it do not count.
    if (count > 0) index_.note_object(built.get_object(), keys_[frame.first_key].offset);
    for (std::size_t i : repeated) {
      PendingKey& key = keys_[frame.first_key + i];
      // The key text can be moved away now, because the object holds its own copy. This has to
      // happen before the stack is cut back below.
      index_.add_repeated(built.get_object(), std::move(key.text), key.offset);
    }
    keys_.resize(frame.first_key);
    values_.resize(frame.first_value);
    push(std::move(built));
    return true;
  }

  bool on_string_part(std::string_view s, std::size_t, boost::system::error_code&) {
    // A skipped string arrives in parts too (the run before an escape, a full escape
    // buffer); kept, those parts would become the front of the next key or string.
    if (skip_depth_ == 0 && !skip_next_) buffer_.append(s);
    return true;
  }
  bool on_string(std::string_view s, std::size_t, boost::system::error_code&) {
    if (scalar_skipped()) return true;
    // An empty buffer means the string came in one piece and needs no joining. Otherwise this is
    // the last part, and the buffer is cleared because keys use it too.
    if (buffer_.empty()) {
      push(json::value(json::string_view(s.data(), s.size()), storage_));
    } else {
      buffer_.append(s);
      push(json::value(json::string_view(buffer_.data(), buffer_.size()), storage_));
      buffer_.clear();
    }
    return true;
  }

  bool on_key_part(std::string_view s, std::size_t, boost::system::error_code&) {
    if (skip_depth_ > 0) return true;
    // Only the first part marks the start; a later one would move it into the middle of the key.
    if (buffer_.empty()) key_start_ = s.data();
    buffer_.append(s);
    return true;
  }
  bool on_key(std::string_view s, std::size_t, boost::system::error_code&) {
    if (skip_depth_ > 0) return true;
    std::string key;
    if (buffer_.empty()) {
      key_start_ = s.data();
      key.assign(s);
    } else {
      buffer_.append(s);
      key = std::move(buffer_);
      // A moved-from string has unspecified content, so it is cleared before the next key or
      // string relies on it being empty.
      buffer_.clear();
    }
    // One open frame means a key of the outermost object. A key count of 0 turns the filter off.
    // An undeclared key is not pushed, so its repeats are not recorded either.
    if (frames_.size() == 1 && options_.top_level_key_count > 0 && !is_top_level_key(key)) {
      skip_next_ = true;
      return true;
    }
    keys_.push_back(PendingKey{std::move(key), key_offset()});
    return true;
  }

  // The parts can be ignored since the finished number arrives through one of the next three
  // callbacks.
  bool on_number_part(std::string_view, boost::system::error_code&) { return true; }
  bool on_int64(std::int64_t i, std::string_view, boost::system::error_code&) {
    if (!scalar_skipped()) push(json::value(i, storage_));
    return true;
  }
  bool on_uint64(std::uint64_t u, std::string_view, boost::system::error_code&) {
    if (!scalar_skipped()) push(json::value(u, storage_));
    return true;
  }
  bool on_double(double d, std::string_view text, boost::system::error_code& ec) {
    // The skip test comes before the range test, so a number under an undeclared key is not judged
    // here. It also has to run for each scalar, as it clears skip_next_.
    if (scalar_skipped()) return true;
    if (!std::isfinite(d)) {
      // Remembers where the number starts, which parse_text reports instead of the place where the
      // parser stopped. Returning false with `ec` set ends the parse.
      out_of_range_at_ = offset_of(text);
      ec = json::error::exponent_overflow;
      return false;
    }
    push(json::value(d, storage_));
    return true;
  }
  bool on_bool(bool b, boost::system::error_code&) {
    if (!scalar_skipped()) push(json::value(b, storage_));
    return true;
  }
  bool on_null(boost::system::error_code&) {
    if (!scalar_skipped()) push(json::value(nullptr, storage_));
    return true;
  }
  bool on_comment_part(std::string_view, boost::system::error_code&) { return true; }
  bool on_comment(std::string_view, boost::system::error_code&) { return true; }

  bool depth_exceeded() const { return depth_exceeded_; }
  // Where a number too large for a double begins, when one stopped the parse.
  std::optional<std::size_t> out_of_range_at() const { return out_of_range_at_; }

  // Moved out, not assigned: an assignment would copy the tree out of its arena.
  ParsedText take() {
    // After a complete document the root is the one value left on the stack. Its storage pointer
    // shares ownership of the arena, so the tree stays valid once the builder is gone. Call this
    // once, since it empties the builder.
    if (values_.empty()) return ParsedText{json::value(), std::move(index_)};
    return ParsedText{std::move(values_.back()), std::move(index_)};
  }

 private:
  // The stack heights at the moment a container opened; whatever lies above them belongs to that
  // container.
  struct Frame {
    std::size_t first_value;
    std::size_t first_key;
  };
  struct PendingKey {
    std::string text;
    std::size_t offset;
  };

  bool begin_container(bool, boost::system::error_code& ec) {
    // Turns a pending skip into a depth count. For an undeclared key with the value [{}] the depth
    // goes 1, 2, 1, 0, after which the next key is read normally. Skipped containers open no
    // frame, so kMaxDepth does not apply to them.
    if (skip_depth_ > 0 || skip_next_) {
      skip_next_ = false;
      ++skip_depth_;
      return true;
    }
    if (frames_.size() + 1 > kMaxDepth) {
      depth_exceeded_ = true;
      ec = json::error::too_deep;
      return false;
    }
    frames_.push_back(Frame{values_.size(), keys_.size()});
    return true;
  }

  // True for each closing bracket of a skipped value, its outermost one included, so the caller
  // builds nothing for it.
  bool end_skipped() {
    if (skip_depth_ == 0) return false;
    --skip_depth_;
    return true;
  }

  // Inside a skipped container the depth alone decides. A skipped scalar directly after its key
  // uses up skip_next_, or the following value would be lost as well.
  bool scalar_skipped() {
    if (skip_depth_ > 0) return true;
    if (skip_next_) {
      skip_next_ = false;
      return true;
    }
    return false;
  }

  bool is_top_level_key(std::string_view key) const {
    for (std::size_t i = 0; i < options_.top_level_key_count; ++i) {
      if (options_.top_level_keys[i] == key) return true;
    }
    return false;
  }

  void push(json::value v) { values_.push_back(std::move(v)); }

  // Where the current key starts (its opening quotation mark) when the parser handed us a
  // view into the text; keys with escapes come from the parser's own buffer and count as
  // standing at the start of the text.
  std::size_t key_offset() const {
    // In {"ab":1} the key text starts at offset 2 and the result is 1, its quotation mark. A start
    // equal to `begin` is refused because no quotation mark could stand before it.
    const char* begin = text_.data();
    if (key_start_ == nullptr || key_start_ <= begin || key_start_ > begin + text_.size()) return 0;
    return static_cast<std::size_t>(key_start_ - begin) - 1;
  }
  const char* key_start_ = nullptr;

  // The offset of the number whose last part is `part`: the parser hands a number that
  // stands whole in the text as a view into it, and counts back from the end otherwise.
  std::size_t offset_of(std::string_view part) const {
    const char* begin = text_.data();
    const char* at = part.data();
    if (at != nullptr && at >= begin && at + part.size() <= begin + text_.size()) {
      return static_cast<std::size_t>(at - begin);
    }
    return text_.size();
  }

  const TextOptions& options_;
  std::string_view text_;
  std::vector<Frame> frames_;
  std::vector<json::value> values_;
  std::vector<PendingKey> keys_;
  // Joins the parts of both strings and keys, so it must be empty whenever one of them ends.
  std::string buffer_;
  TextIndex index_;
  // One arena for the whole tree: it is built once, read, and dropped whole.
  json::storage_ptr storage_;
  // Open containers inside the value being skipped; 0 when values are being built.
  std::size_t skip_depth_ = 0;
  // Set between an undeclared key and the start of its value.
  bool skip_next_ = false;
  bool depth_exceeded_ = false;
  std::optional<std::size_t> out_of_range_at_;
};

// The four characters JSON allows as white space; std::isspace would also accept vertical tab and
// form feed.
bool is_json_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string describe_parse_error(const boost::system::error_code& ec, bool at_end) {
  // Tested before at_end, so that nesting too deep at the very end of the text is not reported as
  // a missing rest.
  if (ec == json::error::too_deep) return "recursion limit exceeded";
  if (at_end || ec == json::error::incomplete) return "EOF while parsing a value";
  if (ec == json::error::syntax) return "expected value";
  if (ec == json::error::illegal_leading_surrogate ||
      ec == json::error::illegal_trailing_surrogate || ec == json::error::invalid_escape ||
      ec == json::error::expected_hex_digit) {
    return "invalid escape";
  }
  return ec.message();
}

}  // namespace

ReadResult<ParsedText> parse_text(std::string_view text, const TextOptions& options) {
  json::parse_options parse_options;
  // The parser gets the wider bound, since it cannot tell skipped containers from built ones; the
  // builder enforces the narrower one itself.
  parse_options.max_depth = kMaxSkippedDepth;
  json::basic_parser<TreeBuilder> parser(parse_options, options, text);

  boost::system::error_code ec;
  // Passing false says that no more text follows, so an unfinished value is an error. `used`
  // counts the bytes consumed and serves as the error position.
  const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
  if (ec) {
    // The builder's own reasons are checked before the general error code, as they carry a better
    // position or message.
    if (const auto at = parser.handler().out_of_range_at()) {
      auto [line, column] = line_column(text, *at);
      return std::unexpected(ReadError{"number out of range", line, column});
    }
    if (parser.handler().depth_exceeded()) {
      auto [line, column] = line_column(text, used);
      return std::unexpected(ReadError{"recursion limit exceeded", line, column});
    }
    const bool at_end = used >= text.size();
    auto [line, column] = line_column(text, used);
    return std::unexpected(ReadError{describe_parse_error(ec, at_end), line, column});
  }
  std::size_t rest = used;
  while (rest < text.size() && is_json_space(text[rest])) ++rest;
  if (rest < text.size()) {
    auto [line, column] = line_column(text, rest);
    return std::unexpected(ReadError{"trailing characters", line, column});
  }
  return parser.handler().take();
}

// --- writing --------------------------------------------------------------------------

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // As a plain char, a byte of a multi-byte character may be negative and would pass for a
    // control character below.
    const auto c = static_cast<unsigned char>(text[i]);
    const char* escape = nullptr;
    switch (c) {
      case '"':
        escape = "\\\"";
        break;
      case '\\':
        escape = "\\\\";
        break;
      case '\b':
        escape = "\\b";
        break;
      case '\t':
        escape = "\\t";
        break;
      case '\n':
        escape = "\\n";
        break;
      case '\f':
        escape = "\\f";
        break;
      case '\r':
        escape = "\\r";
        break;
      default:
        // Continues the loop, not the switch: the byte joins the pending run, which is copied in
        // one go at the next escape or at the end. Bytes from 0x80 up pass through unchanged.
        if (c >= 0x20) continue;
    }
    out.append(text.substr(run, i - run));
    run = i + 1;
    if (escape != nullptr) {
      out.append(escape);
    } else {
      const char u[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
      out.append(u, sizeof u);
    }
  }
  out.append(text.substr(run));
  out.push_back('"');
}

// Appends compact text and recurses into containers. On failure `out` keeps what was written so
// far, so a caller that reuses the string has to discard it.
ProtoResult<void> append_json_value(std::string& out, const json::value& value) {
  switch (value.kind()) {
    case json::kind::null:
      out.append("null");
      return {};
    case json::kind::bool_:
      out.append(value.get_bool() ? "true" : "false");
      return {};
    case json::kind::int64:
      fmt::format_to(std::back_inserter(out), "{}", value.get_int64());
      return {};
    case json::kind::uint64:
      fmt::format_to(std::back_inserter(out), "{}", value.get_uint64());
      return {};
    case json::kind::double_:
      // JSON has no notation for infinity or NaN, so such a number fails the whole write, however
      // deeply it is nested.
      if (!std::isfinite(value.get_double())) {
        return std::unexpected(ProtoError::json(std::string(kNonFiniteNumber)));
      }
      out.append(format_double(value.get_double()));
      return {};
    case json::kind::string:
      append_json_string(out, value.get_string());
      return {};
    case json::kind::array: {
      out.push_back('[');
      bool first = true;
      for (const json::value& element : value.get_array()) {
        if (!first) out.push_back(',');
        first = false;
        if (auto written = append_json_value(out, element); !written) return written;
      }
      out.push_back(']');
      return {};
    }
    case json::kind::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& member : value.get_object()) {
        if (!first) out.push_back(',');
        first = false;
        append_json_string(out, member.key());
        out.push_back(':');
        if (auto written = append_json_value(out, member.value()); !written) return written;
      }
      out.push_back('}');
      return {};
    }
  }
  return {};
}

// Gives the complete text or an error; partial output stays in the local string and is dropped.
ProtoResult<std::string> write_json_value(const json::value& value) {
  std::string out;
  if (auto written = append_json_value(out, value); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return out;
}

}  // namespace korvel::proto
