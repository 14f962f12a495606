#include "proto/url.hpp"

#include <gtest/gtest.h>

#include <string>

#include "proto/whatwg_url.hpp"

namespace korvel::proto {
namespace {

enum class Local { Either, Allowed, Refused };

struct NormalizeCase {
  const char* address;
  Local local;
  const char* result;   // nullptr: fails
  const char* failure;  // the InvalidUrl message when it fails
};

class NormalizeServerUrl : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeServerUrl, Address) {
  const auto& c = GetParam();
  for (const bool allow : {false, true}) {
    if ((c.local == Local::Allowed && !allow) || (c.local == Local::Refused && allow)) continue;
    SCOPED_TRACE(allow ? "allow_insecure_local" : "secure only");
    auto r = normalize_server_url(c.address, allow);
    if (c.result != nullptr) {
      ASSERT_TRUE(r) << r.error().text;
      EXPECT_EQ(*r, c.result);
    } else {
      ASSERT_FALSE(r) << *r;
      EXPECT_EQ(r.error().kind, ProtoErrorKind::InvalidUrl);
      EXPECT_EQ(r.error().text, c.failure);
    }
  }
}

constexpr const char* kScheme = "Unsupported server URL scheme: ";
const std::string kMailto = std::string(kScheme) + "mailto:";
const std::string kFtp = std::string(kScheme) + "ftp:";
const std::string kLocalhost = std::string(kScheme) + "localhost:";
const std::string kServerLan = std::string(kScheme) + "server.lan:";
const std::string kHttp = std::string(kScheme) + "http:";

INSTANTIATE_TEST_SUITE_P(
    Examples, NormalizeServerUrl,
    ::testing::Values(
        NormalizeCase{"", Local::Either, nullptr, "Server address is required"},
        NormalizeCase{" \t\r\n\u00a0\u2028\u3000", Local::Either, nullptr,
                      "Server address is required"},
        NormalizeCase{"localhost:8080", Local::Allowed, "http://localhost:8080", nullptr},
        NormalizeCase{"localhost:8080", Local::Refused, "https://localhost:8080", nullptr},
        NormalizeCase{"LOCALHOST", Local::Allowed, "http://localhost", nullptr},
        NormalizeCase{"[::1]:3000", Local::Allowed, "http://[::1]:3000", nullptr},
        NormalizeCase{"10.0.2.2:3000", Local::Refused, "https://10.0.2.2:3000", nullptr},
        NormalizeCase{"server.lan", Local::Allowed, "https://server.lan", nullptr},
        NormalizeCase{"ws://Server.Lan", Local::Either, "http://server.lan", nullptr},
        NormalizeCase{"WSS://server.lan:8443/base/", Local::Either, "https://server.lan:8443/base",
                      nullptr},
        NormalizeCase{"https://Server.Lan:443/path/?q#f", Local::Either, "https://server.lan/path",
                      nullptr},
        NormalizeCase{"http://server.lan:80/", Local::Either, "http://server.lan", nullptr},
        NormalizeCase{"server.lan/base//", Local::Either, "https://server.lan/base", nullptr},
        NormalizeCase{"server.lan:8080/x?y", Local::Either, "https://server.lan:8080/x", nullptr},
        NormalizeCase{"server.lan/my file", Local::Either, "https://server.lan/my%20file", nullptr},
        NormalizeCase{"my server.lan", Local::Either, nullptr, "invalid character in host name"},
        NormalizeCase{"mailto:x", Local::Either, nullptr, kMailto.c_str()},
        NormalizeCase{"ftp://server.lan", Local::Either, nullptr, kFtp.c_str()},
        NormalizeCase{"localhost:", Local::Either, nullptr, kLocalhost.c_str()},
        NormalizeCase{"Server.Lan:abc", Local::Either, nullptr, kServerLan.c_str()},
        NormalizeCase{"http:/server.lan", Local::Either, nullptr, kHttp.c_str()},
        NormalizeCase{"://server.lan", Local::Either, nullptr, "empty host"}));

// What the address rules leave to the URL parser, seen through them.
INSTANTIATE_TEST_SUITE_P(
    Parser, NormalizeServerUrl,
    ::testing::Values(
        // The local-host test compares the parsed host, so every spelling of one counts.
        NormalizeCase{"127.1", Local::Allowed, "http://127.0.0.1", nullptr},
        NormalizeCase{"0x7f.0.0.1:8080", Local::Allowed, "http://127.0.0.1:8080", nullptr},
        NormalizeCase{"[0:0:0:0:0:0:0:1]", Local::Allowed, "http://[::1]", nullptr},
        NormalizeCase{"LocalHost.:1", Local::Allowed, "https://localhost.:1", nullptr},
        NormalizeCase{"10.0.3.2", Local::Allowed, "http://10.0.3.2", nullptr},
        NormalizeCase{"127.0.0.1", Local::Refused, "https://127.0.0.1", nullptr},
        NormalizeCase{"localhost:08080", Local::Allowed, "http://localhost:8080", nullptr},
        // A named scheme is kept whatever the host.
        NormalizeCase{"HTTP://LOCALHOST:8080", Local::Refused, "http://localhost:8080", nullptr},
        NormalizeCase{"https://localhost", Local::Allowed, "https://localhost", nullptr},
        NormalizeCase{"  server.lan\t", Local::Either, "https://server.lan", nullptr},
        NormalizeCase{"Bücher.example/ü", Local::Either, "https://xn--bcher-kva.example/%C3%BC",
                      nullptr},
        NormalizeCase{"https://server.lan\\a\\.\\b\\..\\c", Local::Either, "https://server.lan/a/c",
                      nullptr},
        NormalizeCase{"server.lan#frag/more", Local::Either, "https://server.lan", nullptr},
        NormalizeCase{"server.lan:99999", Local::Either, nullptr, "invalid port number"},
        NormalizeCase{"https://server.lan:65536", Local::Either, nullptr, "invalid port number"},
        NormalizeCase{"https://server.lan:8a", Local::Either, nullptr, "invalid port number"},
        NormalizeCase{"https://[::1", Local::Either, nullptr, "invalid IPv6 address"},
        NormalizeCase{"https://1.2.3.256", Local::Either, nullptr, "invalid IPv4 address"},
        NormalizeCase{"https://xn--a.lan", Local::Either, nullptr, "invalid domain name"},
        NormalizeCase{"https://", Local::Either, nullptr, "empty host"},
        // A scheme-like prefix that is neither a scheme nor a host with a port.
        NormalizeCase{"localhost:8080\\x", Local::Either, nullptr, kLocalhost.c_str()},
        NormalizeCase{"1a://h", Local::Either, "https://1a//h", nullptr}));

// A server address is stored and shown as it is, so credentials in it are refused rather
// than kept in the clear; an empty user-info section carries none and is dropped.
INSTANTIATE_TEST_SUITE_P(
    Credentials, NormalizeServerUrl,
    ::testing::Values(
        NormalizeCase{"https://user:secret@server.lan", Local::Either, nullptr,
                      "A server address may not contain a user name or password"},
        NormalizeCase{"https://user@server.lan", Local::Either, nullptr,
                      "A server address may not contain a user name or password"},
        NormalizeCase{"https://:secret@server.lan/base", Local::Either, nullptr,
                      "A server address may not contain a user name or password"},
        NormalizeCase{"user@localhost:8080", Local::Either, nullptr,
                      "A server address may not contain a user name or password"},
        NormalizeCase{"wss://a:b@server.lan", Local::Either, nullptr,
                      "A server address may not contain a user name or password"},
        NormalizeCase{"https://@server.lan", Local::Either, "https://server.lan", nullptr},
        NormalizeCase{"https://:@server.lan", Local::Either, "https://server.lan", nullptr},
        NormalizeCase{"https://server.lan/a@b", Local::Either, "https://server.lan/a@b", nullptr},
        NormalizeCase{"https://server.lan?user:secret@x", Local::Either, "https://server.lan",
                      nullptr}));

TEST(NormalizeServerUrl, CredentialsNeverReachTheMessageOrTheDerivedUrls) {
  for (const char* address : {"https://user:secret@server.lan", "wss://user:secret@server.lan"}) {
    for (auto r : {normalize_server_url(address, true), rest_url(address, "/api/auth/login"),
                   ws_url_for_server(address)}) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().kind, ProtoErrorKind::InvalidUrl);
      EXPECT_EQ(r.error().text.find("secret"), std::string::npos) << r.error().text;
    }
  }
}

