/*
 * Keeps session tokens in the user's keyring through libsecret's blocking calls. Loading, storing
 * and deleting start alike: the server id is turned into a credential target, whose error is
 * returned before the keyring is touched, and that target then selects the item through the
 * schema's "target" attribute. Errors and secret values that come back as raw pointers go straight
 * into owning pointers, so that the early returns release them too.
 */
#include <memory>

#include "desktop/shell/platform/linux/secret_schema.hpp"
#include "desktop/shell/platform/token_store.hpp"

namespace korvel::desktop::platform {

namespace linux_desktop {

const SecretSchema* token_schema() {
  // Built on the first call and kept for the life of the process, so callers may hold the returned
  // pointer. The zeroed attribute slots after the two filled ones end the list.
  static const SecretSchema schema = [] {
    SecretSchema s = {};
    s.name = "chat.korvel.desktop.SessionToken";
    // Without flags the schema's name takes part in matching, so renaming it would leave tokens
    // stored earlier unfindable.
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"target", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

}  // namespace linux_desktop

namespace {

using linux_desktop::token_schema;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

std::string describe(const GError* error) {
  return error != nullptr && error->message != nullptr ? error->message : "unknown error";
}

}  // namespace

std::expected<std::optional<std::string>, std::string> load_session_token(
    std::string_view server_id) {
  auto target = credential_target(server_id);
  if (!target) return std::unexpected(target.error());
  GError* raw_error = nullptr;
  ValuePtr value(secret_password_lookup_binary_sync(token_schema(), nullptr, &raw_error, "target",
                                                    target->c_str(), nullptr));
  ErrorPtr error(raw_error);
  if (error) {
    return std::unexpected("Failed to read token from the keyring: " + describe(error.get()));
  }
  // No value and no error means that no item matches; this is a success with an empty optional,
  // which callers can tell from a failed read.
  if (!value) return std::optional<std::string>();
  gsize length = 0;
  // The bytes belong to `value` and are read with their length, not up to a terminator.
  const gchar* bytes = secret_value_get(value.get(), &length);
  if (bytes == nullptr) return std::optional<std::string>();
  return token_from_stored_bytes(std::string_view(bytes, length));
}

std::expected<void, std::string> store_session_token(std::string_view server_id,
                                                     std::string_view token) {
  auto target = credential_target(server_id);
  if (!target) return std::unexpected(target.error());
  ValuePtr value(secret_value_new(token.data(), static_cast<gssize>(token.size()), "text/plain"));
  GError* raw_error = nullptr;
  // An item with the same attributes is replaced, so storing again for a server updates its token.
  // The target serves as the item's label as well, and the temporary user name string lives until
  // this blocking call returns.
  const gboolean stored = secret_password_store_binary_sync(
      token_schema(), SECRET_COLLECTION_DEFAULT, target->c_str(), value.get(), nullptr, &raw_error,
      "target", target->c_str(), "user", std::string(kTokenUserName).c_str(), nullptr);
  ErrorPtr error(raw_error);
  if (!stored || error) {
    return std::unexpected("Failed to store token in the keyring: " + describe(error.get()));
  }
  return {};
}

std::expected<void, std::string> delete_session_token(std::string_view server_id) {
  auto target = credential_target(server_id);
  if (!target) return std::unexpected(target.error());
  GError* raw_error = nullptr;
  // FALSE without an error means there was nothing to delete.
  secret_password_clear_sync(token_schema(), nullptr, &raw_error, "target", target->c_str(),
                             nullptr);
  ErrorPtr error(raw_error);
  if (error) {
    return std::unexpected("Failed to delete token from the keyring: " + describe(error.get()));
  }
  return {};
}

}  // namespace korvel::desktop::platform
