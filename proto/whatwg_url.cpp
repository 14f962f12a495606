#include "proto/whatwg_url.hpp"

#include <unicode/uidna.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "proto/utf8.hpp"

namespace korvel::proto {
namespace {

// What the user is told when an address cannot be parsed.
constexpr const char* kMissingScheme = "missing URL scheme";
constexpr const char* kUnsupportedScheme = "unsupported URL scheme";
constexpr const char* kEmptyHost = "empty host";
constexpr const char* kInvalidPort = "invalid port number";
constexpr const char* kInvalidIpv4 = "invalid IPv4 address";
constexpr const char* kInvalidIpv6 = "invalid IPv6 address";
constexpr const char* kInvalidDomain = "invalid domain name";
constexpr const char* kInvalidHostCharacter = "invalid character in host name";

constexpr char32_t kEof = 0x110000;  // past every code point

using Failure = std::unexpected<std::string>;

bool is_ascii_alpha(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool is_ascii_hex(char32_t c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char32_t ascii_lower(char32_t c) {
  return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}
unsigned hex_value(char32_t c) {
  if (is_ascii_digit(c)) return c - '0';
  return ascii_lower(c) - 'a' + 10;
}

// The percent-encode sets.
bool in_c0_control_set(char32_t c) {
  return c < 0x20 || c > 0x7E;
}
bool in_fragment_set(char32_t c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
bool in_query_set(char32_t c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
bool in_special_query_set(char32_t c) {
  return in_query_set(c) || c == '\'';
}
bool in_path_set(char32_t c) {
  return in_query_set(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
}
bool in_userinfo_set(char32_t c) {
  return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
         (c >= '[' && c <= '^') || c == '|';
}

void percent_encode(std::string& out, char32_t c, bool (*in_set)(char32_t)) {
  if (!in_set(c)) {
    out += static_cast<char>(c);
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string bytes;
  append_utf8(bytes, c);
  for (const char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    out += '%';
    out += kHex[u >> 4];
    out += kHex[u & 0xF];
  }
}

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && is_ascii_hex(static_cast<unsigned char>(s[i + 1])) &&
        is_ascii_hex(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(hex_value(static_cast<unsigned char>(s[i + 1])) * 16 +
                               hex_value(static_cast<unsigned char>(s[i + 2])));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool is_forbidden_host_code_point(char32_t c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(char32_t c) {
  return is_forbidden_host_code_point(c) || c < 0x20 || c == '%' || c == 0x7F;
}

// ---- IPv4 ----

// Values at or above 2^32 never make an address; parsing saturates there.
constexpr std::uint64_t kIpv4Cap = std::uint64_t{1} << 33;

std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  unsigned radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    const bool ok = radix == 16  ? is_ascii_hex(c)
                    : radix == 8 ? (c >= '0' && c <= '7')
                                 : is_ascii_digit(c);
    if (!ok) return std::nullopt;
    value = value * radix + hex_value(c);
    if (value > kIpv4Cap) value = kIpv4Cap;
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

bool ends_in_a_number(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty()) {
    bool digits = true;
    for (const char c : last) digits = digits && is_ascii_digit(static_cast<unsigned char>(c));
    if (digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::expected<std::string, std::string> parse_ipv4(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return Failure(kInvalidIpv4);
  std::vector<std::uint64_t> numbers;
  for (const auto part : parts) {
    auto n = parse_ipv4_number(part);
    if (!n) return Failure(kInvalidIpv4);
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return Failure(kInvalidIpv4);
  }
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) {
    return Failure(kInvalidIpv4);
  }
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out += '.';
  }
  return out;
}

// ---- IPv6 ----

std::expected<std::string, std::string> parse_ipv6(std::u32string_view in) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) { return i < in.size() ? in[i] : kEof; };

  if (at(p) == ':') {
    if (at(p + 1) != ':') return Failure(kInvalidIpv6);
    p += 2;
    compress = ++piece;
  }
  while (at(p) != kEof) {
    if (piece == 8) return Failure(kInvalidIpv6);
    if (at(p) == ':') {
      if (compress) return Failure(kInvalidIpv6);
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && is_ascii_hex(at(p))) {
      value = value * 16 + hex_value(at(p));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return Failure(kInvalidIpv6);
      p -= length;
      if (piece > 6) return Failure(kInvalidIpv6);
      int numbers_seen = 0;
      while (at(p) != kEof) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return Failure(kInvalidIpv6);
          }
        }
        if (!is_ascii_digit(at(p))) return Failure(kInvalidIpv6);
        while (is_ascii_digit(at(p))) {
          const unsigned number = at(p) - '0';
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return Failure(kInvalidIpv6);
          } else {
            *ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return Failure(kInvalidIpv6);
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return Failure(kInvalidIpv6);
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == kEof) return Failure(kInvalidIpv6);
    } else if (at(p) != kEof) {
      return Failure(kInvalidIpv6);
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return Failure(kInvalidIpv6);
  }

  // The first longest run of two or more zero pieces is written as "::".
  std::optional<std::size_t> zeros_at;
  std::size_t zeros_len = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > zeros_len) {
      zeros_at = i;
      zeros_len = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (zeros_at && i == *zeros_at) {
      out += i == 0 ? "::" : ":";
      i += zeros_len - 1;
      continue;
    }
    std::string digits;
    for (unsigned v = address[i]; digits.empty() || v != 0; v >>= 4) {
      digits.insert(digits.begin(), kHex[v & 0xF]);
    }
    out += digits;
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

// ---- domains ----

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

const UIDNA* uts46() {
  static const std::unique_ptr<UIDNA, IdnaCloser> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
    if (U_FAILURE(status)) idna = nullptr;
    return std::unique_ptr<UIDNA, IdnaCloser>(idna);
  }();
  return instance.get();
}

// UTS #46 ToASCII as the URL Standard runs it when not strict: hyphen placement and DNS
// lengths are not checked, which ICU reports but cannot switch off.
constexpr std::uint32_t kIgnoredIdnaErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

std::expected<std::string, std::string> domain_to_ascii(std::string_view domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr || domain.size() > static_cast<std::size_t>(INT32_MAX / 4)) {
    return Failure(kInvalidDomain);
  }
  const auto length = static_cast<std::int32_t>(domain.size());
  std::string out(domain.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t written =
        uidna_nameToASCII_UTF8(idna, domain.data(), length, out.data(),
                               static_cast<std::int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<std::size_t>(written), '\0');
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnoredIdnaErrors) != 0) {
      return Failure(kInvalidDomain);
    }
    out.resize(static_cast<std::size_t>(written));
    break;
  }
  if (out.empty()) return Failure(kInvalidDomain);
  for (const char c : out) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
      return Failure(kInvalidHostCharacter);
    }
  }
  return out;
}

// The host parser of special URLs; gives the host's serialisation.
std::expected<std::string, std::string> parse_host(std::u32string_view input) {
  if (input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return Failure(kInvalidIpv6);
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  std::string utf8;
  for (const char32_t c : input) append_utf8(utf8, c);
  const std::string domain = percent_decode(utf8);
  // Decoding that is not UTF-8 would give U+FFFD, which no domain may hold.
  if (!is_valid_utf8(domain)) return Failure(kInvalidDomain);
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return ascii;
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

bool is_single_dot(std::string_view s) {
  return s == "." || (s.size() == 3 && s[0] == '%' && s[1] == '2' && (s[2] == 'e' || s[2] == 'E'));
}

bool is_double_dot(std::string_view s) {
  const auto dot_at = [&](std::size_t& i) {
    if (i < s.size() && s[i] == '.') {
      ++i;
      return true;
    }
    if (i + 2 < s.size() && s[i] == '%' && s[i + 1] == '2' &&
        (s[i + 2] == 'e' || s[i + 2] == 'E')) {
      i += 3;
      return true;
    }
    return false;
  };
  std::size_t i = 0;
  return dot_at(i) && dot_at(i) && i == s.size();
}

bool is_c0_or_space(char32_t c) {
  return c <= 0x20;
}

}  // namespace

std::string WebUrl::href() const {
  std::string out = scheme + "://";
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ':' + password;
    out += '@';
  }
  out += host;
  if (port) out += ':' + std::to_string(*port);
  out += path;
  if (query) out += '?' + *query;
  if (fragment) out += '#' + *fragment;
  return out;
}

std::expected<WebUrl, std::string> parse_web_url(std::string_view input) {
  std::u32string in;
  in.reserve(input.size());
  for (std::size_t i = 0; i < input.size();) in += next_utf8_code_point(input, i);
  // Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
  std::size_t first = 0;
  std::size_t last = in.size();
  while (first < last && is_c0_or_space(in[first])) ++first;
  while (last > first && is_c0_or_space(in[last - 1])) --last;
  std::u32string text;
  text.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) {
    if (in[i] != '\t' && in[i] != '\n' && in[i] != '\r') text += in[i];
  }

