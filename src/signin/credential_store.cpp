#include "src/signin/credential_store.h"

#include <mutex>

#include "platform/keychain/keychain.h"
#include "platform/keychain/secret_service_keychain.h"

namespace quorvane {
namespace {

std::mutex keychain_mutex;
std::shared_ptr<Keychain> chosen_keychain;

}  // namespace

void use_credential_keychain(std::shared_ptr<Keychain> keychain) {
  std::lock_guard hold(keychain_mutex);
  chosen_keychain = std::move(keychain);
}

Result<std::shared_ptr<Keychain>, SignInError> credential_entry() {
  std::lock_guard hold(keychain_mutex);
  if (!chosen_keychain) chosen_keychain = make_secret_service_keychain();
  if (!chosen_keychain) return Failure{SignInError::keychain_unavailable};
  return chosen_keychain;
}

Result<std::optional<StoredCredentials>, SignInError> load_stored_credentials() {
  auto keychain = credential_entry();
  if (!keychain) return Failure{keychain.error()};
  auto data = (*keychain)->find_generic_password(kCredentialService, kCredentialAccount);
  if (!data) return Failure{SignInError::keychain_unavailable};
  if (!data->has_value()) return std::optional<StoredCredentials>();
  auto credentials = read_stored_credentials(**data);
  if (credentials) return credentials;
  // An unreadable item is no saved sign-in; drop it so that it is not read again.
  (void)(*keychain)->delete_generic_password(kCredentialService, kCredentialAccount);
  return std::optional<StoredCredentials>();
}

Result<void, SignInError> save_stored_credentials(const StoredCredentials& credentials) {
  std::string text = write_stored_credentials(credentials);
  auto keychain = credential_entry();
  if (!keychain) return Failure{keychain.error()};
  if (!(*keychain)->store_generic_password(kCredentialService, kCredentialAccount, text))
    return Failure{SignInError::keychain_unavailable};
  return {};
}

Result<void, SignInError> delete_stored_credentials() {
  auto keychain = credential_entry();
  if (!keychain) return Failure{keychain.error()};
  if (!(*keychain)->delete_generic_password(kCredentialService, kCredentialAccount))
    return Failure{SignInError::keychain_unavailable};
  return {};
}

}  // namespace quorvane
