/*
 * Checks the two pure functions behind the token store, without a keyring. credential_target turns
 * a server ID into the name a token is stored under, and token_from_stored_bytes turns stored
 * bytes back into a token. Each has a table of cases and a parameterised test that runs once per
 * row.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/shell/platform/token_store.hpp"

namespace korvel::desktop::platform {
namespace {

struct TargetCase {
  std::string id;
  std::string result;  // the target, or the failure text
  bool ok;
};

// White space is trimmed at the ends but control characters inside are refused: the next-line
// character \xC2\x85 disappears at the end of one ID and makes another invalid between a and b.
// Some literals are split because a hex escape would take the following b as another digit.
// \xED\xA0\x80 encodes a surrogate, which UTF-8 does not allow.
const TargetCase kTargetCases[] = {
    {"srv-1", "Vessamy:token:srv-1", true},
    {"  srv-1\n", "Vessamy:token:srv-1", true},
    // Unicode white space at the ends: ideographic space, next line, no-break space.
    {"\xE3\x80\x80srv-1\xC2\x85\xC2\xA0", "Vessamy:token:srv-1", true},
    {"caf\xC3\xA9", "Vessamy:token:caf\xC3\xA9", true},
    {"", "Server ID cannot be empty", false},
    {" \t\r\n\xE2\x80\xA8", "Server ID cannot be empty", false},
    {"a/b", "Server ID contains invalid characters", false},
    {"a\\b", "Server ID contains invalid characters", false},
    {"a\"b", "Server ID contains invalid characters", false},
    {"a'b", "Server ID contains invalid characters", false},
    {"a\tb", "Server ID contains invalid characters", false},
    {"a\xC2\x85"
     "b",
     "Server ID contains invalid characters", false},
    {"a\x7F"
     "b",
     "Server ID contains invalid characters", false},
    {"a\xC2\x9F"
     "b",
     "Server ID contains invalid characters", false},
    {std::string("a\0b", 3), "Server ID contains invalid characters", false},
    // Bytes that are not UTF-8 cannot name a credential.
    {"a\xFF"
     "b",
     "Server ID contains invalid characters", false},
    {"a\xED\xA0\x80"
     "b",
     "Server ID contains invalid characters", false},
};

class CredentialTargetTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CredentialTargetTest, TrimsAndValidates) {
  const TargetCase& c = kTargetCases[GetParam()];
  auto target = credential_target(c.id);
  if (c.ok) {
    ASSERT_TRUE(target.has_value()) << target.error();
    EXPECT_EQ(*target, c.result);
  } else {
    // Prints the target that was wrongly accepted, which tells which row let it through.
    ASSERT_FALSE(target.has_value()) << *target;
    EXPECT_EQ(target.error(), c.result);
  }
}

INSTANTIATE_TEST_SUITE_P(Ids, CredentialTargetTest,
                         ::testing::Range<std::size_t>(0, std::size(kTargetCases)));

// Each row describes one of three outcomes: a token, no token, or a failure with its text.
struct StoredCase {
  std::string bytes;
  std::optional<std::string> token;  // none: no token
  std::string error;                 // non-empty: the failure text
};

// Blank bytes mean no token, but white space around other text is kept. The failures count how
// many bytes form the broken sequence and where it starts. In a E2 82 the text ends inside a
// character begun at index 1, so it is incomplete. In a E2 28 A1 the byte 28 cannot continue E2,
// so one byte is invalid. F0 9F 98 is a proper start of a four-byte character until x follows, so
// three bytes are invalid from index 0.
const StoredCase kStoredCases[] = {
    {"", std::nullopt, ""},
    {"   ", std::nullopt, ""},
    {"\t\n\xE3\x80\x80", std::nullopt, ""},
    {"abc", "abc", ""},
    {"abc\n", "abc\n", ""},
    {" a b ", " a b ", ""},
    {"t\xC3\xA9st", "t\xC3\xA9st", ""},
    {"ab\xFF"
     "c",
     std::nullopt, "Corrupted credential token: invalid utf-8 sequence of 1 bytes from index 2"},
    {"a\xE2\x82", std::nullopt,
     "Corrupted credential token: incomplete utf-8 byte sequence from index 1"},
    {"a\xE2\x28\xA1", std::nullopt,
     "Corrupted credential token: invalid utf-8 sequence of 1 bytes from index 1"},
    {"\xF0\x9F\x98"
     "x",
     std::nullopt, "Corrupted credential token: invalid utf-8 sequence of 3 bytes from index 0"},
    {"\xC0\xAF", std::nullopt,
     "Corrupted credential token: invalid utf-8 sequence of 1 bytes from index 0"},
    {"x\xED\xA0\x80", std::nullopt,
     "Corrupted credential token: invalid utf-8 sequence of 1 bytes from index 1"},
};

class StoredTokenTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(StoredTokenTest, ReadsStoredBytes) {
  const StoredCase& c = kStoredCases[GetParam()];
  auto token = token_from_stored_bytes(c.bytes);
  // The error text is tested first, because failure rows and rows without a token both leave the
  // token field empty.
  if (!c.error.empty()) {
    ASSERT_FALSE(token.has_value());
    EXPECT_EQ(token.error(), c.error);
  } else {
    ASSERT_TRUE(token.has_value()) << token.error();
    // The result holds an optional, so this also compares the absence of a token with
    // std::nullopt.
    EXPECT_EQ(*token, c.token);
  }
}

INSTANTIATE_TEST_SUITE_P(Blobs, StoredTokenTest,
                         ::testing::Range<std::size_t>(0, std::size(kStoredCases)));

}  // namespace
}  // namespace korvel::desktop::platform
