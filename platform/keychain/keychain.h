#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace quorvane {

enum class KeychainFailure {
  // The store cannot be reached, is locked, or refused the operation.
  unavailable,
  // The item exists but its data is not UTF-8 text; the item is left alone.
  data_not_utf8,
};

// One generic-password item per (service, account) in the user's default keychain.
// Implementations may be called from any thread.
class Keychain {
 public:
  virtual ~Keychain() = default;

  // The item's data, or nullopt when there is no such item.
  virtual Result<std::optional<std::string>, KeychainFailure> find_generic_password(
      std::string_view service, std::string_view account) = 0;

  // Adds the item, or replaces the data of the existing one: there is never a second item.
  virtual Result<void, KeychainFailure> store_generic_password(std::string_view service,
                                                               std::string_view account,
                                                               std::string_view data) = 0;

  // Removes the item; a missing item counts as removed.
  virtual Result<void, KeychainFailure> delete_generic_password(std::string_view service,
                                                                std::string_view account) = 0;
};

}  // namespace quorvane