TEST(NormalizeServerUrl, ResultNormalisesToItself) {
  for (const char* address :
       {"localhost:8080", "WSS://Server.Lan:8443/base/", "server.lan/my file//", "127.1",
        "[0:0::1]:3000", "Bücher.example/a/../b", "https://server.lan/%2e%2E/x"}) {
    for (const bool allow : {false, true}) {
      auto once = normalize_server_url(address, allow);
      ASSERT_TRUE(once) << address;
      auto twice = normalize_server_url(*once, allow);
      ASSERT_TRUE(twice) << *once;
      EXPECT_EQ(*twice, *once);
    }
  }
}

enum class Op { Rest, Ws, Join };

struct DerivedCase {
  Op op;
  const char* address;
  const char* path;
  const char* result;
};

class DerivedUrls : public ::testing::TestWithParam<DerivedCase> {};

TEST_P(DerivedUrls, Build) {
  const auto& c = GetParam();
  switch (c.op) {
    case Op::Rest: {
      auto r = rest_url(c.address, c.path);
      ASSERT_TRUE(r) << r.error().text;
      EXPECT_EQ(*r, c.result);
      break;
    }
    case Op::Ws: {
      auto r = ws_url_for_server(c.address);
      ASSERT_TRUE(r) << r.error().text;
      EXPECT_EQ(*r, c.result);
      break;
    }
    case Op::Join:
      EXPECT_EQ(join_url_path(c.address, c.path), c.result);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DerivedUrls,
    ::testing::Values(
        DerivedCase{Op::Rest, "https://server.lan/base", "/api/auth/login",
                    "https://server.lan/base/api/auth/login"},
        DerivedCase{Op::Rest, "server.lan", "api/x", "https://server.lan/api/x"},
        DerivedCase{Op::Rest, "server.lan", "", "https://server.lan"},
        DerivedCase{Op::Rest, "http://localhost:8080", "/api/files/a b",
                    "http://localhost:8080/api/files/a b"},
        DerivedCase{Op::Rest, "localhost:8080", "/api/me", "https://localhost:8080/api/me"},
        DerivedCase{Op::Ws, "http://localhost:8080", nullptr, "ws://localhost:8080/ws"},
        DerivedCase{Op::Ws, "https://server.lan/base/", nullptr, "wss://server.lan/base/ws"},
        DerivedCase{Op::Ws, "localhost:8080", nullptr, "wss://localhost:8080/ws"},
        DerivedCase{Op::Ws, "ws://Server.Lan", nullptr, "ws://server.lan/ws"},
        DerivedCase{Op::Join, "https://server.lan//", "/x", "https://server.lan/x"},
        DerivedCase{Op::Join, "https://server.lan", "x//y", "https://server.lan/x//y"},
        DerivedCase{Op::Join, "///", "", ""}, DerivedCase{Op::Join, "", "x", "/x"},
        DerivedCase{Op::Join, "https://server.lan", "//x", "https://server.lan//x"}));

TEST(DerivedUrls, FailuresOfTheAddressPassThroughUnchanged) {
  for (const char* address : {"", "ftp://server.lan", "server.lan:99999", "my server.lan"}) {
    auto normalized = normalize_server_url(address, false);
    ASSERT_FALSE(normalized);
    auto rest = rest_url(address, "/api/auth/login");
    auto ws = ws_url_for_server(address);
    ASSERT_FALSE(rest);
    ASSERT_FALSE(ws);
    EXPECT_EQ(rest.error(), normalized.error());
    EXPECT_EQ(ws.error(), normalized.error());
  }
}

TEST(TrimTrailingSlashes, RemovesOnlyTheTrailingRun) {
  EXPECT_EQ(trim_trailing_slashes("https://a/b//"), "https://a/b");
  EXPECT_EQ(trim_trailing_slashes("/a//b"), "/a//b");
  EXPECT_EQ(trim_trailing_slashes("///"), "");
  EXPECT_EQ(trim_trailing_slashes(""), "");
}

struct ParseCase {
  const char* input;
  const char* href;     // nullptr: fails
  const char* failure;  // the description when it fails
};

class WebUrlParser : public ::testing::TestWithParam<ParseCase> {};

TEST_P(WebUrlParser, Href) {
  const auto& c = GetParam();
  auto r = parse_web_url(c.input);
  if (c.href != nullptr) {
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->href(), c.href);
    auto again = parse_web_url(r->href());
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *r);
  } else {
    ASSERT_FALSE(r) << r->href();
    EXPECT_EQ(r.error(), c.failure);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SchemeAndAuthority, WebUrlParser,
    ::testing::Values(ParseCase{"HTTP://Server.LAN:80/", "http://server.lan/", nullptr},
                      ParseCase{"https://server.lan:80", "https://server.lan:80/", nullptr},
                      ParseCase{"http://h:0080/x", "http://h/x", nullptr},
                      ParseCase{"http://h:65535", "http://h:65535/", nullptr},
                      ParseCase{"http://h:", "http://h/", nullptr},
                      ParseCase{"http://[::1]:80", "http://[::1]/", nullptr},
                      ParseCase{"  http://h \x01", "http://h/", nullptr},
                      ParseCase{"ht\ttp://h\n/a\r/b", "http://h/a/b", nullptr},
                      ParseCase{"http:\\\\h\\a\\b", "http://h/a/b", nullptr},
                      ParseCase{"http:h", "http://h/", nullptr},
                      ParseCase{"http:///x", "http://x/", nullptr},
                      ParseCase{"https://a@b@c", "https://a%40b@c/", nullptr},
                      ParseCase{"https://a:b:c@d", "https://a:b%3Ac@d/", nullptr},
                      ParseCase{"https://@c", "https://c/", nullptr},
                      ParseCase{"http://a#b@c", "http://a/#b@c", nullptr},
                      ParseCase{"http://h:65536", nullptr, "invalid port number"},
                      ParseCase{"http://h:99999999999999999999", nullptr, "invalid port number"},
                      ParseCase{"http://h:8a", nullptr, "invalid port number"},
                      ParseCase{"http://h:80:80", nullptr, "invalid port number"},
                      ParseCase{"http://", nullptr, "empty host"},
                      ParseCase{"http:", nullptr, "empty host"},
                      ParseCase{"http://:80", nullptr, "empty host"},
                      ParseCase{"http://user@", nullptr, "empty host"},
                      ParseCase{"http://@/", nullptr, "empty host"},
                      ParseCase{"ftp://x", nullptr, "unsupported URL scheme"},
                      ParseCase{"wss://x", nullptr, "unsupported URL scheme"},
                      ParseCase{"x", nullptr, "missing URL scheme"},
                      ParseCase{"http", nullptr, "missing URL scheme"},
                      ParseCase{"1http://x", nullptr, "missing URL scheme"},
                      ParseCase{"", nullptr, "missing URL scheme"}));