  enum class State {
    SchemeStart,
    Scheme,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    PathStart,
    Path,
    Query,
    Fragment,
  };

  WebUrl url;
  State state = State::SchemeStart;
  std::u32string buffer;  // scheme, authority, host and port
  std::string segment;    // the path segment being read, already encoded
  std::vector<std::string> segments;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  std::uint16_t default_port = 0;

  const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(text.size());
  for (std::ptrdiff_t p = 0;; ++p) {
    const char32_t c = p < size ? text[static_cast<std::size_t>(p)] : kEof;
    switch (state) {
      case State::SchemeStart:
        if (!is_ascii_alpha(c)) return Failure(kMissingScheme);
        buffer += ascii_lower(c);
        state = State::Scheme;
        break;
      case State::Scheme:
        if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer += ascii_lower(c);
        } else if (c == ':') {
          if (buffer == U"http") {
            url.scheme = "http";
            default_port = 80;
          } else if (buffer == U"https") {
            url.scheme = "https";
            default_port = 443;
          } else {
            return Failure(kUnsupportedScheme);
          }
          buffer.clear();
          state = State::SpecialAuthoritySlashes;
        } else {
          return Failure(kMissingScheme);
        }
        break;
      case State::SpecialAuthoritySlashes:
        state = State::SpecialAuthorityIgnoreSlashes;
        if (c == '/' && p + 1 < size && text[static_cast<std::size_t>(p + 1)] == '/') {
          ++p;
        } else {
          --p;
        }
        break;
      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --p;
        }
        break;
      case State::Authority:
        if (c == '@') {
          if (at_sign_seen) buffer.insert(0, U"%40");
          at_sign_seen = true;
          for (const char32_t b : buffer) {
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            percent_encode(password_token_seen ? url.password : url.username, b, in_userinfo_set);
          }
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || c == '\\') {
          if (at_sign_seen && buffer.empty()) return Failure(kEmptyHost);
          p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::Host;
        } else {
          buffer += c;
        }
        break;
      case State::Host:
        if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return Failure(kEmptyHost);
          auto host = parse_host(buffer);
          if (!host) return Failure(std::move(host.error()));
          url.host = std::move(*host);
          buffer.clear();
          state = State::Port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || c == '\\') {
          --p;
          if (buffer.empty()) return Failure(kEmptyHost);
          auto host = parse_host(buffer);
          if (!host) return Failure(std::move(host.error()));
          url.host = std::move(*host);
          buffer.clear();
          state = State::PathStart;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer += c;
        }
        break;
      case State::Port:
        if (is_ascii_digit(c)) {
          buffer += c;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || c == '\\') {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (const char32_t d : buffer) {
              port = port * 10 + (d - '0');
              if (port > 65535) return Failure(kInvalidPort);
            }
            if (port != default_port) url.port = static_cast<std::uint16_t>(port);
            buffer.clear();
          }
          state = State::PathStart;
          --p;
        } else {
          return Failure(kInvalidPort);
        }
        break;
      case State::PathStart:
        state = State::Path;
        if (c != '/' && c != '\\') --p;
        break;
      case State::Path:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          const bool slash = c == '/' || c == '\\';
          if (is_double_dot(segment)) {
            if (!segments.empty()) segments.pop_back();
            if (!slash) segments.emplace_back();
          } else if (is_single_dot(segment)) {
            if (!slash) segments.emplace_back();
          } else {
            segments.push_back(std::move(segment));
          }
          segment.clear();
          if (c == '?') {
            url.query.emplace();
            state = State::Query;
          } else if (c == '#') {
            url.fragment.emplace();
            state = State::Fragment;
          }
        } else {
          percent_encode(segment, c, in_path_set);
        }
        break;
      case State::Query:
        if (c == '#') {
          url.fragment.emplace();
          state = State::Fragment;
        } else if (c != kEof) {
          percent_encode(*url.query, c, in_special_query_set);
        }
        break;
      case State::Fragment:
        if (c != kEof) percent_encode(*url.fragment, c, in_fragment_set);
        break;
    }
    if (p >= size) break;
  }

  // Input that ends inside the scheme has none.
  if (url.scheme.empty()) return Failure(kMissingScheme);
  for (const auto& s : segments) url.path += '/' + s;
  return url;
}

}  // namespace korvel::proto
