// Session tokens through the real Secret Service (gnome-keyring in CI).
#include <gtest/gtest.h>

#include "desktop/shell/platform/linux/secret_schema.hpp"
#include "desktop/shell/platform/token_store.hpp"

namespace korvel::desktop::platform {
namespace {

using linux_desktop::token_schema;

// Leaves a secret under a server's target the way another writer might have left it.
void store_raw(const std::string& server, std::string_view bytes) {
  // Has to match the target that the token store builds for this server, or the load would find
  // nothing.
  const std::string target = "Vessamy:token:" + server;
  SecretValue* value =
      secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "text/plain");
  GError* error = nullptr;
  // The target is passed twice, first as the item's label and then as the value of its "target"
  // attribute; the null pointer ends the attribute list. No "user" attribute is written, so
  // loading such an item shows that the target alone is enough to find it. Storing again with the
  // same attributes replaces the item.
  ASSERT_TRUE(secret_password_store_binary_sync(token_schema(), SECRET_COLLECTION_DEFAULT,
                                                target.c_str(), value, nullptr, &error, "target",
                                                target.c_str(), nullptr))
      << (error != nullptr ? error->message : "");
  secret_value_unref(value);
}

// Contents that a careless store would change: line feeds and spaces at the ends, multi-byte
// characters, a long value and a NUL. The last token gives its length of 10, because a string
// built from the bare literal would stop at the NUL and hold "nul".
const std::string kTokens[] = {
    "abc.def.ghi",
    "ends with a line feed\n",
    " padded ",
    "t\xC3\xA9st \xF0\x9F\x98\x80",
    std::string(8192, 'k'),
    std::string("nul\0inside", 10),
};

class SecretServiceTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  // The keyring outlives each test, so both server IDs are cleared for the next one, which may
  // rely on finding nothing stored.
  void TearDown() override {
    for (const char* id : {"srv-a", "srv-b"}) static_cast<void>(delete_session_token(id));
  }
};

TEST_P(SecretServiceTest, ATokenRoundTripsByteForByte) {
  const std::string& token = kTokens[GetParam()];
  // Stored under " srv-a\n" and loaded under "srv-a": the ID is trimmed, so both reach the same
  // item, whereas the token keeps its own white space.
  auto stored = store_session_token(" srv-a\n", token);
  ASSERT_TRUE(stored.has_value()) << stored.error();
  auto loaded = load_session_token("srv-a");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(*loaded, std::optional<std::string>(token));
}

INSTANTIATE_TEST_SUITE_P(Tokens, SecretServiceTest,
                         ::testing::Range<std::size_t>(0, std::size(kTokens)));

TEST_F(SecretServiceTest, StoringReplacesAndDeletingRemoves) {
  auto none = load_session_token("srv-a");
  ASSERT_TRUE(none.has_value()) << none.error();
  EXPECT_FALSE(none->has_value()) << "never stored";
  EXPECT_TRUE(delete_session_token("srv-a").has_value()) << "nothing to delete is fine";

  ASSERT_TRUE(store_session_token("srv-a", "first").has_value());
  // A second server shows that replacing and deleting the token of srv-a leaves its neighbour's
  // alone.
  ASSERT_TRUE(store_session_token("srv-b", "other").has_value());
  ASSERT_TRUE(store_session_token("srv-a", "second").has_value());
  EXPECT_EQ(load_session_token("srv-a").value(), std::optional<std::string>("second"));
  EXPECT_EQ(load_session_token("srv-b").value(), std::optional<std::string>("other"));

  // The item carries the target and the user name.
  GError* error = nullptr;
  // A lookup matches on each attribute given, so an item stored without the user name would not be
  // found here. The returned value belongs to the caller and is released below.
  SecretValue* value =
      secret_password_lookup_binary_sync(token_schema(), nullptr, &error, "target",
                                         "Vessamy:token:srv-a", "user", "korvel-session", nullptr);
  ASSERT_EQ(error, nullptr);
  ASSERT_NE(value, nullptr);
  gsize length = 0;
  EXPECT_EQ(std::string_view(secret_value_get(value, &length)), "second");
  secret_value_unref(value);

  ASSERT_TRUE(delete_session_token("srv-a").has_value());
  EXPECT_EQ(load_session_token("srv-a").value(), std::nullopt);
  EXPECT_EQ(load_session_token("srv-b").value(), std::optional<std::string>("other"));
  EXPECT_TRUE(delete_session_token("srv-a").has_value()) << "deleting twice is harmless";
}

TEST_F(SecretServiceTest, BlankOrCorruptedSecretsAreNoToken) {
  store_raw("srv-a", "   ");
  EXPECT_EQ(load_session_token("srv-a").value(), std::nullopt);
  // The literal is split because "\xFFc" would be read as one longer hex escape. The four bytes
  // are a, b, 0xFF and c, which puts the bad byte at index 2, as the message says.
  store_raw("srv-a", std::string_view("ab\xFF"
                                      "c",
                                      4));
  auto corrupted = load_session_token("srv-a");
  ASSERT_FALSE(corrupted.has_value());
  EXPECT_EQ(corrupted.error(),
            "Corrupted credential token: invalid utf-8 sequence of 1 bytes from index 2");
}

// Covers a forbidden character, an ID that is empty once trimmed and one that is empty from the
// start, spread over the three operations.
TEST_F(SecretServiceTest, InvalidServerIdsNeverReachTheKeyring) {
  EXPECT_EQ(store_session_token("a/b", "t").error(), "Server ID contains invalid characters");
  EXPECT_EQ(load_session_token("  ").error(), "Server ID cannot be empty");
  EXPECT_EQ(delete_session_token("").error(), "Server ID cannot be empty");
}

}  // namespace
}  // namespace korvel::desktop::platform