INSTANTIATE_TEST_SUITE_P(
    Ipv4, WebUrlParser,
    ::testing::Values(ParseCase{"http://127.1", "http://127.0.0.1/", nullptr},
                      ParseCase{"http://0x7f.0.0.1", "http://127.0.0.1/", nullptr},
                      ParseCase{"http://0x7F.1", "http://127.0.0.1/", nullptr},
                      ParseCase{"http://0300.0250.0.1", "http://192.168.0.1/", nullptr},
                      ParseCase{"http://4294967295", "http://255.255.255.255/", nullptr},
                      ParseCase{"http://1.2.3.4.", "http://1.2.3.4/", nullptr},
                      ParseCase{"http://0x.0x.0", "http://0.0.0.0/", nullptr},
                      ParseCase{"http://1%2e2", "http://1.0.0.2/", nullptr},
                      ParseCase{"http://０ｘｃ０．０２５０．０１", "http://192.168.0.1/", nullptr},
                      ParseCase{"http://foo.1a", "http://foo.1a/", nullptr},
                      ParseCase{"http://4294967296", nullptr, "invalid IPv4 address"},
                      ParseCase{"http://0x100000000", nullptr, "invalid IPv4 address"},
                      ParseCase{"http://1.2.3.4.5", nullptr, "invalid IPv4 address"},
                      ParseCase{"http://1.2.3.256", nullptr, "invalid IPv4 address"},
                      ParseCase{"http://256.1.1", nullptr, "invalid IPv4 address"},
                      ParseCase{"http://1.2.3.09", nullptr, "invalid IPv4 address"},
                      ParseCase{"http://foo.0x", nullptr, "invalid IPv4 address"},
                      ParseCase{"http://foo.09", nullptr, "invalid IPv4 address"},
                      ParseCase{"http://1..2", nullptr, "invalid IPv4 address"}));

