/*
 * Keeps keychain items in process memory, keyed by service and account. The find, store and delete
 * operations first raise their counter, then return unavailable if their failure switch is set,
 * and only then lock the mutex and touch the items, so a forced failure is counted but changes
 * nothing. item(), put_item() and item_count() go straight to the items under the same mutex, past
 * counters and switches.
 */
#include "platform/keychain/memory_keychain.h"

#include "platform/base/text.h"

namespace quorvane {
namespace {

// A pair keeps the two parts distinct: ("ab", "c") and ("a", "bc") would collide if simply joined.
std::pair<std::string, std::string> key(std::string_view service, std::string_view account) {
  return {std::string(service), std::string(account)};
}

}  // namespace

Result<std::optional<std::string>, KeychainFailure> MemoryKeychain::find_generic_password(
    std::string_view service, std::string_view account) {
  ++finds;
  if (fail_find) return Failure{KeychainFailure::unavailable};
  std::lock_guard lock(mutex_);
  auto it = items_.find(key(service, account));
  if (it == items_.end()) return std::optional<std::string>();
  // Data is not checked when stored, so it is checked here.
  if (!is_valid_utf8(it->second)) return Failure{KeychainFailure::data_not_utf8};
  return std::optional<std::string>(it->second);
}

Result<void, KeychainFailure> MemoryKeychain::store_generic_password(std::string_view service,
                                                                     std::string_view account,
                                                                     std::string_view data) {
  ++stores;
  if (fail_store) return Failure{KeychainFailure::unavailable};
  std::lock_guard lock(mutex_);
  items_[key(service, account)] = std::string(data);
  return {};
}

Result<void, KeychainFailure> MemoryKeychain::delete_generic_password(std::string_view service,
                                                                      std::string_view account) {
  ++deletes;
  if (fail_delete) return Failure{KeychainFailure::unavailable};
  std::lock_guard lock(mutex_);
  // Erasing an absent key does nothing, so a missing item still reports success.
  items_.erase(key(service, account));
  return {};
}

// Returns a copy of the raw data, even when it is not UTF-8.
std::optional<std::string> MemoryKeychain::item(std::string_view service,
                                                std::string_view account) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find(key(service, account));
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

void MemoryKeychain::put_item(std::string_view service, std::string_view account,
                              std::string data) {
  std::lock_guard lock(mutex_);
  items_[key(service, account)] = std::move(data);
}

std::size_t MemoryKeychain::item_count() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace quorvane
