/*
 * Keeps the saved sign-in as one keychain item, using the functions of stored_credentials to turn
 * it to and from text. Loading separates a keychain that could not be read, which is a failure,
 * from one that holds nothing usable, which is success with an empty optional. sign_in and
 * sign_out rely on that difference when they choose what to do next.
 */
#include "src/signin/credential_store.h"

#include "platform/keychain/keychain.h"
#include "platform/runtime/startup_trace.h"

namespace quorvane {

Result<std::optional<StoredCredentials>, SignInError> load_stored_credentials(Keychain* keychain) {
  if (!keychain) return Failure{SignInError::keychain_unavailable};
  mark_startup("saved sign-in read started");
  auto data = keychain->find_generic_password(kCredentialService, kCredentialAccount);
  mark_startup("saved sign-in read");
  if (!data) return Failure{SignInError::keychain_unavailable};
  // The outer result tells whether the keychain could be asked, the inner optional whether it
  // holds an item; hence the double dereference on the next line.
  if (!data->has_value()) return std::optional<StoredCredentials>();
  auto credentials = read_stored_credentials(**data);
  if (credentials) return credentials;
  // An unreadable item is no saved sign-in; drop it so that it is not read again.
  (void)keychain->delete_generic_password(kCredentialService, kCredentialAccount);
  return std::optional<StoredCredentials>();
}

Result<void, SignInError> save_stored_credentials(Keychain* keychain,
                                                  const StoredCredentials& credentials) {
  std::string text = write_stored_credentials(credentials);
  if (!keychain) return Failure{SignInError::keychain_unavailable};
  if (!keychain->store_generic_password(kCredentialService, kCredentialAccount, text))
    return Failure{SignInError::keychain_unavailable};
  return {};
}

Result<void, SignInError> delete_stored_credentials(Keychain* keychain) {
  if (!keychain) return Failure{SignInError::keychain_unavailable};
  if (!keychain->delete_generic_password(kCredentialService, kCredentialAccount))
    return Failure{SignInError::keychain_unavailable};
  return {};
}

}  // namespace quorvane