INSTANTIATE_TEST_SUITE_P(
    Ipv6, WebUrlParser,
    ::testing::Values(ParseCase{"http://[0:0:0:0:0:0:0:1]:3000", "http://[::1]:3000/", nullptr},
                      ParseCase{"http://[1:0:0:2::3:0]", "http://[1::2:0:0:3:0]/", nullptr},
                      ParseCase{"http://[1:0:0:0:2:0:0:3]", "http://[1::2:0:0:3]/", nullptr},
                      ParseCase{"http://[0::0:0:1:0:0]", "http://[::1:0:0]/", nullptr},
                      ParseCase{"http://[::ffff:192.168.0.1]", "http://[::ffff:c0a8:1]/", nullptr},
                      ParseCase{"http://[2001:DB8::1]/", "http://[2001:db8::1]/", nullptr},
                      ParseCase{"http://[::]", "http://[::]/", nullptr},
                      ParseCase{"http://[1::]", "http://[1::]/", nullptr},
                      ParseCase{"http://[::1", nullptr, "invalid IPv6 address"},
                      ParseCase{"http://[::1]]", nullptr, "invalid IPv6 address"},
                      ParseCase{"http://[1::2::3]", nullptr, "invalid IPv6 address"},
                      ParseCase{"http://[1:2:3:4:5:6:7:8:9]", nullptr, "invalid IPv6 address"},
                      ParseCase{"http://[1:2:3:4:5:6:7]", nullptr, "invalid IPv6 address"},
                      ParseCase{"http://[::1.2.3]", nullptr, "invalid IPv6 address"},
                      ParseCase{"http://[::ffff:192.168.0.01]", nullptr, "invalid IPv6 address"},
                      ParseCase{"http://[g::]", nullptr, "invalid IPv6 address"},
                      ParseCase{"http://[:1]", nullptr, "invalid IPv6 address"},
                      ParseCase{"http://[1:]", nullptr, "invalid IPv6 address"}));

