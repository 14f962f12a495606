#include <windows.h>
// windows.h first: the headers below need its definitions.
#include <wincred.h>

#include <cstdint>
#include <limits>

#include "desktop/shell/platform/token_store.hpp"
#include "desktop/shell/platform/win32/text.hpp"

namespace korvel::desktop::platform {

std::expected<std::optional<std::string>, std::string> load_session_token(
    std::string_view server_id) {
  auto target = credential_target(server_id);
  if (!target) return std::unexpected(target.error());
  const std::wstring wide_target = win32::widen(*target);
  PCREDENTIALW credential = nullptr;
  if (!CredReadW(wide_target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_FOUND) return std::optional<std::string>();
    return std::unexpected("Failed to read token from Windows Credential Manager: " +
                           win32::error_description(error));
  }
  if (credential == nullptr) return std::optional<std::string>();
  std::string bytes;
  if (credential->CredentialBlob != nullptr && credential->CredentialBlobSize > 0) {
    bytes.assign(reinterpret_cast<const char*>(credential->CredentialBlob),
                 credential->CredentialBlobSize);
  }
  CredFree(credential);
  return token_from_stored_bytes(bytes);
}

std::expected<void, std::string> store_session_token(std::string_view server_id,
                                                     std::string_view token) {
  auto target = credential_target(server_id);
  if (!target) return std::unexpected(target.error());
  if (token.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(
        std::string("Authentication token exceeds Windows Credential Manager limit"));
  }
  std::wstring wide_target = win32::widen(*target);
  std::wstring user_name = win32::widen(kTokenUserName);
  CREDENTIALW credential = {};
  credential.Flags = 0;
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = wide_target.data();
  credential.Comment = nullptr;
  credential.CredentialBlobSize = static_cast<DWORD>(token.size());
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(token.data()));
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  credential.AttributeCount = 0;
  credential.Attributes = nullptr;
  credential.TargetAlias = nullptr;
  credential.UserName = user_name.data();
  if (!CredWriteW(&credential, 0)) {
    return std::unexpected("Failed to store token in Windows Credential Manager: " +
                           win32::error_description(GetLastError()));
  }
  return {};
}

std::expected<void, std::string> delete_session_token(std::string_view server_id) {
  auto target = credential_target(server_id);
  if (!target) return std::unexpected(target.error());
  const std::wstring wide_target = win32::widen(*target);
  if (!CredDeleteW(wide_target.c_str(), CRED_TYPE_GENERIC, 0)) {
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_FOUND) return {};
    return std::unexpected("Failed to delete token from Windows Credential Manager: " +
                           win32::error_description(error));
  }
  return {};
}

}  // namespace korvel::desktop::platform
