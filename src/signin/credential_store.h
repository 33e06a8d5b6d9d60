#pragma once

#include <optional>
#include <string_view>

#include "platform/base/result.h"
#include "src/signin/sign_in_error.h"
#include "src/signin/stored_credentials.h"

namespace quorvane {

class Keychain;

inline constexpr std::string_view kCredentialService = "Quorvane";
inline constexpr std::string_view kCredentialAccount = "desktop-oauth";

// Each reads or writes the one item of the saved sign-in in `keychain` (the state's: the
// session's Secret Service in the program, an in-memory one in tests). No keychain at all is
// keychain_unavailable.

// The saved sign-in; none when there is no item, or when its text was unreadable (the item is
// then removed). Data that is not UTF-8 is keychain_unavailable and the item stays.
Result<std::optional<StoredCredentials>, SignInError> load_stored_credentials(Keychain* keychain);

// Adds or replaces the one item.
Result<void, SignInError> save_stored_credentials(Keychain* keychain,
                                                  const StoredCredentials& credentials);

// Removes the item; a missing item counts as done.
Result<void, SignInError> delete_stored_credentials(Keychain* keychain);

}  // namespace quorvane
