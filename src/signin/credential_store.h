#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/base/result.h"
#include "src/signin/sign_in_error.h"
#include "src/signin/stored_credentials.h"

namespace quorvane {

class Keychain;

inline constexpr std::string_view kCredentialService = "Quorvane";
inline constexpr std::string_view kCredentialAccount = "desktop-oauth";

// The keychain that holds the saved sign-in; the session's Secret Service unless replaced.
Result<std::shared_ptr<Keychain>, SignInError> credential_entry();

// Replaces the keychain for the rest of the process (tests use an in-memory one); null restores
// the session's Secret Service.
void use_credential_keychain(std::shared_ptr<Keychain> keychain);

// The saved sign-in; none when there is no item, or when its text was unreadable (the item is
// then removed). Data that is not UTF-8 is keychain_unavailable and the item stays.
Result<std::optional<StoredCredentials>, SignInError> load_stored_credentials();

// Adds or replaces the one item.
Result<void, SignInError> save_stored_credentials(const StoredCredentials& credentials);

// Removes the item; a missing item counts as done.
Result<void, SignInError> delete_stored_credentials();

}  // namespace quorvane