INSTANTIATE_TEST_SUITE_P(
    Domains, WebUrlParser,
    ::testing::Values(ParseCase{"http://Bücher.example", "http://xn--bcher-kva.example/", nullptr},
                      // Non-transitional processing keeps ß instead of mapping it to "ss".
                      ParseCase{"http://faß.de", "http://xn--fa-hia.de/", nullptr},
                      ParseCase{"http://💩.la", "http://xn--ls8h.la/", nullptr},
                      ParseCase{"http://XN--NXASMQ6B", "http://xn--nxasmq6b/", nullptr},
                      ParseCase{"http://ＥＸＡＭＰＬＥ.com", "http://example.com/", nullptr},
                      ParseCase{"http://example。com", "http://example.com/", nullptr},
                      ParseCase{"http://a%E3%80%82b", "http://a.b/", nullptr},
                      ParseCase{"http://%41.com", "http://a.com/", nullptr},
                      ParseCase{"http://a\u00adb", "http://ab/", nullptr},
                      ParseCase{"http://\ufeffa", "http://a/", nullptr},
                      // Hyphen placement and label lengths are not checked.
                      ParseCase{"http://-x.com", "http://-x.com/", nullptr},
                      ParseCase{"http://ab--c.com", "http://ab--c.com/", nullptr},
                      ParseCase{"http://a..b", "http://a..b/", nullptr},
                      ParseCase{"http://.", "http://./", nullptr},
                      ParseCase{"http://xn--", nullptr, "invalid domain name"},
                      ParseCase{"http://a.xn--zz", nullptr, "invalid domain name"},
                      ParseCase{"http://a\u200cb", nullptr, "invalid domain name"},
                      ParseCase{"http://\u00ad", nullptr, "invalid domain name"},
                      ParseCase{"http://\ufffd", nullptr, "invalid domain name"},
                      ParseCase{"http://a\xff"
                                "b",
                                nullptr, "invalid domain name"},
                      ParseCase{"http://%C3", nullptr, "invalid domain name"},
                      ParseCase{"http://a b", nullptr, "invalid character in host name"},
                      ParseCase{"http://a<b", nullptr, "invalid character in host name"},
                      ParseCase{"http://a%25b", nullptr, "invalid character in host name"},
                      ParseCase{"http://%zz", nullptr, "invalid character in host name"},
                      ParseCase{"http://a%00b", nullptr, "invalid character in host name"},
                      ParseCase{"http://a\x01"
                                "b",
                                nullptr, "invalid character in host name"},
                      ParseCase{"http://a％b", nullptr, "invalid character in host name"}));

INSTANTIATE_TEST_SUITE_P(
    PathQueryFragment, WebUrlParser,
    ::testing::Values(ParseCase{"https://h:443/a/./b/../c", "https://h/a/c", nullptr},
                      ParseCase{"http://h/%2e%2E/x", "http://h/x", nullptr},
                      ParseCase{"http://h/a/%2e/b", "http://h/a/b", nullptr},
                      ParseCase{"http://h/a/..", "http://h/", nullptr},
                      ParseCase{"http://h/a/.", "http://h/a/", nullptr},
                      ParseCase{"http://h/../../a", "http://h/a", nullptr},
                      ParseCase{"http://h/a b", "http://h/a%20b", nullptr},
                      ParseCase{"http://h/ü", "http://h/%C3%BC", nullptr},
                      ParseCase{"http://h/{}`\"<>^", "http://h/%7B%7D%60%22%3C%3E%5E", nullptr},
                      ParseCase{"http://h/a%2fb/%/%gg", "http://h/a%2fb/%/%gg", nullptr},
                      ParseCase{"http://h/a\xff", "http://h/a%EF%BF%BD", nullptr},
                      ParseCase{"http://h/'?'", "http://h/'?%27", nullptr},
                      ParseCase{"http://h/a?b c#d e", "http://h/a?b%20c#d%20e", nullptr},
                      ParseCase{"http://h/a?'\"<>#`\"<>", "http://h/a?%27%22%3C%3E#%60%22%3C%3E",
                                nullptr},
                      ParseCase{"http://h?", "http://h/?", nullptr},
                      ParseCase{"http://h#", "http://h/#", nullptr}));

}  // namespace
}  // namespace korvel::proto
